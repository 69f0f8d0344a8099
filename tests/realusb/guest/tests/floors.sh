# The floors of a flash through this stack: what one output report, one
# status feature read and one 512-byte bulk transfer take, measured on the
# bootloader gadget's nodes without the program. run-tests sets each flash
# of the run against them.
boot_gadget_up "capacity=131072,fast=1"
hid=$(ls /dev/hidraw* | head -1)
tachra2-usbfloor reports "$hid" 300 >reports.txt || fail "report floor"
d=$(usb_device 0483:5750) || fail "no USB device"
node=$(printf '/dev/bus/usb/%03d/%03d' "$(cat "$d/busnum")" "$(cat "$d/devnum")")
ep=
for e in "$d"/*:1.1/ep_*; do
  [ "$(cat "$e/type")" = Bulk ] && [ "$(cat "$e/direction")" = out ] && ep=0x$(cat "$e/bEndpointAddress")
done
[ -n "$ep" ] || fail "no bulk OUT endpoint on interface 1"
tachra2-usbfloor bulk "$node" "$ep" 200 >bulk.txt || fail "bulk floor"
cat reports.txt bulk.txt
out=$(sed -n 's/^output-report-us //p' reports.txt)
feature=$(sed -n 's/^feature-read-us //p' reports.txt)
chunk=$(sed -n 's/^bulk-512-us //p' bulk.txt)
# The report path sends one 56-byte block and reads the status once per
# block; the fast path one 512-byte chunk and at least one status read.
figure "floor report-block $((out + feature)) us (output report $out us, status read $feature us)"
figure "floor fast-chunk $((chunk + feature)) us (512-byte bulk transfer $chunk us, status read $feature us)"
exit 0
