/*
 * Builds the command lines for the fan emulator and takes its reply lines apart, with functions
 * that share no state. Command builders leave off the final line feed, which frame() adds once per
 * write. On the reply side replyText() strips the kind letter, and the parsers split what is left
 * and turn it into bounded numbers with decimalValue(). A malformed reply comes back as false, 0
 * or PointReply::Invalid, so callers have to check the result.
 */
#include "fanprotocol.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace FanProtocol {

// Exactly four ASCII digits pass, and leading zeros count as digits: "0042" is valid, "42" and
// "+042" are not.
bool isValidFactoryResetCode(const QByteArray &code)
{
    if (code.size() != 4)
        return false;
    for (char ch : code) {
        if (ch < '0' || ch > '9')
            return false;
    }
    return true;
}

QByteArray factoryResetCode(const QVariant &stored)
{
    // Whatever the settings file holds goes straight onto the wire, so only
    // a well-formed number is taken; anything else could smuggle a second
    // command (a line feed and "D", say) into the reset line.
    const QByteArray code = stored.isValid() ? stored.toString().toLatin1() : QByteArray(DefaultFactoryResetCode);
    return isValidFactoryResetCode(code) ? code : QByteArray(DefaultFactoryResetCode);
}

QByteArray frame(const QByteArray &command)
{
    return command + '\n';
}

QByteArray identifyCommand()
{
    return QByteArrayLiteral("I");
}
QByteArray statusPollCommand()
{
    // Only the inner line feeds stand here; frame() adds the third, so the wire carries three
    // complete commands.
    return QByteArrayLiteral("t\nR\nr");
}
QByteArray readFlagsCommand()
{
    return QByteArrayLiteral("L");
}
QByteArray beginCurveWriteCommand()
{
    return QByteArrayLiteral("W");
}
QByteArray endCurveWriteCommand()
{
    return QByteArrayLiteral("A");
}
QByteArray firmwareUpgradeCommand()
{
    return QByteArrayLiteral("D");
}

QByteArray writeFlagsCommand(quint32 flags)
{
    // The digits turn the read command into a write: flags 3 gives "L3", while a bare "L" asks for
    // the current word.
    return 'L' + QByteArray::number(flags);
}

quint32 flagsWord(bool reversePolarity, bool manualOverride)
{
    return (reversePolarity ? ReversePolarity : 0u) | (manualOverride ? ManualOverride : 0u);
}

QByteArray pointIndexText(int index)
{
    Q_ASSERT(index >= 0 && index <= 0xff);
    // The assertion vanishes in release builds, so the clamp keeps the field two digits wide
    // there: 10 gives "0a", 300 gives "ff".
    return QByteArray::number(qBound(0, index, 0xff), 16).rightJustified(2, '0');
}

QByteArray coefficientText(double value)
{
    // A value of -0.0000004 prints as "-0.000000": 9 characters, 7 of them zeros, so everything
    // but sign and point is zero. "-0.500000" has 6 zeros and keeps its sign.
    QByteArray text = QByteArray::number(value, 'f', 6);
    // -0.0 and tiny negative values would otherwise go out as "-0.000000".
    if (text.startsWith('-') && text.count('0') == text.size() - 2)
        text.remove(0, 1);
    return text;
}

QByteArray writePointCommand(int index, quint32 duty, const SplineSegment &segment)
{
    // Index, duty and the four coefficients go out in the same order in which parsePointReply()
    // reads them back.
    QByteArray line = 'K' + pointIndexText(index);
    line += ';' + QByteArray::number(duty);
    for (double v : {segment.a, segment.b, segment.c, segment.d})
        line += ';' + coefficientText(v);
    return line;
}

QByteArray readPointCommand(int index)
{
    return 'k' + pointIndexText(index);
}

QByteArray factoryResetCommand(const QByteArray &code)
{
    return 'E' + code;
}

char replyKind(const QByteArray &line)
{
    return line.isEmpty() ? '\0' : line.at(0);
}

QByteArray replyPayload(const QByteArray &line)
{
    return line.mid(1);
}

QString replyText(const QByteArray &line)
{
    QByteArray payload = replyPayload(line);
    const int nul = payload.indexOf('\0');
    if (nul >= 0)
        payload.truncate(nul);
    return QString::fromLatin1(payload);
}

