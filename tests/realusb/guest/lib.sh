# Helpers of the guest tests (busybox sh). A test is a file in tests/ that
# is sourced with "set -e" semantics left to it: it ends with exit 0 when
# everything held, and fail() ends it otherwise.

CFG=/sys/kernel/config/usb_gadget
BOOT=$CFG/boot
FAN=$CFG/fan
BOOTDUMP=/tmp/bootdump
FANLOG=/tmp/fan.log

now_ms() {
  awk '{ printf "%d\n", $1 * 1000 }' /proc/uptime
}

# A figure for docs/benchmarks.md, collected by run-tests.
figure() {
  echo "REALUSB-FIGURE: $*" | tee -a /tmp/figures >/dev/null
}

stamp() {
  figure "$1 $2 s"
}

fail() {
  echo "FAILED: $*"
  exit 1
}

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() {
  i=0
  while ! eval "$1" >/dev/null 2>&1; do
    i=$((i + 1))
    [ "$i" -le "$2" ] || return 1
    sleep 0.1
  done
}

load_modules() {
  while read -r m; do
    case "$m" in
      */dummy_hcd.ko) insmod "$m" num=2 ;; # one UDC for the bootloader, one for the fan emulator
      *) insmod "$m" ;;
    esac || { echo "cannot load $m"; return 1; }
  done </etc/realusb/modules
  mount -t configfs none /sys/kernel/config
}

# The USB device whose vendor:product is $1, as its sysfs folder.
usb_device() {
  for d in /sys/bus/usb/devices/*; do
    [ -r "$d/idVendor" ] || continue
    [ "$(cat "$d/idVendor"):$(cat "$d/idProduct")" = "$1" ] && echo "$d" && return 0
  done
  return 1
}

gadget_strings() {
  mkdir -p "$1/strings/0x409" "$1/configs/c.1/strings/0x409"
  echo 0x0483 >"$1/idVendor"
  echo "$2" >"$1/idProduct"
  echo 0x0200 >"$1/bcdUSB"
  echo 0x0100 >"$1/bcdDevice"
  echo Norvane >"$1/strings/0x409/manufacturer"
  echo "$3" >"$1/strings/0x409/product"
  echo "$4" >"$1/strings/0x409/serialnumber"
  echo "$5" >"$1/configs/c.1/strings/0x409/configuration"
  echo 100 >"$1/configs/c.1/MaxPower"
}

# boot_gadget_up DEVICE-ENTRY [gadget options...]: the bootloader on the
# first dummy UDC, served by tachra2-gadget-boot with the fake library's
# device model configured by DEVICE-ENTRY; returns once the host side has
# its hidraw node (and, with fast=1, the vendor interface).
boot_gadget_up() {
  entry="$1"
  shift
  start=$(now_ms)
  [ ! -d "$BOOT" ] || fail "a bootloader gadget is left from an earlier test"
  rm -rf "$BOOTDUMP"
  mkdir -p "$BOOT" "$BOOTDUMP"
  gadget_strings "$BOOT" "${BOOT_PID:-0x5750}" "${BOOT_PRODUCT:-PX DFU}" "${BOOT_SERIAL:-NV0001}" bootloader
  mkdir -p "$BOOT/functions/ffs.boot"
  ln -s "$BOOT/functions/ffs.boot" "$BOOT/configs/c.1/"
  mkdir -p /dev/ffs-boot
  mount -t functionfs boot /dev/ffs-boot
  tachra2-gadget-boot --ffs /dev/ffs-boot --dump "$BOOTDUMP" --device "$entry" "$@" >/tmp/gadget.out 2>&1 &
  echo $! >/tmp/gadget.pid
  wait_for 'grep -q ready /tmp/gadget.out' 50 || { cat /tmp/gadget.out; fail "the bootloader gadget did not start"; }
  echo dummy_udc.0 >"$BOOT/UDC"
  wait_for 'ls /sys/class/hidraw/*/device/../../idVendor' 100 || fail "no hidraw node for the bootloader gadget"
  case "$entry" in
    *fast=1*) wait_for 'ls -d /sys/bus/usb/devices/*:1.1' 100 || fail "no vendor interface" ;;
  esac
  figure "gadget set-up (bootloader) $(($(now_ms) - start)) ms"
}

# The image and counters the gadget holds now, into $BOOTDUMP.
boot_dump() {
  rm -f "$BOOTDUMP/dumped"
  kill -USR1 "$(cat /tmp/gadget.pid)"
  wait_for "test -s $BOOTDUMP/dumped" 50 || fail "the gadget left no dump"
}

# One counter of the last dump ("bulk", "reports", "erases", ...).
counter() {
  sed -n "s/^$1 //p" "$BOOTDUMP/state"
}

boot_unbind() {
  echo "" >"$BOOT/UDC" 2>/dev/null || true
}

