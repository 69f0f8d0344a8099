#pragma once

#include <QString>
#include <QTranslator>

// Tags every translated text with its context ("[NVTachRA] text"), to prove
// which context a message is looked up in. Install it around the call that
// makes the text, and remove it before comparing.
class ContextTagger : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        return QStringLiteral("[%1] %2").arg(QLatin1String(context), QString::fromUtf8(sourceText));
    }
};
