#include "hidrawaccess.h"
#include "testmain.h"
#include "withoutdacoverride.h"

#include <QTemporaryDir>

#include <sys/stat.h>

struct Node
{
    QString name;
    QByteArray uevent; // empty: no uevent file
    int mode;          // -1: no device node
};
Q_DECLARE_METATYPE(Node)

// The check that tells a missing udev rule from a missing device, on a
// scratch sysfs/dev tree.
class TestHidrawAccess : public QObject
{
    Q_OBJECT
private:
    static bool build(const QString &root, const QList<Node> &nodes)
    {
        QDir dir(root);
        if (!dir.mkpath(QStringLiteral("dev")))
            return false;
        for (const Node &n : nodes) {
            const QString devDir = QStringLiteral("sys/class/hidraw/%1/device").arg(n.name);
            if (!dir.mkpath(devDir))
                return false;
            if (!n.uevent.isEmpty()) {
                QFile f(dir.filePath(devDir + QStringLiteral("/uevent")));
                if (!f.open(QIODevice::WriteOnly) || f.write(n.uevent) != n.uevent.size())
                    return false;
            }
            if (n.mode >= 0) {
                const QString node = dir.filePath(QStringLiteral("dev/") + n.name);
                QFile f(node);
                if (!f.open(QIODevice::WriteOnly))
                    return false;
                f.close();
                if (::chmod(QFile::encodeName(node).constData(), mode_t(n.mode)) != 0)
                    return false;
            }
        }
        return true;
    }

    static QByteArray uevent(const char *hidId)
    {
        return QByteArray("DRIVER=hid-generic\nHID_ID=") + hidId + "\nHID_NAME=Norvane PX DFU\n";
    }

private slots:
    void parseHidId_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("vendor");
        QTest::addColumn<int>("product");
        QTest::newRow("usb bootloader") << uevent("0003:00000483:00005751") << true << 0x0483 << 0x5751;
        QTest::newRow("upper-case hex") << QByteArray("HID_ID=0003:0000ABCD:0000EF01\n") << true << 0xABCD << 0xEF01;
        QTest::newRow("no id line") << QByteArray("DRIVER=hid-generic\nHID_NAME=x\n") << false << 0 << 0;
        QTest::newRow("two fields") << QByteArray("HID_ID=0003:00000483\n") << false << 0 << 0;
        QTest::newRow("not hex") << QByteArray("HID_ID=0003:0000zz83:00005750\n") << false << 0 << 0;
        QTest::newRow("vendor too wide") << QByteArray("HID_ID=0003:00010483:00005750\n") << false << 0 << 0;
    }

    void parseHidId()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(int, vendor);
        QFETCH(int, product);
        quint16 gotVendor = 0, gotProduct = 0;
        QCOMPARE(hidraw::parseHidId(text, &gotVendor, &gotProduct), ok);
        if (ok) {
            QCOMPARE(int(gotVendor), vendor);
            QCOMPARE(int(gotProduct), product);
        }
    }

    void lockedNodes_data()
    {
        QTest::addColumn<QList<Node>>("nodes");
        QTest::addColumn<QStringList>("locked");
        const QByteArray px = uevent("0003:00000483:00005750");
        const QByteArray link = uevent("0003:00000483:00005752");
        const QByteArray mouse = uevent("0003:0000046D:0000C077");
        const QByteArray otherStm = uevent("0003:00000483:00003748");
        QTest::newRow("open to the user") << QList<Node>{{"hidraw0", px, 0666}} << QStringList();
        QTest::newRow("root only") << QList<Node>{{"hidraw0", px, 0}} << QStringList{"hidraw0"};
        QTest::newRow("read only") << QList<Node>{{"hidraw3", link, 0444}} << QStringList{"hidraw3"};
        QTest::newRow("locked mouse is not ours")
            << QList<Node>{{"hidraw0", mouse, 0}, {"hidraw1", px, 0666}} << QStringList();
        QTest::newRow("other STM product") << QList<Node>{{"hidraw0", otherStm, 0}} << QStringList();
        QTest::newRow("node not created yet") << QList<Node>{{"hidraw0", px, -1}} << QStringList();
        QTest::newRow("no uevent") << QList<Node>{{"hidraw0", QByteArray(), 0}} << QStringList();
        QTest::newRow("several, sorted") << QList<Node>{{"hidraw2", link, 0}, {"hidraw1", px, 0}, {"hidraw0", px, 0666}}
                                         << QStringList{"hidraw1", "hidraw2"};
        QTest::newRow("nothing there") << QList<Node>() << QStringList();
    }

    void lockedNodes()
    {
        QFETCH(QList<Node>, nodes);
        QFETCH(QStringList, locked);
        QTemporaryDir root;
        QVERIFY(build(root.path(), nodes));
        QStringList expected;
        for (const QString &n : locked)
            expected << root.filePath(QStringLiteral("dev/") + n);
        WithoutDacOverride asOrdinaryUser;
        QCOMPARE(hidraw::lockedBootloaderNodes(root.path()), expected);
    }

    void missingTreeIsNoProblem()
    {
        QTemporaryDir root;
        QCOMPARE(hidraw::lockedBootloaderNodes(root.filePath(QStringLiteral("absent"))), QStringList());
    }
};

TACHRA2_TEST_MAIN(TestHidrawAccess)
#include "tst_hidrawaccess.moc"
