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

void removeTranslators(QList<QTranslator *> &translators);
