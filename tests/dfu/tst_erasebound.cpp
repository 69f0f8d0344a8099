// A bootloader whose erase never ends: both workers give up after the
// erase limit with a message that the device is still busy and the old
// firmware may be gone, and the command ends once. The limit is shortened
// for the test; its derivation from the erased length is checked apart.
#include "dfuerrortext.h"
#include "fakeusb.h"
#include "hiddfu_usb_worker.h"
#include "testmain.h"
#include "uartbench.h"
#include "workerrecorder.h"

#include <QElapsedTimer>

namespace {

// The setup argument for the USB worker, which names the products to look for. The simulated
// device is found by this name, so both have to keep it.
QVariantMap usbTarget()
{
    return QVariantMap{{"products", QStringList{"PX DFU"}}};
}

// In milliseconds. It is far below the 10000 ms the tests wait, so a worker that keeps to its
// limit ends well before the wait does.
constexpr int ShortLimit = 400;

// The phrase has to appear in the messages of both the USB and the UART worker, so a change of
// wording in one of them fails here.
bool saysStillBusy(const QString &text)
{
    return text.contains(QStringLiteral("still busy erasing"));
}

} // namespace

// The never-ending cases share one pattern: connect while the device still answers, shorten the
// limit on the idle worker, start the command, then expect a failed wait together with exactly one
// finished and one error.
class tst_EraseBound : public QObject
{
    Q_OBJECT

private slots:
    // The simulated USB devices are state of the whole process. Clearing them before each data row
    // keeps a device that stays busy out of the next row, where index 0 must be the new device.
    void init() { fakeusb::reset(); }

