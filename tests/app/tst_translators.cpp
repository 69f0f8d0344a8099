/*
 * Checks which translators get installed for a given language setting, and that the texts really
 * change with them. Each test stores a language, calls loadTranslators() and then looks at two
 * things: how many of the returned translators are the program's Russian one, and what a sample
 * text comes out as. After each test the translators are removed and the sample must be English
 * again, so every test starts from the same state.
 */
#include "settingskeys.h"
#include "testmain.h"
#include "translators.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

class TestTranslators : public QObject
{
    Q_OBJECT
private:
    QString russian;
    QList<QTranslator *> installed;

    // Goes through the installed translators, and gives back the English source text when none of
    // them knows it.
    static QString sample() { return QCoreApplication::translate("NVTachRA", "Reset settings"); }
    // Counts by file path, since the list may also hold the toolkit's translator. Each comparison
    // adds 1 or 0.
    static int programTranslators(const QList<QTranslator *> &list)
    {
        int n = 0;
        for (QTranslator *t : list)
            n += t->filePath() == QLatin1String(":/lang/NVTachRA_ru_RU.qm");
        return n;
    }

private slots:
    void initTestCase()
    {
        // Takes the expected text straight from the catalogue without installing it, so the tests
        // need no copy of the Russian wording.
        QTranslator t;
        QVERIFY(t.load(QStringLiteral(":/lang/NVTachRA_ru_RU.qm")));
        russian = t.translate("NVTachRA", "Reset settings");
        QVERIFY(!russian.isEmpty());
        QVERIFY(russian != QLatin1String("Reset settings"));
    }
    void init() { tachra2test::freshSettings(); }
    void cleanup()
    {
        removeTranslators(installed);
        QCOMPARE(sample(), QStringLiteral("Reset settings"));
    }

    void byStoredLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isRussian");
        QTest::newRow("ru") << "ru" << true;
        QTest::newRow("ru_RU") << "ru_RU" << true;
        // The language part decides, not the country: ru_UA gets the ru_RU catalogue too.
        QTest::newRow("ru_UA") << "ru_UA" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("de_DE") << "de_DE" << false;
        QTest::newRow("nonsense") << "Klingon empire" << false;
    }
    void byStoredLanguage()
    {
        QFETCH(QString, code);
        QFETCH(bool, isRussian);
        QSettings().setValue(settingskeys::Language, code);
        installed = loadTranslators();
        QCOMPARE(programTranslators(installed), isRussian ? 1 : 0);
        QCOMPARE(sample(), isRussian ? russian : QStringLiteral("Reset settings"));
    }

    void givenSettingsObject()
    {
        QSettings other(tachra2test::configFolder() + QStringLiteral("/other.ini"), QSettings::IniFormat);
        other.setValue(settingskeys::Language, "ru_RU");
        // The two settings disagree on purpose: Russian can only come from the object passed in,
        // not from the default settings.
        QSettings().setValue(settingskeys::Language, "en");
        installed = loadTranslators(&other, QStringLiteral("lang"));
        QCOMPARE(programTranslators(installed), 1);
        QCOMPARE(sample(), russian);
    }

    void toolkitTranslatorComesFirst()
    {
        QSettings().setValue(settingskeys::Language, "ru_RU");
        installed = loadTranslators();
        const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(folder + QStringLiteral("/qt_ru.qm")))
            QSKIP("the toolkit's Russian translation is not installed");
        // The toolkit's translator is first and the program's last. Qt asks the most recently
        // installed translator first.
        QCOMPARE(installed.size(), 2);
        QVERIFY(installed.first()->filePath().startsWith(folder));
        QCOMPARE(installed.last()->filePath(), QStringLiteral(":/lang/NVTachRA_ru_RU.qm"));
    }

    void systemLocaleWhenUnsetOrEmpty_data()
    {
        QTest::addColumn<QVariant>("stored");
        // An invalid variant means the key is never stored. Reading a missing key also gives an
        // invalid variant, so the last comparison holds for this row as well.
        QTest::newRow("absent") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
    }
    void systemLocaleWhenUnsetOrEmpty()
    {
        QFETCH(QVariant, stored);
        if (stored.isValid())
            QSettings().setValue(settingskeys::Language, stored);
        // Taken from the machine, so the test passes under any locale: "ru_RU" is cut at the
        // underscore to "ru", and one program translator is then expected.
        const bool systemIsRussian = QLocale::system().name().section(QLatin1Char('_'), 0, 0) == QLatin1String("ru");
        installed = loadTranslators();
        QCOMPARE(programTranslators(installed), systemIsRussian ? 1 : 0);
        // Reading never writes the key.
        QCOMPARE(QSettings().value(settingskeys::Language), stored);
    }

    void otherFolder()
    {
        QSettings().setValue(settingskeys::Language, "ru");
        // The language is Russian, but the folder holds no catalogue. Only the program's
        // translators are counted, as the toolkit's may still be loaded.
        installed = loadTranslators(nullptr, QStringLiteral("nothing-here"));
        QCOMPARE(programTranslators(installed), 0);
        QCOMPARE(sample(), QStringLiteral("Reset settings"));
    }
};

TACHRA2_TEST_MAIN(TestTranslators)
#include "tst_translators.moc"
