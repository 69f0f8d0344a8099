/*
 * Checks that opening a port from the settings store also repairs the line settings kept there.
 * Each case fills the store, opens a pseudo-terminal announced as an extra port, and compares both
 * the opened port and the store with the expected values. Two further tests cover a port that is
 * not known, where the store must stay as it was, and the writing of defaults over existing
 * values.
 */
#include "ptymaster.h"
#include "serialsettings.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QSerialPort>
#include <QSettings>

class tst_SerialSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void repairs_data();
    void repairs();
    void unknownPortLeavesStoreAlone_data();
    void unknownPortLeavesStoreAlone();
    void defaultsReplaceWhatWasThere();

private:
    // Reads the whole RS485 group back as integers, so that 9600 and "9600" compare equal. All the
    // direct keys are taken, so one that is missing or was added by mistake fails the comparison.
    static QVariantMap group(QSettings &s)
    {
        QVariantMap out;
        s.beginGroup(settingskeys::Rs485Group);
        for (const QString &k : s.childKeys())
            out.insert(k, s.value(k).toInt());
        // The group has to be closed again, as the prefix would otherwise stay on the caller's
        // store.
        s.endGroup();
        return out;
    }
};

void tst_SerialSettings::init()
{
    tachra2test::freshSettings();
}

using Store = QVariantMap;
// What an unusable or missing value is replaced with, key by key.
static const Store kDefaults{{"Baud", 115200}, {"Bits", 8}, {"Parity", 0}, {"FlowCtrl", 0}, {"StopBits", 1}};

// Takes the store by value, so the shared base stays unchanged and calls can be nested to alter
// several keys.
static Store with(Store s, const QString &k, const QVariant &v)
{
    s.insert(k, v);
    return s;
}

void tst_SerialSettings::repairs_data()
{
    QTest::addColumn<Store>("before");
    QTest::addColumn<Store>("after");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("flow");
    QTest::addColumn<int>("stop");

    // Opening fills an empty store with all five defaults, so the values used are on record
    // afterwards.
    QTest::newRow("empty store: defaults") << Store() << kDefaults << 115200 << 8 << 0 << 0 << 1;
    // A bad or missing speed is replaced alone; good line settings stay.
    QTest::newRow("parity 3 without baud")
        << Store{{"Parity", 3}} << with(kDefaults, "Parity", 3) << 115200 << 8 << 3 << 0 << 1;
    // Bits 7 outlives the bad speed, and the three keys that were missing are added.
    QTest::newRow("empty baud") << Store{{"Baud", ""}, {"Bits", 7}} << with(kDefaults, "Bits", 7) << 115200 << 7 << 0
                                << 0 << 1;
    // Has no speed, and every value differs from its default. The rows built on it would show a
    // repair that resets the whole line over one bad key.
    const Store line{{"Bits", 7}, {"Parity", 2}, {"FlowCtrl", 1}, {"StopBits", 2}};
    QTest::newRow("negative baud") << with(line, "Baud", -9600) << with(line, "Baud", 115200) << 115200 << 7 << 2 << 1
                                   << 2;
    QTest::newRow("baud not a number") << with(line, "Baud", "fast") << with(line, "Baud", 115200) << 115200 << 7 << 2
                                       << 1 << 2;
    // The reverse case: the bad data bits are replaced and the good speed stays.
    QTest::newRow("bits not a number") << with(with(line, "Baud", 9600), "Bits", "seven")
                                       << with(with(line, "Baud", 9600), "Bits", 8) << 9600 << 8 << 2 << 1 << 2;
    QTest::newRow("bits 9") << with(kDefaults, "Bits", 9) << kDefaults << 115200 << 8 << 0 << 0 << 1;
    QTest::newRow("bits 4") << with(kDefaults, "Bits", 4) << kDefaults << 115200 << 8 << 0 << 0 << 1;
    QTest::newRow("parity 1") << with(kDefaults, "Parity", 1) << kDefaults << 115200 << 8 << 0 << 0 << 1;
    QTest::newRow("parity -2") << with(kDefaults, "Parity", -2) << kDefaults << 115200 << 8 << 0 << 0 << 1;
    QTest::newRow("stop bits 0") << with(kDefaults, "StopBits", 0) << kDefaults << 115200 << 8 << 0 << 0 << 1;
    QTest::newRow("flow 3") << with(kDefaults, "FlowCtrl", 3) << kDefaults << 115200 << 8 << 0 << 0 << 1;
    // Four repairs in one opening; the speed of 57600 must come through them unchanged.
    QTest::newRow("all four bad at once")
        << Store{{"Baud", 57600}, {"Bits", 9}, {"Parity", 1}, {"FlowCtrl", 3}, {"StopBits", 0}}
        << with(kDefaults, "Baud", 57600) << 57600 << 8 << 0 << 0 << 1;
    // Nothing here needs repair, so the store must come out equal to what went in.
    const Store custom{{"Baud", 9600}, {"Bits", 7}, {"Parity", 2}, {"FlowCtrl", 0}, {"StopBits", 2}};
    QTest::newRow("valid values kept") << custom << custom << 9600 << 7 << 2 << 0 << 2;
    QTest::newRow("baud 9600 unchanged") << with(kDefaults, "Baud", 9600) << with(kDefaults, "Baud", 9600) << 9600 << 8
                                         << 0 << 0 << 1;
}

