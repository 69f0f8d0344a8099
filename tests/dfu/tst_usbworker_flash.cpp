// Writing firmware with the USB worker: the report path, the bulk fast path,
// the fallbacks between them, aborts and device errors, all checked on the
// wire of the simulated bootloader.
#include "testmain.h"
#include "usbworker_fixture.h"

#include <QThread>

namespace {

using Finished = QList<QPair<int, bool>>;
// Expected word for word as the payload of the INotify info when the very first bulk chunk is
// refused, so a change of the worker's wording has to be made here too.
const QString Fallback = QStringLiteral("The fast flash interface is not supported - fallback to the slower one");

// Zero-fills a short block to the 56 payload bytes of a data report: the 40-byte image gains 16
// zeros. Input that is already `size` or longer comes back unchanged, because a QByteArray built
// with a count of zero or less is empty.
QByteArray padded(const QByteArray &bytes, int size = 56)
{
    return bytes + QByteArray(size - bytes.size(), '\0');
}

} // namespace

// Each test puts a simulated bootloader on the fake bus, lets a worker flash a package onto it and
// compares two records: the signals caught by WorkerRecorder and the traffic and memory kept by
// fakeusb. Called directly, flash() returns after its result has been reported, so the checks
// follow without waiting; inWorkerThread is the exception and polls. The expected traffic rests on
// one order: erase, everything after the first block, then the first block at address 0.
class TestUsbWorkerFlash : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Runs setup and then wipes both records, so that later checks see the flash alone; without
    // this the Setup result would turn up in ends(). The verdict is taken before log.clear() and
    // returned, since a QVERIFY in here would leave just this helper and not the calling test. The
    // device must already have been added, as it is addressed by index 0.
    bool connectTo(hiddfu_usb_worker &w, WorkerRecorder &log)
    {
        w.setup({{QStringLiteral("products"), QStringList{"PX DFU"}}});
        const bool ok = log.ends() == Finished{{hiddfu_worker::Setup, true}};
        log.clear();
        fakeusb::clearEvents(0);
        return ok;
    }

    // One busy answer each for erase and bulk makes the worker go through its waiting code without
    // slowing the tests. reportPath depends on it, as it expects a -1 progress tick from the erase
    // wait.
    static FakeUsbDeviceConfig bootloader(bool fast)
    {
        FakeUsbDeviceConfig c;
        c.fast = fast;
        c.eraseBusyReads = 1;
        c.bulkBusyReads = 1;
        return c;
    }

