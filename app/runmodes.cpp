#include "runmodes.h"

#include "dfuloop.h"
#include "nvtachra.h"
#include "presetargument.h"
#include "qmaterialicon.h"
#include "startupoptions.h"
#include "theme.h"
#include "translators.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <memory>

namespace {

struct StartupState
{
    std::unique_ptr<QCommandLineParser> parser = std::make_unique<QCommandLineParser>();
    bool firstPass = true;
};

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
    QCoreApplication::setOrganizationName(QStringLiteral("Norvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tachra2"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.2.0"));
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tachra2.ico")));
}

QStringList bootloaderProducts()
{
    return {QStringLiteral("PX DFU"), QStringLiteral("NV DFU MS"), QStringLiteral("DFU HID Link"),
            QStringLiteral("NV DFU Interface")};
}

QCommandLineParser &commandLine()
{
    return *state().parser;
}

void resetRunModeState()
{
    state().parser = std::make_unique<QCommandLineParser>();
    state().firstPass = true;
    resetThemeState();
}

int consolePass(const QStringList &arguments)
{
    setApplicationIdentity();
    refreshIconFont();

    QCommandLineParser &parser = commandLine();
    if (state().firstPass) {
        state().firstPass = false;
        registerStartupOptions(parser);
        registerPresetArgument(parser);
        // Prints help or version, or the error for an unknown option, and
        // ends the process there.
        parser.process(arguments);
        applyStartupOptions(parser);
    } else {
        reapplyTheme();
    }

    // Checked on every pass, so that a process started for the updater never
    // shows the console, even when the updater hands back to it.
    if (dfuRequested(parser))
        return Updater;

    QList<QTranslator *> translators = loadTranslators();
    int result = Exit;
    {
        NVTachRA window;
        window.show();
        window.loadPresetWhenConnected(presetArgument(parser));
        QApplication::exec();
        result = window.nextMode;
    }
    removeTranslators(translators);
    return result;
}

int updaterPass()
{
    setApplicationIdentity();
    QList<QTranslator *> translators = loadTranslators();
    const int result = runDfuLoop(QStringLiteral("usb"), bootloaderProducts());
    removeTranslators(translators);
    return result;
}

// Attributes are read when an application object is built, and every pass
// builds a new one, so they are set again before each.
static void setHighDpiAttributes()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

int runConsoleMode(int &argc, char **argv)
{
    setHighDpiAttributes();
    QApplication app(argc, argv);
    return consolePass(QCoreApplication::arguments());
}

int runUpdaterMode(int &argc, char **argv)
{
    setHighDpiAttributes();
    QApplication app(argc, argv);
    return updaterPass();
}
