// Runs the program's run-mode loop through console and updater passes, each
// with its own application object as in the real program, against the
// simulated USB bootloader: the console hands over at once, the updater
// launches the firmware once its device is shown. Prints one line per pass
// with what it found left from the passes before; under LeakSanitizer the
// exit status also tells whether anything leaked.
#include "fakeusb.h"
#include "hiddfu.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"
#include "nvtachra.h"
#include "qmaterialicon.h"
#include "runmodes.h"
#include "settingskeys.h"
#include "testmain.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

namespace {

struct Probe : QObject
{
    int passes = 0;
    int roundTrips = 0;
    QList<QPointer<QWidget>> windows; // every window any pass showed
    int lastFontId = -1;
    int topLevelsAtStart = 0; // widgets there before this pass made any

    // What an earlier pass left: windows still alive, and its font
    // registration when the id is not reused.
    QString leftovers(int fontIdNow) const
    {
        int alive = 0;
        for (const QPointer<QWidget> &w : windows)
            alive += w ? 1 : 0;
        const bool oldFont =
            lastFontId >= 0 && lastFontId != fontIdNow && !QFontDatabase::applicationFontFamilies(lastFontId).isEmpty();
        return QStringLiteral("windows=%1 oldfont=%2 toplevels=%3")
            .arg(alive)
            .arg(oldFont ? 1 : 0)
            .arg(topLevelsAtStart);
    }

    void report(const char *kind, QWidget *w)
    {
        const int id = QMaterialIcon::instance()->fontId;
        const bool font = id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty();
        const QString tr = QCoreApplication::translate("NVTachRA", "Connect");
        std::printf("pass %d %s font=%d translated=%d %s\n", passes, kind, font ? 1 : 0,
                    tr == QStringLiteral("Подключить") ? 1 : 0, qPrintable(leftovers(id)));
        std::fflush(stdout);
        lastFontId = id;
        windows << w;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
            return false;
        if (auto *console = qobject_cast<NVTachRA *>(watched)) {
            if (windows.contains(console))
                return false;
            report("console", console);
            console->nextMode = roundTrips < 5 ? Updater : Exit;
            QTimer::singleShot(0, console, &QWidget::close);
        } else if (auto *dfu = qobject_cast<HIDDfu *>(watched)) {
            if (windows.contains(dfu))
                return false;
            report("updater", dfu);
            ++roundTrips;
            connect(dfu->runner(), &hiddfu_runner::result, dfu, [dfu](int cmd, bool ok) {
                if (cmd == hiddfu_worker::Info && ok)
                    dfu->findChild<QToolButton *>(QStringLiteral("launchTool"))->click();
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    tachra2test::isolateEnvironment();
    fakeusb::reset();
    fakeusb::addDevice();
    Probe probe;
    bool settingsDone = false;
    auto pass = [&](const std::function<int()> &run) {
        QApplication app(argc, argv);
        if (!settingsDone) {
            tachra2test::setIdentity();
            QSettings().setValue(settingskeys::Language, QStringLiteral("ru_RU"));
            settingsDone = true;
        }
        ++probe.passes;
        probe.topLevelsAtStart = QApplication::topLevelWidgets().size();
        app.installEventFilter(&probe);
        const int next = run();
        app.removeEventFilter(&probe);
        return next;
    };
    const int status = runModeLoop([&] { return pass([] { return consolePass({QStringLiteral("tachra2")}); }); },
                                   [&] { return pass([] { return updaterPass(); }); });
    std::printf("status %d passes %d\n", status, probe.passes);
    return status;
}
