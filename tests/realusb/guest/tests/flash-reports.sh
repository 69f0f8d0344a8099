# A flash over the report path only (no vendor interface): the image the
# gadget holds afterwards is the package's, byte for byte.
boot_gadget_up "capacity=131072"
make_package 12000 fw.dfu
run_cli flash flash fw.dfu --yes
figure "flash cli-report-path 12000 $RUN_MS"
[ "$(cat flash.rc)" = 0 ] || fail "flash failed"
grep -q 'Firmware has been written' flash.out || fail "no success message"
boot_dump
image_is fw.dfu.img || fail "the gadget's image differs from the package's"
[ "$(counter erases)" = 1 ] || fail "expected one erase, got $(counter erases)"
[ "$(counter bulk)" = 0 ] || fail "bulk transfers without a vendor interface"
# 215 data reports of 56 bytes, set-address and erase commands, the launch.
[ "$(counter reports)" -ge 215 ] || fail "only $(counter reports) output reports"
exit 0
