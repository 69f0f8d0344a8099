/*
 * Drives the updater window against fake USB devices, scratch hidraw nodes and a pseudo terminal,
 * and checks the text it shows around a flash. One case records the progress bar's format while an
 * image is written. Three end a device search early and read the explanation in the box that
 * follows, with file modes deciding whether a node counts as closed. The last two feed the log
 * through the numbered slot and save it. Devices, nodes and the hidraw root have to be in place
 * before the search starts, and boxes are answered through the shared box answerer.
 */
#include "boxanswerer.h"
#include "droparea.h"
#include "hiddfu_worker.h"
#include "hidrawadvice.h"
#include "ptymaster.h"
#include "testmain.h"
#include "updaterfixture.h"
#include "updaterlog.h"
#include "withoutdacoverride.h"

#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace updaterfixture;

// What users of flashers ask for beyond the flash itself: speed and time
// left on the progress bar, and the reason when a bootloader is there but
// closed to them.
class TestHIDDfuComforts : public EmbeddedWindowCase
{
    Q_OBJECT

    // A scratch sysfs/dev tree holding one PX DFU hidraw node of the given mode.
    QString hidrawTree(int mode)
    {
        // The mode is printed in decimal, so each mode gets its own tree: 0 gives tree0, 0400
        // gives tree256 and 0600 gives tree384.
        QDir root(dir.path());
        const QString tree = QStringLiteral("tree%1").arg(mode);
        root.mkpath(tree + QStringLiteral("/sys/class/hidraw/hidraw4/device"));
        root.mkpath(tree + QStringLiteral("/dev"));
        QFile uevent(root.filePath(tree + QStringLiteral("/sys/class/hidraw/hidraw4/device/uevent")));
        uevent.open(QIODevice::WriteOnly);
        uevent.write("HID_ID=0003:00000483:00005750\nHID_NAME=Norvane PX DFU\n");
        uevent.close();
        const QString node = root.filePath(tree + QStringLiteral("/dev/hidraw4"));
        // The node is an empty plain file. It is created first and given its mode afterwards,
        // because a file of mode 0 could not be opened for writing by an ordinary user.
        QFile f(node);
        f.open(QIODevice::WriteOnly);
        f.close();
        ::chmod(QFile::encodeName(node).constData(), mode_t(mode));
        return root.filePath(tree);
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        fakeusb::reset();
        boxes = new BoxAnswerer(this);
        // The root is static and outlives a window, so each case starts from the real one and sets
        // its own before the search.
        HIDDfu::hidrawRoot = QStringLiteral("/");
    }

    void cleanup()
    {
        endCase();
        // Qt Test runs this after a failed case too, so a scratch root never reaches the next one.
        HIDDfu::hidrawRoot = QStringLiteral("/");
    }

    void progressShowsSpeedAndTimeLeft()
    {
        // A speed needs time to measure: with full-speed bus timing the
        // flash takes about a second, not the few milliseconds of a device
        // that answers at once, whose reports reach the window together.
        FakeUsbDeviceConfig timed;
        timed.outputMicros = 1000;
        timed.featureMicros = 1000;
        fakeusb::addDevice(timed);
        const QString path = writePackage(dir, "big.dfu", sampleImage(24 * 1024), 0x1234, "Fan emulator 3.2");
        makeWindow();
        QVERIFY(dfu->startDfu());
        QTRY_VERIFY_WITH_TIMEOUT(toolsEnabled(dfu), 5000);
        // The tools come on before the device's info has been read. The status text arrives with
        // that info, so waiting for it keeps the drop clear of a busy engine.
        QTRY_VERIFY_WITH_TIMEOUT(!part<QLabel>(dfu, "statusBar")->text().isEmpty(), 3000);

        auto *bar = part<QProgressBar>(dfu, "progressBar");
        QStringList formats;
        // Takes the format in force at each change of value. Reading it after the flash would find
        // only the plain percentage.
        connect(bar, &QProgressBar::valueChanged, this, [&] { formats << bar->format(); });
        // The answer is set before the drop, since the drop is what brings up the question.
        boxes->press(QMessageBox::Yes);
        drop(path);
        QTRY_VERIFY_WITH_TIMEOUT(logText(dfu).contains(tr("Firmware has been written")), 10000);

        // A rate of 1000 KiB/s or more carries the locale's digit grouping.
        const QRegularExpression withRate(
            QString::fromUtf8("^%p% — \\d{1,3}(,?\\d{3})*(\\.\\d)? (B|KiB|MiB)/s, \\d+:\\d\\d left$"));
        int rated = 0;
        for (const QString &f : formats) {
            // Changes of value that carry no rate are allowed and not counted.
            if (f == QLatin1String("%p%"))
                continue;
            // For example "%p% — 23.4 KiB/s, 0:01 left" and a rate of "1,023.5 KiB/s" match, while
            // a time of "0:1" does not, as the seconds need two digits.
            QVERIFY2(withRate.match(f).hasMatch(), qPrintable(f));
            ++rated;
        }
        // Without this count a bar that never showed a rate would pass, because the loop skips
        // every plain format.
        QVERIFY2(rated > 0, qPrintable(formats.join(QLatin1Char('|'))));
        // The next command starts from a plain percentage again.
        QCOMPARE(bar->format(), QStringLiteral("%p%"));
    }

