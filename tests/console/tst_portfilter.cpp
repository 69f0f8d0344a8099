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
        const SerialPortEntry lookalike{"ttyACM1", "norvane", "/dev/ttyACM1", false};
        const SerialPortEntry longer{"ttyACM2", "Norvane Ltd", "/dev/ttyACM2", false};
        const SerialPortEntry extra{"/dev/pts/7", "", "/dev/pts/7", true};
        QTest::newRow("nothing") << Entries{} << QStringList{};
        QTest::newRow("only another maker") << Entries{other} << QStringList{};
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
};

TACHRA2_TEST_MAIN(TestPortFilter)
#include "tst_portfilter.moc"
