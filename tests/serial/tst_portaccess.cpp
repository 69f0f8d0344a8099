/*
 * Checks how a serial port error, taken together with the path of its node, is sorted into a
 * fault. The table makes two plain files in a temporary folder, one its owner may write and one
 * read-only, and pairs them with the QSerialPort errors. The check then classifies each pair
 * without root's right to pass over file permissions.
 */
#include "portaccess.h"
#include "testmain.h"
#include "withoutdacoverride.h"

#include <QFile>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(QSerialPort::SerialPortError)
Q_DECLARE_METATYPE(portaccess::Fault)

// What a serial port error means, for the fan session and the RS485 link
// alike: the same error gives the same answer in both.
class TestPortAccess : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A node of the given mode, standing in for a device node.
    QString node(const char *name, QFile::Permissions mode)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // The file is made only on the first call for a name; a later call just sets its mode
        // again.
        if (!f.exists()) {
            f.open(QIODevice::WriteOnly);
            f.close();
        }
        // Set after creation, because the mode a new file gets depends on the umask.
        f.setPermissions(mode);
        return path;
    }

private slots:
    void classify_data()
    {
        QTest::addColumn<QSerialPort::SerialPortError>("error");
        QTest::addColumn<QString>("node");
        QTest::addColumn<portaccess::Fault>("fault");
        // The two nodes differ only in the owner's write permission. PermissionError is paired
        // with both, so the node alone must tell InUse from PermissionDenied.
        const QString open = node("open", QFile::ReadOwner | QFile::WriteOwner);
        const QString closed = node("closed", QFile::ReadOwner);
        using F = portaccess::Fault;
        QTest::newRow("no error") << QSerialPort::NoError << open << F::None;
        QTest::newRow("permission, node open: held by another program")
            << QSerialPort::PermissionError << open << F::InUse;
        QTest::newRow("permission, node closed to the user")
            << QSerialPort::PermissionError << closed << F::PermissionDenied;
        QTest::newRow("unplugged") << QSerialPort::DeviceNotFoundError << open << F::Gone;
        QTest::newRow("resource") << QSerialPort::ResourceError << open << F::Gone;
        QTest::newRow("read") << QSerialPort::ReadError << open << F::Gone;
        QTest::newRow("write") << QSerialPort::WriteError << open << F::Gone;
        QTest::newRow("timeout") << QSerialPort::TimeoutError << open << F::Gone;
        QTest::newRow("not open") << QSerialPort::NotOpenError << open << F::Gone;
        QTest::newRow("already open here") << QSerialPort::OpenError << open << F::Other;
        QTest::newRow("unsupported setting") << QSerialPort::UnsupportedOperationError << open << F::Other;
        QTest::newRow("unknown") << QSerialPort::UnknownError << open << F::Other;
    }

    void classify()
    {
        QFETCH(QSerialPort::SerialPortError, error);
        QFETCH(QString, node);
        QFETCH(portaccess::Fault, fault);
        // Root would open the closed node all the same.
        WithoutDacOverride asOrdinaryUser;
        // Has to run while the guard above is alive.
        QCOMPARE(portaccess::classify(error, node), fault);
    }
};

TACHRA2_CORE_TEST_MAIN(TestPortAccess)
#include "tst_portaccess.moc"
