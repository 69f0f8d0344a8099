// The names in a user's settings file are the ones earlier versions wrote:
// a renamed constant would lose every user's setting without any other test
// noticing, since they all go through the same constants.
#include "settingskeys.h"
#include "testmain.h"

#include <QSettings>
#include <QTemporaryDir>

// One test compares the constants with names written out as literals, the other reads a complete
// file through them. The literals must not be replaced by the constants, or the comparison would
// prove nothing.
class TestSettingsKeys : public QObject
{
    Q_OBJECT
private slots:
    void namesAsStored_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        using namespace settingskeys;
        QTest::newRow("language") << Language << "UI/Language";
        QTest::newRow("console geometry") << ConsoleGeometry << "UI/ConsoleGeometry";
        QTest::newRow("firmware file") << FirmwareFile << "UI/DropArea_File";
        // This name and Port have no group, so in an INI file they stand under [General].
        QTest::newRow("preset folder") << PresetFolder << "PresetDir";
        QTest::newRow("port") << Port << "Port";
        QTest::newRow("monotone fit") << MonotoneFit << "Curve/MonotoneFit";
        QTest::newRow("factory reset code") << FactoryResetCode << "Device/FactoryResetCode";
        // The same last part as the ungrouped Port; only the RS485 group keeps the two ports apart
        // in the file.
        QTest::newRow("rs485 port") << rs485Key(line::Port) << "RS485/Port";
        QTest::newRow("rs485 baud") << rs485Key(line::Baud) << "RS485/Baud";
        QTest::newRow("rs485 bits") << rs485Key(line::Bits) << "RS485/Bits";
        QTest::newRow("rs485 parity") << rs485Key(line::Parity) << "RS485/Parity";
        QTest::newRow("rs485 flow control") << rs485Key(line::FlowCtrl) << "RS485/FlowCtrl";
        QTest::newRow("rs485 stop bits") << rs485Key(line::StopBits) << "RS485/StopBits";
        QTest::newRow("rs485 address") << rs485Key(line::Address) << "RS485/Address";
        // The line names are not tied to RS485: any group can be put before them.
        QTest::newRow("another group") << inGroup(QStringLiteral("Line"), line::Baud) << "Line/Baud";
    }
    void namesAsStored()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QCOMPARE(key, stored);
    }

    // A file as an earlier version left it, read through the constants.
    void earlierFileReads()
    {
        // The file lives in a temporary folder, so the test never reads or changes the settings of
        // the user who runs it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Tachra2.conf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // QSettings reads keys under [General] as having no group, so Port here is found as Port
        // and not as General/Port. The Port under [RS485] has another value, so mixing up the two
        // would show.
        file.write("[General]\nPort=/dev/ttyACM3\nPresetDir=/home/bench/presets\n\n"
                   "[Curve]\nMonotoneFit=true\n\n[Device]\nFactoryResetCode=4242\n\n"
                   "[RS485]\nAddress=16\nBaud=57600\nBits=7\nFlowCtrl=1\nParity=2\nPort=/dev/ttyUSB1\nStopBits=2\n\n"
                   "[UI]\nDropArea_File=/tmp/fan.dfu\nLanguage=ru_RU\n");
        // Closing flushes the buffered text to disk; QSettings opens the path on its own and would
        // otherwise see an incomplete file.
        file.close();
        // The format is given explicitly, as the native one differs between platforms.
        const QSettings s(path, QSettings::IniFormat);
        using namespace settingskeys;
        QCOMPARE(s.value(Port).toString(), QStringLiteral("/dev/ttyACM3"));
        QCOMPARE(s.value(PresetFolder).toString(), QStringLiteral("/home/bench/presets"));
        // The INI file holds text, which the conversions here and below turn into the type.
        QCOMPARE(s.value(MonotoneFit).toBool(), true);
        QCOMPARE(s.value(FactoryResetCode).toString(), QStringLiteral("4242"));
        // None of the numbers expected from here on is 0, which is what toInt() gives for a
        // missing key, so a wrong name cannot pass by chance.
        QCOMPARE(s.value(rs485Key(line::Address)).toInt(), 16);
        QCOMPARE(s.value(rs485Key(line::Baud)).toInt(), 57600);
        QCOMPARE(s.value(rs485Key(line::Bits)).toInt(), 7);
        QCOMPARE(s.value(rs485Key(line::FlowCtrl)).toInt(), 1);
        QCOMPARE(s.value(rs485Key(line::Parity)).toInt(), 2);
        QCOMPARE(s.value(rs485Key(line::Port)).toString(), QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(s.value(rs485Key(line::StopBits)).toInt(), 2);
        QCOMPARE(s.value(FirmwareFile).toString(), QStringLiteral("/tmp/fan.dfu"));
        QCOMPARE(s.value(Language).toString(), QStringLiteral("ru_RU"));
    }
};

TACHRA2_CORE_TEST_MAIN(TestSettingsKeys)
#include "tst_settingskeys.moc"
