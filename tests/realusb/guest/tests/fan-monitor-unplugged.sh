# The fan emulator leaves the bus while monitor polls it: monitor ends by
# itself with exit 1 instead of waiting for a device that is gone.
fan_gadget_up
tachra2-cli monitor --port /dev/ttyACM0 --interval 0.2 >monitor.out 2>monitor.err &
pid=$!
wait_for "test \$(wc -l <monitor.out) -ge 2" 100 || { cat monitor.err; fail "monitor printed no status lines"; }
fan_unbind
i=0
while kill -0 "$pid" 2>/dev/null; do
  i=$((i + 1))
  [ "$i" -le 100 ] || { kill "$pid"; fail "monitor still runs 10 s after the device left"; }
  sleep 0.1
done
wait "$pid"
rc=$?
cat monitor.err
[ "$rc" = 1 ] || fail "monitor ended with $rc, expected 1"
exit 0
