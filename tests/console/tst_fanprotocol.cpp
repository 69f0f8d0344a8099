/*
 * Pins down the text protocol spoken with the fan emulator, byte by byte: what the commands look
 * like on the wire and how reply lines are taken apart, malformed ones included. The tests call
 * the FanProtocol functions directly, with no window and no device. QtTest runs a test once for
 * each row of the _data slot that shares its name, with init() before and cleanup() after each
 * run. Command tests compare whole lines and reply tests compare parsed values, while flagsWord
 * and factoryResetCode also feed a built line back to the reading side.
 */
#include "fanprotocol.h"
#include "spline.h"
#include "testmain.h"

#include <QLocale>
#include <QRegularExpression>

#include <limits>

using namespace FanProtocol;

Q_DECLARE_METATYPE(PointReply::Kind)
Q_DECLARE_METATYPE(FirmwareInfo::Class)

class tst_FanProtocol : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void commandLines_data();
    void commandLines();
    void flagsWord_data();
    void flagsWord();
    void coefficientText_data();
    void coefficientText();
    void pointLineCarriesTheFit();
    void factoryResetCode_data();
    void factoryResetCode();

    void decimalValue_data();
    void decimalValue();
    void replyTextIsLatin1UpToNul();
    void statusReply_data();
    void statusReply();
    void numberReply_data();
    void numberReply();
    void voltage_data();
    void voltage();
    void pointReply_data();
    void pointReply();
    void firmwareVersion_data();
    void firmwareVersion();
};

void tst_FanProtocol::init()
{
    tachra2test::freshSettings();
}

// Runs even after a failed comparison has left a test early, so the locale that coefficientText()
// sets cannot leak into the next row.
void tst_FanProtocol::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void tst_FanProtocol::commandLines_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("identify") << frame(identifyCommand()) << QByteArray("I\n");
    // A poll is three commands in one frame, each ended by its own newline.
    QTest::newRow("poll") << frame(statusPollCommand()) << QByteArray("t\nR\nr\n");
    QTest::newRow("read flags") << frame(readFlagsCommand()) << QByteArray("L\n");
    QTest::newRow("write flags 0") << frame(writeFlagsCommand(0)) << QByteArray("L0\n");
    QTest::newRow("write flags 3") << frame(writeFlagsCommand(3)) << QByteArray("L3\n");
    QTest::newRow("begin write") << frame(beginCurveWriteCommand()) << QByteArray("W\n");
    QTest::newRow("end write") << frame(endCurveWriteCommand()) << QByteArray("A\n");
    QTest::newRow("upgrade") << frame(firmwareUpgradeCommand()) << QByteArray("D\n");
    QTest::newRow("read point 0") << frame(readPointCommand(0)) << QByteArray("k00\n");
    // The index goes out as two lower-case hex digits: 10 is 0a and 26 is 1a.
    QTest::newRow("read point 10") << frame(readPointCommand(10)) << QByteArray("k0a\n");
    QTest::newRow("read point 26") << frame(readPointCommand(26)) << QByteArray("k1a\n");
    // After the index come the duty and then the coefficients a to d, rounded to six decimals:
    // 21.6373891 becomes 21.637389 and -3.2865371 becomes -3.286537.
    QTest::newRow("write point 0") << frame(writePointCommand(0, 10, {1274, 0, 21.6373891, -3.2865371}))
                                   << QByteArray("K00;10;1274.000000;0.000000;21.637389;-3.286537\n");
    QTest::newRow("write point 26") << frame(writePointCommand(26, 100, {6000, -0.0, -16.619133, 0}))
                                    << QByteArray("K1a;100;6000.000000;0.000000;-16.619133;0.000000\n");
    QTest::newRow("factory reset") << frame(factoryResetCommand(DefaultFactoryResetCode))
                                   << "E" + QByteArray(DefaultFactoryResetCode) + "\n";
}

void tst_FanProtocol::commandLines()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, wire);
    QCOMPARE(built, wire);
}

void tst_FanProtocol::flagsWord_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("none") << false << false << QByteArray("L0");
    QTest::newRow("reverse polarity") << true << false << QByteArray("L1");
    QTest::newRow("manual override") << false << true << QByteArray("L2");
    QTest::newRow("both") << true << true << QByteArray("L3");
}

