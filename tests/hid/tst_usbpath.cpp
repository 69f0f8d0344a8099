// USB paths: which names are paths, the path from libusb's port numbers,
// and the USB device behind a hidraw node, traced through a sysfs tree laid
// out as Linux lays it out (the HID device under the USB interface under
// the USB device).
#include "testmain.h"
#include "usbpath.h"

#include <QFile>
#include <QTemporaryDir>

class TestUsbPath : public QObject
{
    Q_OBJECT

    // <root>/class/hidraw/<node>/device -> <root>/devices/<deviceFolder>
    static bool linkNode(const QString &root, const QString &node, const QString &deviceFolder)
    {
        // Absolute, so the link made from it resolves from any folder.
        const QString target = root + QStringLiteral("/devices/") + deviceFolder;
        const QString nodeFolder = root + QStringLiteral("/class/hidraw/") + node;
        // The target folder is made first, with the hidraw/<node> folder inside it that sysfs has
        // there. Only "device" is a link; the node's own folder is a plain directory.
        return QDir().mkpath(target + QStringLiteral("/hidraw/") + node) && QDir().mkpath(nodeFolder) &&
               QFile::link(target, nodeFolder + QStringLiteral("/device"));
    }

private slots:
    void isValid_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("valid");
        QTest::newRow("on the root hub") << "1-1" << true;
        QTest::newRow("behind a hub") << "1-1.2" << true;
        // Seven port numbers are the most a path may have; the next row has one more and is
        // refused.
        QTest::newRow("seven ports deep") << "3-1.2.3.4.5.6.7" << true;
        QTest::newRow("eight ports deep") << "3-1.2.3.4.5.6.7.8" << false;
        QTest::newRow("highest numbers") << "255-255" << true;
        QTest::newRow("bus 256") << "256-1" << false;
        // Ports are counted from 1.
        QTest::newRow("port 0") << "1-0" << false;
        QTest::newRow("leading zero") << "1-01" << false;
        QTest::newRow("root hub itself") << "usb1" << false;
        QTest::newRow("no port") << "1-" << false;
        // Refused as a path here, though ofHidPath() takes the same text and cuts the interface
        // part off.
        QTest::newRow("interface") << "1-1.2:1.0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("trailing dot") << "1-1." << false;
        QTest::newRow("space") << "1-1 " << false;
    }
    void isValid()
    {
        QFETCH(QString, path);
        QFETCH(bool, valid);
        QCOMPARE(usbpath::isValid(path), valid);
    }

    void fromPorts()
    {
        const quint8 ports[] = {1, 4, 2};
        // The third argument decides how many entries are used: 3 gives 2-1.4.2, and 1 gives 2-1
        // from the same array.
        QCOMPARE(usbpath::fromPorts(2, ports, 3), QString("2-1.4.2"));
        QCOMPARE(usbpath::fromPorts(2, ports, 1), QString("2-1"));
        QCOMPARE(usbpath::fromPorts(1, ports, 0), QString()); // a root hub
        // A port number of 0 gives an empty path, in line with isValid() refusing 1-0.
        const quint8 zero[] = {0};
        QCOMPARE(usbpath::fromPorts(1, zero, 1), QString());
    }

    void ofHidPath_data()
    {
        QTest::addColumn<QString>("hidPath");
        QTest::addColumn<QString>("usbPath");
        // The folder of this node passes through 1-1, 1-1.2 and 1-1.2:1.0. The answer is the
        // device that owns the interface, not the hub 1-1 above it.
        QTest::newRow("hidraw behind a hub") << "/dev/hidraw3"
                                             << "1-1.2";
        QTest::newRow("hidraw on the root hub") << "/dev/hidraw0"
                                                << "2-4";
        // This node exists and its link resolves, but no USB device lies above it.
        QTest::newRow("hidraw over I2C") << "/dev/hidraw5"
                                         << "";
        QTest::newRow("no such hidraw node") << "/dev/hidraw9"
                                             << "";
        QTest::newRow("hidapi's libusb backend") << "1-1.2:1.0"
                                                 << "1-1.2";
        // Colons alone do not make it an interface name: what precedes the first one, 0001, is no
        // valid path.
        QTest::newRow("libusb backend, not a path") << "0001:0004:00"
                                                    << "";
        QTest::newRow("other file") << "/dev/null"
                                    << "";
    }
    void ofHidPath()
    {
        QFETCH(QString, hidPath);
        QFETCH(QString, usbPath);
        // All three nodes are built for each row, so hidraw9 is missing from a tree that has
        // others, not from an empty one.
        QTemporaryDir sysfs;
        const QString root = sysfs.path();
        QVERIFY(linkNode(root, "hidraw3", "pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0/0003:0483:5750.0005"));
        QVERIFY(linkNode(root, "hidraw0", "pci0000:00/0000:00:14.0/usb2/2-4/2-4:1.0/0003:046D:C52B.0001"));
        QVERIFY(linkNode(root, "hidraw5", "platform/AMDI0010:01/i2c-1/i2c-ELAN0001:00/0018:04F3:3147.0002"));
        // The root takes the place of the system's sysfs, so the result does not depend on the
        // devices of the machine running the test.
        QCOMPARE(usbpath::ofHidPath(hidPath, root), usbPath);
    }
};

TACHRA2_TEST_MAIN(TestUsbPath)
#include "tst_usbpath.moc"
