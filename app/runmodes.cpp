#include "runmodes.h"

#include "bootloaderproducts.h"
#include "dfuloop.h"
#include "linkarrowstyle.h"
#include "nvtachra.h"
#include "presetargument.h"
#include "qmaterialicon.h"
#include "rs485dialog.h"
#include "rs485line.h"
#include "settingskeys.h"
#include "settingsreport.h"
#include "settingsstore.h"
#include "startupoptions.h"
#include "tachra2version.h"
#include "theme.h"
#include "tracelog.h"
#include "translators.h"
#include "windowicon.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>
#include <QSettings>
#include <QStatusBar>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Not a run mode: ends the process with status 1.
constexpr int kUpdaterFailed = -1;

struct StartupState
{
    std::unique_ptr<QCommandLineParser> parser = std::make_unique<QCommandLineParser>();
    bool firstPass = true;
    // The line of the next updater pass, and the port that the command line
    // puts in place of the stored one.
    QString transport = QString::fromLatin1(transport::usb);
    QString portOverride;
    // The preset of the command line goes to the first console window only.
    bool presetPending = false;
    // Set by a console pass that goes to the updater without showing the
    // console: the application object it ran on serves the updater pass too.
    bool handOver = false;
    // The port a console window left for the updater while connected; the
    // next console window connects to it again.
    QString reconnectPort;
};

// The application object that a console pass leaves to the next updater
// pass. A second one would cost a platform connection, a second window icon
// decode and a second icon-font registration at every `--dfu` start.
std::unique_ptr<QApplication> &handedOverApplication()
{
    static std::unique_ptr<QApplication> app;
    return app;
}

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Norvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tachra2"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TACHRA2_VERSION));
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
}

void setApplicationWindowIcon()
{
    // Icons need a display; the command line is answered without one.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QApplication::setWindowIcon(consoleWindowIcon());
}

StartupState &state()
{
    static StartupState s;
    return s;
}

// The font registration belongs to the application object that was current
// when it was made; a later pass must register the font again.
void refreshIconFont()
{
    QMaterialIcon *icons = QMaterialIcon::instance();
    const bool wasFresh = icons->fresh;
    icons->fresh = false;
    if (!wasFresh) {
        icons->unloadFont();
        icons->loadFont();
    }
}

// Ends the process the way the parser does for a bad option.
void exitOnBadUpdaterOptions(const QCommandLineParser &parser)
{
    const QString error = updaterOptionsError(parser);
    if (error.isEmpty())
        return;
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(error));
    std::exit(EXIT_FAILURE);
}

// The preset of "tachra2 FILE.fancfg", checked before the window shows. One
// that cannot be loaded is no reason to stop: the console opens without it
// and says why, on the terminal and in its status bar.
void offerStartupPreset(NVTachRA &window, const QCommandLineParser &parser)
{
    const QString problem = presetArgumentProblem(parser);
    if (problem.isEmpty()) {
        window.loadPresetWhenConnected(presetArgument(parser));
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(problem));
    window.statusBar()->showMessage(problem);
}

} // namespace

