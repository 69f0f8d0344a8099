/*
 * Checks which serial ports the console offers and which of them it preselects. The entries are
 * written out by hand, so no device or real port is needed. consolePortNames() filters by the
 * maker's text and keeps the given order; preferredConsolePort() then chooses within what that
 * filter lets through, so a stored name counts only while its port is still offered.
 */
#include "portfilter.h"
#include "testmain.h"

using Entries = QList<SerialPortEntry>;
Q_DECLARE_METATYPE(Entries)

class TestPortFilter : public QObject
{
    Q_OBJECT
private slots:
    void filter_data()
    {
        QTest::addColumn<Entries>("ports");
        QTest::addColumn<QStringList>("names");
        const SerialPortEntry maker{"ttyACM0", "Norvane", "/dev/ttyACM0", false};
        const SerialPortEntry unknown{"ttyS0", "", "/dev/ttyS0", false};
        const SerialPortEntry other{"ttyUSB0", "FTDI", "/dev/ttyUSB0", false};
        // One differs from the maker's name only in case and the next one only begins with it;
        // neither may pass.
        const SerialPortEntry lookalike{"ttyACM1", "norvane", "/dev/ttyACM1", false};
        const SerialPortEntry longer{"ttyACM2", "Norvane Ltd", "/dev/ttyACM2", false};
        const SerialPortEntry extra{"/dev/pts/7", "", "/dev/pts/7", true};
        QTest::newRow("nothing") << Entries{} << QStringList{};
        QTest::newRow("only another maker") << Entries{other} << QStringList{};
        // An entry without a maker is kept, while one with another maker's name is dropped. The
        // rest stay in the order given.
        QTest::newRow("maker, unknown, other, extra")
            << Entries{other, maker, unknown, extra} << QStringList{"ttyACM0", "ttyS0", "/dev/pts/7"};
        QTest::newRow("exact maker string only") << Entries{lookalike, longer, maker} << QStringList{"ttyACM0"};
    }
    void filter()
    {
        QFETCH(Entries, ports);
        QFETCH(QStringList, names);
        QCOMPARE(consolePortNames(ports), names);
    }

    // What the console preselects: the stored port when it is there, else
    // the port named for this run (./run's simulator), else the maker's.
    void preferred_data()
    {
        QTest::addColumn<Entries>("ports");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("preferred");
        const SerialPortEntry board{"ttyS0", "", "/dev/ttyS0", false};
        const SerialPortEntry maker{"ttyACM0", "Norvane", "/dev/ttyACM0", false};
        const SerialPortEntry other{"ttyUSB0", "FTDI", "/dev/ttyUSB0", false};
        const SerialPortEntry sim{"/dev/pts/7", "", "/dev/pts/7", true};
        // The stored port does exist, but the filter drops it, so there is nothing left to choose.
        QTest::newRow("nothing offered") << Entries{other} << "ttyUSB0" << QString();
        // The stored name wins over both the named port and the maker's.
        QTest::newRow("stored and there") << Entries{board, maker, sim} << "ttyS0"
                                          << "ttyS0";
        QTest::newRow("first start: the simulator, not ttyS0") << Entries{board, sim} << QString() << "/dev/pts/7";
        // A stored name that is not in the list counts like none at all, and the choice goes on to
        // the named port.
        QTest::newRow("stored one gone: the named one") << Entries{board, maker, sim} << "/dev/pts/3"
                                                        << "/dev/pts/7";
        QTest::newRow("no named port: the maker's") << Entries{board, maker} << QString() << "ttyACM0";
        // With no usable stored name, no named port and no maker's port, the one that is still
        // offered is taken.
        QTest::newRow("stored is another maker's: not offered") << Entries{board, other} << "ttyUSB0"
                                                                << "ttyS0";
    }
    void preferred()
    {
        QFETCH(Entries, ports);
        QFETCH(QString, stored);
        QFETCH(QString, preferred);
        QCOMPARE(preferredConsolePort(ports, stored), preferred);
    }
};

TACHRA2_CORE_TEST_MAIN(TestPortFilter)
#include "tst_portfilter.moc"
