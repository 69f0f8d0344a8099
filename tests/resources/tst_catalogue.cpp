/*
 * Streams once through the Russian .ts file and counts the parts of its contexts and messages.
 * Start elements raise or reset the counters, and the matching end elements check them, so a
 * failure names the block in which it was found. Each context must have one name, and each message
 * one source and one non-empty translation.
 */
#include "testmain.h"

#include <QFile>
#include <QXmlStreamReader>

// Several branches add whole contexts to the translation source at the same
// place, and a line-wise merge can splice two of them into one. A spliced
// catalogue still compiles, silently losing texts; this catches it.
class tst_Catalogue : public QObject
{
    Q_OBJECT
private slots:
    void everyMessageIsWhole();
};

void tst_Catalogue::everyMessageIsWhole()
{
    QFile file(qEnvironmentVariable("TACHRA2_SOURCE_DIR") + QStringLiteral("/resources/lang/NVTachRA_ru_RU.ts"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QXmlStreamReader xml(&file);
    int contexts = 0;
    int messages = 0;
    // These count within the current block only: names restarts at each context, the other two at
    // each message.
    int names = 0, sources = 0, translations = 0;
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef n = xml.name();
            if (n == QLatin1String("context")) {
                ++contexts;
                names = 0;
            } else if (n == QLatin1String("name")) {
                ++names;
                context = xml.readElementText();
            } else if (n == QLatin1String("message")) {
                ++messages;
                sources = translations = 0;
            } else if (n == QLatin1String("source")) {
                ++sources;
            } else if (n == QLatin1String("translation")) {
                ++translations;
                // With its default behaviour readElementText raises a reader error on a child
                // element, so a translation with nested forms would not pass here.
                const QString t = xml.readElementText();
                QVERIFY2(!t.isEmpty(), qPrintable(context + QStringLiteral(": empty translation")));
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("message")) {
                const QString where = QStringLiteral("%1, message %2").arg(context).arg(messages);
                // If a merge drops the border between two messages, the joined one arrives here
                // with two sources.
                QVERIFY2(sources == 1, qPrintable(where + QStringLiteral(": sources ") + QString::number(sources)));
                QVERIFY2(translations == 1,
                         qPrintable(where + QStringLiteral(": translations ") + QString::number(translations)));
            } else if (xml.name() == QLatin1String("context")) {
                QVERIFY2(names == 1, qPrintable(QStringLiteral("context %1 has %2 names").arg(contexts).arg(names)));
            }
        }
    }
    // atEnd() is also true after a parse error, so without this a file broken halfway would pass
    // on its first half.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // A well-formed file without contexts or messages would otherwise pass, as no check in the
    // loop would run.
    QVERIFY(contexts > 0);
    QVERIFY(messages > 0);
}

TACHRA2_CORE_TEST_MAIN(tst_Catalogue)
#include "tst_catalogue.moc"
