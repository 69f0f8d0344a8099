// One contract for the flash over every transport: the USB report path, the
// USB bulk path and the UART line run the same cases — image sizes around
// the block size, the checks before anything is erased, the device lost,
// failing or aborted in each phase — and must keep the same promises: one
// finished, one error for one failure, the old image left unstartable
// rather than half new.
#include "fakeusb.h"
#include "hiddfu_uart_worker.h"
#include "hiddfu_usb_worker.h"
#include "mkdfu.h"
#include "testmain.h"
#include "uartbootbus.h"
#include "workerrecorder.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Report and Fast use the same USB worker and differ only in the simulated device's fast flag.
// Uart has its own worker and simulator.
enum Transport { Report, Fast, Uart };
// In the order a flash goes through them: the erase, the blocks after the first, and the first
// block last of all. NoPhase holds the device nowhere.
enum Phase { NoPhase, Erase, Body, FirstBlock };
// DeviceError is set in the simulator before the flash starts. Lost and Aborted are caused by the
// test while the device is held in the phase.
enum Fault { Lost, DeviceError, Aborted };

// Rig does not set a board number in the simulators, so this must equal their default, or the good
// packages would be refused as made for another board.
constexpr quint32 kBoard = 0x1234;

// The bytes run 7, 38, 69 and so on, and neighbours always differ. No 16-byte piece can therefore
// look like erased flash, which is all 0xFF; reached() depends on that.
QByteArray imageOf(int size)
{
    QByteArray image(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 31 + 7) & 0xFF);
    return image;
}

// What the device is and does, for either simulator.
struct Knobs
{
    quint32 capacity = 65536;
    bool refusesCommands = false; // flags bit 4
    qint64 writeErrorAt = -1;     // a write covering this offset fails with a crc error
    bool eraseFails = false;
    Phase hold = NoPhase; // the device stays busy in this phase
};

// A worker of the transport in its own thread, against its simulator.
class Rig
{
public:
    explicit Rig(Transport t) : t(t) {}

    // Image sizes, fault offsets and the expected number of progress steps are all worked out from
    // this, so it must equal the block size each worker really writes.
    int block() const { return t == Report ? 56 : t == Fast ? 512 : hiddfu_uart_worker::BlockSize; }

    // Has to come before every other call except block() and package(), as it creates the
    // simulator and the worker. Both branches turn the same knobs into the settings of their own
    // simulator.
    bool start(const Knobs &k)
    {
        if (t == Uart) {
            bus.reset(new UartBootBus);
            UartBootConfig c;
            // 100 seconds outlast the 20 seconds that faults() waits, so a held erase cannot end
            // by itself during the test.
            c.eraseMs = k.hold == Erase ? 100000 : 60;
            c.capacity = k.capacity;
            c.extraFlags = k.refusesCommands ? 0x10 : 0;
            c.writeErrorAt = k.writeErrorAt;
            c.eraseError = k.eraseFails ? 7 : 0;
            if (k.hold == Body)
                c.writeMs = 100000;
            // Address 0 belongs to the first block, which is written last, so the erase and the
            // body go through before the device stalls.
            if (k.hold == FirstBlock)
                c.stallAt = 0;
            bus->addDevice(c);
            if (!bus->open())
                return false;
            // The worker is given the simulator's line under this path, so the program is told
            // about the extra port before the worker is created.
            qputenv("TACHRA2_EXTRA_PORTS", bus->slavePath().toLocal8Bit());
            h.reset(new WorkerRecorder(WorkerRecorder::OwnThread, new hiddfu_uart_worker));
        } else {
            // Drops devices of earlier rows, so the one added below has index 0, which image(),
            // erases() and loseDevice() use.
            fakeusb::reset();
            FakeUsbDeviceConfig c;
            c.fast = t == Fast;
            c.capacity = k.capacity;
            c.extraFlags = k.refusesCommands ? 0x10 : 0;
            c.failAt = k.writeErrorAt;
            c.eraseStatus = k.eraseFails ? 7 : 0;
            if (k.hold == Erase)
                c.eraseBusyReads = 1000000;
            // Both counters are raised, so the hold works on the report path as well as on the
            // bulk path.
            if (k.hold == Body) {
                c.writeBusyReads = 1000000;
                c.bulkBusyReads = 1000000;
            }
            if (k.hold == FirstBlock)
                c.stallAtAddress = 0;
            fakeusb::addDevice(c);
            h.reset(new WorkerRecorder(WorkerRecorder::OwnThread, new hiddfu_usb_worker));
        }
        return true;
    }

    bool connect()
    {
        const QVariantMap p = t == Uart
                                  ? QVariantMap{{"port", bus->slavePath()}, {"baudrate", 115200u}, {"address", 16}}
                                  : QVariantMap{{"products", QStringList{"PX DFU"}}};
        h->call("setup", Q_ARG(QVariantMap, p));
        return h->waitDone(10000);
    }

