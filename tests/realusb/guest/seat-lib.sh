# The seat guest's tests (functions, run one by one by seat-tests).

RULES=/usr/lib/udev/rules.d/70-norvane-dfu.rules

# The device node of the bootloader's USB device and of its hidraw node.
usb_node() {
  d=$(usb_device 0483:5750) || return 1
  printf '/dev/bus/usb/%03d/%03d\n' "$(cat "$d/busnum")" "$(cat "$d/devnum")"
}
hidraw_node() {
  for h in /sys/class/hidraw/*; do
    [ "$(cat "$h/device/../../idProduct" 2>/dev/null)" = 5750 ] && echo "/dev/$(basename "$h")" && return 0
  done
  return 1
}

# has_acl NODE USER: the node's access list grants USER read and write.
has_acl() {
  getfacl -p "$1" 2>/dev/null | grep -q "^user:$2:rw"
}

install_rules() {
  cp /opt/tachra2/guest/package/70-norvane-dfu.rules "$RULES"
}

expect_access() {
  udevadm settle
  for node in "$@"; do
    getfacl -p "$node"
    has_acl "$node" bench || fail "$node has no access entry for bench, the user at the seat"
    ! has_acl "$node" other || fail "$node is open to other, who has no seat"
  done
}

retrigger_grants_plugged_in_device() {
  rm -f "$RULES"
  udevadm control --reload-rules
  boot_gadget_up "fast=1"
  hid=$(hidraw_node) || fail "no hidraw node"
  usb=$(usb_node) || fail "no USB node"
  ! has_acl "$hid" bench || fail "$hid was open to bench before the rules were installed"
  install_rules
  # The package's maintainer script, as dpkg runs it after unpacking the rules.
  sh /opt/tachra2/guest/package/postinst configure || fail "postinst failed"
  expect_access "$hid" "$usb"
}

seat_user_gets_access() {
  install_rules
  udevadm control --reload-rules
  boot_gadget_up "fast=1"
  fan_gadget_up
  hid=$(hidraw_node) || fail "no hidraw node"
  usb=$(usb_node) || fail "no USB node"
  expect_access "$hid" "$usb" /dev/ttyACM0
  # And the program, run as bench, reaches the bootloader through them.
  runuser -u bench -- tachra2-cli dfu list >list.out 2>&1 || { cat list.out; fail "dfu list failed for bench"; }
  cat list.out
  grep -E '^[0-9]+-[0-9.]+  0483:5750  NV0001  PX DFU  Fan emulator boot S  version ' list.out | grep -qv 'no permission' ||
    fail "bench does not see the bootloader"
}

user_without_seat_gets_advice() {
  install_rules
  udevadm control --reload-rules
  boot_gadget_up "fast=1"
  hid=$(hidraw_node) || fail "no hidraw node"
  runuser -u other -- tachra2-cli eeprom-erase --yes >erase.out 2>&1 && fail "eeprom-erase worked for other"
  cat erase.out
  grep -q "you have no permission to open $hid" erase.out || fail "eeprom-erase gave other no permission advice"
  runuser -u other -- tachra2-cli dfu list >list.out 2>&1
  cat list.out
  grep -q "you have no permission to open $hid" list.out || fail "dfu list gave other no permission advice"
}
