/*
 * Checks what a client sees of hiddfu_runner: which commands it takes, which it refuses and in
 * what order the reports arrive. Commands go in either through exec, with a number and a map, or
 * through typed methods that return whether the command was taken. Reports come back as signals,
 * collected by WorkerRecorder and QSignalSpy. The worker lives in another thread, so the end of a
 * command it carries out is awaited with a running event loop, while a refusal is there as soon as
 * the call returns. The fake device, shared through fakeusb and rebuilt by init, then shows what
 * reached the USB side.
 */
#include "dfutypes.h"
#include "fakeusb.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"
#include "mkdfu.h"
#include "testmain.h"
#include "workerrecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {
// The simulated device is found under these names by both faces: exec gets them in a map,
// connectDevice through dfu::Target::usb.
const QStringList kProducts{QStringLiteral("PX DFU"), QStringLiteral("NV DFU MS")};

QVariantMap setupParams()
{
    return {{QStringLiteral("products"), kProducts}};
}
} // namespace

// The runner drives the real USB worker in its own thread against the
// simulated bootloader that the fake hidapi/libusb provide.
class TestHiddfuRunner : public QObject
{
    Q_OBJECT

    static void connectRunner(hiddfu_runner &runner, WorkerRecorder &spies)
    {
        runner.exec(hiddfu_worker::Setup, setupParams());
        // Busy is set inside exec itself, before the worker has answered, so a client can rely on
        // it right after the call.
        QVERIFY(runner.isBusy());
        QVERIFY(spies.waitEnd(3000));
        QCOMPARE(spies.ends().last().first, int(hiddfu_worker::Setup));
        QCOMPARE(spies.ends().last().second, true);
        QVERIFY(runner.isConnected());
        // Drops the reports of the Setup, so that the counts in the calling test start at zero.
        spies.clear();
    }

private slots:
    void init()
    {
        // QtTest calls init before every test function and every data row. The reset removes
        // devices, events and settings left by the row before; the new device then has index 0.
        fakeusb::reset();
        fakeusb::addDevice();
    }

    void setupConnectsAndForwardsTheDeviceName()
    {
        hiddfu_runner runner(hiddfu_runner::USB);
        QCOMPARE(runner.mode(), hiddfu_runner::USB);
        QCOMPARE(runner.property("mode").value<hiddfu_runner::Mode>(), hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        // Both variables start with values that fail the checks below, so the test also fails if
        // the handler does not run.
        bool busyInHandler = true;
        QThread *handlerThread = nullptr;
        connect(&runner, &hiddfu_runner::result, this, [&] {
            // The runner must already be idle when it emits result, so that a client can start its
            // next command from the handler.
            busyInHandler = runner.isBusy();
            handlerThread = QThread::currentThread();
        });
        runner.exec(hiddfu_worker::Setup, setupParams());
        QVERIFY(runner.property("busy").toBool());
        QVERIFY(spies.waitEnd(3000));
        QCOMPARE(spies.ends().count(), 1);
        QCOMPARE(spies.ends().first().second, true);
        QVERIFY(!busyInHandler);
        QCOMPARE(handlerThread, QThread::currentThread());
        QVERIFY(runner.property("connected").toBool());
        // A successful Setup brings a single info, the serial text of the device that was found.
        QCOMPARE(spies.infos().count(), 1);
        QCOMPARE(spies.infos().first().first, int(hiddfu_worker::ISerial));
        QVERIFY(!spies.infos().first().second.toString().isEmpty());
    }

    void setupWhileConnectedIsRefused()
    {
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        connectRunner(runner, spies);
        fakeusb::clearEvents(0);
        // A second Setup that got through to the device would open one more handle; the count is
        // compared again at the end.
        const int handles = fakeusb::state(0).openHidHandles;

        runner.exec(hiddfu_worker::Setup, setupParams());
        // There is no wait here: the runner refuses in the calling thread, and both the error and
        // the failed end are present when exec returns.
        QCOMPARE(spies.errors().count(), 1);
        QCOMPARE(spies.errors().first().code, int(hiddfu_worker::ERR_COMM));
        QCOMPARE(spies.errors().first().param.toString(), tr("Already connected to a device"));
        QCOMPARE(spies.ends().count(), 1);
        QCOMPARE(spies.ends().first().first, int(hiddfu_worker::Setup));
        // This refusal does end the command with a failed result, unlike the refusal as busy,
        // which gives an error alone.
        QCOMPARE(spies.ends().first().second, false);
        QVERIFY(!runner.isBusy());
        QVERIFY(runner.isConnected());

        // A later command still runs, and nothing of the refused Setup
        // reached the device.
        runner.exec(hiddfu_worker::Status);
        QVERIFY(spies.waitEnd(3000));
        QCOMPARE(spies.ends().last().first, int(hiddfu_worker::Status));
        QCOMPARE(fakeusb::state(0).openHidHandles, handles);
    }

    void missingKeysEndAtOnce_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QVariantMap>("params");
        QTest::newRow("flash, empty map") << int(hiddfu_worker::Flash) << QVariantMap();
        QTest::newRow("checkfw, empty map") << int(hiddfu_worker::CheckFW) << QVariantMap();
        QTest::newRow("reboot, empty map") << int(hiddfu_worker::Reboot) << QVariantMap();
        // A map that is not empty must still hold the right key: Flash needs a file, and a mode
        // does not replace it. The next row is the reverse, a Reboot given a file but no mode.
        QTest::newRow("flash, mode only") << int(hiddfu_worker::Flash) << QVariantMap{{"mode", 5}};
        QTest::newRow("reboot, file only") << int(hiddfu_worker::Reboot) << QVariantMap{{"file", "/x.dfu"}};
    }