void tst_FanProtocol::flagsWord()
{
    QFETCH(bool, reverse);
    QFETCH(bool, manual);
    QFETCH(QByteArray, line);
    // The test slot of the same name hides the library function, hence the namespace in front;
    // coefficientText, decimalValue and factoryResetCode need it for the same reason.
    const quint32 word = FanProtocol::flagsWord(reverse, manual);
    QCOMPARE(writeFlagsCommand(word), line);
    // The word read back yields the same two switches.
    const quint32 back = parseNumberReply(line);
    // The command line can double as a reply because flags are reported in the same form, the
    // letter L and a decimal number.
    QCOMPARE(bool(back & ReversePolarity), reverse);
    QCOMPARE(bool(back & ManualOverride), manual);
}

void tst_FanProtocol::coefficientText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("integer") << 1274.0 << "C" << QByteArray("1274.000000");
    QTest::newRow("small negative") << -0.03125 << "C" << QByteArray("-0.031250");
    QTest::newRow("rounded") << 41.0878321 << "C" << QByteArray("41.087832");
    QTest::newRow("rounded up") << -16.6191336 << "C" << QByteArray("-16.619134");
    QTest::newRow("zero") << 0.0 << "C" << QByteArray("0.000000");
    QTest::newRow("negative zero") << -0.0 << "C" << QByteArray("0.000000");
    // Rounding to six decimals leaves zero, and the sign has to go too: the result is 0.000000,
    // not -0.000000.
    QTest::newRow("vanishing negative") << -1e-9 << "C" << QByteArray("0.000000");
    QTest::newRow("large") << 100000.5 << "C" << QByteArray("100000.500000");
    // German writes a decimal comma, but the wire format keeps the point and has no group
    // separators, whatever the default locale.
    QTest::newRow("comma locale") << -1234.5 << "de_DE" << QByteArray("-1234.500000");
}

void tst_FanProtocol::coefficientText()
{
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QByteArray, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(FanProtocol::coefficientText(value), text);
}

void tst_FanProtocol::pointLineCarriesTheFit()
{
    const QList<CurvePoint> points = {{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}};
    bool ok = false;
    const QList<SplineSegment> segments = computeSpline(points, &ok);
    QVERIFY(ok);
    static const QRegularExpression sixDecimals(QStringLiteral("^-?[0-9]+\\.[0-9]{6}$"));
    for (int i = 0; i < segments.size(); ++i) {
        // Starting at 10 makes the first index 0a, which an index written in decimal would not
        // match.
        const int index = i + 10;
        const QByteArray line = writePointCommand(index, points[i].duty, segments[i]);
        // Dropping K and the two index digits leaves text that begins with a semicolon, so the
        // split yields an empty field, the duty and four coefficients: six.
        const QList<QByteArray> fields = line.mid(3).split(';');
        QCOMPARE(line.left(3), 'K' + QByteArray::number(index, 16).rightJustified(2, '0'));
        QCOMPARE(fields.size(), 6);
        QVERIFY(fields[0].isEmpty()); // the index is followed by a semicolon
        QCOMPARE(fields[1], QByteArray::number(points[i].duty));
        const double coeff[] = {segments[i].a, segments[i].b, segments[i].c, segments[i].d};
        for (int k = 0; k < 4; ++k) {
            const QByteArray f = fields[k + 2];
            QVERIFY2(sixDecimals.match(QString::fromLatin1(f)).hasMatch(), f.constData());
            // Half a unit of the sixth decimal is the most that rounding may add or take away.
            QVERIFY(qAbs(f.toDouble() - coeff[k]) <= 5e-7);
        }
    }
    QVERIFY(writePointCommand(10, 40, segments[0]).startsWith("K0a;"));
}

// Only four decimal digits count as a code; the other stored values here fall back to the default.
void tst_FanProtocol::factoryResetCode_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("code");
    const QByteArray def(DefaultFactoryResetCode);
    QTest::newRow("unset") << QVariant() << def;
    QTest::newRow("override") << QVariant("1234") << QByteArray("1234");
    // The code is text, not a number: reading 0042 as 42 would lose the zeros.
    QTest::newRow("leading zero") << QVariant("0042") << QByteArray("0042");
    QTest::newRow("number") << QVariant(4096) << QByteArray("4096");
    QTest::newRow("too long") << QVariant("12345") << def;
    QTest::newRow("too short") << QVariant("123") << def;
    QTest::newRow("letters") << QVariant("12a4") << def;
    // Four characters long, so a check of the length alone would accept it; the newline would then
    // split the frame into E1 and a separate line D2.
    QTest::newRow("smuggled command") << QVariant("1\nD2") << def;
    QTest::newRow("empty") << QVariant("") << def;
    QTest::newRow("padded") << QVariant(" 123") << def;
}

