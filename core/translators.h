#pragma once

#include <QList>
#include <QString>

class QSettings;
class QTranslator;

// Installs the toolkit's and the program's translators for the language
// stored under "UI/Language" (the system locale when none is stored). The
// caller owns the list and hands it to removeTranslators when its window is
// gone.
QList<QTranslator *> loadTranslators(QSettings *settings = nullptr, const QString &folder = QStringLiteral("lang"));

// The same for the language code given ("ru_RU", "ru"; "en" or an unknown
// one installs none of the program's).
QList<QTranslator *> loadTranslatorsFor(const QString &code, const QString &folder = QStringLiteral("lang"));

void removeTranslators(QList<QTranslator *> &translators);