# Ends the process whose id is in the file $1 and waits until it is gone
# (a zombie counts as gone), so that what it held can be released.
stop_process() {
  [ -s "$1" ] || return 0
  pid=$(cat "$1")
  rm -f "$1"
  kill "$pid" 2>/dev/null || return 0
  wait_for "! grep -qs '^State:[^A-Z]*[A-Y]' /proc/$pid/status" 50 && return 0
  kill -9 "$pid" 2>/dev/null
  wait_for "! grep -qs '^State:[^A-Z]*[A-Y]' /proc/$pid/status" 50
}

boot_gadget_down() {
  [ -d "$BOOT" ] || return 0
  boot_unbind
  stop_process /tmp/gadget.pid
  # The FunctionFS instance stays busy until the kernel has dropped the
  # gadget's files; a slow guest needs a moment.
  wait_for '! mountpoint -q /dev/ffs-boot || umount /dev/ffs-boot' 50
  rm -f "$BOOT/configs/c.1/ffs.boot"
  wait_for "rmdir $BOOT/functions/ffs.boot" 50
  rmdir "$BOOT/configs/c.1/strings/0x409" "$BOOT/configs/c.1" "$BOOT/strings/0x409" "$BOOT" 2>/dev/null
  [ ! -d "$BOOT" ] || echo "the bootloader gadget could not be removed"
}

# fan_gadget_up [tachra2-sim fan options...]: the fan emulator as a CDC-ACM
# gadget on the second dummy UDC, its gadget tty served by the simulator;
# returns once the host side's /dev/ttyACM0 is there.
fan_gadget_up() {
  start=$(now_ms)
  [ ! -d "$FAN" ] || fail "a fan emulator gadget is left from an earlier test"
  mkdir -p "$FAN"
  gadget_strings "$FAN" 0x5740 "Fan emulator" NVF0001 "fan emulator"
  mkdir -p "$FAN/functions/acm.usb0"
  ln -s "$FAN/functions/acm.usb0" "$FAN/configs/c.1/"
  echo dummy_udc.1 >"$FAN/UDC"
  wait_for 'test -c /dev/ttyGS0' 50 || fail "no /dev/ttyGS0"
  : >"$FANLOG"
  tachra2-sim fan --tty /dev/ttyGS0 --log "$FANLOG" "$@" >/tmp/fan.out 2>&1 &
  echo $! >/tmp/fan.pid
  wait_for 'test -c /dev/ttyACM0' 100 || fail "no /dev/ttyACM0"
  wait_for 'grep -q ttyGS0 /tmp/fan.out' 50 || { cat /tmp/fan.out; fail "the fan simulator did not start"; }
  figure "gadget set-up (fan emulator) $(($(now_ms) - start)) ms"
}

fan_unbind() {
  echo "" >"$FAN/UDC" 2>/dev/null || true
}

fan_gadget_down() {
  [ -d "$FAN" ] || return 0
  fan_unbind
  stop_process /tmp/fan.pid
  rm -f "$FAN/configs/c.1/acm.usb0"
  wait_for "rmdir $FAN/functions/acm.usb0" 50
  rmdir "$FAN/configs/c.1/strings/0x409" "$FAN/configs/c.1" "$FAN/strings/0x409" "$FAN" 2>/dev/null
  [ ! -d "$FAN" ] || echo "the fan emulator gadget could not be removed"
}

teardown() {
  stop_process /tmp/xvfb.pid
  boot_gadget_down
  fan_gadget_down
  wait_for '! ls /dev/hidraw* && ! test -e /dev/ttyACM0' 50 || true
}

# make_package SIZE OUT: a firmware package of SIZE image bytes (the image
# as OUT.img), built by the project's own package tool.
make_package() {
  head -c "$1" /dev/urandom >"$2.img"
  tachra2-mkdfu --board 0x1234 --descr "Fan emulator 3.2" "$2.img" "$2" >/dev/null || fail "cannot build $2"
}

# The first SIZE bytes of the gadget's image equal FILE.
image_is() {
  head -c "$(wc -c <"$1")" "$BOOTDUMP/image" | cmp -s - "$1"
}

# run_cli NAME ARGS...: tachra2-cli with its output in NAME.out/NAME.err and
# its exit status in NAME.rc; prints how long it ran.
run_cli() {
  name="$1"
  shift
  t0=$(now_ms)
  set +e
  tachra2-cli "$@" >"$name.out" 2>"$name.err"
  echo $? >"$name.rc"
  RUN_MS=$(($(now_ms) - t0))
  echo "tachra2-cli $* -> exit $(cat "$name.rc") in $RUN_MS ms"
  sed 's/^/  out: /' "$name.out"
  sed 's/^/  err: /' "$name.err" | grep -v 'Writing [0-9]*%$'
}
