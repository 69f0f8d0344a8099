# The bootloader vanishes from the bus in the middle of a flash (the gadget
# unbinds itself once the image reaches offset 8192): the command does not
# hang, ends with exit 3 (bootloader incomplete) and tells what became of the device.
boot_gadget_up "capacity=131072" --unbind-at 8192 --udc "$BOOT/UDC"
make_package 12000 fw.dfu
run_cli flash flash fw.dfu --yes
# 3: erased or partly written, the unit needs a new flash.
[ "$(cat flash.rc)" = 3 ] || fail "expected exit 3 (bootloader incomplete)"
grep -q 'the new one is incomplete' flash.err || fail "the device's state is not told"
exit 0
