/*
 * Picks a language code from the settings or the system locale, then installs up to two
 * translators for it, Qt's own and one from the resource folder. Only those that loaded enter the
 * returned list, which removeTranslators() later uninstalls and frees.
 */
#include "translators.h"

#include "settingskeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

QList<QTranslator *> loadTranslators(QSettings *settings, const QString &folder)
{
    const QString system = QLocale::system().name();

    QString code;
    if (settings) {
        code = settings->value(settingskeys::Language, system).toString();
    } else {
        QSettings own(QCoreApplication::organizationName(), QCoreApplication::applicationName());
        code = own.value(settingskeys::Language, system).toString();
    }
    // The default given to value() covers only a missing key; a key stored empty ends up here.
    if (code.isEmpty())
        code = system;
    return loadTranslatorsFor(code, folder);
}

QList<QTranslator *> loadTranslatorsFor(const QString &code, const QString &folder)
{
    QList<QTranslator *> installed;
    auto *toolkit = new QTranslator;
    if (toolkit->load(QStringLiteral("qt_") + code, QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        // Installed before the program's translator because Qt searches the latest one first, so
        // the program's texts win.
        QCoreApplication::installTranslator(toolkit);
        installed << toolkit;
    } else {
        delete toolkit;
    }

    // Only the language part selects the file: "ru_RU" gives "ru" and the pattern "*_ru*.qm", of
    // which the first by name is loaded.
    const QString lang = code.section(QLatin1Char('_'), 0, 0);
    const QString dir = QStringLiteral(":/%1").arg(folder);
    const QStringList files = QDir(dir).entryList({QStringLiteral("*_%1*.qm").arg(lang)}, QDir::Files, QDir::Name);
    if (!files.isEmpty()) {
        auto *program = new QTranslator;
        if (program->load(QStringLiteral(":/%1/%2").arg(folder, files.first()))) {
            QCoreApplication::installTranslator(program);
            installed << program;
        } else {
            delete program;
        }
    }
    return installed;
}

void removeTranslators(QList<QTranslator *> &translators)
{
    for (QTranslator *t : qAsConst(translators)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    translators.clear();
}