void tst_FanProtocol::factoryResetCode()
{
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, code);
    QVERIFY(isValidFactoryResetCode(DefaultFactoryResetCode));
    QCOMPARE(FanProtocol::factoryResetCode(stored), code);
    QCOMPARE(factoryResetCommand(code), 'E' + code);
    // The same value recognises the device's echo, and nothing else does.
    QVERIFY(isFactoryResetEcho('E' + code, code));
    // The echo must match byte for byte: a trailing carriage return, the other case or a code cut
    // to three digits is refused.
    QVERIFY(!isFactoryResetEcho('E' + code + '\r', code));
    QVERIFY(!isFactoryResetEcho('e' + code, code));
    QVERIFY(!isFactoryResetEcho('E' + code.left(3), code));
    QVERIFY(!isFactoryResetEcho("E", code));
    QVERIFY(!isFactoryResetEcho(code == "9999" ? "E0000" : "E9999", code));
}

void tst_FanProtocol::decimalValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint32>("value");
    const quint32 max = std::numeric_limits<quint32>::max();
    QTest::newRow("plain") << QByteArray("1720") << 1720u;
    QTest::newRow("zero") << QByteArray("0") << 0u;
    // Unreadable text gives 0, the same as a real zero, so the value alone does not tell them
    // apart.
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("word") << QByteArray("abc") << 0u;
    QTest::newRow("trailing junk") << QByteArray("12abc") << 0u;
    QTest::newRow("negative") << QByteArray("-5") << 0u;
    QTest::newRow("real") << QByteArray("1.5") << 0u;
    QTest::newRow("spaces and CR") << QByteArray(" 42\r") << 42u;
    QTest::newRow("largest") << QByteArray("4294967295") << max;
    // Too large even for 64 bits, so the clamp to 4294967295 cannot rest on a 64-bit conversion
    // succeeding.
    QTest::newRow("beyond 32 bits") << QByteArray("99999999999999999999999") << max;
}

void tst_FanProtocol::decimalValue()
{
    QFETCH(QByteArray, text);
    QFETCH(quint32, value);
    QCOMPARE(FanProtocol::decimalValue(text), value);
}

void tst_FanProtocol::replyTextIsLatin1UpToNul()
{
    QCOMPARE(replyKind("INV Fan \xe9mulator"), 'I');
    QCOMPARE(replyKind(QByteArray()), '\0');
    // The first byte is the kind and is left out of the text; the rest is decoded as Latin-1,
    // where the byte e9 alone is é, while as UTF-8 it would be malformed.
    QCOMPARE(replyText("INV Fan \xe9mulator"), QStringLiteral("NV Fan \u00e9mulator"));
    // The length 14 is needed because a constructor given the bare literal would stop at the NUL,
    // and nothing would be left to cut.
    QCOMPARE(replyText(QByteArray("Iv3.2Z\0garbage", 14)), QStringLiteral("v3.2Z"));
    QCOMPARE(replyText("I"), QString());
    QCOMPARE(replyText(QByteArray()), QString());
}

void tst_FanProtocol::statusReply_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("temperature");
    QTest::addColumn<quint32>("millivolts");
    QTest::newRow("normal") << QByteArray("t25,12000") << true << 25u << 12000u;
    QTest::newRow("empty parts dropped") << QByteArray("t,25,,12000,") << true << 25u << 12000u;
    QTest::newRow("non-numeric reads 0") << QByteArray("thot,cold") << true << 0u << 0u;
    // Without the cut at the NUL there would be three parts, and the reply would be refused like
    // the one with three parts below.
    QTest::newRow("cut at NUL") << QByteArray("t30,5000\0,9", 11) << true << 30u << 5000u;
    QTest::newRow("one part") << QByteArray("t25") << false << 0u << 0u;
    QTest::newRow("one part among commas") << QByteArray("t,25,") << false << 0u << 0u;
    QTest::newRow("three parts") << QByteArray("t1,2,3") << false << 0u << 0u;
    QTest::newRow("no payload") << QByteArray("t") << false << 0u << 0u;
}

void tst_FanProtocol::statusReply()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(quint32, temperature);
    QFETCH(quint32, millivolts);
    // No row expects 7, so a write by a refused reply would show.
    StatusReading reading{7, 7};
    QCOMPARE(parseStatusReply(line, &reading), valid);
    if (valid) {
        QCOMPARE(reading.temperature, temperature);
        QCOMPARE(reading.millivolts, millivolts);
    } else {
        // An ignored reply leaves the previous reading alone.
        QCOMPARE(reading.temperature, 7u);
        QCOMPARE(reading.millivolts, 7u);
    }
}

