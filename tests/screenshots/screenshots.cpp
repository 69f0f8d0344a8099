// Saves pictures of the console and the updater for the manual. The windows
// are the program's own, built here against a simulated fan emulator on a
// pseudo-terminal and the simulated USB bootloader, so that the pictures
// need no hardware and no hooks in the program.

#include "boxanswerer.h"
#include "fakeusb.h"
#include "fandevice.h"
#include "filedrop.h"
#include "hiddfu.h"
#include "linkarrowstyle.h"
#include "mkdfu.h"
#include "nvtachra.h"
#include "rs485dialog.h"
#include "runmodes.h"
#include "settingskeys.h"
#include "splinegraph.h"
#include "startupoptions.h"
#include "testmain.h"
#include "translators.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include <cstdio>

namespace {

QString g_out, g_prefix;
int g_saved = 0;

bool save(QWidget *w, const char *name)
{
    // Pending layout requests (a status text that just grew) first, and
    // nothing else: the flash must not run on while its picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString path = QDir(g_out).filePath(QStringLiteral("%1-%2.png").arg(g_prefix, QLatin1String(name)));
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    ++g_saved;
    return true;
}

template <typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

bool fail(const char *what)
{
    std::fprintf(stderr, "screenshots: %s\n", what);
    return false;
}

bool console()
{
    FanDevice fan;
    fan.setTemperature(31);
    fan.setMillivolts(12050);
    fan.setDuty(46);
    if (!fan.start())
        return fail("no pseudo-terminal for the fan emulator");
    qputenv("TACHRA2_EXTRA_PORTS", fan.portPath().toLocal8Bit());
    QSettings().setValue(settingskeys::Port, fan.portPath());

    // As the program sets up its console: Tools has the RS485 entry, and
    // the window opens at its own first size.
    NVTachRA::rs485LineChooser = &RS485Dialog::choose;
    NVTachRA win;
    win.show();
    auto *combo = child<QComboBox>(&win, "portCombo");
    if (!QTest::qWaitFor([&] { return combo->count() > 0; }, 3000))
        return fail("the port list stayed empty");
    if (!save(&win, "connection"))
        return false;

    child<QAbstractButton>(&win, "connectButton")->click();
    auto *status = win.findChild<QLabel *>(QStringLiteral("statusLabel"));
    if (!QTest::qWaitFor([&] { return win.state() == NVTachRA::S_Idle && !status->text().isEmpty(); }, 5000)) {
        std::fprintf(stderr, "state %d, status bar \"%s\", commands %s\n", int(win.state()),
                     qPrintable(win.statusBar()->currentMessage()), qPrintable(fan.commands().join(QLatin1Char(' '))));
        return fail("the fan emulator did not answer");
    }
    if (!save(&win, "status"))
        return false;

    win.findChild<QAction *>(QStringLiteral("actionConfig"))->trigger();
    if (!QTest::qWaitFor([&] { return win.state() == NVTachRA::S_Idle; }, 5000))
        return fail("the configuration was not read");
    child<QToolButton>(&win, "tableLoadTool")->menu()->actions().at(1)->trigger(); // the template
    win.statusBar()->clearMessage();
    if (!save(&win, "config"))
        return false;

    child<QAbstractButton>(&win, "previewButton")->click();
    SplineGraph *graph = win.graphWindow();
    if (!graph)
        return fail("no preview");
    graph->show();
    if (!save(graph, "preview"))
        return false;

    // A step the clamped spline overshoots: the straying pieces highlighted.
    win.applyPoints({{0, 0}, {10, 0}, {20, 5000}, {100, 5000}});
    child<QAbstractButton>(&win, "previewButton")->click();
    return save(graph, "overshoot");
}

bool updater(const QString &scratch)
{
    fakeusb::reset();
    // Full-speed bus timing: the flash takes a few seconds, as on a real
    // device, and the bar has a speed to show by half way.
    FakeUsbDeviceConfig timed;
    timed.outputMicros = 1000;
    timed.featureMicros = 1000;
    fakeusb::addDevice(timed);
    QByteArray image(96 * 1024, Qt::Uninitialized);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13 + 5);
    const QString package = QDir(scratch).filePath(QStringLiteral("fan-emulator-3.2.dfu"));
    QFile f(package);
    if (!f.open(QIODevice::WriteOnly) ||
        !f.write(mkdfu::buildFirmwarePackage(image, fakeusb::config(0).boardId, QStringLiteral("Fan emulator 3.2"))))
        return fail("cannot write the sample package");
    f.close();

    BoxAnswerer boxes;
    HIDDfu dfu;
    dfu.setTransport(QStringLiteral("usb"));
    dfu.setProducts(bootloaderProducts());
    dfu.resize(480, 360);
    dfu.show();
    if (!dfu.startDfu())
        return fail("the updater did not start");
    auto *controls = child<QWidget>(&dfu, "controlWidget");
    // Info, the last of the connection steps, fills the status line.
    auto *info = child<QLabel>(&dfu, "statusBar");
    if (!QTest::qWaitFor([&] { return controls->isEnabled() && !info->text().isEmpty(); }, 8000))
        return fail("the simulated bootloader was not found");

    // Half way through the write, with the speed on the bar.
    auto *bar = child<QProgressBar>(&dfu, "progressBar");
    bool tried = false, grabbed = false; // save() must run once
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        if (!tried && v >= 45 && bar->format() != QLatin1String("%p%")) {
            tried = true;
            // Not inside the bar's own setter, which takes its values with
            // the bar's updates off while a flash runs.
            QMetaObject::invokeMethod(
                &dfu, [&] { grabbed = save(&dfu, "updater"); }, Qt::QueuedConnection);
        }
    });
    boxes.press(QMessageBox::Yes);
    tachra2test::dropFile(child<QWidget>(&dfu, "dfuDropArea"), package);
    if (!QTest::qWaitFor([&] { return controls->isEnabled() && !bar->isVisible(); }, 20000))
        return fail("the flash did not end");
    if (!grabbed) {
        for (const BoxAnswerer::Box &b : boxes.boxes())
            std::fprintf(stderr, "box: %s\n", qPrintable(b.text));
        std::fprintf(stderr, "log: %s\n", qPrintable(child<QTextBrowser>(&dfu, "dfuLog")->toPlainText()));
        return fail("no picture during the flash");
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Never the user's settings: the pictures start from a fresh store.
    tachra2test::isolateEnvironment();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    setApplicationIdentity();

    // The program's own options (--force-dark, --lang) plus where to write.
    QCommandLineParser &parser = commandLine();
    registerStartupOptions(parser);
    parser.addOption(QCommandLineOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                        QStringLiteral("folder"), QStringLiteral(".")));
    parser.addOption(QCommandLineOption(QStringLiteral("prefix"), QStringLiteral("Start of every file name."),
                                        QStringLiteral("text"), QStringLiteral("tachra2")));
    parser.process(app);
    g_out = parser.value(QStringLiteral("out"));
    g_prefix = parser.value(QStringLiteral("prefix"));
    if (!QDir().mkpath(g_out))
        return fail("cannot make the output folder") ? 0 : 1;
    applyStartupOptions(parser);
    LinkArrowStyle::install();

    QList<QTranslator *> translators = loadTranslators();
    // The plot's numbers in the pictures' language, as in the program.
    useInterfaceLocale();
    QTemporaryDir scratch;
    const bool ok = console() && updater(scratch.path());
    removeTranslators(translators);
    std::printf("saved %d pictures\n", g_saved);
    return ok ? 0 : 1;
}