void tst_SerialSettings::repairs()
{
    QFETCH(Store, before);
    QFETCH(Store, after);
    QFETCH(int, baud);
    QFETCH(int, bits);
    QFETCH(int, parity);
    QFETCH(int, flow);
    QFETCH(int, stop);

    PtyMaster line;
    QVERIFY(line.open());
    // An unlisted path would be refused before any setting is used; this makes the pseudo-terminal
    // a known port.
    qputenv("TACHRA2_EXTRA_PORTS", line.slavePath().toLocal8Bit());
    QSettings s;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        s.setValue(settingskeys::rs485Key(it.key()), it.value());

    QSerialPort port;
    QVERIFY(openSerialPortFromSettings(line.slavePath(), s, settingskeys::Rs485Group, port));
    QVERIFY(port.isOpen());
    // QSerialPort keeps a speed for each direction, and both must be set.
    QCOMPARE(port.baudRate(QSerialPort::Input), baud);
    QCOMPARE(port.baudRate(QSerialPort::Output), baud);
    QCOMPARE(int(port.dataBits()), bits);
    QCOMPARE(int(port.parity()), parity);
    QCOMPARE(int(port.flowControl()), flow);
    QCOMPARE(int(port.stopBits()), stop);
    // The port could be right while the store still held the bad value, so the store is compared
    // as well.
    QCOMPARE(group(s), after);
}

void tst_SerialSettings::unknownPortLeavesStoreAlone_data()
{
    QTest::addColumn<Store>("before");
    QTest::newRow("empty store") << Store();
    // These are values that a successful opening would repair, so a repair done before the port is
    // looked up would show.
    QTest::newRow("bad values") << Store{{"Bits", 9}, {"Parity", 1}};
}

void tst_SerialSettings::unknownPortLeavesStoreAlone()
{
    QFETCH(Store, before);
    // An earlier case may have left its pseudo-terminal in the variable.
    qunsetenv("TACHRA2_EXTRA_PORTS");
    QSettings s;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        s.setValue(settingskeys::rs485Key(it.key()), it.value());
    QSerialPort port;
    port.setPortName(QStringLiteral("untouched"));
    QVERIFY(!openSerialPortFromSettings(QStringLiteral("/dev/tachra2-none"), s, settingskeys::Rs485Group, port));
    QCOMPARE(port.portName(), QStringLiteral("untouched"));
    QCOMPARE(group(s), before);
}

void tst_SerialSettings::defaultsReplaceWhatWasThere()
{
    QSettings s;
    // 300 baud and two stop bits are replaced without regard to whether they are usable, unlike in
    // repairs(), where a good value stays.
    s.setValue("Line/Baud", 300);
    s.setValue("Line/StopBits", 2);
    s.setValue("Line/Other", 5);
    writeDefaultSerialSettings(s, QStringLiteral("Line"));
    QCOMPARE(s.value("Line/Baud").toInt(), 115200);
    QCOMPARE(s.value("Line/StopBits").toInt(), 1);
    QCOMPARE(s.value("Line/Bits").toInt(), 8);
    QCOMPARE(s.value("Line/Parity").toInt(), 0);
    QCOMPARE(s.value("Line/FlowCtrl").toInt(), 0);
    // A key that is not one of the five line settings is left alone, so the group is not cleared
    // first.
    QCOMPARE(s.value("Line/Other").toInt(), 5);
}

TACHRA2_CORE_TEST_MAIN(tst_SerialSettings)
#include "tst_serialsettings.moc"