quint32 decimalValue(const QByteArray &text)
{
    const QByteArray digits = text.trimmed();
    if (digits.isEmpty())
        return 0;
    quint64 value = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9')
            return 0;
        // Clamping at each digit keeps the 64-bit product from overflowing, however long the text:
        // "4294967296" ends as 4294967295 and stays there if more digits follow.
        value = qMin<quint64>(value * 10 + quint64(ch - '0'), std::numeric_limits<quint32>::max());
    }
    return quint32(value);
}

bool parseStatusReply(const QByteArray &line, StatusReading *reading)
{
    // Empty parts are dropped before counting, so a trailing comma does no harm: "t25,3300," still
    // gives 25 and 3300.
    const QStringList parts = replyText(line).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return false;
    if (reading) {
        reading->temperature = decimalValue(parts.at(0).toLatin1());
        reading->millivolts = decimalValue(parts.at(1).toLatin1());
    }
    return true;
}

quint32 parseNumberReply(const QByteArray &line)
{
    return decimalValue(replyText(line).toLatin1());
}

QString formatVoltage(quint32 millivolts)
{
    // Round to two significant digits first, then print without an exponent:
    // 'g' alone would show 99.6 V as "1e+02".
    const double volts = QString::number(millivolts / 1000.0, 'e', 1).toDouble();
    // 12345 mV becomes "1.2e+01", then 12, and shows as "12"; 99600 mV rounds to 100 and takes the
    // second branch.
    return volts < 100 ? QString::number(volts, 'g', 2) : QString::number(volts, 'f', 0);
}

namespace {

// Unsigned speed from a real number, rounded down; negative values and
// non-numbers read as 0, values beyond 32 bits saturate.
quint32 rpmFromReal(const QString &text)
{
    bool ok = false;
    const double value = std::floor(text.toDouble(&ok));
    if (!ok || std::isnan(value) || value <= 0)
        return 0;
    // Converting a double outside the target's range is undefined in C++, so the limit is tested
    // before the cast. Text such as "inf" parses successfully and ends here too.
    if (value >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return quint32(value);
}

} // namespace

PointReply parsePointReply(const QByteArray &line, int expectedIndex)
{
    PointReply reply;
    // The end marker has no further fields, so it must be recognised before the part count below
    // would make it Invalid.
    if (line.size() <= 2 || line.mid(1, 2) == "xx") {
        reply.kind = PointReply::EndOfCurve;
        return reply;
    }
    const QStringList parts = replyText(line).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() != 6 || expectedIndex < 0)
        return reply;
    bool ok = false;
    const qulonglong index = parts.at(0).toULongLong(&ok, 16);
    // The index is compared as a hexadecimal number, so "0a" answers a request for 10; a reply to
    // another request leaves the kind at Invalid.
    if (!ok || index != qulonglong(expectedIndex))
        return reply;
    reply.kind = PointReply::Valid;
    reply.point.duty = decimalValue(parts.at(1).toLatin1());
    reply.point.rpm = rpmFromReal(parts.at(2));
    double *coefficients[] = {&reply.segment.a, &reply.segment.b, &reply.segment.c, &reply.segment.d};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Part 2 is used twice: rounded down as the point's rpm above, and unrounded as
        // coefficient a here. "1499.9" gives 1499 and 1499.9.
        const double v = parts.at(2 + i).toDouble(&ok);
        *coefficients[i] = ok ? v : std::numeric_limits<double>::quiet_NaN();
    }
    return reply;
}

bool isFactoryResetEcho(const QByteArray &line, const QByteArray &code)
{
    return line == factoryResetCommand(code);
}

FirmwareInfo classifyFirmware(const QString &description)
{
    // ASCII digits only: the pattern names decimal digits of the wire text.
    static const QRegularExpression pattern(QStringLiteral("([0-9])\\.([0-9])Z"));
    FirmwareInfo info;
    const QRegularExpressionMatch match = pattern.match(description);
    if (!match.hasMatch())
        return info;
    info.text = match.captured(0);
    info.version = QVersionNumber(match.captured(1).toInt(), match.captured(2).toInt());
    // The order matters: 3.1 is singled out before the 3.2 test, which leaves 2.0 up to 3.0 for
    // the last branch.
    if (info.version < QVersionNumber(2, 0))
        info.versionClass = FirmwareInfo::TooOld;
    else if (info.version == QVersionNumber(3, 1))
        info.versionClass = FirmwareInfo::UpdateRecommended;
    else if (info.version >= QVersionNumber(3, 2))
        info.versionClass = FirmwareInfo::Full;
    else
        info.versionClass = FirmwareInfo::Supported;
    return info;
}

} // namespace FanProtocol
