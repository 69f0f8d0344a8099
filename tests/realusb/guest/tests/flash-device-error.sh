# The device reports a write error in the middle of the image: the flash
# ends with exit 1, the device's error and what state it is left in.
boot_gadget_up "capacity=131072,failat=6000"
make_package 12000 fw.dfu
run_cli flash flash fw.dfu --yes
[ "$(cat flash.rc)" = 1 ] || fail "expected exit 1"
grep -q 'stopped flashing at [0-9]* - internal error' flash.err || fail "the device's error is not told"
grep -q 'the device stays in its bootloader' flash.err || fail "the device's state is not told"
exit 0