    // The file name matters: the expected error texts quote fw.dfu. The path comes back empty if
    // the file cannot be opened.
    QString package(const QByteArray &image, quint32 board = kBoard)
    {
        const QString path = dir.filePath(QStringLiteral("fw.dfu"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(mkdfu::buildFirmwarePackage(image, board, QStringLiteral("Fan")));
        return path;
    }

    // Returns while the flash is still running, so that a test can watch the phases and step in.
    void flash(const QString &path) { h->call("flash", Q_ARG(QString, path)); }

    QByteArray image() const { return t == Uart ? bus->devices().first()->image() : fakeusb::state(0).image; }
    int erases() const { return t == Uart ? bus->devices().first()->eraseCount() : fakeusb::state(0).eraseCommands; }

    // Tells the phase from the simulator, not from the worker's messages: the erase by its count,
    // the others by the first 16 bytes of a block written in that phase. For Body that is the
    // second block, at 56 to 71 on the report path. It works while the device is held because the
    // new bytes show up before the busy state ends. The image must reach at least 16 bytes into
    // the second block.
    bool reached(Phase phase, const QByteArray &image) const
    {
        if (phase == Erase)
            return erases() > 0;
        const int at = phase == FirstBlock ? 0 : block();
        return this->image().mid(at, 16) == image.mid(at, 16);
    }

    void loseDevice()
    {
        if (t == Uart)
            bus->hangUp();
        else
            fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
    }

    // Queued, so the slot runs in the worker's own thread and not in the test's.
    void abort() { QMetaObject::invokeMethod(h->worker(), "abort", Qt::QueuedConnection); }

    // Errors that end something; the fast path's hand-over notes do not.
    QStringList fatalErrors() const
    {
        QStringList out;
        for (const auto &e : h->of('e'))
            if (e.code != hiddfu_worker::ERR_COMM_NONF)
                out.append(e.param.toString());
        return out;
    }

    Transport t;
    std::unique_ptr<UartBootBus> bus;
    // Declared after bus and so destroyed before it: the worker is gone by the time its simulator
    // goes.
    std::unique_ptr<WorkerRecorder> h;
    QTemporaryDir dir;
};

// Calls row once per transport with a name such as "bulk path, 1 block", so a case is written once
// and runs on all three.
void addTransports(const char *what, const std::function<void(const QByteArray &, Transport)> &row)
{
    const QList<QPair<Transport, const char *>> all{{Report, "report path"}, {Fast, "bulk path"}, {Uart, "uart"}};
    for (const auto &t : all)
        row(QByteArray(t.second) + ", " + what, t.first);
}

} // namespace

// Lets the enums travel in the QVariant columns of the data tables. The macro has to stand outside
// any namespace, hence its place here.
Q_DECLARE_METATYPE(Transport)
Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(Fault)

class TestFlashContract : public QObject
{
    Q_OBJECT

private slots:
    void init() { tachra2test::freshSettings(); }