private slots:
    // Qt Test calls this before each data row as well, so the device a row adds is index 0 again
    // and nothing stored by the previous row remains.
    void init() { fakeusb::reset(); }

    void reportPath_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<QByteArray>>("wire");
        QTest::addColumn<QList<int>>("progress");
        // Progress is the rounded share of image bytes written. For 130 bytes the body's first
        // block gives 56/130 = 43 %, its 18-byte rest 74/130 = 57 %, and the first block, sent
        // last, completes 100 %.
        const QByteArray a = testImage(130);
        QTest::newRow("130 bytes") << 130
                                   << QList<QByteArray>{command(2, 130), command(1, 56), dataReport(a.mid(56, 56)),
                                                        // the rest of the payload still holds the first block's bytes
                                                        dataReport(a.mid(112, 18) + a.mid(56 + 18, 38)), command(1, 0),
                                                        dataReport(a.left(56))}
                                   << QList<int>{0, 43, 57, 100};
        // An image within one block has no body, so the address goes straight to 0 and progress
        // jumps from 0 to 100. No earlier block has filled the payload here, hence zeros behind
        // the 40 bytes and not leftovers.
        const QByteArray b = testImage(40);
        QTest::newRow("40 bytes") << 40 << QList<QByteArray>{command(2, 40), command(1, 0), dataReport(padded(b))}
                                  << QList<int>{0, 100};
        // An exact multiple of 56 must not produce an empty third report: one body block, one
        // first block, 50 % each.
        const QByteArray c = testImage(112);
        QTest::newRow("two whole blocks")
            << 112
            << QList<QByteArray>{command(2, 112), command(1, 56), dataReport(c.mid(56, 56)), command(1, 0),
                                 dataReport(c.left(56))}
            << QList<int>{0, 50, 100};
    }

    void reportPath()
    {
        QFETCH(int, size);
        QFETCH(QList<QByteArray>, wire);
        QFETCH(QList<int>, progress);
        fakeusb::addDevice(bootloader(false));
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        const QByteArray image = testImage(size);
        w.flash(writePackage(dir, image));
        QCOMPARE(log.errorTexts(), QStringList());
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, true}}));
        QCOMPARE(wireView(fakeusb::outputReports(0)), wire);
        QCOMPARE(log.flashProgress(), progress);
        QVERIFY(log.progressValues(true).startsWith(-1)); // the erase wait ticks first
        QCOMPARE(fakeusb::state(0).image.left(size), image);
        // The address moves on with the data: set to 0 for the first block, it stands at 56 after
        // it. Had the body come last, it would stand beyond 56.
        QCOMPARE(fakeusb::state(0).address, 56); // the first block came last
        QVERIFY(fakeusb::bulkWrites(0).isEmpty());
    }

    void fastPath_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QList<QByteArray>>("bulk");
        QTest::addColumn<QList<int>>("progress");
        // The body is 1300 - 512 = 788 bytes, sent as 512 and 276. A full 512-byte chunk is
        // followed by an empty transfer, while the 276-byte one is short and needs none. Progress
        // is 512/1300 = 39 %, then 788/1300 = 61 %, then 100 %.
        const QByteArray a = testImage(1300);
        QTest::newRow("1300 bytes") << 1300 << QList<QByteArray>{command(2, 1300), command(1, 512), command(1, 0)}
                                    << QList<QByteArray>{a.mid(512, 512), QByteArray(), a.mid(1024), a.left(512),
                                                         QByteArray()}
                                    << QList<int>{0, 39, 61, 100};
        // 400 bytes fit in one short chunk, so there is no body address command and no closing
        // empty transfer.
        const QByteArray b = testImage(400);
        QTest::newRow("one chunk") << 400 << QList<QByteArray>{command(2, 400), command(1, 0)} << QList<QByteArray>{b}
                                   << QList<int>{0, 100};
    }

    void fastPath()
    {
        QFETCH(int, size);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QList<QByteArray>, bulk);
        QFETCH(QList<int>, progress);
        fakeusb::addDevice(bootloader(true));
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        const QByteArray image = testImage(size);
        w.flash(writePackage(dir, image));
        QCOMPARE(log.errorTexts(), QStringList());
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, true}}));
        QCOMPARE(wireView(fakeusb::outputReports(0)), commands);
        QCOMPARE(fakeusb::bulkWrites(0), bulk);
        QCOMPARE(log.flashProgress(), progress);
        QCOMPARE(fakeusb::state(0).image.left(size), image);
    }

    void bulkRefused_data()
    {
        QTest::addColumn<int>("size");
        // Zero-based number of the data chunk to refuse, in sending order. Empty transfers do not
        // count towards it, but they do count in bulkTransfers, as does the refused chunk itself.
        QTest::addColumn<int>("refused");
        QTest::addColumn<int>("code"); // -1: a notice for the log, no error
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("bulkTransfers");
        // The flash goes on: the fall-back is news for the log, not a failure.
        QTest::newRow("first chunk") << 1300 << 0 << -1 << Fallback << 1;
        QTest::newRow("only chunk") << 300 << 0 << -1 << Fallback << 1;
        // 512, ZLP, then the refused one
        QTest::newRow("later chunk") << 1300 << 1 << int(hiddfu_worker::ERR_COMM_NONF) << "data bulk transfer" << 3;
        // body 512 + ZLP, body 276, then the first block refused
        QTest::newRow("first block, sent last")
            << 1300 << 2 << int(hiddfu_worker::ERR_COMM_NONF) << "data bulk transfer" << 4;
    }

    void bulkRefused()
    {
        QFETCH(int, size);
        QFETCH(int, refused);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(int, bulkTransfers);
        FakeUsbDeviceConfig c = bootloader(true);
        c.refuseBulkChunk = refused;
        fakeusb::addDevice(c);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        const QByteArray image = testImage(size);
        w.flash(writePackage(dir, image));
        if (code < 0) {
            QVERIFY(log.errors().isEmpty());
            QVERIFY(log.infos().contains(qMakePair(int(hiddfu_worker::INotify), QVariant(message))));
        } else {
            QCOMPARE(log.errorCodes(), QList<int>{code});
            QCOMPARE(log.errorTexts(), QStringList{message});
        }
        // Even with a non-fatal error reported along the way, the command has to end once, as a
        // success.
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, true}}));
        QCOMPARE(fakeusb::bulkWrites(0).size(), bulkTransfers);
        // The report path started over with its own erase and wrote it all.
        QCOMPARE(fakeusb::state(0).eraseCommands, 2);
        const QList<QByteArray> reports = fakeusb::outputReports(0);
        int dataReports = 0;
        for (const QByteArray &r : reports)
            dataReports += r.startsWith('\x02') ? 1 : 0;
        // Rounds up to whole reports: 1300 bytes need 24 and 300 need 6. Commands share the report
        // list, so the loop above picks data reports by their first byte. A total equal to a full
        // image shows that the report path did not resume where the bulk path had stopped.
        QCOMPARE(dataReports, (size + 55) / 56);
        QCOMPARE(fakeusb::state(0).image.left(size), image);
        QCOMPARE(log.progressValues(true).last(), 100);
    }

    // The report path writes the image when the fast interface is out of
    // reach: only a vendor-class second interface is the fast one, and an
    // old rule may have opened the hidraw node but not the USB node, which
    // the log then explains, naming the fix.
    void reportPathWithoutTheFastInterface_data()
    {
        QTest::addColumn<int>("secondClass");
        QTest::addColumn<bool>("usbNodeClosed");
        // Whether a notice is expected follows usbNodeClosed alone: the mass storage row with a
        // closed node expects one too, and the row with an open node expects none.
        QTest::addColumn<bool>("explained");
        QTest::newRow("second interface of another class") << 0x08 << false << false; // mass storage
        QTest::newRow("USB node closed, fast device") << 0xFF << true << true;
        QTest::newRow("USB node closed, mass storage beside") << 0x08 << true << true;
    }

    void reportPathWithoutTheFastInterface()
    {
        QFETCH(int, secondClass);
        QFETCH(bool, usbNodeClosed);
        QFETCH(bool, explained);
        FakeUsbDeviceConfig c = bootloader(true);
        c.secondClass = quint8(secondClass);
        c.usbNodeClosed = usbNodeClosed;
        fakeusb::addDevice(c);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        const QByteArray image = testImage(130);
        w.flash(writePackage(dir, image));
        QCOMPARE(log.errorTexts(), QStringList());
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, true}}));
        QVERIFY(fakeusb::bulkWrites(0).isEmpty());
        QCOMPARE(log.flashProgress(), (QList<int>{0, 43, 57, 100}));
        QCOMPARE(fakeusb::state(0).image.left(130), image);
        QStringList notices;
        for (const auto &info : log.infos())
            if (info.first == hiddfu_worker::INotify)
                notices << info.second.toString();
        QCOMPARE(notices.size(), explained ? 1 : 0);
        if (explained)
            QVERIFY2(notices.first().contains(QStringLiteral("70-norvane-dfu.rules")), qPrintable(notices.first()));
    }

    void abortDuringErase_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<QString>("message");
        QTest::newRow("report path") << false << "aborted";
        QTest::newRow("fast path") << true << "GET_STATUS";
    }

    void abortDuringErase()
    {
        QFETCH(bool, fast);
        QFETCH(QString, message);
        FakeUsbDeviceConfig c = bootloader(fast);
        // With this many busy answers the erase outlasts the test, so the abort is what ends the
        // wait.
        c.eraseBusyReads = 1000000; // never finishes on its own
        fakeusb::addDevice(c);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        // Queued, so it arrives while the worker waits for the erase.
        connect(&w, &hiddfu_worker::info, &w, &hiddfu_worker::abort, Qt::QueuedConnection);
        // The queued abort can run only if the worker processes events while it waits, because
        // flash() occupies this thread. The connection is made after connectTo, otherwise infos
        // sent during setup would queue an abort as well.
        w.flash(writePackage(dir, testImage(1300)));
        QCOMPARE(log.errorTexts(), QStringList{message});
        QCOMPARE(log.errorCodes(), QList<int>{hiddfu_worker::ERR_COMM});
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, false}}));
        // A single erase command also shows that an aborted fast flash does not go on to the
        // report path, which would have sent its own.
        QCOMPARE(wireView(fakeusb::outputReports(0)), QList<QByteArray>{command(2, 1300)});
        QVERIFY(fakeusb::bulkWrites(0).isEmpty());
    }

    void deviceError_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("texts");
        // A crc error while storing image offset 1100 (report block 1064..1119,
        // after 1008 body bytes; bulk chunk 1024..1535, after 512).
        // One failure, one error; the fast path's failure before the report
        // path takes over is only a log line.
        QTest::newRow("report path") << false << QList<int>{hiddfu_worker::ERR_FLASH}
                                     << QStringList{"stopped flashing at 63 - internal error crc error"};
        QTest::newRow("fast path, then the report path")
            << true << QList<int>{hiddfu_worker::ERR_COMM_NONF, hiddfu_worker::ERR_FLASH}
            << QStringList{"stopped flashing at 32 - internal error crc error",
                           "stopped flashing at 63 - internal error crc error"};
    }

    void deviceError()
    {
        QFETCH(bool, fast);
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, texts);
        FakeUsbDeviceConfig c = bootloader(fast);
        // The percentages in the texts are the bytes stored before the failing block, out of 1600:
        // 1008/1600 = 63 % by reports and 512/1600 = 32 % by bulk. The fast row meets the same
        // offset twice, once on each path.
        c.failAt = 1100;
        c.failStatus = 7;
        fakeusb::addDevice(c);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        w.flash(writePackage(dir, testImage(1600)));
        QCOMPARE(log.errorCodes(), codes);
        QCOMPARE(log.errorTexts(), texts);
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, false}}));
        // The first block is never written when the flash stops on the way.
        QCOMPARE(fakeusb::state(0).image.left(56), QByteArray(56, char(0xFF)));
    }

    void unpluggedWhileFlashing_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("report path") << false << QList<int>{hiddfu_worker::ERR_COMM} << QStringList{"data transfer"};
        // The bulk failure sends the worker to the report path, whose erase
        // command cannot be sent either.
        QTest::newRow("fast path") << true << QList<int>{hiddfu_worker::ERR_COMM_NONF, hiddfu_worker::ERR_COMM}
                                   << QStringList{"data bulk transfer", "erase"};
    }

    void unpluggedWhileFlashing()
    {
        QFETCH(bool, fast);
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, texts);
        fakeusb::addDevice(bootloader(fast));
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        QVERIFY(connectTo(w, log));
        connect(&w, &hiddfu_worker::progress, this, [](int v) {
            // Skips the -1 ticks of the erase wait and the initial 0, so the device disappears
            // after a first piece of data has been written. The slot runs directly within the
            // emit, so the very next transfer already fails.
            if (v > 0)
                fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
        });
        w.flash(writePackage(dir, testImage(1600)));
        QCOMPARE(log.errorCodes(), codes);
        QCOMPARE(log.errorTexts(), texts);
        QCOMPARE(log.ends(), (Finished{{hiddfu_worker::Flash, false}}));
    }

    void inWorkerThread()
    {
        // As the runner drives it: own thread, queued calls, abort from here.
        FakeUsbDeviceConfig c = bootloader(true);
        c.eraseBusyReads = 1000000;
        fakeusb::addDevice(c);
        QThread thread;
        struct Stop
        {
            // Declared after `thread`, so it is destroyed first and stops the thread even when a
            // failed check returns early. Destroying a QThread that is still running would bring
            // the program down.
            QThread &t;
            ~Stop()
            {
                t.quit();
                t.wait(5000);
            }
        } stop{thread};
        auto *w = new hiddfu_usb_worker;
        WorkerRecorder log(w);
        w->moveToThread(&thread);
        // The worker lives in the other thread and has no parent, which moveToThread requires.
        // Deferred deletes are still carried out when a QThread finishes, so it is deleted there.
        connect(&thread, &QThread::finished, w, &QObject::deleteLater);
        thread.start();
        const QVariantMap params{{"products", QStringList{"PX DFU"}}};
        QMetaObject::invokeMethod(w, "setup", Qt::QueuedConnection, Q_ARG(QVariantMap, params));
        QTRY_COMPARE(log.ends().size(), 1);
        QCOMPARE(log.ends().at(0), qMakePair(int(hiddfu_worker::Setup), true));
        const QString path = writePackage(dir, testImage(1300));
        QMetaObject::invokeMethod(w, "flash", Qt::QueuedConnection, Q_ARG(QString, path));
        // The abort must not be posted before the erase wait has begun, and a -1 tick is the sign
        // of that.
        QTRY_VERIFY(log.progressValues(true).contains(-1)); // waiting for the erase
        QMetaObject::invokeMethod(w, "abort", Qt::QueuedConnection);
        QTRY_COMPARE(log.ends().size(), 2);
        QCOMPARE(log.ends().at(1), qMakePair(int(hiddfu_worker::Flash), false));
        QCOMPARE(log.errorTexts(), QStringList{"GET_STATUS"});

        // The aborted flash has reported its end, so the changed setting applies to the next one.
        // That flash runs on the same worker without another setup, which shows that an abort
        // leaves no stale state behind.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &cfg) { cfg.eraseBusyReads = 1; });
        const QByteArray image = testImage(1300, 3);
        QMetaObject::invokeMethod(w, "flash", Qt::QueuedConnection, Q_ARG(QString, writePackage(dir, image)));
        QTRY_COMPARE(log.ends().size(), 3);
        QCOMPARE(log.ends().at(2), qMakePair(int(hiddfu_worker::Flash), true));
        QCOMPARE(fakeusb::state(0).image.left(1300), image);
    }
};

TACHRA2_TEST_MAIN(TestUsbWorkerFlash)
#include "tst_usbworker_flash.moc"