    void limitFollowsTheErasedLength_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("atMost");
        // Equal bounds make this an exact check: with nothing to erase the limit is the fixed 10
        // seconds that longer lengths add to.
        QTest::newRow("nothing") << quint64(0) << 10000 << 10000;
        QTest::newRow("64 KiB") << quint64(65536) << 11000 << 13000;
        QTest::newRow("1 MiB") << quint64(1 << 20) << 30000 << 45000;
        // The bounds are 480000 and 512000 ms, that is 30 to 32 seconds for each MiB. The fixed
        // part hardly counts at this size, so this row checks the growth per byte.
        QTest::newRow("16 MiB") << quint64(16u << 20) << 16 * 30000 << 16 * 32000;
        // A length from a device or a package is bounded before the sum.
        QTest::newRow("absurd") << ~quint64(0) << 1000000 << INT_MAX;
    }
    void limitFollowsTheErasedLength()
    {
        QFETCH(quint64, bytes);
        QFETCH(int, atLeast);
        QFETCH(int, atMost);
        const int limit = hiddfu_worker::eraseLimitMs(bytes);
        // The limit itself is the failure text, so a row out of range shows by how much.
        QVERIFY2(limit >= atLeast && limit <= atMost, qPrintable(QString::number(limit)));
    }

    void usbEraseThatNeverEnds_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<QString>("slot");
        QTest::newRow("report path") << false << "flash";
        QTest::newRow("fast path") << true << "flash";
        QTest::newRow("configuration storage") << false << "eeprom_erase";
    }
    void usbEraseThatNeverEnds()
    {
        QFETCH(bool, fast);
        QFETCH(QString, slot);
        FakeUsbDeviceConfig c;
        c.fast = fast;
        fakeusb::addDevice(c);
        QTemporaryDir dir;
        const QString path = dir.filePath("fw.dfu");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(mkdfu::buildFirmwarePackage(testImage(3000), 0x1234, "Fan 3.2"));
        f.close();

        WorkerRecorder h(WorkerRecorder::OwnThread, new hiddfu_usb_worker);
        h.call("setup", Q_ARG(QVariantMap, usbTarget()));
        QVERIFY(h.waitDone());
        // Set between two commands, after setup has ended and before the erase starts, so the
        // erase runs under the short limit from its beginning.
        h.worker()->setEraseLimit(ShortLimit);
        // 1 << 30 is about a billion busy answers, far more than can be read in 400 ms. The limit
        // therefore ends the erase, not the device.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &d) { d.eraseBusyReads = 1 << 30; });
        QElapsedTimer t;
        t.start();
        if (slot == "flash")
            h.call("flash", Q_ARG(QString, path));
        else
            h.call("eeprom_erase");
        // A failed wait alone does not show that the command ended. The finished count of 1 below
        // does, and it also rules out a second end.
        QVERIFY(!h.waitDone(10000));
        // The lower bound catches a worker that gives up at the first busy answer instead of using
        // its whole limit.
        QVERIFY(t.elapsed() >= ShortLimit);
        QCOMPARE(h.finishedCount(), 1);
        const QList<WorkerRecorder::Event> errors = h.of('e');
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().code, int(hiddfu_worker::ERR_COMM));
        const QString shown = dfuErrorText(errors.first().code, errors.first().param);
        QVERIFY2(saysStillBusy(shown), qPrintable(shown));
        // The warning about the old firmware must appear for a flash and must be missing for the
        // configuration storage, whose erase leaves the firmware alone.
        QCOMPARE(shown.contains("old firmware may be gone"), slot == "flash");
        // Nothing was written after the erase: the first block stays erased.
        if (slot == "flash")
            QCOMPARE(fakeusb::state(0).image.left(512), QByteArray(512, char(0xFF)));
        for (const FakeUsbEvent &e : fakeusb::events(0))
            QVERIFY(e.kind != FakeUsbEvent::BulkOut && !(e.kind == FakeUsbEvent::Output && e.endpoint == 2));

        // The worker is usable again once the device is.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &d) { d.eraseBusyReads = 0; });
        h.call("getstatus");
        QVERIFY(h.waitDone());
    }

    // The same for a block the device never finishes storing (the bulk
    // path and the UART line wait for the write bit to clear).
    void blockThatNeverEnds_data()
    {
        QTest::addColumn<bool>("uart");
        QTest::newRow("USB bulk path") << false;
        QTest::newRow("UART") << true;
    }
    void blockThatNeverEnds()
    {
        QFETCH(bool, uart);
        // Created for both transports, because its package() also writes the file for the USB
        // case. Only the UART case starts its bus.
        UartBench b;
        std::unique_ptr<WorkerRecorder> usb;
        WorkerRecorder *h = nullptr;
        QString path;
        if (uart) {
            UartBootConfig c = device();
            // The UART blocks are 248 bytes, so offset 300 lies in the second one (248 to 495).
            // That block is written before the first, which is why the first must still be erased
            // at the end.
            c.stallAt = 300;
            QVERIFY(b.start({c}));
            QVERIFY(b.connect(16));
            // Only borrowed: the recorder belongs to b or to usb, and both live until the end of
            // the test.
            h = b.h.get();
            path = b.package(testImage(600));
        } else {
            FakeUsbDeviceConfig c;
            c.fast = true;
            // The erase ends after one busy answer, so the flash gets on to the blocks, and the
            // first bulk block then stays busy.
            c.eraseBusyReads = 1;
            c.bulkBusyReads = 1 << 30;
            fakeusb::addDevice(c);
            usb.reset(new WorkerRecorder(WorkerRecorder::OwnThread, new hiddfu_usb_worker));
            h = usb.get();
            h->call("setup", Q_ARG(QVariantMap, usbTarget()));
            QVERIFY(h->waitDone());
            path = b.package(testImage(1300));
        }
        h->worker()->setBlockLimit(ShortLimit);
        h->call("flash", Q_ARG(QString, path));
        QVERIFY(!h->waitDone(10000));
        QCOMPARE(h->finishedCount(), 1);
        const QStringList errors = h->errorTexts();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains("still busy writing"), qPrintable(errors.first()));
        // The first block, written last, is not there.
        if (uart)
            QCOMPARE(b.bus.device(16)->image().left(248), QByteArray(248, char(0xFF)));
        else
            QCOMPARE(fakeusb::state(0).image.left(512), QByteArray(512, char(0xFF)));
    }

    void uartEraseThatNeverEnds_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("firmware") << "flash";
        QTest::newRow("configuration storage") << "eeprom_erase";
    }
    void uartEraseThatNeverEnds()
    {
        QFETCH(QString, slot);
        UartBench b;
        UartBootConfig c = device();
        // The simulated erase must outlast the limit, since the checks below want at least 400 ms
        // to pass and the still busy message to come.
        c.eraseMs = -1;
        QVERIFY(b.start({c}));
        QVERIFY(b.connect(16));
        b.h->worker()->setEraseLimit(ShortLimit);
        QElapsedTimer t;
        t.start();
        if (slot == "flash")
            b.h->call("flash", Q_ARG(QString, b.package(testImage(600))));
        else
            b.h->call("eeprom_erase");
        QVERIFY(!b.h->waitDone(10000));
        QVERIFY(t.elapsed() >= ShortLimit);
        QCOMPARE(b.h->finishedCount(), 1);
        const QList<WorkerRecorder::Event> errors = b.h->of('e');
        QCOMPARE(errors.size(), 1);
        const QString shown = dfuErrorText(errors.first().code, errors.first().param);
        QVERIFY2(saysStillBusy(shown), qPrintable(shown));
        QCOMPARE(shown.contains("old firmware may be gone"), slot == "flash");
        for (const QByteArray &p : b.commands())
            QVERIFY(!p.startsWith('\x02')); // no block written
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so the .moc file has to be included after
// it or the test does not link.
TACHRA2_TEST_MAIN(tst_EraseBound)
#include "tst_erasebound.moc"
