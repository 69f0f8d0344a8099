// Preset files that are not presets, and firmware packages that are not
// packages: the user is told, the table and the device keep what they had.
#include "boxanswerer.h"
#include "droparea.h"
#include "nvtachra.h"
#include "testmain.h"
#include "updaterfixture.h"
#include "withoutdacoverride.h"

#include <QDir>
#include <QRandomGenerator>

#include <sys/stat.h>

using namespace updaterfixture;
using Points = QList<CurvePoint>;

namespace {

// How a test file is made in the folder.
enum Make { Bytes, Sparse, Directory, Missing, Unreadable, Fifo };

// The size seeds the generator, so a given size yields the same bytes on every run and a failure
// can be repeated. The size must be at least 1, because the first byte is overwritten.
QByteArray garbage(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(size);
    for (char &c : b)
        c = char(gen.bounded(256));
    b[0] = char(0xC3); // neither a digit, a comment, nor a firmware magic
    return b;
}

// Returns the path for every kind, even Missing, where nothing is created. Only Sparse uses size,
// and only Sparse, Bytes and Unreadable use bytes.
QString makeFile(const QTemporaryDir &dir, const QString &name, Make make, const QByteArray &bytes, qint64 size)
{
    const QString path = dir.filePath(name);
    switch (make) {
    case Directory:
        // A path that exists but cannot be read as a file.
        QDir(dir.path()).mkdir(name);
        break;
    case Missing:
        break;
    case Fifo:
        // Nobody ever writes to it: a reader that opens it waits for ever.
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
        break;
    case Sparse: {
        // The given bytes, then a hole up to size: huge without the write.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.resize(size);
        break;
    }
    case Bytes:
    case Unreadable: {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // The mode changes only after the content is written; the owner keeps the write bit and
        // loses the read bit.
        if (make == Unreadable)
            f.setPermissions(QFileDevice::WriteOwner);
        break;
    }
    }
    return path;
}

} // namespace

// Lets the enum travel through QVariant as a test data column. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Make)

class TestFileFaults : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    const Points userTable{{15, 900}, {35, 2100}, {60, 3900}};

