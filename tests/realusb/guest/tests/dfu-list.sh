# tachra2-cli dfu list finds the bootloader gadget through hidraw and
# reads its info report (a feature report answered in user space).
boot_gadget_up "fast=1"
run_cli list dfu list
[ "$(cat list.rc)" = 0 ] || fail "dfu list failed"
grep -qx '0483:5750  NV0001  PX DFU  Fan emulator boot S' list.out || fail "the bootloader is not listed as expected"
[ "$(wc -l <list.out)" = 1 ] || fail "more than the one bootloader listed"
exit 0
