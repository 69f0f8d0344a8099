/*
 * Tests how the application decides between light and dark and what it then changes. The decision
 * comes from the window colour of the current palette or from --force-dark, is made once and is
 * remembered, so init() must reset it along with style, palette and style sheet. The set-up tests
 * go from parsed arguments through setupTheme() to the visible look, and also check that the look
 * can be applied again. The remaining ones call applyDarkPalette() directly and compare its
 * colours role by role.
 */
#include "testmain.h"
#include "theme.h"

#include <QCommandLineParser>
#include <QStyle>

class TestTheme : public QObject
{
    Q_OBJECT
private:
    // Taken once before a case can change the palette; init() and reapplyCoversLaterPasses()
    // return to it.
    QPalette platformPalette;
    QString platformStyle;

    static void setWindowColour(const QColor &c)
    {
        QPalette p = QApplication::palette();
        // Without a group, setColor() changes the role in the active, inactive and disabled group
        // alike; the other roles keep their colours.
        p.setColor(QPalette::Window, c);
        QApplication::setPalette(p);
    }
    static bool parse(QCommandLineParser &parser, const QStringList &args)
    {
        addThemeOption(parser);
        // The parser skips the first argument as the program name, so one has to be put in front
        // of the options under test.
        return parser.parse(QStringList{QStringLiteral("tachra2")} + args);
    }
    // The style under the tooltip style sheet (which wraps it).
    static QString baseStyle()
    {
        // Clearing the sheet removes Qt's wrapper, so the class name read next is that of the real
        // style. The sheet is put back afterwards, since callers go on to compare it.
        const QString sheet = qApp->styleSheet();
        qApp->setStyleSheet(QString());
        const QString name = QString::fromLatin1(QApplication::style()->metaObject()->className());
        qApp->setStyleSheet(sheet);
        return name;
    }
    static bool looksDark()
    {
        // Palette, tooltip sheet and style must agree, so a dark look applied only in part counts
        // as not dark.
        return QApplication::palette().color(QPalette::Active, QPalette::Window) == QColor(53, 53, 53) &&
               qApp->styleSheet().contains(QLatin1String("QToolTip")) && baseStyle() == QLatin1String("QFusionStyle");
    }

private slots:
    void initTestCase()
    {
        platformPalette = QApplication::palette();
        // The offscreen platform's own style; never Fusion, so that the
        // switch shows.
        platformStyle = QStringLiteral("Windows");
    }
    void init()
    {
        // Each case starts as a new process on a light desktop would.
        QApplication::setStyle(platformStyle);
        // Comes after the style change, so that the saved palette is the one left in force.
        QApplication::setPalette(platformPalette);
        qApp->setStyleSheet(QString());
        resetThemeState();
    }

