/*
 * Compares the texts that lupdate finds in the source folders with the finished entries of the
 * committed catalogue. scan runs lupdate into a temporary .ts file, and read parses that file and
 * the catalogue alike, so both sides become lists of Message. untranslated then matches them by
 * key and returns the gaps. The same chain runs on a small generated source with known gaps, which
 * shows that it can fail. It needs TACHRA2_LUPDATE to name the tool and TACHRA2_SOURCE_DIR to name
 * the tree.
 */
#include "testmain.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

// Every text that the program marks for translation must have a finished
// Russian translation in the committed catalogue.
class TestTranslations : public QObject
{
    Q_OBJECT
private:
    // One entry of a .ts file. type is the translation's attribute of that name and is empty for a
    // finished text; translation is also empty when a plural form is blank.
    struct Message
    {
        QString context, source, comment, translation, type;
    };

    // The separator keeps the parts from running together: without it, context "ab" with source
    // "c" would equal context "a" with source "bc". The comment belongs to the key because the
    // same text may be marked twice with different comments.
    static QString key(const Message &m) { return m.context + QChar(0x1f) + m.source + QChar(0x1f) + m.comment; }

    // Reads every <message> of a catalogue, context blocks with the same
    // name included.
    static QList<Message> read(const QByteArray &xml, QString *error)
    {
        QList<Message> messages;
        QXmlStreamReader r(xml);
        QString context;
        Message m;
        bool inMessage = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const auto name = r.name();
                if (name == QLatin1String("context")) {
                    // Cleared at each context, so a block without a name cannot pass on the name
                    // of the previous one.
                    context.clear();
                } else if (name == QLatin1String("name") && !inMessage) {
                    context = r.readElementText();
                } else if (name == QLatin1String("message")) {
                    inMessage = true;
                    // A fresh Message keeps a missing element empty instead of leaving the
                    // previous message's value in it.
                    m = Message();
                    m.context = context;
                } else if (inMessage && name == QLatin1String("source")) {
                    m.source = r.readElementText();
                } else if (inMessage && name == QLatin1String("comment")) {
                    m.comment = r.readElementText();
                } else if (inMessage && name == QLatin1String("translation")) {
                    // Attributes belong to the start element, so the type must be read before the
                    // loop moves the reader on.
                    m.type = r.attributes().value(QLatin1String("type")).toString();
                    // Plural forms: every form must be there.
                    QString text;
                    bool emptyForm = false;
                    // Collects the text by hand, because readElementText would by default raise an
                    // error on numerusform children. The atEnd test stops the loop when the file
                    // breaks off inside a translation.
                    while (!(r.isEndElement() && r.name() == QLatin1String("translation")) && !r.atEnd()) {
                        r.readNext();
                        if (r.isCharacters())
                            text += r.text();
                        if (r.isStartElement() && r.name() == QLatin1String("numerusform")) {
                            // This leaves the reader on the form's own end tag, so the loop goes
                            // on to the next form.
                            const QString form = r.readElementText();
                            emptyForm |= form.trimmed().isEmpty();
                            text += form;
                        }
                    }
                    // One blank form empties the whole translation, so a text with forms "a", ""
                    // and "c" counts as untranslated. Trimming does the same for a text of spaces
                    // only.
                    m.translation = emptyForm ? QString() : text.trimmed();
                }
            } else if (r.isEndElement() && r.name() == QLatin1String("message")) {
                inMessage = false;
                // Added at the end tag whether or not a translation was seen, so that incomplete
                // messages reach untranslated too.
                messages << m;
            }
        }
        // error is written only on failure, so a caller can pass the same string to several calls.
        // The messages read before the error are still returned, so callers must look at error
        // before using the list.
        if (r.hasError() && error)
            *error = r.errorString();
        return messages;
    }

    // Texts the code under folders marks for translation, as lupdate sees them.
    static QList<Message> scan(const QStringList &folders, QString *error)
    {
        // The folder is deleted when the function returns, so the result has to be read before
        // then.
        QTemporaryDir out;
        const QString ts = out.filePath(QStringLiteral("scan.ts"));
        QProcess lupdate;
        // Puts lupdate's error output into what readAll returns, and so into the failure message.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // The output starts from a new file, so it holds just what the folders mark now. Locations
        // are left out, as nothing here compares them.
        lupdate.start(qEnvironmentVariable("TACHRA2_LUPDATE"),
                      QStringList{QStringLiteral("-silent"), QStringLiteral("-recursive"),
                                  QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                                  QStringLiteral("none")} +
                          folders + QStringList{QStringLiteral("-ts"), ts});
        // waitForFinished is false both on a timeout and when the program did not start; the exit
        // code covers a run that ended in failure.
        if (!lupdate.waitForFinished(60000) || lupdate.exitCode() != 0) {
            *error = QStringLiteral("lupdate failed: ") + QString::fromLocal8Bit(lupdate.readAll());
            return {};
        }
        QFile f(ts);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("lupdate wrote nothing");
            return {};
        }
        return read(f.readAll(), error);
    }

    // The marked texts that the catalogue lacks or has not finished.
    static QStringList untranslated(const QList<Message> &marked, const QList<Message> &catalogue)
    {
        // Only entries with no type and some text count as done, so unfinished ones, or any others
        // that carry a type, are treated as absent.
        QSet<QString> done;
        for (const Message &m : catalogue)
            if (m.type.isEmpty() && !m.translation.isEmpty())
                done.insert(key(m));
        QStringList missing;
        for (const Message &m : marked)
            if (!done.contains(key(m)))
                missing << m.context + QStringLiteral(": ") + m.source;
        // The report leaves the comment out, so two gaps that differ only in it would appear as
        // the same line.
        missing.removeDuplicates();
        return missing;
    }

    static QString writeSource(QTemporaryDir &dir, const QByteArray &code)
    {
        // The file is closed, and its bytes are flushed, when f goes out of scope, so lupdate sees
        // the complete source. The caller owns dir and must keep it until the scan is over.
        QFile f(dir.filePath(QStringLiteral("sample.cpp")));
        f.open(QIODevice::WriteOnly);
        f.write(code);
        return dir.path();
    }

