#pragma once

#include "boxanswerer.h"
#include "child.h"
#include "fandevice.h"
#include "nvtachra.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>
#include <type_traits>

// A console window whose pass end is recorded instead of quitting the test.
class RigWindow : public NVTachRA
{
public:
    int loopEnds = 0;

protected:
    void endEventLoop() override { ++loopEnds; }
};

// One simulated fan emulator on a pty, listed for the console, plus a
// console window and a box answerer.
struct ConsoleRig
{
    FanDevice dev;
    BoxAnswerer boxes;
    std::unique_ptr<RigWindow> win;
    QStringList messages; // every status-bar message shown, in order

    // The port as the console sees it: the pty itself, or a link to it
    // that a test can take away for good (a pty's number, once freed, may
    // serve another test's device at once).
    QString listed;
    QTemporaryDir linkDir;

    bool start(bool throughLink = false)
    {
        if (!dev.start())
            return false;
        listed = dev.portPath();
        if (throughLink) {
            listed = linkDir.filePath(QStringLiteral("ttyLinked"));
            if (!QFile::link(dev.portPath(), listed))
                return false;
        }
        qputenv("TACHRA2_EXTRA_PORTS", listed.toLocal8Bit());
        QSettings().setValue(settingskeys::Port, listed);
        win.reset(new RigWindow);
        QObject::connect(win->statusBar(), &QStatusBar::messageChanged, [this](const QString &m) {
            if (!m.isEmpty())
                messages << m;
        });
        win->show();
        return QTest::qWaitFor([this] { return combo()->count() > 0; }, 2000);
    }

    // A widget the form lacks fails the test with its name, not with a crash
    // on a null pointer further on.
    template <typename T> T *child(const char *name) const
    {
        if constexpr (std::is_abstract<T>::value) {
            T *found = win->findChild<T *>(QLatin1String(name));
            if (!found)
                qFatal("no %s named \"%s\" in the console window", T::staticMetaObject.className(), name);
            return found;
        } else {
            return tachra2test::child<T>(win.get(), name);
        }
    }
    QComboBox *combo() const { return child<QComboBox>("portCombo"); }
    QAbstractButton *button(const char *name) const { return child<QAbstractButton>(name); }
    QAction *action(const char *name) const { return child<QAction>(name); }
    int page() const { return child<QStackedWidget>("stackedWidget")->currentIndex(); }
    QString statusMessage() const { return win->statusBar()->currentMessage(); }
    QString statusLabel() const { return child<QLabel>("statusLabel")->text(); }
    int count(const QString &line) const { return dev.commands().count(line); }

    // Opens the Config page and waits until its read has filled the table.
    bool openConfigPage()
    {
        action("actionConfig")->trigger();
        return QTest::qWaitFor([this] { return statusMessage() == QLatin1String("Config read"); }, 3000);
    }

    // The device holding its two-point curve (20 % → 1200, 100 % → 4800
    // rpm), connected, with the Config page open and its table filled.
    bool startOnConfigPage()
    {
        dev.setCurve({{20, 1200, 45, 0, 0}, {100, 4800, 0, 0, 0}});
        return start() && connectAndSettle() && openConfigPage();
    }

    // Connects and waits until the console is idle and has polled once.
    bool connectAndSettle()
    {
        button("connectButton")->click();
        return QTest::qWaitFor(
            [this] { return dev.commands().contains(QStringLiteral("r")) && win->state() == NVTachRA::S_Idle; }, 3000);
    }
};
