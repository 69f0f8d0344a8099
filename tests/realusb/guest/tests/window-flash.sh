# The updater window under Xvfb flashes the bootloader gadget over the
# report path; the window's log is checked by the test program, the image
# here.
boot_gadget_up "capacity=131072"
head -c 12000 /dev/urandom >image.bin
Xvfb :5 -screen 0 1024x768x24 -nolisten tcp >xvfb.log 2>&1 &
echo $! >/tmp/xvfb.pid
wait_for 'test -e /tmp/.X11-unix/X5' 100 || { cat xvfb.log; fail "Xvfb did not start"; }
t0=$(now_ms)
set +e
DISPLAY=:5 QT_QPA_PLATFORM=xcb REALUSB_IMAGE=$PWD/image.bin tst_realusbwindow
rc=$?
stop_process /tmp/xvfb.pid
figure "flash window-report-path 12000 $(($(now_ms) - t0))"
[ "$rc" = 0 ] || fail "the window test failed"
boot_dump
image_is image.bin || fail "the gadget's image differs from the one the window wrote"
exit 0
