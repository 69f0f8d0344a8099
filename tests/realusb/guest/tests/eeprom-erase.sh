boot_gadget_up "fast=1"
run_cli erase eeprom-erase --yes
[ "$(cat erase.rc)" = 0 ] || fail "eeprom-erase failed"
grep -q 'configuration storage has been erased' erase.out || fail "no success message"
boot_dump
[ "$(counter configerases)" = 1 ] || fail "the gadget saw $(counter configerases) configuration erases"
[ "$(counter erases)" = 0 ] || fail "the firmware was erased too"
exit 0
