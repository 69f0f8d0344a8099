#pragma once

#include <QString>

class QSerialPort;
class QSettings;

// Opens the listed serial port portName with the line settings kept under
// group ("/Baud", "/Bits", "/Parity", "/FlowCtrl", "/StopBits"). Each
// missing or unusable value (a speed that is not a positive number, a
// data-bit, parity, flow-control or stop-bit code the toolkit does not know)
// is replaced by its default in the port and in the store; every usable one
// is kept. An unknown port name leaves the store untouched.
bool openSerialPortFromSettings(const QString &portName, QSettings &settings, const QString &group, QSerialPort &port);

// 115200 bit/s, 8 data bits, no parity, no flow control, one stop bit.
void writeDefaultSerialSettings(QSettings &settings, const QString &group);
