/*
 * Defines the program's command-line options and acts on them in two rounds. answerWithoutDisplay
 * parses with a throwaway parser on a QCoreApplication and ends the process for help, version, a
 * usage error or a missing display; the first console pass then parses the arguments again and
 * calls applyStartupOptions, which stores the language in QSettings and sets the theme.
 * updaterOptionsError checks --transport and --port against --dfu in both rounds and changes
 * nothing. Options must be registered before parsing, and the application's names set before
 * QSettings() is opened.
 */
#include "startupoptions.h"

#include "outsidetext.h"
#include "presetargument.h"
#include "qmaterialicon.h"
#include "rs485line.h"
#include "runmode.h"
#include "serialports.h"
#include "settingskeys.h"
#include "settingsstore.h"
#include "theme.h"
#include "toolkitoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Used for reading the values and for wording the errors. registerStartupOptions spells the same
// names out as literals, so a rename has to change both places.
const char transportOption[] = "transport";
const char portOption[] = "port";

// A listed port, a device path or a link to one, as the line itself opens it.
bool listedPort(const QString &name)
{
    return !resolveSerialPort(name).isEmpty();
}

} // namespace

// Fills both the throwaway parser of answerWithoutDisplay and the process-wide one of the first
// console pass, so that the two accept the same options.
void registerStartupOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("NVTachRA", "Norvane Tachra2 (fw >= 2.0) configuration utility"));
    parser.addVersionOption();
    parser.addHelpOption();
    addThemeOption(parser);
    parser.addOption(QCommandLineOption({QStringLiteral("l"), QStringLiteral("lang")},
                                        QCoreApplication::translate("NVTachRA", "Set UI language to <lang>."),
                                        QStringLiteral("lang")));
    parser.addOption(QCommandLineOption({QStringLiteral("r"), QStringLiteral("reset")},
                                        QCoreApplication::translate("NVTachRA", "Reset all settings.")));
    parser.addOption(QCommandLineOption({QStringLiteral("d"), QStringLiteral("dfu")},
                                        QCoreApplication::translate("NVTachRA", "Run in DFU mode.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("transport"),
        QCoreApplication::translate("NVTachRA", "With --dfu: look for the bootloader over <transport>, usb (the "
                                                "default) or rs485."),
        QStringLiteral("transport")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("port"),
        QCoreApplication::translate("NVTachRA", "With --transport rs485: use the serial port <port> instead of the "
                                                "stored one."),
        QStringLiteral("port")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("verbose"),
        QCoreApplication::translate("NVTachRA", "Trace every serial line, USB request and flash step on the "
                                                "terminal (and for Help, Save Diagnostics).")));
}

bool verboseRequested(const QCommandLineParser &parser)
{
    return parser.isSet(QStringLiteral("verbose"));
}

