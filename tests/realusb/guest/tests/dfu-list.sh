# tachra2-cli dfu list finds the bootloader gadget through hidraw and
# reads its info report (a feature report answered in user space); the
# USB path it shows is the kernel's name of the device, traced from the
# hidraw node through sysfs, and --path picks the gadget by it.
boot_gadget_up "fast=1"
dev=$(usb_device 0483:5750) || fail "no USB device for the bootloader gadget"
path=$(basename "$dev")
run_cli list dfu list
[ "$(cat list.rc)" = 0 ] || fail "dfu list failed"
# The kernel's path of the gadget, its ids, serial, product, description and
# release, then what its status report says of the board and the room for an
# image.
grep -qE "^$path  0483:5750  NV0001  PX DFU  Fan emulator boot S  version [0-9a-f]+\.[0-9a-f]{2}(, board 0x[0-9a-f]{8}, [0-9]+ bytes free)?\$" list.out ||
  fail "the bootloader is not listed as expected at $path"
[ "$(wc -l <list.out)" = 1 ] || fail "more than the one bootloader listed"
run_cli picked dfu list --path "$path"
[ "$(cat picked.rc)" = 0 ] || fail "dfu list --path $path failed"
cmp -s list.out picked.out || fail "dfu list --path $path lists another bootloader"
run_cli elsewhere dfu list --path 9-9
[ "$(cat elsewhere.rc)" = 1 ] || fail "dfu list --path 9-9 did not fail"
grep -q "No bootloader is at the USB path 9-9; connected are:" elsewhere.err || fail "no word of the empty path"
exit 0