    void closedBootloaderIsExplained_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("explained");
        // The test's own user owns the scratch node: the owner bits decide.
        QTest::newRow("closed") << 0 << true;
        // Reading alone is not enough: 0400 lacks the owner's write bit, so the node still counts
        // as closed.
        QTest::newRow("read only") << 0400 << true;
        QTest::newRow("open") << 0600 << false;
    }

    void closedBootloaderIsExplained()
    {
        QFETCH(int, mode);
        QFETCH(bool, explained);
        const QString tree = hidrawTree(mode);
        HIDDfu::hidrawRoot = tree;
        makeWindow();
        QVERIFY(dfu->startDfu());
        QTRY_VERIFY(dfu->findChild<QProgressDialog *>());
        // Cancelling leads to the same box as a search that ran out of attempts, without waiting
        // for them.
        dfu->findChild<QProgressDialog *>()->cancel();
        {
            // Root passes over mode bits through its DAC override capability, and a node of mode 0
            // would then look open. The block ends once the box is there, so the checks below run
            // with the usual rights.
            WithoutDacOverride asOrdinaryUser;
            QVERIFY(boxes->waitForBoxes(1));
        }
        const BoxAnswerer::Box box = boxes->last();
        QCOMPARE(box.title, tr("Firmware Update"));
        QCOMPARE(box.text, tr("No DFU capable USB device available"));
        // An open node leaves nothing to explain, so the box has its main text and no advice.
        if (!explained) {
            QCOMPARE(box.informativeText, QString());
            return;
        }
        QVERIFY2(box.informativeText.contains(tree + QStringLiteral("/dev/hidraw4")), qPrintable(box.informativeText));
        // Node paths come from the system: shown as they are.
        QCOMPARE(box.informativeTextFormat, Qt::PlainText);
        // The advice needs both parts: the rules file sets the rights, and the trigger replays the
        // events so that nodes already present get them.
        QVERIFY(box.informativeText.contains(QStringLiteral("/usr/lib/udev/rules.d/70-norvane-dfu.rules")));
        QVERIFY(box.informativeText.contains(
            QStringLiteral("udevadm trigger --subsystem-match=hidraw --subsystem-match=usb")));
    }

    // hidapi lists a bootloader whose hidraw node is closed: the box names
    // it, marked "no permission", with the same advice as tachra2-cli flash.
    void listedClosedBootloaderIsMarked()
    {
        const QString node = dir.filePath(QStringLiteral("hidraw7"));
        {
            // The inner scope closes the file before its rights are taken away.
            QFile f(node);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(::chmod(QFile::encodeName(node).constData(), 0), 0);
        FakeUsbDeviceConfig closed;
        closed.hidNodeClosed = true;
        closed.hidNode = node;
        fakeusb::addDevice(closed);
        // Nothing creates this directory, so a scan of sysfs finds no node and the path in the box
        // can only come from the device listing.
        HIDDfu::hidrawRoot = dir.filePath(QStringLiteral("no-sysfs"));
        makeWindow();
        QVERIFY(dfu->startDfu());
        QTRY_VERIFY(dfu->findChild<QProgressDialog *>());
        dfu->findChild<QProgressDialog *>()->cancel();
        {
            WithoutDacOverride asOrdinaryUser;
            QVERIFY(boxes->waitForBoxes(1));
        }
        const BoxAnswerer::Box box = boxes->last();
        QCOMPARE(box.text, tr("No DFU capable USB device available"));
        const QStringList lines = box.informativeText.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("PX DFU NV0001: no permission"));
        QCOMPARE(box.informativeTextFormat, Qt::PlainText);
        QVERIFY2(box.informativeText.contains(hidraw::permissionAdvice({node})), qPrintable(box.informativeText));
    }

    void logIsCopiedAndSavedFromItsMenu()
    {
        makeWindow();
        // Markup, a line break and a non-ASCII letter show that the log keeps text literally and
        // is saved as UTF-8.
        const QString lines = QStringLiteral("Erasing...\n<b>kept as typed</b> \u00e9");
        QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::INotify)), Q_ARG(QVariant, lines));
        auto *log = part<QTextBrowser>(dfu, "dfuLog");
        emit log->customContextMenuRequested(QPoint(5, 5));
        QMenu *menu = nullptr;
        // The menu may open only after events have run, so the popup is polled for, not read once.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("edit-copy")));
        auto *save = menu->findChild<QAction *>(QStringLiteral("saveLogAction"));
        QVERIFY(save);
        QCOMPARE(save->text(), QCoreApplication::translate("UpdaterLog", "Save Log…"));
        QVERIFY(save->isEnabled());

        const QString target = dir.filePath(QStringLiteral("support-request.txt"));
        // The file name is set before the action runs, since the action opens the file dialog.
        boxes->chooseFile(target);
        save->trigger();
        // Triggering an action from code does not close its menu, and an open popup would go on
        // grabbing input.
        menu->close();
        QVERIFY(boxes->waitForBoxes(1));
        QCOMPARE(boxes->last().kind, BoxAnswerer::File);
        QCOMPARE(boxes->last().acceptMode, QFileDialog::AcceptSave);
        QTRY_VERIFY(QFileInfo::exists(target));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), lines + QLatin1Char('\n'));
    }

    void logThatCannotBeSavedSaysWhy()
    {
        makeWindow();
        QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::INotify)),
                                  Q_ARG(QVariant, QStringLiteral("Erasing...")));
        // Below a plain file: no user, root included, can create it.
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        auto *log = dfu->findChild<UpdaterLog *>();
        QVERIFY(log);
        QString error;
        // The path runs through a plain file as if it were a directory, so opening fails whatever
        // the rights.
        QVERIFY(!log->saveTo(plain.fileName() + QStringLiteral("/log.txt"), &error));
        QVERIFY(!error.isEmpty());
    }

    void closedSerialLineIsExplained()
    {
        PtyMaster line;
        QVERIFY(line.open());
        const QByteArray node = QFile::encodeName(line.slavePath());
        QVERIFY(::chmod(node.constData(), 0) == 0);
        // Built by hand, because transport, medium and address have to be set before the search
        // starts.
        host.reset(new QWidget);
        dfu = new HIDDfu(host.data(), Qt::Widget);
        dfu->setTransport(QStringLiteral("rs485"));
        dfu->setMedium(line.slavePath());
        dfu->setAddress(16);
        host->show();
        {
            // Before the worker thread starts, which takes over these rights.
            WithoutDacOverride asOrdinaryUser;
            QVERIFY(dfu->startDfu());
            QTRY_VERIFY(dfu->findChild<QProgressDialog *>());
            dfu->findChild<QProgressDialog *>()->cancel();
            QVERIFY(boxes->waitForBoxes(1));
        }
        const BoxAnswerer::Box box = boxes->last();
        QCOMPARE(box.text, tr("No DFU capable device answered on the serial port %1").arg(line.slavePath()));
        QVERIFY2(box.informativeText.contains(line.slavePath()), qPrintable(box.informativeText));
        QCOMPARE(box.informativeTextFormat, Qt::PlainText);
        // A serial node is opened up by group membership, not by a udev rule. The group name that
        // follows is left unchecked.
        QVERIFY(box.informativeText.contains(QStringLiteral("sudo usermod -aG ")));
        // The window goes while the pseudo terminal still exists. The host owns it, so the pointer
        // is cleared as well.
        host.reset();
        dfu = nullptr;
    }
};

TACHRA2_TEST_MAIN(TestHIDDfuComforts)
#include "tst_hiddfu_comforts.moc"
