// Two programs on one USB bootloader: the second flasher (a second worker
// here, a second tachra2-cli process) is refused with the first one's
// process id while the first flashes; the lock goes with the end of the
// flash, whether it succeeded, failed or was aborted, and a lock left by a
// dead process does not block.
#include "clirun.h"
#include "dfuerrortext.h"
#include "fakeusb.h"
#include "flashlock.h"
#include "hiddfu_usb_worker.h"
#include "mkdfu.h"
#include "testmain.h"
#include "workerrecorder.h"

#include <QProcess>

#include <memory>

namespace {

QVariantMap usbTarget()
{
    return QVariantMap{{"products", QStringList{"PX DFU"}}};
}

QByteArray image(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 13 + 5) & 0xFF);
    return b;
}

const QString Erasing = QStringLiteral("Erasing...");

} // namespace

class tst_FlashLock : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString package;

    std::unique_ptr<WorkerRecorder> connected()
    {
        std::unique_ptr<WorkerRecorder> h(new WorkerRecorder(WorkerRecorder::OwnThread, new hiddfu_usb_worker));
        h->call("setup", Q_ARG(QVariantMap, usbTarget()));
        if (!h->waitDone())
            return nullptr;
        return h;
    }

    // Starts a flash on h that stays in its erase until the device is let go.
    static bool flashHeldInErase(WorkerRecorder &h, const QString &path)
    {
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.eraseBusyReads = 1 << 30; });
        QSignalSpy stages(&h, &WorkerRecorder::infoSeen);
        h.call("flash", Q_ARG(QString, path));
        return QTest::qWaitFor(
            [&] {
                for (const QList<QVariant> &s : stages)
                    if (s.at(1).toString() == Erasing)
                        return true;
                return false;
            },
            5000);
    }

    static void letGo()
    {
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.eraseBusyReads = 0; });
    }

    static QString lockFile() { return FlashLock::fileNameFor(QStringLiteral("usb-0483-5750-NV0001")); }

