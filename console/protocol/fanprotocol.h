#pragma once

#include "curvepoint.h"
#include "lineassembler.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVersionNumber>

// The fan emulator's line protocol: command lines going out, reply lines
// coming in. Everything here works on bytes and strings only, so that it can
// be exercised without a window or a port.
namespace FanProtocol {

// No-response time-outs of the console, in milliseconds.
constexpr int NoResponseInitialMs = 2000; // from the window's creation
constexpr int NoResponseShortMs = 500;    // once the device has answered
constexpr int NoResponseLongMs = 10000;   // factory reset and curve preparation

// Bits of the configuration flags word.
enum ConfigFlag : quint32 {
    ReversePolarity = 0x1,
    ManualOverride = 0x2,
};

// The factory-reset confirmation number used when the settings hold none or
// not four decimal digits.
constexpr const char DefaultFactoryResetCode[] = "7311";

// The confirmation number a stored value gives: four decimal digits, or the
// default for a missing or malformed one.
QByteArray factoryResetCode(const QVariant &stored);
bool isValidFactoryResetCode(const QByteArray &code);

// ---- command lines (without the terminating line feed) ----------------------

// Appends the line feed that ends every command line on the wire.
QByteArray frame(const QByteArray &command);

QByteArray identifyCommand();   // "I"
QByteArray statusPollCommand(); // "t", "R" and "r" as three lines in one write
QByteArray readFlagsCommand();  // "L"
QByteArray writeFlagsCommand(quint32 flags);
quint32 flagsWord(bool reversePolarity, bool manualOverride);
QByteArray beginCurveWriteCommand(); // "W"
QByteArray writePointCommand(int index, quint32 duty, const SplineSegment &segment);
QByteArray endCurveWriteCommand(); // "A"
QByteArray readPointCommand(int index);
QByteArray factoryResetCommand(const QByteArray &code); // "E" + code
QByteArray firmwareUpgradeCommand();                    // "D"

// Two lower-case hexadecimal digits.
QByteArray pointIndexText(int index);
// Six digits after the point; never "-0.000000".
QByteArray coefficientText(double value);

// ---- reply lines ------------------------------------------------------------

// First byte of a reply line, or 0 for an empty line.
char replyKind(const QByteArray &line);
// Everything after the kind letter.
QByteArray replyPayload(const QByteArray &line);
// The payload as Latin-1 text, cut at the first NUL byte.
QString replyText(const QByteArray &line);

// An unsigned decimal number; anything that is not one reads as 0, and
// numbers beyond 32 bits saturate.
quint32 decimalValue(const QByteArray &text);

struct StatusReading
{
    quint32 temperature = 0; // degrees Celsius
    quint32 millivolts = 0;
};
// "t" reply: exactly two comma-separated parts, else false.
bool parseStatusReply(const QByteArray &line, StatusReading *reading);
// "R", "r" and "L" replies: the payload as one number.
quint32 parseNumberReply(const QByteArray &line);

// Supply voltage in volts with at most two significant digits ("3.3", "12").
QString formatVoltage(quint32 millivolts);

struct PointReply
{
    enum Kind { EndOfCurve, Valid, Invalid };
    Kind kind = Invalid;
    CurvePoint point; // meaningful only when kind is Valid
    // The piece as the device reports it (Valid only); a coefficient that is
    // not a number reads as NaN, so it never matches what was sent.
    SplineSegment segment;
};
// "k" reply to a request for expectedIndex.
PointReply parsePointReply(const QByteArray &line, int expectedIndex);

bool isFactoryResetEcho(const QByteArray &line, const QByteArray &code);

// ---- firmware version -------------------------------------------------------

struct FirmwareInfo
{
    enum Class { NoVersion, TooOld, Supported, UpdateRecommended, Full };
    Class versionClass = NoVersion;
    QVersionNumber version; // empty for NoVersion
    QString text;           // the whole match, e.g. "3.1Z"
};
FirmwareInfo classifyFirmware(const QString &description);

} // namespace FanProtocol