void applyStartupOptions(QCommandLineParser &parser)
{
    const QString defaultLanguage = QLocale::system().name();
    QSettings settings;

    if (parser.isSet(QStringLiteral("reset"))) {
        const auto answer = QMessageBox::question(
            nullptr, QCoreApplication::translate("NVTachRA", "Reset settings"),
            QCoreApplication::translate(
                "NVTachRA", "Are you sure you want to reset <b>all</b> settings?<br>This operation cannot be undone!"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            settings.clear();
            QMessageBox::information(nullptr, QCoreApplication::translate("NVTachRA", "Reset settings"),
                                     QCoreApplication::translate("NVTachRA", "Settings have been cleared"),
                                     QMessageBox::Ok);
            // clear() took the stored language away too, so the system's is put back at once. With
            // --lang as well, the block below overwrites it.
            settings.setValue(settingskeys::Language, defaultLanguage);
        }
    }

    // --lang wins over what is stored. Otherwise the system language, such as de_DE, is written
    // only when none is stored, so that a plain start keeps the earlier choice.
    if (parser.isSet(QStringLiteral("lang")))
        settings.setValue(settingskeys::Language, parser.value(QStringLiteral("lang")));
    else if (!settings.contains(settingskeys::Language))
        settings.setValue(settingskeys::Language, defaultLanguage);
    // After the last write, so that one sync covers both the reset and the language.
    settingsstore::sync(settings);

    setupTheme(parser);
    QMaterialIcon::instance()->setDarkTheme(isDarkTheme());
}

bool dfuRequested(const QCommandLineParser &parser)
{
    return parser.isSet(QStringLiteral("dfu"));
}

void answerWithoutDisplay(int argc, char **argv, void (*identity)())
{
    // The widget application loads the platform plugin, which aborts the
    // process where there is no display; answering the command line needs
    // none.
    QCoreApplication app(argc, argv);
    // Before any message or setting: the errors below quote applicationName(), and
    // updaterOptionsError opens QSettings(), which finds its store by the organization and
    // application names.
    identity();
    QCommandLineParser parser;
    registerStartupOptions(parser);
    registerPresetArgument(parser);
    // The full list is kept for displayAvailable, which looks for -platform and -display. The
    // parser gets a filtered copy, as it would end the process on them as unknown options.
    const QStringList arguments = QCoreApplication::arguments();
    // Prints help or version, or the error for a bad option, and ends the
    // process there.
    parser.process(withoutToolkitOptions(arguments));
    const QString error = updaterOptionsError(parser);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(error));
        std::exit(EXIT_FAILURE);
    }
    if (!displayAvailable(arguments)) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QCoreApplication::translate(
                         "NVTachRA", "No display: Tachra2 needs a graphical session; use tachra2-cli on a terminal")));
        std::exit(EXIT_FAILURE);
    }
}

QString requestedTransport(const QCommandLineParser &parser)
{
    // --transport RS485 gives rs485, so callers can compare with the plain constants.
    return parser.isSet(QLatin1String(transportOption)) ? parser.value(QLatin1String(transportOption)).toLower()
                                                        : QString::fromLatin1(transport::usb);
}

QString requestedPort(const QCommandLineParser &parser)
{
    // Empty both without --port and for --port=, so updaterOptionsError asks isSet() to tell the
    // two apart.
    return parser.value(QLatin1String(portOption));
}

QString updaterOptionsError(const QCommandLineParser &parser)
{
    const bool transportSet = parser.isSet(QLatin1String(transportOption));
    const bool portSet = parser.isSet(QLatin1String(portOption));
    // --port alone gives "'--port' needs '--dfu'."; with both options set, only --transport is
    // named.
    if ((transportSet || portSet) && !dfuRequested(parser))
        return QCoreApplication::translate("NVTachRA", "'--%1' needs '--dfu'.")
            .arg(QLatin1String(transportSet ? transportOption : portOption));

    const QString transport = requestedTransport(parser);
    if (transport != QLatin1String(transport::usb) && transport != QLatin1String(transport::rs485))
        return QCoreApplication::translate("NVTachRA", "Unknown transport '%1'; use usb or rs485.")
            .arg(outsideText(parser.value(QLatin1String(transportOption))));
    if (transport == QLatin1String(transport::usb)) {
        if (portSet)
            return QCoreApplication::translate("NVTachRA", "'--port' needs '--transport rs485'.");
        return QString();
    }

    // A given --port replaces the stored one even when it is empty: --port= ends in the message
    // below and does not fall back to the settings.
    const QString port = portSet ? requestedPort(parser) : rs485::read(QSettings()).port;
    if (port.isEmpty())
        return QCoreApplication::translate("NVTachRA", "No RS485 port: name one with '--port', or choose it in the "
                                                       "console under Tools, Firmware Upgrade over RS485.");
    // The stored port is checked like a typed one: a device unplugged since it was stored is an
    // error here.
    if (!listedPort(port))
        return QCoreApplication::translate("NVTachRA", "Serial port '%1' not found.").arg(outsideText(port));
    return QString();
}
