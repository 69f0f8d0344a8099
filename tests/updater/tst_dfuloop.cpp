/*
 * Runs single updater passes through runDfuLoop() and checks the RunMode that each hands back:
 * Console, Updater or Exit. A case queues replies for message boxes in a BoxAnswerer and passes
 * runPass() a Step, which reacts to the runner's command results while the pass's event loop runs.
 * init() gives every case empty settings and one simulated device, and cleanup() requires that no
 * top-level window outlives the pass. All cases share one application object, so palette, theme
 * and icon font carry over unless a case resets them.
 */
#include "boxanswerer.h"
#include "dfuloop.h"
#include "droparea.h"
#include "hiddfu_worker.h"
#include "qmaterialicon.h"
#include "testmain.h"
#include "theme.h"
#include "updaterfixture.h"

#include <QCommandLineParser>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>

using namespace updaterfixture;

// addColumn() and QFETCH keep table values in QVariant-style storage, so the enum must be a known
// metatype before it can be a column.
Q_DECLARE_METATYPE(RunMode)

// One updater pass at a time, on the test's application object, with the
// simulated USB bootloader linked in. What the user would do is done from
// the pass's own event loop once the window reports a command's result.
class TestDfuLoop : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Lives for one case, from init() to cleanup(), so a reply left over in one case cannot answer
    // a box in the next.
    BoxAnswerer *boxes = nullptr;
    // Tells of the latest pass only, as runPass() resets it. Cases check it because runPass()
    // returns a mode even when the pass had to be cut short.
    bool watchdogFired = false;

    using Step = std::function<void(HIDDfu *, int cmd, bool ok)>;

    // Runs one pass; step sees every result after the window has handled it.
    RunMode runPass(const Step &step, const QString &transport = QStringLiteral("usb"))
    {
        watchdogFired = false;
        // The window does not exist yet: runDfuLoop() builds it. The zero timer fires once an
        // event loop runs, when the window can be found among the top-level widgets. Qt calls
        // slots in the order they were connected, which puts the step behind the window's own
        // handling. With dfu as context the connection ends with the window.
        QTimer::singleShot(0, this, [this, step] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dfu = qobject_cast<HIDDfu *>(w);
                if (dfu && dfu->runner())
                    connect(dfu->runner(), &hiddfu_runner::result, dfu,
                            [dfu, step](int cmd, bool ok) { step(dfu, cmd, ok); });
            }
        });
        // A local object, so it dies when the pass returns and cannot quit a later one. Without
        // it, a pass that waits for a result that never comes would hang the whole test.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [this] {
            watchdogFired = true;
            QCoreApplication::quit();
        });
        watchdog.start(20000);
        return runDfuLoop(transport, kProducts);
    }

    static bool connectedInfo(int cmd, bool ok) { return cmd == hiddfu_worker::Info && ok; }

    // The step copies path but holds tool as a bare pointer, so the characters must outlive the
    // pass. With a null tool it only starts the flash and clicks nothing afterwards.
    Step flashThenClick(const QString &path, const char *tool)
    {
        // Emitting changed() stands in for a drop, with no drag or file dialog. The later click
        // needs a successful Flash, so after a failed one the step does nothing more.
        return [path, tool](HIDDfu *dfu, int cmd, bool ok) {
            if (connectedInfo(cmd, ok))
                emit part<DropArea>(dfu, "dfuDropArea")->changed(path);
            else if (cmd == hiddfu_worker::Flash && ok && tool)
                QTest::mouseClick(part<QToolButton>(dfu, tool), Qt::LeftButton);
        };
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        fakeusb::reset();
        fakeusb::addDevice();
        boxes = new BoxAnswerer(this);
    }

    void cleanup()
    {
        // Deleted before the check, because a failing QCOMPARE returns at once and would skip
        // whatever follows it.
        delete boxes;
        boxes = nullptr;
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void toolsChooseTheNextPass_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("kind");
        QTest::addColumn<RunMode>("next");
        QTest::newRow("launch") << "launchTool" << 5 << Console;
        QTest::newRow("restart") << "restartTool" << 4 << Updater;
    }

    void toolsChooseTheNextPass()
    {
        QFETCH(QString, tool);
        QFETCH(int, kind);
        QFETCH(RunMode, next);
        const QByteArray image = sampleImage(2000);
        const QString path = writePackage(dir, "pass.dfu", image, 0x1234, "Pass");
        boxes->press(QMessageBox::Yes);
        // Keeps the bytes alive for the step, which stores only the pointer.
        const QByteArray toolName = tool.toLatin1();
        const int result = runPass(flashThenClick(path, toolName.constData()));
        QVERIFY(!watchdogFired);
        QCOMPARE(result, next);
        QCOMPARE(deviceImage(image.size()), image);
        // Comparing the whole list also rejects a second reboot, not just a missing or a wrong
        // one.
        QCOMPARE(fakeusb::state(0).reboots, QList<int>{kind});
        QCOMPARE(boxes->count(), 1);
    }

    void failedFlashSearchesAgainInTheNextPass_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("status error in the body")
            << "failat" << QCoreApplication::translate("HIDDfu", "Error flashing new firmware. Internal error:");
        // Filling %1 with nothing leaves the fixed start of the message, which is what
        // boxesStartingWith() needs; the details after it may vary.
        QTest::newRow("device gone during the erase")
            << "unplug" << QCoreApplication::translate("HIDDfu", "Communication error: %1").arg(QString());
    }

    void failedFlashSearchesAgainInTheNextPass()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QByteArray image = sampleImage(2000);
        const QString path = writePackage(dir, "fail.dfu", image, 0x1234, "Fail");
        fakeusb::configure(0, [fault](FakeUsbDeviceConfig &c) {
            if (fault == QLatin1String("failat")) {
                c.failAt = 100;
                c.failStatus = 7;
            } else {
                // Keeps the erase busy long enough for the unplugging, which waits for an erase
                // tick, to happen in the middle of it.
                c.eraseBusyReads = 1000000;
            }
        });
        boxes->press(QMessageBox::Yes);
        boxes->press(QMessageBox::Ok); // a fault may be told in more than one box
        boxes->press(QMessageBox::Ok);
        const Step flash = flashThenClick(path, nullptr);
        const RunMode next = runPass([&](HIDDfu *dfu, int cmd, bool ok) {
            // The progress hook is connected before flash() offers the package below, so the ticks
            // of the erase cannot be missed. Each -1 sets unplugged again, which changes nothing
            // after the first.
            if (fault == QLatin1String("unplug") && cmd == hiddfu_worker::Info && ok)
                connect(dfu->runner(), &hiddfu_runner::progress, dfu, [](int value) {
                    if (value == -1)
                        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
                });
            flash(dfu, cmd, ok);
        });
        QCOMPARE(next, Updater);
        QVERIFY(!watchdogFired);
        // The reason stayed on screen until the user dismissed it; only then
        // did the pass end.
        const QList<BoxAnswerer::Box> errors = boxes->boxesStartingWith(message);
        // Text and reply of every box, printed when a check below fails, to show which boxes
        // really came up.
        QStringList seen;
        for (const BoxAnswerer::Box &b : boxes->boxes())
            seen << b.text + " -> " + b.answeredWith;
        QVERIFY2(errors.size() == 1, qPrintable(seen.join(" | ")));
        for (const BoxAnswerer::Box &b : boxes->boxes())
            QVERIFY2(b.answeredByUser(), qPrintable(seen.join(" | ")));
        // The simulated device keeps its configuration between passes, so the fault has to be
        // taken back or the second flash would meet it too.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) {
            c.capacity = 131072;
            c.eraseBusyReads = 2;
            c.unplugged = false;
        });

        // The next pass builds a fresh window that finds the device again
        // and flashes the package once the fault is gone. Its font must be
        // registered anew, as the registration belonged to an earlier pass.
        fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.failAt = -1; });
        QMaterialIcon::instance()->fresh = false;
        QMaterialIcon::instance()->unloadFont();
        // Starting from -1 makes the check after the pass meaningful: a valid id can then only
        // come from a registration made during that pass.
        QCOMPARE(QMaterialIcon::instance()->fontId, -1);
        boxes->clear();
        boxes->press(QMessageBox::Yes);
        QCOMPARE(runPass(flashThenClick(path, "launchTool")), Console);
        QVERIFY(QMaterialIcon::instance()->fontId >= 0);
        QCOMPARE(deviceImage(image.size()), image);
    }

    void laterPassReappliesTheTheme()
    {
        QCommandLineParser parser;
        addThemeOption(parser);
        // The first entry is the program name, which the parser skips; the option has to come
        // second.
        parser.process(QStringList{"tachra2", "--force-dark"});
        setupTheme(parser);
        QVERIFY(isDarkTheme());
        // A new application object starts with the light default palette.
        QApplication::setPalette(QApplication::style()->standardPalette());
        QMaterialIcon::instance()->fresh = false;
        QString styleSheet;
        QColor window;
        const int result = runPass([&](HIDDfu *dfu, int cmd, bool ok) {
            if (connectedInfo(cmd, ok)) {
                // Read while the window is alive, because it is gone once the pass has returned.
                styleSheet = dfu->styleSheet();
                window = QApplication::palette().color(QPalette::Window);
                dfu->close();
            }
        });
        // Reset before the comparisons: a failing one returns at once and would leave the dark
        // theme to the following cases.
        resetThemeState();
        QApplication::setPalette(QApplication::style()->standardPalette());
        QCOMPARE(result, Exit);
        QCOMPARE(styleSheet, QStringLiteral("HIDDfu{background:black;}"));
        QVERIFY(window.lightness() < 100);
    }

    void closingTheWindowExits()
    {
        QCOMPARE(runPass([](HIDDfu *dfu, int cmd, bool ok) {
                     if (connectedInfo(cmd, ok))
                         dfu->close();
                 }),
                 Exit);
        QVERIFY(!watchdogFired);
        QCOMPARE(fakeusb::state(0).reboots, QList<int>());
    }

    void cancelledSearchExits()
    {
        // Removes the device that init() added, so the search finds nothing and runs until it is
        // cancelled.
        fakeusb::reset();
        const int result = runPass([](HIDDfu *dfu, int cmd, bool) {
            if (cmd == hiddfu_worker::Setup)
                if (auto *dialog = dfu->findChild<QProgressDialog *>())
                    dialog->cancel();
        });
        QVERIFY(!watchdogFired);
        QCOMPARE(result, Exit);
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().answeredByUser());
        QCOMPARE(boxes->last().textFormat, Qt::PlainText);
        QCOMPARE(boxes->last().text, QCoreApplication::translate("HIDDfu", "No DFU capable USB device available"));
    }

    void windowThatCannotStart_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::newRow("unknown transport") << "serial";
        QTest::newRow("rs485 without a port") << "rs485";
        QTest::newRow("empty") << "";
    }

    void windowThatCannotStart()
    {
        QFETCH(QString, transport);
        boxes->press(QMessageBox::Ok);
        // Called without runPass(), so neither a step nor the watchdog takes part: the call has to
        // return by itself once the box is dismissed.
        QCOMPARE(runDfuLoop(transport, kProducts), Console);
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().icon, QMessageBox::Critical);
        QCOMPARE(boxes->last().title, QStringLiteral("Firmware Updater"));
        QCOMPARE(boxes->last().text, QStringLiteral("A problem with the Updater application has been detected. "
                                                    "The application will be closed."));
    }
};

TACHRA2_TEST_MAIN(TestDfuLoop)
#include "tst_dfuloop.moc"
