# tachra2-cli status through the kernel's cdc_acm: /dev/ttyACM0, whose
# other end is the simulator on the gadget's /dev/ttyGS0.
fan_gadget_up
run_cli status status --port /dev/ttyACM0
[ "$(cat status.rc)" = 0 ] || fail "status failed"
grep -qx 'Firmware: 3.2Z' status.out || fail "no firmware version"
grep -qx 'Maximum rpm: [0-9]*' status.out || fail "no maximum rpm"
exit 0
