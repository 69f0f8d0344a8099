// Packages on a disk that fails once their size is known: a seek or a read
// of the firmware header, its description or the data package index fails.
// The user is told that the file could not be read, with the system's
// reason, instead of being told the package is broken.
#include "faultyfile.h"
#include "hiddfu_worker.h"
#include "mkdfu.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A transport whose device is always idle and of board 0x1234; everything
// under test is the base's own code.
class IdleWorker : public hiddfu_worker
{
    Q_OBJECT
public:
    void setup(QVariantMap) override {}
    void getstatus() override {}
    void getinfo() override {}
    void flash(QString) override {}
    void reboot(int) override {}
    void eeprom_erase() override {}
    using hiddfu_worker::read_data_package;

protected:
    bool get_dfu_status(DFUStatus *st) override
    {
        *st = DFUStatus();
        st->board_id = 0x1234;
        st->capacity = 1 << 20;
        return true;
    }
};

enum Fault { FirstSeek, SecondSeek, HeaderRead, DescriptionRead };

} // namespace

Q_DECLARE_METATYPE(Fault)

class tst_PackageFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    static void arm(Fault fault, const QString &path)
    {
        if (fault == FirstSeek || fault == SecondSeek)
            faultyfile::failSeeksAfter(path, fault == FirstSeek ? 0 : 1);
        else
            faultyfile::failReadsFrom(path, fault == HeaderRead ? 0 : 14);
    }

private slots:
    void cleanup() { faultyfile::clear(); }

    void firmwareHeader_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("seek to the start") << FirstSeek;
        QTest::newRow("seek to the image") << SecondSeek;
        QTest::newRow("header read") << HeaderRead;
        QTest::newRow("description read") << DescriptionRead;
    }
    void firmwareHeader()
    {
        QFETCH(Fault, fault);
        const QString path =
            write("fw.dfu", mkdfu::buildFirmwarePackage(QByteArray(300, 'x'), 0x1234, QStringLiteral("Fan 3.2")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        arm(fault, path);
        const dfupkg::FirmwareHeader h = dfupkg::parseFirmwareHeader(f);
        QCOMPARE(h.error, dfupkg::HeaderError::ReadError);
        QVERIFY(!h.ioError.isEmpty());
        QVERIFY(faultyfile::failures() > 0);

        // The worker's check says so, with the reason.
        f.close();
        IdleWorker w;
        QSignalSpy errors(&w, &hiddfu_worker::error);
        arm(fault, path);
        w.checkfw(path);
        QCOMPARE(errors.size(), 1);
        const QString text = errors.first().at(1).toString();
        QVERIFY2(text.startsWith(QStringLiteral("Cannot read from fw.dfu: ")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("invalid")), qPrintable(text));
    }

    void dataPackage_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("seek to the start") << FirstSeek;
        QTest::newRow("header read") << HeaderRead;
        QTest::newRow("index read") << DescriptionRead;
    }
    void dataPackage()
    {
        QFETCH(Fault, fault);
        IdleWorker w;
        QByteArray bytes;
        {
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            const QList<PackageEntry> entries{{0x10, 0, 64}, {0x20, 0, 64}, {0x30, 0, 64}};
            out.write(dfupkg::dataPackageHeader(QStringLiteral("tables"), entries));
            out.write(QByteArray(192, 'd'));
        }
        const QString path = write("data.dfu", bytes);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        arm(fault, path);
        QString text, error;
        QList<PackageEntry> entries;
        QVERIFY(!w.read_data_package(&f, &text, &entries, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Error reading from data.dfu: ")), qPrintable(error));
        QVERIFY(entries.isEmpty());
    }
};

TACHRA2_CORE_TEST_MAIN(tst_PackageFaults)
#include "tst_packagefaults.moc"
