#pragma once

#include <QString>

class QSerialPort;
class QSettings;

// Opens the listed serial port portName with the line settings kept under
// group ("/Baud", "/Bits", "/Parity", "/FlowCtrl", "/StopBits"). A group
// without a usable speed is first filled with the defaults; a bad data-bit,
// parity, flow-control or stop-bit code is replaced by its default in the
// port and in the store. An unknown port name leaves the store untouched.
bool openSerialPortFromSettings(const QString &portName, QSettings &settings, const QString &group, QSerialPort &port);

// 115200 bit/s, 8 data bits, no parity, no flow control, one stop bit.
void writeDefaultSerialSettings(QSettings &settings, const QString &group);
