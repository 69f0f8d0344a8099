#pragma once

#include "dfustatus.h"

#include <QByteArray>
#include <QString>

// Feature reports of the USB bootloader, decoded from the bytes the device
// returned (report id already stripped).
namespace usbreports {

constexpr int StatusReportId = 3;
constexpr int StatusReportSize = 14;
constexpr int InfoReportId = 4;
constexpr int InfoReportSize = 32;
constexpr int CommandReportId = 1;
constexpr int DataReportId = 2;
constexpr int DataOffset = 7; // image bytes start here in a data report
constexpr int DataBlock = 56; // image bytes per data report

// Command codes of the command report.
enum Command : quint8 { SetAddress = 1, Erase = 2, EraseConfig = 16 };

// A command report's meaningful bytes: the code and its argument (u32
// little-endian).
QByteArray command(quint8 code, quint32 argument);

// Status report: flags, status, address, capacity, board id. False when the
// device returned fewer bytes than the report holds.
bool decodeStatus(const QByteArray &report, DFUStatus *status);

// Description report: Latin-1 text, cut at the first zero byte and at the
// report's size.
QString decodeInfo(const QByteArray &report);

} // namespace usbreports
