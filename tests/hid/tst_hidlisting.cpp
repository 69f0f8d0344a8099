// What the updater lists for bootloaders it finds: which locked ones it
// names as ours, how it marks them, and the name that opens a device that
// has neither a serial number nor a USB path.
#include "closedbootloaders.h"
#include "fakeusb.h"
#include "hidproxydesktop.h"
#include "hidrawaccess.h"
#include "testmain.h"
#include "withoutdacoverride.h"

#include <QTemporaryDir>

#include <sys/stat.h>

class TestHidListing : public QObject
{
    Q_OBJECT

    QTemporaryDir scratch;

    // A hidraw node of the given mode, as udev would leave it.
    QString node(const QString &name, int mode)
    {
        const QString path = scratch.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.close();
        return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0 ? path : QString();
    }

private slots:
    void init() { fakeusb::reset(); }

    // Only Norvane's bootloaders whose node the user cannot open are named:
    // a locked device of another maker is not ours to advise on.
    void closedOnesOfOurs_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("named");
        QTest::newRow("ours, locked") << "Norvane" << 0 << true;
        QTest::newRow("ours, open") << "Norvane" << 0666 << false;
        QTest::newRow("another maker's, locked") << "Other Ltd" << 0 << false;
    }
    void closedOnesOfOurs()
    {
        QFETCH(QString, manufacturer);
        QFETCH(int, mode);
        QFETCH(bool, named);
        FakeUsbDeviceConfig c;
        c.manufacturer = manufacturer;
        c.hidNode = node(QStringLiteral("hidraw0"), mode);
        QVERIFY(!c.hidNode.isEmpty());
        c.hidNodeClosed = mode == 0;
        fakeusb::addDevice(c);
        WithoutDacOverride asOrdinaryUser;
        const QList<HIDDeviceInfo> closed = hidraw::closedBootloaders({QStringLiteral("PX DFU")});
        QCOMPARE(closed.size(), named ? 1 : 0);
        if (named) {
            QCOMPARE(closed.at(0).serial, QString("NV0001"));
            QCOMPARE(closed.at(0).node, c.hidNode);
        }
    }

    // A device without a reported node is not a locked one.
    void noNodeIsNoPermissionProblem() { QVERIFY(!hidraw::closedToUser(QString())); }

    void permissionMark_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("mark");
        QTest::newRow("with serial") << "NV0001"
                                     << "PX DFU NV0001: no permission";
        QTest::newRow("without serial") << ""
                                        << "PX DFU: no permission";
    }
    void permissionMark()
    {
        QFETCH(QString, serial);
        QFETCH(QString, mark);
        QCOMPARE(hidraw::noPermissionMark(QStringLiteral("PX DFU"), serial), mark);
    }

    // A hidraw node whose USB place cannot be traced leaves only the "S/N"
    // name; one with a serial number is named by it whatever its path.
    void nameWithoutSerialOrPath_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::newRow("serial, no path") << "NV0007"
                                         << "0483:5750:NV0007";
        QTest::newRow("neither") << ""
                                 << "0483:5750:S/N";
    }
    void nameWithoutSerialOrPath()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        FakeUsbDeviceConfig c;
        c.serial = serial;
        c.hidNode = QStringLiteral("/dev/hidraw-untraceable");
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        const QList<HIDDeviceInfo> infos = proxy.deviceInfos(-1, -1, QString());
        QCOMPARE(infos.size(), 1);
        QVERIFY(infos.at(0).path.isEmpty());
        QVERIFY(!infos.at(0).noPermission);
        QCOMPARE(HIDProxyDesktop::listedName(infos.at(0)), name);
    }

    // A device whose descriptor names no strings: listed with empty texts,
    // found by any pattern that accepts an empty one, and named by its path.
    void deviceWithoutStrings()
    {
        FakeUsbDeviceConfig c;
        c.noStrings = true;
        c.path = QStringLiteral("2-3");
        fakeusb::addDevice(c);
        HIDProxyDesktop proxy;
        const QList<HIDDeviceInfo> infos = proxy.deviceInfos(-1, -1, QString());
        QCOMPARE(infos.size(), 1);
        QVERIFY(infos.at(0).manufacturer.isEmpty());
        QVERIFY(infos.at(0).product.isEmpty());
        QVERIFY(infos.at(0).serial.isEmpty());
        QCOMPARE(HIDProxyDesktop::listedName(infos.at(0)), QString("0483:5750@2-3"));
        QVERIFY(proxy.deviceInfos(-1, -1, QStringLiteral("PX DFU")).isEmpty());
        QVERIFY(hidraw::closedBootloaders({QStringLiteral(".*")}).isEmpty());
    }
};

TACHRA2_TEST_MAIN(TestHidListing)
#include "tst_hidlisting.moc"
