#pragma once

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>

// Tells whether a text shown on screen still holds an English text of the
// translation catalogue. Placeholders (%1, %2, ...) may stand for anything,
// so each source becomes a pattern of its literal pieces.
class EnglishFinder
{
public:
    bool load(const QString &catalogue)
    {
        QFile f(catalogue);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader r(&f);
        QString context, source;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            if (r.name() == QLatin1String("name"))
                context = r.readElementText();
            else if (r.name() == QLatin1String("source"))
                source = r.readElementText();
            else if (r.name() == QLatin1String("translation"))
                add(context, source, r.readElementText());
        }
        return !r.hasError() && !m_entries.isEmpty();
    }

    int size() const { return m_entries.size(); }

    // "context: source" of the first English text found in shown, or empty.
    QString find(const QString &shown) const
    {
        const QString text = plain(shown);
        for (const Entry &e : m_entries)
            if (e.pattern.match(text).hasMatch())
                return e.context + QStringLiteral(": ") + e.source;
        return QString();
    }

    static QString plain(const QString &text)
    {
        return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    }

private:
    struct Entry
    {
        QString context, source;
        QRegularExpression pattern;
    };

    void add(const QString &context, const QString &source, const QString &translation)
    {
        const QString src = plain(source);
        if (!src.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
            return;
        QStringList pieces;
        for (const QString &piece : src.split(QRegularExpression(QStringLiteral("%\\d+"))))
            if (piece.trimmed().size() >= 3)
                pieces << QRegularExpression::escape(piece);
        if (pieces.isEmpty())
            return;
        // Short words only count as a whole text: "Open" inside "Opened ..."
        // is no proof of anything.
        const bool whole = src.size() < 6 && pieces.size() == 1 && !src.contains(QLatin1Char('%'));
        const QString body = pieces.join(QStringLiteral(".*"));
        QRegularExpression pattern(whole ? QStringLiteral("^\\s*") + body + QStringLiteral("\\s*$") : body,
                                   QRegularExpression::DotMatchesEverythingOption);
        // Names and technical words that Russian keeps as they are
        // ("Tachra2", "DFU Files") cannot be told apart on screen.
        if (pattern.match(plain(translation)).hasMatch())
            return;
        m_entries.push_back({context, source, pattern});
    }

    QList<Entry> m_entries;
};
