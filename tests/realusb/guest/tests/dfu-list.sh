# tachra2-cli dfu list finds the bootloader gadget through hidraw and
# reads its info report (a feature report answered in user space).
boot_gadget_up "fast=1"
run_cli list dfu list
[ "$(cat list.rc)" = 0 ] || fail "dfu list failed"
# The gadget's ids, serial, product and description, then what its status
# report says of the board and the room for an image.
grep -q '^0483:5750  NV0001  PX DFU  Fan emulator boot S.*board 0x00001234, 131072 bytes free' list.out ||
  fail "the bootloader is not listed as expected"
[ "$(wc -l <list.out)" = 1 ] || fail "more than the one bootloader listed"
exit 0