void tst_FanProtocol::numberReply_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<quint32>("value");
    QTest::newRow("max rpm") << QByteArray("R6000") << 6000u;
    QTest::newRow("current rpm") << QByteArray("r1720") << 1720u;
    QTest::newRow("flags") << QByteArray("L3") << 3u;
    QTest::newRow("no payload") << QByteArray("R") << 0u;
    QTest::newRow("not a number") << QByteArray("rfast") << 0u;
    // The six bytes include the NUL and the 99 behind it; reading stops at the NUL and gives 12,
    // not 1299.
    QTest::newRow("cut at NUL") << QByteArray("R12\0"
                                              "99",
                                              6)
                                << 12u;
}

void tst_FanProtocol::numberReply()
{
    QFETCH(QByteArray, line);
    QFETCH(quint32, value);
    QCOMPARE(parseNumberReply(line), value);
}

void tst_FanProtocol::voltage_data()
{
    QTest::addColumn<quint32>("millivolts");
    QTest::addColumn<QString>("text");
    QTest::newRow("12 V") << 12000u << "12";
    QTest::newRow("3.3 V") << 3300u << "3.3";
    // Two significant digits are kept, not two decimals: 3.349 V shows as 3.3 and 0.950 V as 0.95.
    QTest::newRow("two digits kept") << 3349u << "3.3";
    QTest::newRow("rounded") << 12345u << "12";
    QTest::newRow("below 1 V") << 950u << "0.95";
    QTest::newRow("millivolts") << 5u << "0.005";
    QTest::newRow("zero") << 0u << "0";
    // 99.6 rounds up to three places before the point, which must come out as 100, not as 1e+02.
    QTest::newRow("just under 100 V") << 99600u << "100";
    QTest::newRow("large") << 123456u << "120";
}

void tst_FanProtocol::voltage()
{
    QFETCH(quint32, millivolts);
    QFETCH(QString, text);
    QCOMPARE(formatVoltage(millivolts), text);
}

void tst_FanProtocol::pointReply_data()
{
    QTest::addColumn<QByteArray>("line");
    // The index that was asked for; a point reply counts only if it carries the same one, and -1
    // means that nothing was asked.
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<PointReply::Kind>("kind");
    QTest::addColumn<quint32>("duty");
    QTest::addColumn<quint32>("rpm");
    const auto end = PointReply::EndOfCurve;
    const auto valid = PointReply::Valid;
    const auto invalid = PointReply::Invalid;
    const quint32 max = std::numeric_limits<quint32>::max();
    QTest::newRow("kxx") << QByteArray("kxx") << 0 << end << 0u << 0u;
    QTest::newRow("k") << QByteArray("k") << 3 << end << 0u << 0u;
    QTest::newRow("kx") << QByteArray("kx") << 3 << end << 0u << 0u;
    // Has the six parts of a proper point, yet the xx in place of an index still ends the curve.
    QTest::newRow("kxx with more") << QByteArray("kxx;1;2;3;4;5") << 4 << end << 0u << 0u;
    // The parts are index, duty, rpm and three more; the fraction of the rpm is dropped, so 1720.9
    // gives 1720.
    QTest::newRow("rpm rounded down") << QByteArray("k05;40;1720.9;0;0;0") << 5 << valid << 40u << 1720u;
    QTest::newRow("upper-case index") << QByteArray("k0A;10;1274;0;21.6;-3.2") << 10 << valid << 10u << 1274u;
    QTest::newRow("long index") << QByteArray("k0000001a;100;6000;0;0;0") << 26 << valid << 100u << 6000u;
    QTest::newRow("empty parts dropped") << QByteArray("k05;;40;1720;;0;0;0;") << 5 << valid << 40u << 1720u;
    QTest::newRow("trailing CR") << QByteArray("k05;40;1720;0;0;0\r") << 5 << valid << 40u << 1720u;
    // The cut leaves six parts; with the 9 still there it would be seven and the reply Invalid.
    QTest::newRow("cut at NUL") << QByteArray("k05;40;1720;0;0;0\0;9", 21) << 5 << valid << 40u << 1720u;
    QTest::newRow("non-numeric reads 0") << QByteArray("k05;abc;xyz;0;0;0") << 5 << valid << 0u << 0u;
    QTest::newRow("negative rpm reads 0") << QByteArray("k05;40;-3.5;0;0;0") << 5 << valid << 40u << 0u;
    // An rpm may come with an exponent; 1e12 exceeds 32 bits and is held at the largest value, not
    // wrapped.
    QTest::newRow("huge rpm saturates") << QByteArray("k05;40;1e12;0;0;0") << 5 << valid << 40u << max;
    // The parser does not hold the duty to 100; a caller that needs that limit has to check for
    // itself.
    QTest::newRow("duty above 100 passes") << QByteArray("k05;101;1720;0;0;0") << 5 << valid << 101u << 1720u;
    QTest::newRow("three parts") << QByteArray("k05;40;1720") << 5 << invalid << 0u << 0u;
    QTest::newRow("seven parts") << QByteArray("k05;40;1720;0;0;0;0") << 5 << invalid << 0u << 0u;
    QTest::newRow("other index") << QByteArray("k05;40;1720.9;0;0;0") << 4 << invalid << 0u << 0u;
    // A failed hex conversion commonly yields 0, which is the expected index here, so failure has
    // to be told apart from a real 00.
    QTest::newRow("index not hex") << QByteArray("kzz;40;1720;0;0;0") << 0 << invalid << 0u << 0u;
    QTest::newRow("nothing requested") << QByteArray("k00;40;1720;0;0;0") << -1 << invalid << 0u << 0u;
    QTest::newRow("three bytes") << QByteArray("k05") << 5 << invalid << 0u << 0u;
}