private slots:
    void init() { tachra2test::freshSettings(); }

    // Each message is only the expected start of the box text, so a row can stop where the
    // system's own reason or unpredictable bytes would follow.
    void badPreset_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message"); // %1 is the path
        // The record 10,1274 is complete and comes before the broken one, so this row also shows
        // that a partly good file does not reach the table.
        QTest::newRow("cut inside a record")
            << Bytes << QByteArray("# cut\n10,1274\n13,") << qint64(0) << "Invalid line 13,";
        QTest::newRow("binary garbage") << Bytes << garbage(300) << qint64(0) << "Invalid line ";
        // The file opens with a valid record, so its size is what has to get it refused.
        QTest::newRow("100 MiB") << Sparse << QByteArray("10,1274\n") << qint64(100) * 1024 * 1024
                                 << "Preset %1 is not readable: the file is too large";
        QTest::newRow("directory") << Directory << QByteArray() << qint64(0) << "Preset %1 is not readable: ";
        QTest::newRow("missing") << Missing << QByteArray() << qint64(0) << "Preset %1 is not readable: ";
        QTest::newRow("unreadable") << Unreadable << QByteArray("10,1274\n50,6000\n") << qint64(0)
                                    << "Preset %1 is not readable: ";
        QTest::newRow("fifo") << Fifo << QByteArray() << qint64(0)
                              << "Preset %1 is not readable: it is not a regular file (a pipe, a socket or a device)";
    }
    void badPreset()
    {
        QFETCH(Make, make);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        // The row's tag is the file name, which keeps rows apart in the shared folder; the package
        // test adds .dfu and so does not collide with these.
        const QString path = makeFile(dir, QString::fromLatin1(QTest::currentDataTag()), make, bytes, size);
        NVTachRA win;
        win.applyPoints(userTable);
        BoxAnswerer boxes;
        // The answer is queued beforehand because the box opens inside loadPresetFile(), before
        // the call returns.
        boxes.press(QMessageBox::Ok);
        {
            // Run as root (as in CI), the file's mode binds only without the
            // capability that overrides it.
            WithoutDacOverride asOrdinaryUser;
            QVERIFY(!win.loadPresetFile(path));
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QString("Load Preset"));
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QVERIFY2(boxes.last().text.startsWith(message.arg(path)), qPrintable(boxes.last().text));
        // A box, not a wall: a binary line is shown by its start only.
        QVERIFY(boxes.last().text.size() < 200 + path.size());
        QCOMPARE(win.curveModel()->points(), userTable);
    }

    void badPackage_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message"); // %1 is the path, %2 the file name
        // A package built around an empty image, used as a genuine beginning: cut to 10 bytes,
        // followed by a hole up to 100 MiB, or followed by filler.
        const QByteArray header = mkdfu::buildFirmwarePackage(QByteArray(), 0x1234, QString());
        const QString invalid = "Firmware package processing error:\nFirmware package %2 is invalid";
        QTest::newRow("empty") << Bytes << QByteArray() << qint64(0) << invalid;
        QTest::newRow("cut in the header") << Bytes << header.left(10) << qint64(0) << invalid;
        QTest::newRow("binary garbage") << Bytes << garbage(4096) << qint64(0)
                                        << "Firmware package processing error:\n%2 is not a firmware package";
        // The expected text ends before the part that describes the size, so the row does not
        // depend on its wording.
        QTest::newRow("100 MiB") << Sparse << header << qint64(100) * 1024 * 1024
                                 << "Firmware package processing error:\nThe firmware %2 is ";
        QTest::newRow("directory") << Directory << QByteArray() << qint64(0)
                                   << "Firmware package processing error:\nCannot read from %1: ";
        QTest::newRow("missing") << Missing << QByteArray() << qint64(0)
                                 << "Firmware package processing error:\nCannot read from %1: ";
        QTest::newRow("unreadable") << Unreadable << header + QByteArray(64, 'x') << qint64(0)
                                    << "Firmware package processing error:\nCannot read from %1: ";
        QTest::newRow("fifo") << Fifo << QByteArray() << qint64(0)
                              << "Firmware package processing error:\nCannot read from %1: it is not a regular file "
                                 "(a pipe, a socket or a device)";
    }
    void badPackage()
    {
        QFETCH(Make, make);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        const QString name = QString::fromLatin1(QTest::currentDataTag()) + ".dfu";
        const QString path = makeFile(dir, name, make, bytes, size);
        fakeusb::reset();
        fakeusb::addDevice();
        // Taken before the updater starts, as the reference for the final check that the device
        // kept its firmware.
        const QByteArray before = fakeusb::state(0).image;

        QWidget host;
        // The host owns the updater and deletes it when the test function ends, also when a failed
        // check returns early.
        auto *dfu = new HIDDfu(&host, Qt::Widget);
        dfu->setTransport(QStringLiteral("usb"));
        dfu->setProducts(kProducts);
        host.show();
        // The worker thread takes the rights its creator has at its start.
        WithoutDacOverride asOrdinaryUser;
        QVERIFY(dfu->startDfu());
        // The updater must have finished its start-up work and enabled its tools before the file
        // is handed over.
        QTRY_VERIFY_WITH_TIMEOUT(toolsEnabled(dfu) && !dfu->runner()->isBusy(), 5000);

        BoxAnswerer boxes;
        boxes.press(QMessageBox::Yes); // should the check pass, the flash is asked for
        // Rows may bring up different numbers of boxes, so spare answers are queued and the count
        // below is only required to be at least one.
        boxes.press(QMessageBox::Ok);
        boxes.press(QMessageBox::Ok);
        // Emitting the drop area's signal directly stands in for the user choosing a file, with no
        // real drag and drop.
        emit part<DropArea>(dfu, "dfuDropArea")->changed(path);
        QTRY_VERIFY_WITH_TIMEOUT(!dfu->runner()->isBusy() && toolsEnabled(dfu), 5000);
        QVERIFY(boxes.count() >= 1);
        // Keeps the text of the first warning and passes over questions and later warnings. With
        // no warning it stays empty and the comparison below fails.
        QString shown;
        for (const BoxAnswerer::Box &b : boxes.boxes())
            if (b.icon == QMessageBox::Warning && shown.isEmpty())
                shown = b.text;
        // The markers are replaced by name because arg() fills the lowest-numbered one present: in
        // a message holding only %2, arg(path) would put the path where the file name belongs.
        const QString expected = QString(message).replace("%1", path).replace("%2", name);
        QVERIFY2(shown.startsWith(expected), qPrintable(shown));
        // An erase alone would already cost the device its firmware, so not even that command may
        // have been sent; the image comparison then covers writes.
        QCOMPARE(fakeusb::state(0).eraseCommands, 0);
        QCOMPARE(fakeusb::state(0).image, before);
    }
};

TACHRA2_TEST_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
