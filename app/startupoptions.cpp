#include "startupoptions.h"

#include "qmaterialicon.h"
#include "theme.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>

namespace {

const char languageKey[] = "UI/Language";

} // namespace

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
            settings.setValue(QLatin1String(languageKey), defaultLanguage);
        }
    }

    if (parser.isSet(QStringLiteral("lang")))
        settings.setValue(QLatin1String(languageKey), parser.value(QStringLiteral("lang")));
    else if (!settings.contains(QLatin1String(languageKey)))
        settings.setValue(QLatin1String(languageKey), defaultLanguage);
    settings.sync();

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
    // process where there is no display; printing help needs none.
    QCoreApplication app(argc, argv);
    identity();
    QCommandLineParser parser;
    registerStartupOptions(parser);
    // A line this parser rejects may still hold the toolkit's own options
    // (-platform, -style), which only the widget application takes out; the
    // console pass reports whatever is left wrong, as it always has.
    if (!parser.parse(QCoreApplication::arguments()))
        return;
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
}