private slots:
    // A failure in initTestCase skips the other tests, so a wrong tool path is reported once and
    // plainly.
    void initTestCase() { QVERIFY(QFile::exists(qEnvironmentVariable("TACHRA2_LUPDATE"))); }

    void catalogueCoversTheProgram()
    {
        const QString root = qEnvironmentVariable("TACHRA2_SOURCE_DIR");
        QStringList folders;
        // Folders that do not exist are left out, so that lupdate is not given a path it cannot
        // read.
        for (const char *f : {"app", "cli", "console", "curve", "serial", "dfu", "hid", "updater", "widgets"})
            if (QDir(root + QLatin1Char('/') + QLatin1String(f)).exists())
                folders << root + QLatin1Char('/') + QLatin1String(f);
        QString error;
        const QList<Message> marked = scan(folders, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Without marked texts nothing could be missing, and the test would pass without comparing
        // anything.
        QVERIFY(!marked.isEmpty());

        QFile catalogue(root + QStringLiteral("/resources/lang/NVTachRA_ru_RU.ts"));
        QVERIFY(catalogue.open(QIODevice::ReadOnly));
        const QList<Message> translations = read(catalogue.readAll(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList missing = untranslated(marked, translations);
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("Untranslated:\n  ") + missing.join(QStringLiteral("\n  "))));
    }

    // The check itself, on a small sample, so that it cannot pass by
    // finding nothing.
    void checkFindsGaps_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QStringList>("missing");
        const QByteArray head(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"ru_RU\">\n");
        // The reader turns &lt;b&gt; back into <b>, so this matches the text in the sample source
        // and tests the escaping along the way.
        const QByteArray done("<context><name>Ctx</name><message><source>Done &lt;b&gt;text&lt;/b&gt;</source>"
                              "<translation>Готово</translation></message></context>\n");
        // Ctx appears in two blocks, and both must count. Together with Other they cover all three
        // marked texts.
        QTest::newRow("complete, split over two blocks")
            << head + done +
                   "<context><name>Ctx</name><message><source>Open</source><translation>Открыть</translation>"
                   "</message></context>\n<context><name>Other</name><message><source>Open</source>"
                   "<translation>Открыть</translation></message></context></TS>\n"
            << QStringList();
        // The translation of "Open" under Other must not stand in for the one under Ctx.
        QTest::newRow("missing text") << head + done +
                                             "<context><name>Other</name><message><source>Open</source>"
                                             "<translation>Открыть</translation></message></context></TS>\n"
                                      << QStringList{"Ctx: Open"};
        // Ctx2 starts with the name that is wanted, so a match on part of a context would wrongly
        // accept it.
        QTest::newRow("wrong context") << head + done +
                                              "<context><name>Ctx2</name><message><source>Open</source>"
                                              "<translation>Открыть</translation></message></context>"
                                              "<context><name>Other</name><message><source>Open</source>"
                                              "<translation>Открыть</translation></message></context></TS>\n"
                                       << QStringList{"Ctx: Open"};
        // Neither entry for "Open" under Ctx counts: the first carries a type, and the second has
        // no translation element, so its type and its text are both empty.
        QTest::newRow("unfinished") << head + done +
                                           "<context><name>Ctx</name><message><source>Open</source>"
                                           "<translation type=\"unfinished\">Открыть</translation></message>"
                                           "<message><source>Open</source></message></context>"
                                           "<context><name>Other</name><message><source>Open</source>"
                                           "<translation>Открыть</translation></message></context></TS>\n"
                                    << QStringList{"Ctx: Open"};
        // A translation of two spaces is trimmed to nothing, and Other has no messages, so two
        // gaps are expected, in the order of the marked texts.
        QTest::newRow("empty") << head + done +
                                      "<context><name>Ctx</name><message><source>Open</source>"
                                      "<translation>  </translation></message></context>"
                                      "<context><name>Other</name></context></TS>\n"
                               << QStringList{"Ctx: Open", "Other: Open"};
    }
    void checkFindsGaps()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QStringList, missing);
        QTemporaryDir dir;
        // Three texts are marked in two ways, through translate and through QT_TRANSLATE_NOOP, and
        // "Open" is used in both contexts. The code is only scanned by lupdate, not compiled.
        const QString folder = writeSource(dir, "#include <QCoreApplication>\n"
                                                "void f() {\n"
                                                "  QCoreApplication::translate(\"Ctx\", \"Done <b>text</b>\");\n"
                                                "  QCoreApplication::translate(\"Ctx\", \"Open\");\n"
                                                "  QT_TRANSLATE_NOOP(\"Other\", \"Open\");\n"
                                                "}\n");
        QString error;
        const QList<Message> marked = scan({folder}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Shows that lupdate recognised each of the marked texts, so that an empty list of gaps
        // means they are translated rather than overlooked.
        QCOMPARE(marked.size(), 3);
        const QList<Message> translations = read(catalogue, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(untranslated(marked, translations), missing);
    }
};

TACHRA2_CORE_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
