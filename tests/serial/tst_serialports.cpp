/*
 * Checks the list of serial ports and the opening of one by path. Extra ports come from an
 * environment variable, which lets a pseudo-terminal pass as a port, so no hardware is needed.
 * Data is then sent both ways between the opened port and the pseudo-terminal's master side.
 */
#include "ptymaster.h"
#include "serialports.h"
#include "testmain.h"

#include <QSerialPort>
#include <QSignalSpy>

class tst_SerialPorts : public QObject
{
    Q_OBJECT
private slots:
    void extraPortsFromEnvironment_data();
    void extraPortsFromEnvironment();
    void unknownPortIsRefused();
    void openedPtyCarriesDataBothWays();
};

void tst_SerialPorts::extraPortsFromEnvironment_data()
{
    QTest::addColumn<QString>("env");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("unset") << QString() << QStringList();
    QTest::newRow("one") << "/dev/pts/7" << QStringList{"/dev/pts/7"};
    // Colons part the paths: this value splits into five pieces, of which three are empty.
    QTest::newRow("two, empty parts dropped") << ":/dev/pts/7::/tmp/ttyV0:" << QStringList{"/dev/pts/7", "/tmp/ttyV0"};
}

void tst_SerialPorts::extraPortsFromEnvironment()
{
    QFETCH(QString, env);
    QFETCH(QStringList, paths);
    qputenv("TACHRA2_EXTRA_PORTS", env.toLocal8Bit());
    QCOMPARE(extraSerialPortPaths(), paths);

    const auto ports = availableSerialPorts();
    // The machine's own ports are listed too, and their number is unknown, so the size has only a
    // lower bound.
    QVERIFY(ports.size() >= paths.size());
    // Extra ports come last, in their order, named by path, with no maker.
    for (int i = 0; i < paths.size(); ++i) {
        // Counted from the end: with five ports and two paths, the entries 3 and 4 are compared.
        const SerialPortEntry &e = ports.at(ports.size() - paths.size() + i);
        QCOMPARE(e.name, paths.at(i));
        QCOMPARE(e.location, paths.at(i));
        QVERIFY(e.manufacturer.isEmpty());
        QVERIFY(e.extra);
    }
}

void tst_SerialPorts::unknownPortIsRefused()
{
    // The variable belongs to the process and would still hold the last row's paths.
    qunsetenv("TACHRA2_EXTRA_PORTS");
    QSerialPort port;
    // A marker that shows whether a refused opening has touched the port object.
    port.setPortName(QStringLiteral("untouched"));
    QVERIFY(!openSerialPort(QStringLiteral("/dev/does-not-exist"), {}, QString(), port));
    QCOMPARE(port.portName(), QStringLiteral("untouched"));
    QVERIFY(!port.isOpen());
}

void tst_SerialPorts::openedPtyCarriesDataBothWays()
{
    PtyMaster device;
    QVERIFY(device.open());
    qputenv("TACHRA2_EXTRA_PORTS", device.slavePath().toLocal8Bit());

    QSerialPort port;
    // Only the speed is usable here; the other four values are outside what QSerialPort knows and
    // must give way to 8N1 without flow control.
    QVariantHash cfg{{"X/Baud", 9600}, {"X/Bits", 9}, {"X/Parity", 1}, {"X/StopBits", 0}, {"X/FlowCtrl", 3}};
    QVERIFY(openSerialPort(device.slavePath(), cfg, QStringLiteral("X"), port));
    QCOMPARE(port.baudRate(), 9600);
    QCOMPARE(port.dataBits(), QSerialPort::Data8);
    QCOMPARE(port.parity(), QSerialPort::NoParity);
    QCOMPARE(port.stopBits(), QSerialPort::OneStop);
    QCOMPARE(port.flowControl(), QSerialPort::NoFlowControl);

    // Set up before the write, so that the signal cannot be missed.
    QSignalSpy fromProgram(&device, &PtyMaster::received);
    port.write("I\n");
    port.flush();
    QVERIFY(fromProgram.wait(2000));
    QCOMPARE(fromProgram.first().first().toByteArray(), QByteArray("I\n"));

    // More than the line discipline holds at once still arrives whole.
    const QByteArray big(100000, 'x');
    QVERIFY(device.write(big));
    QByteArray got;
    // Every poll appends what has arrived since the last one, until the total fits.
    QTRY_VERIFY_WITH_TIMEOUT((got += port.readAll()).size() == big.size(), 5000);
    QCOMPARE(got, big);
}

TACHRA2_CORE_TEST_MAIN(tst_SerialPorts)
#include "tst_serialports.moc"
