/*
 * Exercises the firmware updater window from the outside and compares two sides of the result:
 * what the user sees (pages, log, tool buttons, message boxes) and what the simulated device
 * recorded (erases, reboots, stored image). The device tests share one path: configure the fake
 * device, write a package, build the window, connect, queue the box answers, then drop the package
 * and wait. That order matters, because the device settings must be in place for the connection
 * and the answers must be queued before a box opens. The remaining tests need no device and set
 * properties or invoke the window's slots by name. The window, its host, the box recorder and the
 * package directory come from the fixture base class and are shared by the tests.
 */
#include "boxanswerer.h"
#include "droparea.h"
#include "hiddfu_worker.h"
#include "testmain.h"
#include "updaterfixture.h"

#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>

using namespace updaterfixture;

// Lets RunMode travel in a QVariant, which the RunMode column and its QFETCH in
// rebootToolsEndTheCycle() depend on.
Q_DECLARE_METATYPE(RunMode)

// The updater window on the simulated USB bootloader. The window is
// embedded in a parent, so that the end of a cycle is its finished()
// signal rather than the application's quit (the run mode tests cover the
// top-level window).
class TestHIDDfu : public EmbeddedWindowCase
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each data row, not once per function, and cleanup()
    // also runs after a failed check has returned early. That is why the tests can use plain
    // QVERIFY without undoing their own set-up.
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // Pins the state before any connection: no runner, idle, page 0, tools and pages disabled.
    // Later tests rely on these as the starting point, for example when they wait for the tools to
    // become enabled.
    void formIsBuilt()
    {
        makeWindow();
        QCOMPARE(dfu->windowTitle(), tr("Firmware Updater"));
        QCOMPARE(dfu->styleSheet(), QStringLiteral("HIDDfu{background:white;}"));
        const struct
        {
            const char *name;
            const char *tip;
            // The expected state before a device has described itself. The storage eraser starts
            // hidden and is only revealed by the device's description, see searchShowsTheDevice().
            bool visible;
        } tools[] = {{"restartTool", "Restart the bootloader", true},
                     {"sdfuTool", "Switch to STM DFU", false},
                     {"eStorTool", "Data storage operations", false},
                     {"eepromTool", "Erase the configuration storage", false},
                     {"launchTool", "Launch the firmware", true}};
        for (const auto &t : tools) {
            auto *b = part<QToolButton>(dfu, t.name);
            QVERIFY2(b, t.name);
            QCOMPARE(b->toolTip(), tr(t.tip));
            // isVisibleTo() asks whether the button would show if the window did. Plain
            // isVisible() would be false for all of them as long as the window itself is hidden.
            QCOMPARE(b->isVisibleTo(dfu), t.visible);
        }
        QVERIFY(!toolsEnabled(dfu));
        QVERIFY(!part<QWidget>(dfu, "stackedWidget")->isEnabled());
        QCOMPARE(page(dfu), 0);
        QVERIFY(!part<QProgressBar>(dfu, "progressBar")->isVisibleTo(dfu));
        QCOMPARE(part<QProgressBar>(dfu, "progressBar")->maximum(), 100);
        QVERIFY(!part<QTextBrowser>(dfu, "dfuLog")->openLinks());
        QCOMPARE(dfu->nextMode(), Exit);
        QCOMPARE(dfu->state(), HIDDfu::S_Idle);
        QVERIFY(!dfu->runner());
        // Nothing is shown below the pages until the device says something.
        QCOMPARE(part<QLabel>(dfu, "statusBar")->text(), QString());
        QCOMPARE(part<QLabel>(dfu, "infoLabel")->text(), QString());
        // The tools that show only a glyph still have a name to be read out.
        for (const char *name : {"launchTool", "restartTool", "eepromTool"})
            QVERIFY2(!part<QToolButton>(dfu, name)->accessibleName().isEmpty(), name);
    }

    // The Qt window types overlap as bit patterns, so the rows cover the confusing ones. Tool
    // (0x0b) contains all bits of Popup (0x09) and of Dialog (0x03), yet counts as a dialog while
    // Popup does not. SubWindow (0x12) shares the 0x02 bit with Dialog but lacks the 0x01 window
    // bit, and must come out as embedded.
    void presentationFollowsFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("presentation");
        QTest::newRow("widget") << int(Qt::Widget) << int(HIDDfu::Embedded);
        QTest::newRow("window") << int(Qt::Window) << int(HIDDfu::Window);
        QTest::newRow("dialog") << int(Qt::Dialog) << int(HIDDfu::Dialog);
        QTest::newRow("tool") << int(Qt::Tool) << int(HIDDfu::Dialog);
        QTest::newRow("popup") << int(Qt::Popup) << int(HIDDfu::Window);
        QTest::newRow("sub-window") << int(Qt::SubWindow) << int(HIDDfu::Embedded);
    }

    void presentationFollowsFlags()
    {
        QFETCH(int, flags);
        QFETCH(int, presentation);
        QWidget parent;
        // Owned by the parent on the stack, so it is destroyed at the end of the row without being
        // shown or closed.
        auto *w = new HIDDfu(&parent, Qt::WindowFlags(flags));
        QCOMPARE(w->presentation(), presentation);
        // Only the dialog form deletes itself on close and blocks its parent window. An embedded
        // or top-level window must survive a close, because its owner may still hold a pointer to
        // it.
        QCOMPARE(w->testAttribute(Qt::WA_DeleteOnClose), presentation == HIDDfu::Dialog);
        QCOMPARE(w->windowModality(), presentation == HIDDfu::Dialog ? Qt::WindowModal : Qt::NonModal);
    }

    // Transport names match in any letter case. Rows that must not start carry -1 as the mode,
    // which is never compared because no runner exists to ask.
    void transports_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("medium");
        QTest::addColumn<uint>("baud");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("mode");
        QTest::addColumn<uint>("baudAfter");
        QTest::newRow("usb") << "usb"
                             << "" << 9600u << true << int(hiddfu_runner::USB) << 9600u;
        QTest::newRow("USB") << "USB"
                             << "" << 9600u << true << int(hiddfu_runner::USB) << 9600u;
        QTest::newRow("RS485 without port") << "RS485"
                                            << "" << 0u << false << -1 << 0u;
        // A baud rate of 0 is replaced by 115200 when the serial line starts, whereas 57600 in the
        // next row is kept. The rows that fail to start expect 0 to stay 0, so the default belongs
        // to a successful start and not to setBaudrate().
        QTest::newRow("rs485 baud 0") << "rs485"
                                      << "/dev/null" << 0u << true << int(hiddfu_runner::UART) << 115200u;
        QTest::newRow("Rs485 keeps baud") << "Rs485"
                                          << "/dev/null" << 57600u << true << int(hiddfu_runner::UART) << 57600u;
        QTest::newRow("serial") << "serial"
                                << "/dev/null" << 0u << false << -1 << 0u;
        QTest::newRow("empty") << ""
                               << "" << 0u << false << -1 << 0u;
    }

    void transports()
    {
        QFETCH(QString, transport);
        QFETCH(QString, medium);
        QFETCH(uint, baud);
        QFETCH(bool, starts);
        QFETCH(int, mode);
        QFETCH(uint, baudAfter);
        makeWindow(transport);
        dfu->setMedium(medium);
        dfu->setBaudrate(baud);
        QCOMPARE(dfu->startDfu(), starts);
        QCOMPARE(dfu->runner() != nullptr, starts);
        if (starts)
            QCOMPARE(int(dfu->runner()->mode()), mode);
        QCOMPARE(dfu->baudrate(), baudAfter);
        // The search dialog must exist exactly when the start succeeded; a refused start may not
        // leave one behind.
        QCOMPARE(dfu->findChildren<QProgressDialog *>().size(), starts ? 1 : 0);
    }

    // "%D" stands for the temporary directory, which is only created in the test itself, so both
    // columns are completed there. Paths that name no existing file are expected to come back
    // empty.
    void fileProperty_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute") << "%D/pkg.dfu"
                                  << "%D/pkg.dfu";
        QTest::newRow("dot segments") << "%D/sub/../pkg.dfu"
                                      << "%D/pkg.dfu";
        QTest::newRow("link") << "%D/link.dfu"
                              << "%D/pkg.dfu";
        QTest::newRow("tilde slash") << "~/pkg.dfu"
                                     << "%D/pkg.dfu";
        // Here HOME is "<root>/home", so gluing on "pkg.dfu" gives "<root>/homepkg.dfu". In the
        // row above HOME is the root itself and the slash comes from the given path.
        QTest::newRow("tilde glued") << "~pkg.dfu"
                                     << "%D/homepkg.dfu";
        QTest::newRow("missing") << "%D/nothing.dfu"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void fileProperty()
    {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        // The temporary path may itself lead through a symbolic link. As the property returns
        // resolved paths, the expected values have to start from a resolved root as well.
        const QString root = QFileInfo(tmp.path()).canonicalFilePath();
        QVERIFY(QDir(root).mkdir("sub"));
        QVERIFY(QDir(root).mkdir("home"));
        // Opening for writing is enough to create an empty file; the temporary QFile closes it at
        // once. Only existence matters to this test, not the content.
        QFile(root + "/pkg.dfu").open(QIODevice::WriteOnly);
        QFile(root + "/homepkg.dfu").open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(root + "/pkg.dfu", root + "/link.dfu"));
        // "~pkg.dfu" glues the rest to the home path with no separator.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", given == "~pkg.dfu" ? (root + "/home").toLocal8Bit() : root.toLocal8Bit());
        makeWindow();
        dfu->setProperty("file", QString(given).replace("%D", root));
        // Restored before the comparison, because a failing QCOMPARE returns immediately and would
        // leave the changed HOME to the tests that follow. It also shows that the tilde is
        // expanded when the property is set, not when it is read.
        qputenv("HOME", oldHome);
        QCOMPARE(dfu->property("file").toString(), QString(expected).replace("%D", root));
    }

    // A trailing " S" is a flag: it is cut from the shown text and reveals the storage eraser. A
    // trailing " E" is cut too but reveals nothing. The match is case-sensitive, so "boot s" stays
    // whole and is shown as it is.
    void searchShowsTheDevice_data()
    {
        QTest::addColumn<QByteArray>("descr");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("eeprom");
        QTest::newRow("storage flag") << QByteArray("Fan emulator boot S") << "Fan emulator boot" << true;
        QTest::newRow("E flag") << QByteArray("Fan emulator boot E") << "Fan emulator boot" << false;
        QTest::newRow("no flag") << QByteArray("Fan emulator boot") << "Fan emulator boot" << false;
        QTest::newRow("lower-case s") << QByteArray("Fan emulator boot s") << "Fan emulator boot s" << false;
        QTest::newRow("markup") << QByteArray("<b>x</b><img src=/etc> S") << "<b>x</b><img src=/etc>" << true;
    }

    void searchShowsTheDevice()
    {
        QFETCH(QByteArray, descr);
        QFETCH(QString, shown);
        QFETCH(bool, eeprom);
        fakeusb::configure(0, [&](FakeUsbDeviceConfig &c) {
            c.description = descr;
            c.serial = QStringLiteral("<i>SN</i>");
        });
        makeWindow();
        connectWindow();
        // A failed check inside a helper only returns from that helper. Without this test the
        // function would carry on with a window that never connected and report misleading
        // follow-up failures.
        if (QTest::currentTestFailed())
            return;
        auto *status = part<QLabel>(dfu, "statusBar");
        QCOMPARE(status->text(), shown);
        // The description and the serial number come from the device. Plain text format keeps a
        // label from interpreting markup in them, so "<b>x</b>" appears literally.
        QCOMPARE(status->textFormat(), Qt::PlainText);
        auto *info = part<QLabel>(dfu, "infoLabel");
        QVERIFY(info->text().contains("<i>SN</i>"));
        QCOMPARE(info->textFormat(), Qt::PlainText);
        QCOMPARE(part<QToolButton>(dfu, "eepromTool")->isVisibleTo(dfu), eeprom);
        QVERIFY(part<QWidget>(dfu, "stackedWidget")->isEnabled());
        // The search dialog may be either destroyed or merely hidden once the device is found;
        // both are accepted.
        QVERIFY(dfu->findChildren<QProgressDialog *>().isEmpty() || !dfu->findChild<QProgressDialog *>()->isVisible());
        QCOMPARE(boxes->count(), 0);
    }

    void packageIsFlashedAndLaunched_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("opened");
        QTest::newRow("described") << "Fan emulator 3.2"
                                   << "Fan emulator 3.2"
                                   << "Fan emulator 3.2";
        // Without a description the question falls back to a fixed "<no info>", while the log uses
        // the file name. Only the last suffix is dropped: "fan-3.2.dfu" becomes "fan-3.2", not
        // "fan-3".
        QTest::newRow("no description") << ""
                                        << "<no info>"
                                        << "fan-3.2";
        QTest::newRow("markup") << "<a href=\"file:///etc/passwd\">click</a>"
                                << "<a href=\"file:///etc/passwd\">click</a>"
                                << "<a href=\"file:///etc/passwd\">click</a>";
    }

    // Follows one package all the way: question, erase, write, log and final device content. The
    // markup row checks at the same time that a description taken from the package is never
    // rendered as a link.
    void packageIsFlashedAndLaunched()
    {
        QFETCH(QString, description);
        QFETCH(QString, question);
        QFETCH(QString, opened);
        const QByteArray image = sampleImage();
        const QString path = writePackage(dir, "fan-3.2.dfu", image, board, description);
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        auto *bar = part<QProgressBar>(dfu, "progressBar");
        // Attached before the drop so that it records the whole run; the bar is hidden again by
        // the time the final value is checked.
        QSignalSpy barValues(bar, &QProgressBar::valueChanged);

        // Queued before the drop, because the box runs its own event loop and needs its answer
        // while the code that opened it is still waiting.
        boxes->press(QMessageBox::Yes);
        drop(path);
        QVERIFY(boxes->waitForBoxes(1));
        const BoxAnswerer::Box ask = boxes->last();
        QCOMPARE(ask.title, tr("Firmware Update"));
        QCOMPARE(ask.text, tr("Update firmware to %1?").arg(question));
        // The recorder keeps the default button as text. Asking a throwaway box for its No button
        // yields the same wording whatever the platform style or translation makes of it.
        QCOMPARE(ask.defaultButton, QMessageBox().addButton(QMessageBox::No)->text());
        QCOMPARE(ask.buttons.size(), 2);
        QCOMPARE(ask.textFormat, Qt::PlainText);
        QCOMPARE(ask.informativeTextFormat, Qt::PlainText);
        // What will happen: the package's board and size, the device's room.
        QCOMPARE(ask.informativeText, tr("Board: %1").arg("0x00001234") + "\n" +
                                          tr("Image size: %1 bytes").arg(QLocale().toString(image.size())) + "\n" +
                                          tr("Free space on the device: %1 bytes").arg(QLocale().toString(131072)));

        QTRY_VERIFY_WITH_TIMEOUT(logText(dfu).contains(tr("Firmware has been written")), 10000);
        QVERIFY(logText(dfu).startsWith(tr("Opened firmware file %1").arg(opened)));
        // Once for the one choice, though both the check and the flash read it.
        QCOMPARE(logText(dfu).count(tr("Opened firmware file ")), 1);
        QVERIFY(logText(dfu).contains(tr("Press 'Launch' to reboot the device with the new firmware.")));
        // The erase reported itself alive with dots in the log.
        QVERIFY(logText(dfu).contains(QLatin1String("..")));
        // Inserted as plain text, a "<" is escaped in the HTML form, so an "<a " can only appear
        // there if a description had become a real link.
        QVERIFY(!part<QTextBrowser>(dfu, "dfuLog")->toHtml().contains("<a "));
        QVERIFY(!bar->isVisibleTo(dfu));
        QCOMPARE(barValues.last().first().toInt(), 100);
        QCOMPARE(deviceImage(image.size()), image);
        QVERIFY(toolsEnabled(dfu));
        // Still only the question: success is reported in the log and not in a second box.
        QCOMPARE(boxes->count(), 1);
    }

    // The kind is the value the simulated device records for the reboot request. The next mode is
    // what the window asks its caller to run once the cycle is over.
    void rebootToolsEndTheCycle_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("kind");
        QTest::addColumn<RunMode>("nextMode");
        QTest::newRow("launch") << "launchTool" << 5 << Console;
        QTest::newRow("restart") << "restartTool" << 4 << Updater;
    }

    void rebootToolsEndTheCycle()
    {
        QFETCH(QString, tool);
        QFETCH(int, kind);
        QFETCH(RunMode, nextMode);
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        QSignalSpy finished(dfu, &HIDDfu::finished);
        QTest::mouseClick(part<QToolButton>(dfu, tool.toLatin1().constData()), Qt::LeftButton);
        // Comparing the whole list, rather than looking for the value in it, also proves that one
        // click caused one reboot.
        QTRY_COMPARE_WITH_TIMEOUT(fakeusb::state(0).reboots, QList<int>{kind}, 3000);
        QTRY_VERIFY(!toolsEnabled(dfu));
        QCOMPARE(dfu->state(), HIDDfu::S_Rebooting);
        QCOMPARE(finished.count(), 0); // the cycle ends 2 s after the reboot
        // wait() only notices signals that arrive after it is called, so the zero count above has
        // to hold first. The 4 s limit leaves room around the 2 s delay.
        QVERIFY(finished.wait(4000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dfu->nextMode(), nextMode);
        QCOMPARE(dfu->state(), HIDDfu::S_Ended);
    }

    void dialogClosesItselfAfterAFailedFlash()
    {
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) {
            c.failAt = 0;
            c.failStatus = 7;
        });
        const QString path = writePackage(dir, "fails.dfu", sampleImage(), board, "Fails");
        // The dialog is built by hand because this test needs the Qt::Dialog flag. It still goes
        // under the shared host, which owns it until it deletes itself.
        host.reset(new QWidget);
        // The guarded pointer turns null when the dialog is destroyed, which is the event this
        // test waits for further down.
        QPointer<HIDDfu> dialog = new HIDDfu(host.data(), Qt::Dialog);
        dialog->setTransport(QStringLiteral("usb"));
        dialog->setProducts(kProducts);
        host->show();
        dialog->show();
        // connectWindow() and drop() take no window argument, so the fixture's pointer has to
        // refer to this dialog before they are called.
        dfu = dialog;
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        QSignalSpy finished(dialog.data(), &HIDDfu::finished);
        boxes->press(QMessageBox::Yes);
        // The answers are used in order: Yes accepts the update question, Ok dismisses the error
        // box that follows the failed flash.
        boxes->press(QMessageBox::Ok);
        drop(path);
        QVERIFY(finished.wait(10000));
        // A dialog keeps nextMode and goes away on its own, once the user
        // has read why.
        QCOMPARE(dialog->nextMode(), Exit);
        QTRY_VERIFY(dialog.isNull());
        // The window no longer exists, so the shared pointer is cleared before later code,
        // including the clean-up, could reach through it.
        dfu = nullptr;
        QVERIFY(boxes->last().text.startsWith(tr("Error flashing new firmware. Internal error:")));
        QVERIFY(boxes->last().answeredByUser());
    }

    void longPackageTextIsBounded_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("256 KiB") << QString(256 * 1024, QLatin1Char('d'));
        QTest::newRow("6 MiB") << QString(6 * 1024 * 1024, QLatin1Char('d'));
        // Each piece holds a line break, a tab and a terminal escape sequence, so the result is
        // long and full of control characters at the same time.
        QString lines;
        for (int i = 0; i < 2000; ++i)
            lines += QStringLiteral("line %1\r\n\t\x1b[2J").arg(i);
        QTest::newRow("thousands of lines with controls") << lines;
    }

    void longPackageTextIsBounded()
    {
        QFETCH(QString, description);
        const QString path = writePackage(dir, "long.dfu", sampleImage(), board, description);
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        // Declining keeps the flash from starting, so the log holds nothing but the line about the
        // opened file.
        boxes->press(QMessageBox::No);
        drop(path);
        QVERIFY(boxes->waitForBoxes(1, 10000));
        // One line of a few hundred characters, in the box and in the log.
        const QString ask = boxes->last().text;
        QVERIFY2(ask.size() < 400, qPrintable(QString::number(ask.size())));
        // section() cuts the translated text at its placeholder and leaves the fixed beginning,
        // "Update firmware to " in English. The limit of 400 characters covers that wording as
        // well as the shortened description.
        QVERIFY(ask.startsWith(tr("Update firmware to %1?").section(QStringLiteral("%1"), 0, 0)));
        QVERIFY(!ask.contains(QLatin1Char('\n')) && !ask.contains(QLatin1Char('\x1b')));
        QVERIFY(boxes->last().answeredByUser());
        QTRY_COMPARE(page(dfu), 0);
        const QStringList log = logText(dfu).split(QLatin1Char('\n'));
        // A line break surviving from the description would split the log entry, so a single line
        // proves that they were replaced there too.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().size() < 400, qPrintable(QString::number(log.first().size())));
    }

    // Checks the order of events after a failed flash: the error is already in the log while its
    // box is open, but finished() is held back until the user closes the box.
    void failedFlashWaitsUntilTheErrorIsRead()
    {
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.failAt = 0; });
        const QString path = writePackage(dir, "fails.dfu", sampleImage(), board, "Fails");
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        QSignalSpy finished(dfu, &HIDDfu::finished);
        boxes->press(QMessageBox::Yes);
        boxes->leaveOpen(); // the user has not read the first error yet
        auto openBoxes = [] {
            QList<QMessageBox *> open;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    if (box->isVisible())
                        open << box;
            return open;
        };
        // The box runs its own event loop below this function: what the
        // user sees while it is open is taken from inside that loop.
        int finishedWhileOpen = -1;
        HIDDfu::State stateWhileOpen = HIDDfu::S_Idle;
        bool logHadIt = false;
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, this, [&] {
            // Once the engine is done with the flash and only the unread
            // box is left.
            if (dfu->runner()->isBusy() || openBoxes().size() != 1)
                return;
            // Stopped before the click, so that the values are recorded once, while the box is
            // still open.
            look.stop();
            finishedWhileOpen = finished.count();
            stateWhileOpen = dfu->state();
            logHadIt = logText(dfu).contains(openBoxes().first()->text());
            openBoxes().first()->button(QMessageBox::Ok)->click();
        });
        // The update question is also announced by boxShown, but it was answered with Yes. Only
        // the box deliberately left open starts the timer.
        connect(boxes, &BoxAnswerer::boxShown, &look, [&] {
            if (boxes->last().answeredWith == QLatin1String("<left open>"))
                look.start();
        });
        drop(path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finishedWhileOpen, 0);
        QCOMPARE(stateWhileOpen, HIDDfu::S_Flashing);
        QVERIFY(logHadIt);
        // A failed flash does not drop the connection: an embedded window returns to the connected
        // state with its tools enabled, so the user can try again.
        QCOMPARE(dfu->state(), HIDDfu::S_Connected);
        QVERIFY(toolsEnabled(dfu));
    }

    void answeringNoLeavesTheDeviceAlone()
    {
        const QString path = writePackage(dir, "no.dfu", sampleImage(), board, "Fan 3.3");
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        // Taken after connecting and before the drop, so any difference later can only come from
        // handling the package.
        const QByteArray before = fakeusb::state(0).image;
        boxes->press(QMessageBox::No);
        drop(path);
        QVERIFY(boxes->waitForBoxes(1));
        QTRY_COMPARE(page(dfu), 0);
        QVERIFY(toolsEnabled(dfu));
        // The text belongs to the DropArea class. The test's own tr() would look it up under the
        // wrong translation context.
        QCOMPARE(part<DropArea>(dfu, "dfuDropArea")->text(),
                 QCoreApplication::translate("DropArea", "Drop firmware file<br>here"));
        QCOMPARE(dfu->property("file").toString(), QString());
        QCOMPARE(fakeusb::state(0).eraseCommands, 0);
        QCOMPARE(fakeusb::state(0).image, before);
    }

    // The package is made for board + 1. The mismatch is found during the check, so the first box
    // is already the error; the update question is never asked and nothing is erased.
    void rejectedPackageReturnsToTheDropPage()
    {
        const QString path = writePackage(dir, "other-board.dfu", sampleImage(), board + 1, "Other board");
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        drop(path);
        QVERIFY(boxes->waitForBoxes(1));
        QCOMPARE(boxes->last().title, tr("Firmware Update"));
        QVERIFY(boxes->last().text.startsWith(tr("Firmware package processing error:")));
        QTRY_COMPARE(page(dfu), 0);
        QVERIFY(toolsEnabled(dfu));
        QCOMPARE(fakeusb::state(0).eraseCommands, 0);
    }

    // A package larger than the device's free space is refused when it is
    // checked, with the size it is over by: no question, nothing erased.
    void tooBigPackageIsRefusedBeforeTheQuestion()
    {
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.capacity = 1000; });
        const QByteArray image = sampleImage(2000);
        const QString path = writePackage(dir, "big.dfu", image, board, "Fan 3.3");
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        boxes->press(QMessageBox::Ok);
        drop(path);
        QVERIFY(boxes->waitForBoxes(1));
        QCOMPARE(boxes->last().title, tr("Firmware Update"));
        // With 2000 bytes of image and 1000 bytes of space the message reports 1000 bytes too
        // many. It names the file, not the description "Fan 3.3".
        QCOMPARE(boxes->last().text,
                 tr("Firmware package processing error:") + QLatin1Char('\n') +
                     QStringLiteral("The firmware big.dfu is %1 bytes bigger than the maximum amount of space "
                                    "available.")
                         .arg(image.size() - 1000));
        QTRY_COMPARE(page(dfu), 0);
        QVERIFY(toolsEnabled(dfu));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(fakeusb::state(0).eraseCommands, 0);
    }

    // Holds a flash in its erase phase to check two things: a second package is refused without
    // disturbing the first, and destroying the window in the middle of the work ends the worker
    // thread promptly.
    void dropWhileBusyWarnsAndWindowCloseStopsTheThread()
    {
        // The erase stays busy, so the flash runs until the window goes.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.eraseBusyReads = 1000000; });
        const QString path = writePackage(dir, "busy.dfu", sampleImage(), board, "Busy");
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        boxes->press(QMessageBox::Yes);
        drop(path);
        // The dots come from the erase, so once they appear the device is known to be busy and the
        // second drop cannot arrive too early.
        QTRY_VERIFY_WITH_TIMEOUT(logText(dfu).contains(QLatin1String("..")), 3000);
        QVERIFY(dfu->runner()->isBusy());

        boxes->press(QMessageBox::Ok);
        emit part<DropArea>(dfu, "dfuDropArea")->changed(path);
        // The count covers the whole test: the first box was the update question, the second is
        // this warning.
        QVERIFY(boxes->waitForBoxes(2));
        QCOMPARE(boxes->last().title, tr("Firmware Update"));
        QCOMPARE(boxes->last().text, tr("Busy flashing. Please wait"));
        QCOMPARE(boxes->last().buttons.size(), 1);
        QCOMPARE(boxes->last().textFormat, Qt::PlainText);
        QVERIFY(logText(dfu).contains(tr("Busy flashing. Please wait")));
        // The running flash keeps its log and its progress bar.
        QVERIFY(logText(dfu).startsWith(tr("Opened firmware file %1").arg("Busy")));
        QVERIFY(logText(dfu).contains(QLatin1String("..")));
        QVERIFY(part<QProgressBar>(dfu, "progressBar")->isVisibleTo(dfu));
        // Still one erase, so the second package did not start a flash of its own.
        QCOMPARE(fakeusb::state(0).eraseCommands, 1);

        // Set up while the runner can still be reached; it goes away with the window.
        QSignalSpy threadEnded(dfu->runner()->workerThread(), &QThread::finished);
        QElapsedTimer clock;
        clock.start();
        // Deleting the host deletes the window as its child. The clock therefore measures how long
        // the destructors block while the thread is brought to an end.
        host.reset();
        dfu = nullptr;
        QVERIFY(clock.elapsed() < 1200);
        // No event loop runs between the reset and this check. The thread must have finished
        // before the destructors returned, not some time afterwards.
        QCOMPARE(threadEnded.count(), 1);
    }

    // A file set before the start must be kept until the device has described itself, and only
    // then be checked and offered. The wait for the box is longer than usual because it includes
    // the connection.
    void packageGivenBeforeConnectingIsTakenAfterInfo()
    {
        const QByteArray image = sampleImage(700);
        const QString path = writePackage(dir, "early.dfu", image, board, "Early");
        makeWindow();
        dfu->setFile(path);
        boxes->press(QMessageBox::Yes);
        QVERIFY(dfu->startDfu());
        QVERIFY(boxes->waitForBoxes(1, 8000));
        QCOMPARE(boxes->last().text, tr("Update firmware to %1?").arg("Early"));
        QTRY_VERIFY_WITH_TIMEOUT(logText(dfu).contains(tr("Firmware has been written")), 10000);
        QCOMPARE(deviceImage(image.size()), image);
    }

    void eepromTool_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("erases");
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
        QTest::newRow("no") << int(QMessageBox::No) << 0;
    }

    void eepromTool()
    {
        QFETCH(int, answer);
        QFETCH(int, erases);
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        auto *tool = part<QToolButton>(dfu, "eepromTool");
        QVERIFY(tool->isVisibleTo(dfu));
        // The runner only exists after the start, so the spy cannot be attached any earlier.
        QSignalSpy results(dfu->runner(), &hiddfu_runner::result);
        boxes->press(QMessageBox::StandardButton(answer));
        QTest::mouseClick(tool, Qt::LeftButton);
        QVERIFY(boxes->waitForBoxes(1));
        QCOMPARE(boxes->last().title, tr("EEPROM Tool"));
        QCOMPARE(boxes->last().text, tr("Erase EEPROM?"));
        // This question has no explicit default button, unlike the update question, which defaults
        // to No.
        QCOMPARE(boxes->last().defaultButton, QString());
        if (erases) {
            // The log goes with the drop page; the user is told in a box.
            boxes->press(QMessageBox::Ok);
            QVERIFY(boxes->waitForBoxes(2));
            QCOMPARE(results.last().at(0).toInt(), int(hiddfu_worker::EraseEEPROM));
            QCOMPARE(boxes->last().text, tr("The device configuration storage has been erased."));
            QCOMPARE(boxes->last().icon, QMessageBox::Information);
            QVERIFY(boxes->last().answeredByUser());
            QVERIFY(logText(dfu).contains(tr("The device configuration storage has been erased.")));
        }
        QTRY_COMPARE(page(dfu), 0);
        QCOMPARE(fakeusb::state(0).configErases, erases);
        QVERIFY(toolsEnabled(dfu));
        QCOMPARE(dfu->state(), HIDDfu::S_Connected);
        // Yes leads to the question and the confirmation, No to the question alone.
        QCOMPARE(boxes->count(), erases ? 2 : 1);
    }

    void eraseWithoutDeviceWarns()
    {
        makeWindow();
        dfu->show();
        boxes->press(QMessageBox::Yes);
        boxes->press(QMessageBox::Ok);
        // The tool is hidden without a device, so its slot is invoked by name instead of being
        // clicked. The question still comes first; the missing device is only reported after Yes,
        // hence two boxes.
        QMetaObject::invokeMethod(dfu, "on_eepromTool_clicked");
        QVERIFY(boxes->waitForBoxes(2));
        QCOMPARE(boxes->last().text, tr("The device is not connected"));
        QVERIFY(logText(dfu).contains(tr("The device is not connected")));
    }

    // An empty box text marks an error that is only logged, which applies to the non-fatal one.
    // The erase and unknown errors drop the detail, the others include it. 77 serves as a code
    // without a message of its own.
    void errorsAreReported_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("logLine");
        const QString detail = QStringLiteral("<a href=\"file:///etc\">detail</a>");
        // Every box's text stays in the log once the box is gone.
        QTest::newRow("erase") << int(hiddfu_worker::ERR_ERASE) << tr("Error erasing old firmware")
                               << tr("Error erasing old firmware");
        QTest::newRow("non-fatal") << int(hiddfu_worker::ERR_COMM_NONF) << ""
                                   << tr("Non-fatal flashing error") + ": " + detail;
        QTest::newRow("comm") << int(hiddfu_worker::ERR_COMM) << tr("Communication error: %1").arg(detail)
                              << tr("Communication error: %1").arg(detail);
        QTest::newRow("read") << int(hiddfu_worker::ERR_READ) << tr("Error reading from file (%1)").arg(detail)
                              << tr("Error reading from file (%1)").arg(detail);
        QTest::newRow("flash") << int(hiddfu_worker::ERR_FLASH)
                               << tr("Error flashing new firmware. Internal error:") + "\n" + detail
                               << tr("Error flashing new firmware. Internal error:") + "\n" + detail;
        QTest::newRow("dfu") << int(hiddfu_worker::ERR_DFU) << tr("Firmware package processing error:") + "\n" + detail
                             << tr("Firmware package processing error:") + "\n" + detail;
        QTest::newRow("other") << 77 << tr("Unknown error") << tr("Unknown error");
    }

    void errorsAreReported()
    {
        QFETCH(int, code);
        QFETCH(QString, boxText);
        QFETCH(QString, logLine);
        makeWindow();
        boxes->press(QMessageBox::Ok);
        // The call runs directly, as both sides live in the same thread, so the box and the log
        // can be checked right afterwards. The argument types have to match the slot's signature,
        // because it is looked up by name at run time.
        QMetaObject::invokeMethod(dfu, "thread_error", Q_ARG(int, code),
                                  Q_ARG(QVariant, QStringLiteral("<a href=\"file:///etc\">detail</a>")));
        if (boxText.isEmpty()) {
            QCOMPARE(boxes->count(), 0);
        } else {
            QVERIFY(boxes->waitForBoxes(1));
            QCOMPARE(boxes->last().title, tr("Firmware Update"));
            QCOMPARE(boxes->last().text, boxText);
            QCOMPARE(boxes->last().icon, QMessageBox::Warning);
            QCOMPARE(boxes->last().textFormat, Qt::PlainText);
        }
        // The whole log is compared, so each error leaves exactly one entry, and the box text is
        // still readable after the box has gone.
        QCOMPARE(logText(dfu), logLine);
        QVERIFY(!part<QTextBrowser>(dfu, "dfuLog")->toHtml().contains("<a "));
    }

    // A progress of -1 means "alive, amount unknown" and adds a dot to the current log line
    // without moving the bar. Three of them turn "Erasing..." into "Erasing......". The value 40
    // moves the bar and logs nothing, and the next message starts a new line.
    void progressDotsStayOnOneLine()
    {
        makeWindow();
        QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::IStatus)),
                                  Q_ARG(QVariant, QStringLiteral("Erasing...")));
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(dfu, "thread_progress", Q_ARG(int, -1));
        QCOMPARE(part<QProgressBar>(dfu, "progressBar")->value(), 0);
        QMetaObject::invokeMethod(dfu, "thread_progress", Q_ARG(int, 40));
        QCOMPARE(part<QProgressBar>(dfu, "progressBar")->value(), 40);
        QMetaObject::invokeMethod(dfu, "thread_info", Q_ARG(int, int(hiddfu_worker::INotify)),
                                  Q_ARG(QVariant, QStringLiteral("<b>done</b>")));
        QCOMPARE(logText(dfu), QStringLiteral("Erasing......\n<b>done</b>"));
    }
};

// The test class is declared in a .cpp file, so the meta-object code generated for it has to be
// included here, after the class definition.
TACHRA2_TEST_MAIN(TestHIDDfu)
#include "tst_hiddfu.moc"
