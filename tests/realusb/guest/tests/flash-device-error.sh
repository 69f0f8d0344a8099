# The device reports a write error in the middle of the image: the flash
# ends with exit 3 (bootloader incomplete), the device's error and what state it is left in.
boot_gadget_up "capacity=131072,failat=6000"
make_package 12000 fw.dfu
run_cli flash flash fw.dfu --yes
# 3: erased or partly written, the unit needs a new flash.
[ "$(cat flash.rc)" = 3 ] || fail "expected exit 3 (bootloader incomplete)"
grep -q 'stopped flashing at [0-9]* - internal error' flash.err || fail "the device's error is not told"
grep -q 'the device stays in its bootloader' flash.err || fail "the device's state is not told"
exit 0