    void sizes_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<int>("blocks"); // whole blocks
        QTest::addColumn<int>("extra");  // and bytes beyond them
        // Counted in blocks, since the block size depends on the transport: "many blocks" is 9 *
        // 56 + 17 = 521 bytes on the report path and 4625 on the bulk path.
        for (auto s : {std::make_tuple("1 block", 1, 0), std::make_tuple("1 block + 1 byte", 1, 1),
                       std::make_tuple("many blocks", 9, 17), std::make_tuple("1 byte", 0, 1)})
            addTransports(std::get<0>(s), [&](const QByteArray &name, Transport t) {
                QTest::newRow(name.constData()) << t << std::get<1>(s) << std::get<2>(s);
            });
    }
    void sizes()
    {
        QFETCH(Transport, transport);
        QFETCH(int, blocks);
        QFETCH(int, extra);
        Rig rig(transport);
        QVERIFY(rig.start(Knobs()));
        QVERIFY(rig.connect());
        const QByteArray image = imageOf(blocks * rig.block() + extra);
        rig.flash(rig.package(image));
        QVERIFY(rig.h->waitDone(20000));
        QCOMPARE(rig.h->finishedCount(), 1);
        QCOMPARE(rig.h->errorTexts(), QStringList());
        // Only the length of the image is compared; what the device holds behind it is left open.
        QCOMPARE(rig.image().left(image.size()), image);
        QCOMPARE(rig.erases(), 1);
        const QList<int> progress = rig.h->progressValues();
        QCOMPARE(progress.first(), 0);
        QCOMPARE(progress.last(), 100);
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress.at(i) >= progress.at(i - 1));
        // One step per body block, then the first block's 100.
        const int body = (image.size() - 1) / rig.block();
        QCOMPARE(progress.size(), body + 2);
    }

    void preconditions_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<QString>("package"); // good, missing, board, big, empty
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<QString>("error");
        const QString incompatible = QStringLiteral(
            "Incompatible hardware detected.\nfw.dfu firmware package is designed for a different board");
        // Each case has one thing wrong and the rest in order, so the error can only come from the
        // check it is named after. %1 stands for the package path and is filled in by the test.
        const QList<std::tuple<const char *, QString, bool, bool, QString>> cases{
            {"not connected", "good", false, false, "No active connection"},
            {"missing file", "missing", true, false, "Cannot read from %1: No such file or directory"},
            {"other board", "board", true, false, incompatible},
            {"device busy", "good", true, true, "The device is busy. Please try again later."},
            {"too big", "big", true, false,
             "The firmware fw.dfu is 1 bytes bigger than the maximum amount of space available."},
            {"empty image", "empty", true, false, "Firmware package fw.dfu is invalid"},
        };
        for (const auto &c : cases)
            addTransports(std::get<0>(c), [&](const QByteArray &name, Transport t) {
                QTest::newRow(name.constData())
                    << t << std::get<1>(c) << std::get<2>(c) << std::get<3>(c) << std::get<4>(c);
            });
    }
    // Refused before anything is erased, with one error.
    void preconditions()
    {
        QFETCH(Transport, transport);
        QFETCH(QString, package);
        QFETCH(bool, connect);
        QFETCH(bool, refuses);
        QFETCH(QString, error);
        Rig rig(transport);
        Knobs k;
        // Fits the "too big" case: its image of 4097 bytes is the 1 byte over that the message
        // names.
        k.capacity = 4096;
        k.refusesCommands = refuses;
        QVERIFY(rig.start(k));
        if (connect)
            QVERIFY(rig.connect());
        // Taken after connecting and just before the flash, so the comparison at the end covers
        // the refused command alone.
        const QByteArray before = rig.image();
        // No file of this name is ever written, so the path stays like this only for the "missing"
        // case.
        QString path = rig.dir.filePath(QStringLiteral("missing.dfu"));
        if (package != "missing")
            path = rig.package(imageOf(package == "big"     ? 4097
                                       : package == "empty" ? 0
                                                            : 100),
                               package == "board" ? 0x4321 : kBoard);
        rig.flash(path);
        QVERIFY(!rig.h->waitDone(10000));
        QCOMPARE(rig.h->finishedCount(), 1);
        // A refused flash still has to report its end as a Flash, or a caller waiting for that
        // command would not learn of it.
        QCOMPARE(rig.h->of('f').first().code, int(hiddfu_worker::Flash));
        QCOMPARE(rig.h->errorTexts(), QStringList{error.arg(path)});
        QCOMPARE(rig.erases(), 0);
        QCOMPARE(rig.image(), before);
    }

    void faults_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<Fault>("fault");
        const QList<QPair<Phase, const char *>> phases{{Erase, "erase"}, {Body, "body"}, {FirstBlock, "first block"}};
        const QList<QPair<Fault, const char *>> faults{
            {Lost, "device lost"}, {DeviceError, "device error"}, {Aborted, "aborted"}};
        for (const auto &p : phases)
            for (const auto &f : faults)
                addTransports(QByteArray(f.second) + " in " + p.second, [&](const QByteArray &name, Transport t) {
                    QTest::newRow(name.constData()) << t << p.first << f.first;
                });
    }
    void faults()
    {
        QFETCH(Transport, transport);
        QFETCH(Phase, phase);
        QFETCH(Fault, fault);
        Rig rig(transport);
        Knobs k;
        // An offset of 10 lies in the first block, and block() + 10 in the second, for example 66
        // on the report path. The error then strikes in the wanted phase by itself, without a
        // hold.
        if (fault == DeviceError) {
            if (phase == Erase)
                k.eraseFails = true;
            else
                k.writeErrorAt = phase == FirstBlock ? 10 : rig.block() + 10;
        } else {
            k.hold = phase;
        }
        QVERIFY(rig.start(k));
        QVERIFY(rig.connect());
        // Four whole blocks and 17 bytes leave several body blocks after the first, so the body
        // phase exists on every transport and reached() has its 16 bytes to compare.
        const QByteArray image = imageOf(rig.block() * 4 + 17);
        rig.flash(rig.package(image));
        if (fault != DeviceError) {
            // Without this wait the fault could strike in an earlier phase than the row names, or
            // before the flash has begun.
            QTRY_VERIFY_WITH_TIMEOUT(rig.reached(phase, image), 10000);
            if (fault == Lost)
                rig.loseDevice();
            else
                rig.abort();
        }
        QVERIFY(!rig.h->waitDone(20000));
        QCOMPARE(rig.h->finishedCount(), 1);
        QCOMPARE(rig.h->of('f').first().code, int(hiddfu_worker::Flash));
        // Counts through fatalErrors(), because the bulk path may add notes that do not end the
        // flash.
        QCOMPARE(rig.fatalErrors().size(), 1);
        // The first block goes last, so a flash that ends earlier must leave the start erased. The
        // first block phase is left out because its new bytes can already be in the image when the
        // fault comes.
        if (phase != FirstBlock)
            QCOMPARE(rig.image().left(16), QByteArray(16, char(0xFF)));
    }
};

TACHRA2_TEST_MAIN(TestFlashContract)
#include "tst_flashcontract.moc"