    void detectionThreshold_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light grey") << QColor(239, 239, 239) << false;
        QTest::newRow("dark grey") << QColor(53, 53, 53) << true;
        // The rows agree with Qt's qGray(), (11 r + 16 g + 5 b) / 32 in whole numbers, held
        // against a limit of 100. Green 200 gives exactly 100 and is light, green 199 gives 99 and
        // is dark, and full red gives only 87.
        QTest::newRow("exactly at the limit") << QColor(100, 100, 100) << false;
        QTest::newRow("one step below") << QColor(99, 100, 100) << true;
        QTest::newRow("green weighs most") << QColor(0, 200, 0) << false;
        QTest::newRow("green just below") << QColor(0, 199, 0) << true;
        QTest::newRow("pure red is dark") << QColor(255, 0, 0) << true;
        QTest::newRow("blue weighs least") << QColor(0, 0, 255) << true;
        QTest::newRow("white") << QColor(Qt::white) << false;
    }
    void detectionThreshold()
    {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        setWindowColour(window);
        QCOMPARE(detectDarkPalette(), dark);
        // detectDarkPalette() judges the palette as it is now, while isDarkTheme() answers from
        // memory; the reset makes it decide again for this row's colour.
        resetThemeState();
        QCOMPARE(isDarkTheme(), dark);
    }

    void decisionIsMadeOnce()
    {
        setWindowColour(QColor(239, 239, 239));
        // This first question settles the answer; the dark palette set after it must go unnoticed.
        QVERIFY(!isDarkTheme());
        // A later application object with a dark palette does not change it.
        setWindowColour(QColor(53, 53, 53));
        QVERIFY(!isDarkTheme());
    }

    void setupTheme_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light desktop") << QColor(239, 239, 239) << QStringList() << false;
        QTest::newRow("dark desktop") << QColor(53, 53, 53) << QStringList() << true;
        QTest::newRow("forced on light desktop") << QColor(239, 239, 239) << QStringList{"--force-dark"} << true;
        // The desktop is darker than the theme's own 53, so looksDark() passes only if the theme's
        // palette really replaces it.
        QTest::newRow("forced on dark desktop") << QColor(30, 30, 30) << QStringList{"--force-dark"} << true;
    }
    // This slot hides the free function of the same name, hence the :: in the call below.
    void setupTheme()
    {
        QFETCH(QColor, window);
        QFETCH(QStringList, args);
        QFETCH(bool, dark);
        setWindowColour(window);
        QCommandLineParser parser;
        QVERIFY(parse(parser, args));
        ::setupTheme(parser);
        QCOMPARE(isDarkTheme(), dark);
        QCOMPARE(looksDark(), dark);
        // A light result must leave the desktop's palette alone, so the window colour set above
        // has to survive.
        if (!dark)
            QCOMPARE(QApplication::palette().color(QPalette::Window), window);
    }

    void forceDarkIsHelped()
    {
        QCommandLineParser parser;
        addThemeOption(parser);
        QVERIFY(parser.helpText().contains(QLatin1String("--force-dark")));
        QVERIFY(parser.helpText().contains(QLatin1String("Force the application to use the dark theme.")));
        // The option is a plain switch: giving it a value is a parse error.
        QVERIFY(!parser.parse({QStringLiteral("t"), QStringLiteral("--force-dark=1")}));
    }

    void reapplyCoversLaterPasses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << QStringList() << false;
        QTest::newRow("forced dark") << QStringList{"--force-dark"} << true;
    }
    void reapplyCoversLaterPasses()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, dark);
        QCommandLineParser parser;
        QVERIFY(parse(parser, args));
        ::setupTheme(parser);
        // A new pass starts with the platform's look again.
        QApplication::setStyle(platformStyle);
        QApplication::setPalette(platformPalette);
        qApp->setStyleSheet(QString());
        // No parser is passed, so the choice made by setupTheme() has to be remembered. In the
        // forced row the palette is light again by now, and looking at it afresh would give the
        // wrong answer.
        reapplyTheme();
        QCOMPARE(looksDark(), dark);
        QCOMPARE(isDarkTheme(), dark);
    }

    void darkPaletteRoles_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("colour");
        const QColor grey(53, 53, 53), blue(42, 130, 218), dim(128, 128, 128);
        const struct
        {
            QPalette::ColorRole role;
            QColor colour;
        } everywhere[] = {
            {QPalette::Window, grey},      {QPalette::Base, QColor(25, 25, 25)},   {QPalette::AlternateBase, grey},
            {QPalette::ToolTipBase, blue}, {QPalette::ToolTipText, Qt::white},     {QPalette::Link, blue},
            {QPalette::Highlight, blue},   {QPalette::HighlightedText, Qt::black},
        };
        const char *groupNames[] = {"active", "disabled", "inactive"};
        const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Disabled, QPalette::Inactive};
        // Eight roles in three groups give 24 rows, as these colours do not depend on the group.
        for (const auto &e : everywhere)
            for (int g = 0; g < 3; ++g)
                QTest::addRow("%s %d", groupNames[g], int(e.role)) << int(groups[g]) << int(e.role) << e.colour;
        // Set for every group, then overridden in one.
        QTest::newRow("active button") << int(QPalette::Active) << int(QPalette::Button) << QColor(64, 64, 64);
        QTest::newRow("inactive button") << int(QPalette::Inactive) << int(QPalette::Button) << grey;
        QTest::newRow("disabled button") << int(QPalette::Disabled) << int(QPalette::Button) << grey;
        // The text roles are white except when disabled, where they are dimmed.
        for (QPalette::ColorRole r : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
            QTest::addRow("active %d", int(r) + 100) << int(QPalette::Active) << int(r) << QColor(Qt::white);
            QTest::addRow("inactive %d", int(r) + 100) << int(QPalette::Inactive) << int(r) << QColor(Qt::white);
            QTest::addRow("disabled %d", int(r) + 100) << int(QPalette::Disabled) << int(r) << dim;
        }
        QTest::newRow("disabled light") << int(QPalette::Disabled) << int(QPalette::Light) << grey;
    }
    void darkPaletteRoles()
    {
        QFETCH(int, group);
        QFETCH(int, role);
        QFETCH(QColor, colour);
        // Called directly, so the colours are checked without a parser or a theme decision.
        applyDarkPalette();
        QCOMPARE(QApplication::palette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), colour);
    }

    void darkLookAsAWhole()
    {
        applyDarkPalette();
        QCOMPARE(baseStyle(), QStringLiteral("QFusionStyle"));
        // The whole sheet is compared, so a change of wording there must be repeated here. Its
        // background #2a82da is 42, 130, 218, the same blue the palette uses for tooltips and
        // highlights.
        QCOMPARE(qApp->styleSheet(),
                 QStringLiteral("QToolTip { color: #ffffff; background-color: #2a82da; border: 1px solid #f0f0f0; "
                                "border-radius: 2px; }"));
        // A widget created afterwards paints with the dark window colour.
        QWidget w;
        QCOMPARE(w.palette().color(QPalette::Window), QColor(53, 53, 53));
    }
};

TACHRA2_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