// Numbers (the plot's scales, the questions about a curve) follow the
// interface's language, not the system's: Russian for a Russian interface,
// English for every other, as the translators do.
void useInterfaceLocale()
{
    const QString code = QSettings().value(settingskeys::Language).toString();
    const QString lang = code.section(QLatin1Char('_'), 0, 0);
    if (lang == QLatin1String("ru") || lang == QLatin1String("en"))
        QLocale::setDefault(QLocale(code));
    else
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

namespace {

// The serial line of an RS485 updater pass, as the window's properties.
QVariantMap rs485Properties()
{
    const Rs485Line line = rs485::read(QSettings());
    return {{QStringLiteral("medium"), state().portOverride.isEmpty() ? line.port : state().portOverride},
            {QStringLiteral("baudrate"), line.baud},
            {QStringLiteral("address"), line.address}};
}

} // namespace

int runModeLoop(const std::function<int()> &consolePass, const std::function<int()> &updaterPass)
{
    int mode = Console;
    for (;;) {
        if (mode == Console)
            mode = consolePass();
        else if (mode == Exit)
            return 0;
        else if (mode == Updater)
            mode = updaterPass();
        else
            return 1;
    }
}

void setApplicationIdentity()
{
    setApplicationNames();
    setApplicationWindowIcon();
}

QStringList bootloaderProducts()
{
    return bootloaderProductNames();
}

QCommandLineParser &commandLine()
{
    return *state().parser;
}

void resetRunModeState()
{
    state().parser = std::make_unique<QCommandLineParser>();
    state().firstPass = true;
    state().transport = QString::fromLatin1(transport::usb);
    state().portOverride.clear();
    state().presetPending = false;
    state().handOver = false;
    state().reconnectPort.clear();
    resetThemeState();
}

int consolePass(const QStringList &arguments)
{
    // The window icon and the icon font serve windows only; a pass that goes
    // straight to the updater leaves them to the updater pass.
    setApplicationNames();
    state().handOver = false;

    QCommandLineParser &parser = commandLine();
    if (state().firstPass) {
        state().firstPass = false;
        registerStartupOptions(parser);
        registerPresetArgument(parser);
        // Prints help or version, or the error for an unknown option, and
        // ends the process there.
        parser.process(arguments);
        reportSettingsInBoxes();
        // Before anything reads a setting: the language, the line, the geometry.
        settingsstore::restoreAtStart();
        if (verboseRequested(parser))
            tracelog::enableAll();
        exitOnBadUpdaterOptions(parser);
        // The reset question is a window of its own.
        if (parser.isSet(QStringLiteral("reset")))
            setApplicationWindowIcon();
        applyStartupOptions(parser);
        // A settings reset may have taken the stored RS485 port away.
        exitOnBadUpdaterOptions(parser);
        state().presetPending = true;
    } else {
        reapplyTheme();
    }

    // Checked on every pass, so that a process started for the updater never
    // shows the console, even when the updater hands back to it.
    if (dfuRequested(parser)) {
        state().transport = requestedTransport(parser);
        state().portOverride = requestedPort(parser);
        state().handOver = true;
        return Updater;
    }

    setApplicationWindowIcon();
    refreshIconFont();
    LinkArrowStyle::install();
    QList<QTranslator *> translators = loadTranslators();
    useInterfaceLocale();
    int result = Exit;
    {
        NVTachRA::rs485LineChooser = &RS485Dialog::choose;
        NVTachRA window;
        // Checked once the translators are in: the message is the user's language.
        if (std::exchange(state().presetPending, false))
            offerStartupPreset(window, parser);
        window.reconnectWhenListed(std::exchange(state().reconnectPort, QString()));
        window.show();
        QApplication::exec();
        result = window.nextMode;
        if (result == Updater && window.isPortOpen())
            state().reconnectPort = window.session()->portName();
        state().transport = window.nextTransport;
        state().portOverride.clear();
    }
    removeTranslators(translators);
    return result;
}

int updaterPass()
{
    setApplicationIdentity();
    QList<QTranslator *> translators = loadTranslators();
    const bool rs485 = state().transport == QLatin1String(transport::rs485);
    bool started = false;
    int result =
        runDfuLoop(state().transport, bootloaderProducts(), rs485 ? rs485Properties() : QVariantMap(), &started);
    // The box has told the user that the program closes. Under --dfu the
    // console pass would only hand straight back to a window that cannot
    // start, box after box: the process ends there, as a failure.
    if (!started && dfuRequested(commandLine()))
        result = kUpdaterFailed;
    removeTranslators(translators);
    return result;
}

// Attributes are read when an application object is built, and every pass
// builds a new one, so they are set again before each.
static void setApplicationAttributes()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Every window draws with the raster engine. Without this, X11 gives each
    // top-level window an OpenGL-capable surface in case a GL child widget
    // turns up later, and creating the first window loads and starts the
    // OpenGL driver: most of what a start costs before the window shows, and
    // a start that fails or warns where the driver is broken or the display
    // is remote. Nothing here draws with OpenGL.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

int runConsoleMode(int &argc, char **argv)
{
    setApplicationAttributes();
    auto app = std::make_unique<QApplication>(argc, argv);
    const int result = consolePass(QCoreApplication::arguments());
    if (result == Updater && state().handOver)
        handedOverApplication() = std::move(app);
    return result;
}

int runUpdaterMode(int &argc, char **argv)
{
    std::unique_ptr<QApplication> app = std::move(handedOverApplication());
    if (!app) {
        setApplicationAttributes();
        app = std::make_unique<QApplication>(argc, argv);
    }
    return updaterPass();
}