private slots:
    void initTestCase()
    {
        package = dir.filePath("fw.dfu");
        QVERIFY(clitest::writeFile(package, mkdfu::buildFirmwarePackage(image(3000), 0x1234, "Fan 3.2")));
    }
    void init()
    {
        fakeusb::reset();
        FakeUsbDeviceConfig c;
        c.eraseBusyReads = 1;
        fakeusb::addDevice(c);
    }

    void secondWorkerIsRefused_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("cmd");
        QTest::newRow("flash") << "flash" << int(hiddfu_worker::Flash);
        QTest::newRow("configuration erase") << "eeprom_erase" << int(hiddfu_worker::EraseEEPROM);
        QTest::newRow("restart") << "reboot" << int(hiddfu_worker::Reboot);
    }
    void secondWorkerIsRefused()
    {
        QFETCH(QString, slot);
        QFETCH(int, cmd);
        auto first = connected();
        auto second = connected();
        QVERIFY(first && second);
        QVERIFY(flashHeldInErase(*first, package));
        const int erases = fakeusb::state(0).eraseCommands;
        fakeusb::clearEvents(0);

        if (slot == "flash")
            second->call("flash", Q_ARG(QString, package));
        else if (slot == "reboot")
            second->call("reboot", Q_ARG(int, 5));
        else
            second->call("eeprom_erase");
        QVERIFY(!second->waitDone());
        QCOMPARE(second->finishedCount(), 1);
        QCOMPARE(second->of('f').first().code, cmd);
        const QStringList errors = second->errorTexts();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())),
                 qPrintable(errors.first()));
        // The second one sent nothing at all: the first one's erase goes on.
        QCOMPARE(fakeusb::state(0).eraseCommands, erases);
        QCOMPARE(fakeusb::state(0).configErases, 0);
        QVERIFY(fakeusb::state(0).reboots.isEmpty());
        for (const FakeUsbEvent &e : fakeusb::events(0))
            QVERIFY(e.kind != FakeUsbEvent::Output);

        letGo();
        QVERIFY(first->waitDone(30000));
        QCOMPARE(fakeusb::state(0).image.left(3000), image(3000));
    }

    // However the first flash ends, the second one can start right after.
    void lockEndsWithTheFlash_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("success") << "success";
        QTest::newRow("device error") << "failure";
        QTest::newRow("abort") << "abort";
        QTest::newRow("cancel") << "cancel";
    }
    void lockEndsWithTheFlash()
    {
        QFETCH(QString, end);
        auto first = connected();
        auto second = connected();
        QVERIFY(first && second);
        if (end == "failure")
            fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.failAt = 1500; });
        QVERIFY(flashHeldInErase(*first, package));
        QVERIFY(QFile::exists(lockFile()));
        if (end == "abort")
            QMetaObject::invokeMethod(first->worker(), "abort", Qt::QueuedConnection);
        else if (end == "cancel")
            first->worker()->requestCancel();
        letGo();
        QCOMPARE(first->waitDone(30000), end == "success");
        QCOMPARE(first->finishedCount(), 1);
        // The command's end reaches this thread before its lock goes.
        QTRY_VERIFY(!QFile::exists(lockFile()));

        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.failAt = -1; });
        second->call("flash", Q_ARG(QString, package));
        QVERIFY2(second->waitDone(30000), qPrintable(second->errorTexts().join('\n')));
        QCOMPARE(fakeusb::state(0).image.left(3000), image(3000));
    }

    void lockOfADeadProcessIsTakenOver()
    {
        // A process that has ended: its id is free.
        QProcess gone;
        gone.start("true", QStringList());
        QVERIFY(gone.waitForFinished());
        const qint64 pid = gone.processId() ? gone.processId() : 999999;
        QVERIFY(clitest::writeFile(lockFile(), QByteArray::number(pid) + "\ntachra2-cli\n" +
                                                   QSysInfo::machineHostName().toUtf8() + "\n"));
        auto h = connected();
        QVERIFY(h);
        h->call("flash", Q_ARG(QString, package));
        QVERIFY2(h->waitDone(30000), qPrintable(h->errorTexts().join('\n')));
        QTRY_VERIFY(!QFile::exists(lockFile()));
    }

    // Without a lock the flash does not start: the user is told why.
    void lockThatCannotBeMade()
    {
        const QByteArray own = qgetenv("TACHRA2_LOCK_DIR");
        qputenv("TACHRA2_LOCK_DIR", "/dev/null/locks");
        auto h = connected();
        QVERIFY(h);
        h->call("flash", Q_ARG(QString, package));
        QVERIFY(!h->waitDone());
        qputenv("TACHRA2_LOCK_DIR", own);
        QCOMPARE(h->errorTexts().size(), 1);
        QVERIFY2(h->errorTexts().first().startsWith("Cannot lock the bootloader for this program (/dev/null/locks/"),
                 qPrintable(h->errorTexts().first()));
        QCOMPARE(fakeusb::state(0).eraseCommands, 0);
    }

    void systemLockFolder()
    {
        const QByteArray own = qgetenv("TACHRA2_LOCK_DIR");
        qunsetenv("TACHRA2_LOCK_DIR");
        const QString folder = FlashLock::folder();
        qputenv("TACHRA2_LOCK_DIR", own);
        QVERIFY2(folder == "/run/lock" || folder == "/var/lock" || folder == QDir::tempPath(), qPrintable(folder));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void deviceSerialCannotPickThePath()
    {
        const QString file = FlashLock::fileNameFor(QStringLiteral("usb-0483-5750-../../x y"));
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(FlashLock::folder()).absoluteFilePath());
        QVERIFY(!QFileInfo(file).fileName().contains('/'));
        QVERIFY(FlashLock::fileNameFor(QString(5000, 'A')).size() < 400);
        // Two serials that differ only in unsafe characters stay apart.
        QVERIFY(FlashLock::fileNameFor("a b") != FlashLock::fileNameFor("a_b"));
    }

    // Two tachra2-cli processes on the same bootloader: the second is told
    // the first one's process id; once the first is killed, its lock does
    // not block a third.
    // However each program names the bootloader: by its serial number (the
    // default) or by its place on the bus.
    void secondProcessIsRefused_data()
    {
        QTest::addColumn<QStringList>("firstNames");
        QTest::addColumn<QStringList>("secondNames");
        QTest::newRow("both by serial") << QStringList() << QStringList();
        QTest::newRow("second by path") << QStringList() << QStringList{"--path", "1-1"};
        QTest::newRow("first by path") << QStringList{"--path", "1-1"} << QStringList();
    }
    void secondProcessIsRefused()
    {
        QFETCH(QStringList, firstNames);
        QFETCH(QStringList, secondNames);
        const QString device = QStringLiteral("capacity=8192");
        QProcess first;
        clitest::start(first, QStringList{"flash", package, "--yes"} + firstNames,
                       clitest::environment(device + ",erasereads=1000000000"));
        QString seen;
        QVERIFY2(clitest::waitForError(first, QRegularExpression("Erasing"), &seen), qPrintable(seen));

        const clitest::Run second =
            clitest::run(QStringList{"flash", package, "--yes"} + secondNames, clitest::environment(device));
        QVERIFY(second.status > 0);
        QVERIFY2(second.err.contains(QStringLiteral("process %1").arg(first.processId())), qPrintable(second.err));
        QVERIFY2(!second.err.contains(Erasing), qPrintable(second.err));

        first.kill();
        QVERIFY(first.waitForFinished());
        const clitest::Run third = clitest::run({"flash", package, "--yes"}, clitest::environment(device));
        QVERIFY2(third.status == 0, qPrintable(third.err));
    }
};

TACHRA2_TEST_MAIN(tst_FlashLock)
#include "tst_flashlock.moc"
