# A flash with the vendor interface present goes over the bulk endpoint:
# the gadget counts the chunks it received, and the image is the package's.
# The gadget is picked by its USB path, so the bulk endpoint is found by
# libusb's bus and port numbers of the device the hidraw node belongs to.
boot_gadget_up "capacity=131072,fast=1"
dev=$(usb_device 0483:5750) || fail "no USB device for the bootloader gadget"
make_package 12000 fw.dfu
run_cli flash flash fw.dfu --yes --path "$(basename "$dev")"
figure "flash cli-fast-path 12000 $RUN_MS"
[ "$(cat flash.rc)" = 0 ] || fail "flash failed"
boot_dump
cat "$BOOTDUMP/state"
image_is fw.dfu.img || fail "the gadget's image differs from the package's"
# 12000 bytes in chunks of 512: 24 of them.
[ "$(counter bulk)" = 24 ] || fail "the fast path was not used: $(counter bulk) bulk chunks, $(counter reports) reports"
[ "$(counter reports)" -lt 20 ] || fail "image data went through $(counter reports) output reports"
exit 0
