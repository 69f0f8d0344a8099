/*
 * Checks the console window as a desktop user meets it: keyboard shortcuts, tooltips, the Tab
 * order and the messages for a port that cannot be opened. The keyboard tests first make the
 * window active and then send keys to the widget that has the focus. The port tests take access
 * away, by file mode or by a second open handle, and compare the status message and the boxes that
 * follow. Pages that talk to the device are left or walked once the window is idle again.
 */
#include "consolerig.h"
#include "withoutdacoverride.h"

#include <QSerialPort>
#include <QTableView>
#include <QToolButton>

#include <sys/stat.h>

// What a desktop user expects of the console beyond its protocol: menu
// shortcuts, tooltips, a tab order that follows the layout, and a useful
// answer when the serial port is closed to them.
class TestConsoleDesktop : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;

    // Qt matches shortcuts and reports a focus widget only for an active window, so the keyboard
    // tests call this before they send keys.
    bool activate()
    {
        QApplication::setActiveWindow(rig->win.get());
        return QTest::qWaitForWindowActive(rig->win.get());
    }

    // Sends the keys where a user's typing would go; with no focus widget the window itself takes
    // them.
    void press(const QKeySequence &keys)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keySequence(target ? target : rig->win.get(), keys);
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        rig.reset(new ConsoleRig);
    }
    void cleanup() { rig.reset(); }

    void shortcutsSwitchPagesOnlyWithADevice()
    {
        QVERIFY(rig->start());
        QVERIFY(activate());
        // Without a device both page shortcuts must be dead: the page stays and not a single
        // command goes out.
        press(QKeySequence(Qt::CTRL | Qt::Key_2));
        press(QKeySequence(Qt::CTRL | Qt::Key_1));
        QCOMPARE(rig->page(), int(NVTachRA::P_Init));
        QVERIFY(rig->dev.commands().isEmpty());

        QVERIFY(rig->connectAndSettle());
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));
        press(QKeySequence(Qt::CTRL | Qt::Key_2));
        QCOMPARE(rig->page(), int(NVTachRA::P_Config));
        // Opening the Config page starts a read; the switch back is tried once that has finished.
        QTRY_COMPARE(rig->win->state(), NVTachRA::S_Idle);
        press(QKeySequence(Qt::CTRL | Qt::Key_1));
        QCOMPARE(rig->page(), int(NVTachRA::P_Status));

        QCOMPARE(rig->win->loopEnds, 0);
        press(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(rig->win->loopEnds, 1);
    }

    void everyToolButtonExplainsItself()
    {
        QVERIFY(rig->start());
        const QList<QToolButton *> tools = rig->win->findChildren<QToolButton *>();
        // Guards against an empty or shortened list, with which the loop below would pass without
        // checking much.
        QVERIFY(tools.size() >= 9);
        for (QToolButton *tool : tools) {
            // The menu bar's own extension arrow is the toolkit's business.
            if (tool->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QVERIFY2(!tool->toolTip().isEmpty(), qPrintable(tool->objectName()));
        }
    }

    void tabFollowsTheLayout_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("chain");
        QTest::newRow("connection") << int(NVTachRA::P_Init) << QStringList{"portCombo", "rescanTool", "connectButton"};
        // Inside the plot Tab steps through the points (the factory curve
        // has two) before it moves on.
        QTest::newRow("config") << int(NVTachRA::P_Config)
                                << QStringList{"curveTable",      "curvePlot",        "curvePlot",
                                               "curvePlot",       "cfgMonotoneCheck", "tableAddTool",
                                               "tableRemoveTool", "tableClearTool",   "tableLoadTool",
                                               "tableExportTool", "previewButton",    "cfgManualCheck",
                                               "cfgPolCheck",     "cfgReadButton",    "cfgWriteButton"};
    }

    void tabFollowsTheLayout()
    {
        QFETCH(int, page);
        QFETCH(QStringList, chain);
        QVERIFY(rig->start());
        if (page != NVTachRA::P_Init) {
            QVERIFY(rig->connectAndSettle());
            rig->action("actionConfig")->trigger();
            // The read started by opening the page has to finish before the walk, so that the
            // focus chain is that of the page at rest.
            QTRY_COMPARE(rig->win->state(), NVTachRA::S_Idle);
        }
        QVERIFY(activate());
        QWidget *first = rig->child<QWidget>(chain.first().toLatin1().constData());
        first->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QStringList walked{chain.first()};
        // Records the focus widget's name after each Tab, so 15 names take 14 keys. The plot
        // appears three times in a row because it keeps the focus while Tab moves among its
        // points.
        for (int i = 1; i < chain.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, chain);
    }

    void closedPortSaysWhyAndHow()
    {
        QVERIFY(rig->start());
        const QByteArray path = QFile::encodeName(rig->dev.portPath());
        QVERIFY(::chmod(path.constData(), 0) == 0);
        const QString group = QFileInfo(rig->dev.portPath()).group();
        {
            // A process with root's rights opens a file whatever its mode, so mode 0 would not
            // stop the connection. The guard lasts just for the click, and the checks and the
            // later chmod run with the usual rights.
            WithoutDacOverride asOrdinaryUser;
            rig->boxes.press(QMessageBox::Ok);
            rig->button("connectButton")->click();
        }
        QCOMPARE(rig->statusMessage(), QString("Connection failed"));
        QCOMPARE(rig->page(), int(NVTachRA::P_Init));
        QCOMPARE(rig->boxes.count(), 1);
        const BoxAnswerer::Box box = rig->boxes.last();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QString("Tachra2"));
        QVERIFY2(box.text.contains(rig->dev.portPath()), qPrintable(box.text));
        // The advice names the group that owns the port, so a port of group "tty" needs "usermod
        // -aG tty". For "root" the expected name is dialout instead, so that the user is not told
        // to join root's group.
        const QString wanted = group == QLatin1String("root") ? QStringLiteral("dialout") : group;
        QVERIFY2(box.informativeText.contains(QStringLiteral("sudo usermod -aG %1 $USER").arg(wanted)),
                 qPrintable(box.informativeText));
        QVERIFY(box.informativeText.contains(QStringLiteral("log in again")));
        // The udev rules come first: they need no group and no new login.
        const int rule = box.informativeText.indexOf(QStringLiteral("/usr/lib/udev/rules.d/70-norvane-dfu.rules"));
        // indexOf() gives -1 for a missing text, which would count as coming before "usermod"; the
        // first condition rules that out.
        QVERIFY2(rule >= 0 && rule < box.informativeText.indexOf(QStringLiteral("usermod")),
                 qPrintable(box.informativeText));
        QVERIFY(box.informativeText.contains(QStringLiteral("udevadm trigger --subsystem-match=tty")));

        // Once the mode allows it, the same port connects without a word.
        QVERIFY(::chmod(path.constData(), 0620) == 0);
        // Drops the warning from the refused attempt so that the final count covers the successful
        // one alone.
        rig->boxes.clear();
        QVERIFY(rig->connectAndSettle());
        QCOMPARE(rig->boxes.count(), 0);
    }

    // A port that another program holds fails as a permission error too;
    // group advice would send the user the wrong way.
    void busyPortGivesNoPermissionAdvice()
    {
        QVERIFY(rig->start());
        // QSerialPort opens a port for exclusive use, so the console's own attempt fails for as
        // long as this object lives.
        QSerialPort other(rig->dev.portPath());
        QVERIFY(other.open(QIODevice::ReadWrite));
        rig->button("connectButton")->click();
        QCOMPARE(rig->statusMessage(), QString("Connection failed"));
        QVERIFY(!rig->win->isPortOpen());
        // The failure shows in the status message alone; a box here would mean that the busy port
        // was taken for a closed one.
        QCOMPARE(rig->boxes.count(), 0);
    }
};

TACHRA2_TEST_MAIN(TestConsoleDesktop)
#include "tst_consoledesktop.moc"