void tst_FanProtocol::pointReply()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expectedIndex);
    QFETCH(PointReply::Kind, kind);
    QFETCH(quint32, duty);
    QFETCH(quint32, rpm);
    const PointReply reply = parsePointReply(line, expectedIndex);
    QCOMPARE(reply.kind, kind);
    if (kind == PointReply::Valid) {
        QCOMPARE(reply.point.duty, duty);
        QCOMPARE(reply.point.rpm, rpm);
    }
}

void tst_FanProtocol::firmwareVersion_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<FirmwareInfo::Class>("versionClass");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("text");
    // In these rows 3.2 and up are Full, 3.1 alone is UpdateRecommended, 2.0 to 3.0 are Supported
    // and anything below 2.0 is TooOld, with a row on both sides of each limit.
    QTest::newRow("3.2 full") << "NV Fan Emulator fw 3.2Z" << FirmwareInfo::Full << "3.2"
                              << "3.2Z";
    QTest::newRow("9.9 full") << "9.9Z" << FirmwareInfo::Full << "9.9"
                              << "9.9Z";
    QTest::newRow("4.0 full") << "4.0Z" << FirmwareInfo::Full << "4.0"
                              << "4.0Z";
    QTest::newRow("3.1 recommended") << "FE v3.1Z (c) Norvane" << FirmwareInfo::UpdateRecommended << "3.1"
                                     << "3.1Z";
    QTest::newRow("3.0 supported") << "3.0Z" << FirmwareInfo::Supported << "3.0"
                                   << "3.0Z";
    QTest::newRow("2.9 supported") << "2.9Z" << FirmwareInfo::Supported << "2.9"
                                   << "2.9Z";
    QTest::newRow("2.0 supported") << "2.0Z" << FirmwareInfo::Supported << "2.0"
                                   << "2.0Z";
    QTest::newRow("1.9 too old") << "1.9Z" << FirmwareInfo::TooOld << "1.9"
                                 << "1.9Z";
    QTest::newRow("0.1 too old") << "0.1Z" << FirmwareInfo::TooOld << "0.1"
                                 << "0.1Z";
    QTest::newRow("first match counts") << "boot 1.0Z app 3.2Z" << FirmwareInfo::TooOld << "1.0"
                                        << "1.0Z";
    // A version is one digit, a point, one digit and Z; 3.15Z must not be shortened to 3.1.
    QTest::newRow("3.15Z no decision") << "fw 3.15Z" << FirmwareInfo::NoVersion << ""
                                       << "";
    QTest::newRow("no Z") << "fw 3.2" << FirmwareInfo::NoVersion << ""
                          << "";
    QTest::newRow("lower-case z") << "fw 3.2z" << FirmwareInfo::NoVersion << ""
                                  << "";
    QTest::newRow("empty") << "" << FirmwareInfo::NoVersion << ""
                           << "";
    // Arabic-Indic digits spelling 3.2: digits to Unicode, but not accepted as a version here.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0663.\u0662Z") << FirmwareInfo::NoVersion << ""
                                      << "";
}

void tst_FanProtocol::firmwareVersion()
{
    QFETCH(QString, description);
    QFETCH(FirmwareInfo::Class, versionClass);
    QFETCH(QString, version);
    QFETCH(QString, text);
    const FirmwareInfo info = classifyFirmware(description);
    QCOMPARE(info.versionClass, versionClass);
    // A null QVersionNumber turns into an empty string, so the NoVersion rows also check that no
    // version was set.
    QCOMPARE(info.version.toString(), version);
    QCOMPARE(info.text, text);
}

TACHRA2_CORE_TEST_MAIN(tst_FanProtocol)
#include "tst_fanprotocol.moc"