    void missingKeysEndAtOnce()
    {
        QFETCH(int, command);
        QFETCH(QVariantMap, params);
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        connectRunner(runner, spies);
        fakeusb::clearEvents(0);

        runner.exec(command, params);
        // Synchronous: the result is there before exec returns.
        QCOMPARE(spies.ends().count(), 1);
        QCOMPARE(spies.ends().first().first, command);
        QCOMPARE(spies.ends().first().second, false);
        // A missing key gives a failed end without an error, in contrast to an unsupported
        // command, which is explained by one.
        QCOMPARE(spies.errors().count(), 0);
        QVERIFY(!runner.isBusy());

        runner.exec(hiddfu_worker::Status);
        QVERIFY(spies.waitEnd(3000));
        // One end from the incomplete command and one from Status. A third would mean that the
        // incomplete command had been handed to the worker as well.
        QCOMPARE(spies.ends().count(), 2);
        QCOMPARE(fakeusb::state(0).reboots, QList<int>());
    }

    void storageCommandsEndOnce_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("FlashStor") << int(hiddfu_worker::FlashStor);
        QTest::newRow("ReadStor") << int(hiddfu_worker::ReadStor);
        QTest::newRow("EraseStor") << int(hiddfu_worker::EraseStor);
        // Numbers that stand for no command are treated like the storage commands instead of being
        // dropped without an answer.
        QTest::newRow("unknown") << 42;
        QTest::newRow("negative") << -1;
    }

    // No worker carries these out; like every command the runner takes,
    // each ends with exactly one result, explained by one error.
    void storageCommandsEndOnce()
    {
        QFETCH(int, command);
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        connectRunner(runner, spies);
        QSignalSpy progress(&runner, &hiddfu_runner::progress);
        QSignalSpy typed(&runner, &hiddfu_runner::commandFinished);
        fakeusb::clearEvents(0);

        // File and mode are both given, so a missing key cannot be the cause of the failed end.
        runner.exec(command, {{"file", "/x.dfu"}, {"mode", 4}});
        QVERIFY(!runner.isBusy());
        QCOMPARE(spies.ends().count(), 1);
        QCOMPARE(spies.ends().first().first, command);
        QCOMPARE(spies.ends().first().second, false);
        // The typed signal accompanies the numbered result, once per command, even for a number
        // the worker does not carry out.
        QCOMPARE(typed.count(), 1);
        QCOMPARE(spies.errors().count(), 1);
        QCOMPARE(spies.errors().first().param.toString(), tr("This command is not supported"));
        // Had anything reached the worker, this Status would be refused as
        // busy, or a further result would come back.
        runner.exec(hiddfu_worker::Status);
        QVERIFY(spies.waitEnd(3000));
        // Delivers whatever is still queued behind the end of Status, so that a late second result
        // would be counted below.
        QCoreApplication::processEvents();
        QCOMPARE(spies.ends().count(), 2);
        QCOMPARE(spies.ends().last().first, int(hiddfu_worker::Status));
        QCOMPARE(progress.count(), 0);
        // Status reads the device with feature reports alone, so an event of another kind would
        // have come from the refused command.
        for (const FakeUsbEvent &e : fakeusb::events(0))
            QVERIFY(e.kind == FakeUsbEvent::FeatureGet);
    }

    void secondCommandWhileBusyIsRefused()
    {
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        runner.exec(hiddfu_worker::Setup, setupParams());
        // No event loop runs between the two calls, so the runner cannot have handled the end of
        // the Setup yet and is still busy.
        runner.exec(hiddfu_worker::Info);
        QCOMPARE(spies.errors().count(), 1);
        QCOMPARE(spies.errors().first().code, int(hiddfu_worker::ERR_COMM));
        QCOMPARE(spies.errors().first().param.toString(), tr("Busy"));
        // The refused Info gets no end of its own. A client that counts ends must not expect one
        // after a Busy error, and the only end to come belongs to the Setup.
        QCOMPARE(spies.ends().count(), 0);

        QVERIFY(spies.waitEnd(3000));
        QCOMPARE(spies.ends().first().first, int(hiddfu_worker::Setup));
        // The Info was never handed over: its description does not arrive.
        runner.exec(hiddfu_worker::Status);
        QVERIFY(spies.waitEnd(3000));
        QCOMPARE(spies.ends().count(), 2);
        for (const auto &i : spies.infos())
            QVERIFY(i.first != int(hiddfu_worker::IDescr));
    }

    void failedSetupAllowsAnother()
    {
        // Removes the device that init added, so the Setup finds nothing to connect to.
        fakeusb::reset();
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        runner.exec(hiddfu_worker::Setup, setupParams());
        QVERIFY(spies.waitEnd(3000));
        QCOMPARE(spies.ends().first().second, false);
        QVERIFY(!runner.isConnected());
        QVERIFY(!runner.isBusy());

        // The device is plugged in between the two attempts; the same runner and the same worker
        // thread must find it.
        fakeusb::addDevice();
        runner.exec(hiddfu_worker::Setup, setupParams());
        QVERIFY(spies.waitEnd(3000));
        QCOMPARE(spies.ends().count(), 2);
        QCOMPARE(spies.ends().last().second, true);
        QVERIFY(runner.isConnected());
    }

    void workerErrorsAreForwarded()
    {
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        // A Setup without product names does reach the worker, unlike a Flash without a file, so
        // its error and its end come back through the event loop and have to be awaited.
        runner.exec(hiddfu_worker::Setup, QVariantMap());
        QVERIFY(spies.waitEnd(3000));
        QCOMPARE(spies.errors().count(), 1);
        QCOMPARE(spies.errors().first().code, int(hiddfu_worker::ERR_COMM));
        QVERIFY(!spies.errors().first().param.toString().isEmpty());
        QCOMPARE(spies.ends().first().second, false);
    }

    void rebootPassesTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("restart bootloader") << 4;
        QTest::newRow("launch firmware") << 5;
    }

    void rebootPassesTheKind()
    {
        QFETCH(int, kind);
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        connectRunner(runner, spies);
        // The mode is passed as text here, and the device must still see the number: "5" arrives
        // as 5.
        runner.exec(hiddfu_worker::Reboot, {{"mode", QString::number(kind)}});
        QVERIFY(spies.waitEnd(3000));
        QCOMPARE(spies.ends().first().second, true);
        QCOMPARE(fakeusb::state(0).reboots, QList<int>{kind});
    }

    // The typed face carries the same commands and reports as the numbered
    // one, each command ending with one commandFinished.
    void typedCommands()
    {
        hiddfu_runner runner(hiddfu_runner::USB);
        // Five spies watch one runner, so the test can tell which typed signal belongs to which
        // command and compare the number of typed and numbered ends.
        QSignalSpy found(&runner, &hiddfu_runner::deviceFound);
        QSignalSpy status(&runner, &hiddfu_runner::statusRead);
        QSignalSpy description(&runner, &hiddfu_runner::deviceDescription);
        QSignalSpy finished(&runner, &hiddfu_runner::commandFinished);
        QSignalSpy result(&runner, &hiddfu_runner::result);

        QVERIFY(runner.connectDevice(dfu::Target::usb(kProducts)));
        QVERIFY(!runner.readStatus()); // busy: refused, nothing follows
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.last().at(0).value<dfu::Command>(), dfu::Command::Setup);
        QVERIFY(finished.last().at(1).toBool());
        QCOMPARE(found.count(), 1);

        QVERIFY(runner.readStatus());
        QVERIFY(finished.wait(3000));
        QCOMPARE(status.count(), 1);
        // The firmware packages built in this file carry the same board number, 0x1234, so they
        // match the simulated device.
        QCOMPARE(status.first().at(0).value<DFUStatus>().board_id, 0x00001234u);

        QVERIFY(runner.readInfo());
        QVERIFY(finished.wait(3000));
        QCOMPARE(description.first().at(0).toString(), QStringLiteral("Fan emulator boot S"));

        QVERIFY(runner.reboot(dfu::RebootKind::LaunchFirmware));
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.last().at(0).value<dfu::Command>(), dfu::Command::Reboot);
        // LaunchFirmware arrives at the device as 5, the number that the numbered face passes as
        // mode.
        QCOMPARE(fakeusb::state(0).reboots, QList<int>{5});
        // Setup, Status, Info and Reboot make four ends; the readStatus refused while busy adds
        // none to either count.
        QCOMPARE(finished.count(), 4);
        QCOMPARE(result.count(), 4);
    }

    void connectBySerial_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("device"); // -1: none
        QTest::newRow("second") << "NV0002" << 1;
        QTest::newRow("first") << "NV0001" << 0;
        QTest::newRow("any") << QString() << 0;
        QTest::newRow("absent") << "NV0009" << -1;
    }
    void connectBySerial()
    {
        QFETCH(QString, serial);
        QFETCH(int, device);
        // The device from init has index 0 and this one index 1, which the device column refers
        // to.
        FakeUsbDeviceConfig second;
        second.serial = QStringLiteral("NV0002");
        fakeusb::addDevice(second);
        hiddfu_runner runner(hiddfu_runner::USB);
        QSignalSpy found(&runner, &hiddfu_runner::deviceFound);
        QSignalSpy failed(&runner, &hiddfu_runner::failed);
        QSignalSpy finished(&runner, &hiddfu_runner::commandFinished);
        QVERIFY(runner.connectDevice(dfu::Target::usb(kProducts, serial)));
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.first().at(1).toBool(), device >= 0);
        // Finding no device with the wanted serial is not reported through failed; the end with
        // false is all the client gets.
        QCOMPARE(failed.count(), 0);
        if (device < 0) {
            QCOMPARE(found.count(), 0);
            return;
        }
        // The text of deviceFound may hold more than the serial, so only its end is compared.
        QVERIFY(found.first().at(0).toString().endsWith(fakeusb::config(device).serial));
        QCOMPARE(fakeusb::state(device).openHidHandles, 1);
        // With two devices, 1 - device is the other one: 0 gives 1 and 1 gives 0. It must be left
        // closed, even if the search looked at it.
        QCOMPARE(fakeusb::state(1 - device).openHidHandles, 0);
    }

    // A bulk endpoint that refuses a chunk hands the flash to the report
    // path. That is an event of the log: a notice on the typed face, never
    // a failure, while the numbered face keeps its error(2, ...) for a
    // refusal after the first chunk.
    void handOversAreNotices_data()
    {
        QTest::addColumn<int>("refused");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("numbered");
        // Chunks are counted from zero. A refusal of chunk 0 means that the fast path is not
        // available at all, so the numbered face stays silent; a refusal of chunk 1 comes in the
        // middle of a transfer and is also reported there.
        QTest::newRow("first chunk") << 0 << "The fast flash interface is not supported - fallback to the slower one"
                                     << QStringList();
        QTest::newRow("a later chunk") << 1 << "Non-fatal flashing error: data bulk transfer"
                                       << QStringList{"data bulk transfer"};
    }
    void handOversAreNotices()
    {
        QFETCH(int, refused);
        QFETCH(QString, notice);
        QFETCH(QStringList, numbered);
        fakeusb::configure(0, [refused](FakeUsbDeviceConfig &c) {
            c.fast = true;
            c.refuseBulkChunk = refused;
        });
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("fw.dfu"));
        {
            // The block around the file closes it before the runner opens the package; otherwise
            // part of the data could still sit in the write buffer.
            QFile f(package);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 1300 bytes make three chunks of up to 512 bytes: 512, 512 and 276. The second row
            // therefore has a chunk 1 to refuse.
            f.write(mkdfu::buildFirmwarePackage(QByteArray(1300, 'n'), 0x00001234, QStringLiteral("Fan")));
        }
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        connectRunner(runner, spies);
        QVERIFY(runner.flashPackage(package));
        QVERIFY(spies.waitEnd(20000));
        // The flash as a whole succeeds in both rows, with a single end, although the bulk
        // transfer was given up.
        QCOMPARE(spies.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Flash, true}}));
        QCOMPARE(spies.of('F').size(), 0);
        QStringList notices;
        for (const WorkerRecorder::Event &e : spies.of('N'))
            notices << e.param.toString();
        QCOMPARE(notices, QStringList{notice});
        QStringList nonFatal;
        // Collects the errors of the non-fatal kind; comparing the total count afterwards shows
        // that there were no errors of another kind.
        for (const WorkerRecorder::Error &e : spies.errors())
            if (e.code == hiddfu_worker::ERR_COMM_NONF)
                nonFatal << e.param.toString();
        QCOMPARE(nonFatal, numbered);
        QCOMPARE(spies.errors().size(), numbered.size());
        // The change of path must leave no gap and no stale data: the whole payload is in place,
        // whichever path wrote which part.
        QCOMPARE(fakeusb::state(0).image.left(1300), QByteArray(1300, 'n'));
    }

    void cancelEndsTheRunningCommandOnly_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("atOnce"); // the device is never busy, every transfer takes bus time
        QTest::newRow("configuration erase") << int(hiddfu_worker::EraseEEPROM) << false;
        QTest::newRow("flash, erase") << int(hiddfu_worker::Flash) << false;
        QTest::newRow("flash, body, device at once") << int(hiddfu_worker::Flash) << true;
    }
    // Ctrl+C in a command-line flasher: the running command ends at its
    // next step, even one that never pauses; the engine stays usable.
    void cancelEndsTheRunningCommandOnly()
    {
        QFETCH(int, command);
        QFETCH(bool, atOnce);
        fakeusb::configure(0, [atOnce](FakeUsbDeviceConfig &c) {
            if (atOnce) {
                // Slows the transfers down so that cancel can arrive in the middle. In report
                // blocks of 56 bytes, 120000 bytes take 2143 writes, which at 500 microseconds
                // each last about a second.
                c.outputMicros = 500;
                c.featureMicros = 500;
            } else {
                // The device keeps answering busy to a million reads, so the erase cannot finish
                // by itself before cancel is called.
                c.eraseBusyReads = 1000000;
            }
        });
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("fw.dfu"));
        {
            QFile f(package);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(mkdfu::buildFirmwarePackage(QByteArray(120000, 'x'), 0x00001234, QStringLiteral("Big")));
        }
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        connectRunner(runner, spies);
        QSignalSpy progress(&runner, &hiddfu_runner::progress);
        QSignalSpy finished(&runner, &hiddfu_runner::commandFinished);
        QSignalSpy failed(&runner, &hiddfu_runner::failed);
        if (command == hiddfu_worker::Flash)
            QVERIFY(runner.flashPackage(package));
        else
            QVERIFY(runner.eraseConfigStorage());
        // Under way: a dot of the erase, or a percentage of the body.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && (!atOnce || progress.last().at(0).toInt() > 0), 5000);
        runner.cancel();
        QVERIFY(finished.wait(5000));
        // A cancelled command still ends like any other, with one commandFinished, here carrying
        // false.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(int(finished.first().at(0).value<dfu::Command>()), command);
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(failed.count(), 1);
        if (atOnce) {
            QCOMPARE(failed.first().at(1).toString(), QStringLiteral("aborted"));
            // A cancel that came too late would show 100 here, and the row would prove nothing.
            QVERIFY(progress.last().at(0).toInt() < 100);
            // The first block is written last: it is still erased.
            QCOMPARE(fakeusb::state(0).image.left(56), QByteArray(56, char(0xFF)));
        }

        // Shortens the erase time again before the runner is used once more.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.eraseBusyReads = 2; });
        QVERIFY(runner.readStatus());
        QVERIFY(finished.wait(3000));
        QCOMPARE(finished.last().at(1).toBool(), true);
        // This is the difference from abort: cancel ends the command but leaves the worker thread
        // running for the next one.
        QVERIFY(runner.workerThread()->isRunning());
    }

    void flashProgressArrivesWholeAndInOrder_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("length");
        // 16813 bytes: 300 full blocks and a last one of 13 bytes, so the end of the body is not
        // on a block boundary. The fast row does the same with 40 full blocks and 100 bytes.
        QTest::newRow("report path") << false << 56 << 56 * 300 + 13;
        QTest::newRow("fast path") << true << 512 << 512 * 40 + 100;
    }

    // Hundreds of values reach the runner's thread together; each of them
    // comes out of progress, in the worker's order, before the result.
    void flashProgressArrivesWholeAndInOrder()
    {
        QFETCH(bool, fast);
        QFETCH(int, block);
        QFETCH(int, length);
        fakeusb::configure(0, [fast](FakeUsbDeviceConfig &c) { c.fast = fast; });
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("fw.dfu"));
        {
            QFile f(package);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(mkdfu::buildFirmwarePackage(QByteArray(length, 'x'), 0x00001234, QStringLiteral("Order")));
        }
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        connectRunner(runner, spies);
        // Stages, percentages and the result go into one list, because separate spies would lose
        // the order between the different signals.
        QStringList seen;
        connect(&runner, &hiddfu_runner::progress, this, [&](int v) { seen << QString::number(v); });
        connect(&runner, &hiddfu_runner::stageChanged, this, [&](const QString &t) { seen << t; });
        connect(&runner, &hiddfu_runner::result, this,
                [&](int cmd, bool ok) { seen << QStringLiteral("result %1 %2").arg(cmd).arg(ok); });
        QVERIFY(runner.flashPackage(package));
        QVERIFY(spies.waitEnd(10000));

        QStringList expected{QStringLiteral("Flashing..."), QStringLiteral("0")};
        // The first block is written last, so the body holds length - block bytes. On the report
        // path the loop runs 300 times; its last step has written = 16800, which qMin lowers to
        // 16757, that is 299 * 56 + 13. Many neighbouring steps give the same percentage, and the
        // repeats are expected too: the runner must not merge equal values.
        for (int written = block; written < length; written += block)
            expected << QString::number(flash_percent(quint64(qMin(written, length - block)), quint32(length)));
        // 100 stands for the finished flash, including the first block, and must come before the
        // result.
        expected << QStringLiteral("100") << QStringLiteral("result %1 1").arg(int(hiddfu_worker::Flash));
        const int start = seen.indexOf(QStringLiteral("Flashing..."));
        // A start of 0 would mean that no erase stage came before the flashing; on failure the
        // whole sequence is printed.
        QVERIFY2(start > 0, qPrintable(seen.join(QLatin1Char(' '))));
        QCOMPARE(seen.first(), QStringLiteral("Erasing..."));
        // How many dots the erase gives is left open; between the two stage texts there may be
        // nothing but -1.
        for (const QString &dot : seen.mid(1, start - 1))
            QCOMPARE(dot, QStringLiteral("-1"));
        QCOMPARE(seen.mid(start), expected);
    }

    void abortEndsTheThread_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("idle") << false;
        QTest::newRow("during a long erase") << true;
    }

    void abortEndsTheThread()
    {
        QFETCH(bool, running);
        // The erase stays busy far longer than any test may run.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.eraseBusyReads = 1000000; });
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        connectRunner(runner, spies);
        QSignalSpy progress(&runner, &hiddfu_runner::progress);
        if (running) {
            runner.exec(hiddfu_worker::EraseEEPROM);
            QVERIFY(progress.wait(3000)); // the erase is under way
            QVERIFY(runner.isBusy());
        }
        // The spy has to exist before abort, since the thread has already finished when abort
        // returns.
        QSignalSpy threadEnded(runner.workerThread(), &QThread::finished);
        QElapsedTimer clock;
        clock.start();
        runner.abort();
        // abort blocks until the thread has ended. The bound holds for the idle row and also for a
        // worker caught in an erase that would go on far longer.
        QVERIFY(clock.elapsed() <= 1100 + 100);
        QVERIFY(runner.workerThread()->isFinished());
        QCOMPARE(threadEnded.count(), 1);

        // The aborted command may still report its end; after that the
        // runner takes no more work.
        QCoreApplication::processEvents();
        // Whether the end of the erase still arrives is left open, so its number is not checked,
        // just that it belongs to no other command.
        for (const auto &r : spies.ends())
            QCOMPARE(r.first, int(hiddfu_worker::EraseEEPROM));
        spies.clear();
        runner.exec(hiddfu_worker::Status);
        QCoreApplication::processEvents();
        // A stopped runner answers with silence: neither an end nor an error comes back, so a
        // client must not wait for one.
        QCOMPARE(spies.ends().count(), 0);
        QCOMPARE(spies.errors().size(), 0);
    }

    // Every typed command says no while another runs, and after the engine
    // was stopped; no command end follows a refusal.
    void typedCommandsRefused_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("while a command runs") << false;
        QTest::newRow("after a stop") << true;
    }
    void typedCommandsRefused()
    {
        QFETCH(bool, stopped);
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.eraseBusyReads = 1000000; });
        hiddfu_runner runner(hiddfu_runner::USB);
        WorkerRecorder spies(&runner);
        connectRunner(runner, spies);
        QSignalSpy progress(&runner, &hiddfu_runner::progress);
        QVERIFY(runner.eraseConfigStorage());
        QVERIFY(progress.wait(3000));
        // In this row the same calls meet a runner whose thread is gone; they must return false
        // there too, without the Busy error.
        if (stopped)
            runner.abort();
        spies.clear();
        QVERIFY(!runner.readStatus());
        QVERIFY(!runner.readInfo());
        QVERIFY(!runner.checkPackage(QStringLiteral("fw.dfu")));
        QVERIFY(!runner.flashPackage(QStringLiteral("fw.dfu")));
        QVERIFY(!runner.reboot(dfu::RebootKind::LaunchFirmware));
        QVERIFY(!runner.eraseConfigStorage());
        // The runner is both connected and busy here, and Busy is the error expected, so the busy
        // check comes before the one for an existing connection.
        QVERIFY(!runner.connectDevice(dfu::Target::usb(kProducts)));
        // The numbered face: an unknown command after a stop ends silently.
        if (stopped) {
            // While the thread runs, these two calls would each end at once with false, one as
            // unsupported and one for its missing file. After a stop the ends counted below must
            // not include them.
            runner.exec(hiddfu_worker::ReadStor);
            runner.exec(hiddfu_worker::Flash, QVariantMap());
        }
        QCoreApplication::processEvents();
        for (const auto &r : spies.ends())
            QCOMPARE(r.first, int(hiddfu_worker::EraseEEPROM));
        // Refused as busy only while the runner runs; a stopped one is silent.
        int busy = 0;
        for (const WorkerRecorder::Error &e : spies.errors())
            busy += e.param.toString() == QLatin1String("Busy");
        // Seven typed calls were made above, so seven Busy errors are due while the erase runs,
        // and none after a stop.
        QCOMPARE(busy, stopped ? 0 : 7);
        if (!stopped) {
            // The erase is still running in this row. Cancelling it and waiting for its end leaves
            // the worker idle before the runner is destroyed.
            runner.cancel();
            QVERIFY(spies.waitEnd(5000));
        }
    }
};

TACHRA2_TEST_MAIN(TestHiddfuRunner)
#include "tst_hiddfu_runner.moc"
