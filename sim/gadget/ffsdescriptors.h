#pragma once

// What the bootloader gadget writes to its FunctionFS ep0 before the UDC is
// bound: the interface and endpoint descriptors for full and high speed, and
// the HID class and report descriptors it answers on ep0 itself.

#include <QByteArray>

namespace ffsdesc {

// Interface 0: HID with an interrupt IN and an interrupt OUT endpoint of 64
// bytes. With fast set, interface 1: vendor class with a bulk OUT and a bulk
// IN endpoint. FunctionFS numbers the endpoint files in this order: ep1
// interrupt IN, ep2 interrupt OUT, ep3 bulk OUT, ep4 bulk IN.
QByteArray descriptors(bool fast, quint8 secondClass);
// No strings of its own: the gadget's strings come from configfs.
QByteArray strings();

// Output reports 1 (command) and 2 (data) of 63 bytes, feature reports 3
// (status, 14 bytes) and 4 (info, 32 bytes), all numbered.
QByteArray reportDescriptor();
// The 9-byte HID class descriptor that names the report descriptor.
QByteArray hidDescriptor();

} // namespace ffsdesc
