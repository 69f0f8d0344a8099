#pragma once

#include <QString>

class QSettings;

// The RS485/UART line on which the updater looks for a bootloader, as the
// settings group "RS485" keeps it: the port, the five line settings that
// openSerialPortFromSettings applies, and the bus address to ask.
struct Rs485Line
{
    static constexpr int AnyAddress = -1; // ask every address of the bus
    static constexpr int MaxAddress = 254;

    QString port;
    quint32 baud = 115200;
    int dataBits = 8;
    int parity = 0;      // the toolkit's parity codes: 0, 2, 3, 4, 5
    int flowControl = 0; // 0 none, 1 RTS/CTS, 2 XON/XOFF
    int stopBits = 1;    // 1 one, 2 two, 3 one and a half
    int address = AnyAddress;

    bool operator==(const Rs485Line &o) const;
};

namespace rs485 {

// The settings group of the line.
QString group();

// A speed the port can be given: a positive 32-bit number of bit/s.
bool validBaud(qint64 baud);
bool validAddress(int address);

// Port named, and every value one the port and the worker accept.
bool isValid(const Rs485Line &line);

// What the store holds, each value bounded: a missing or unusable one reads
// as its default (the store is not repaired here; opening the port does).
// A port name longer than any device path reads as no port.
Rs485Line read(const QSettings &settings);

// Writes every key of the group; the line must be valid.
void write(QSettings &settings, const Rs485Line &line);

} // namespace rs485
