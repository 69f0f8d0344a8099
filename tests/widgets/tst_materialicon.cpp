/*
 * Tests the icon font from its name table to the painted pixel: parsing lines of name and hex
 * code, looking up codepoints, the colours of the light and dark theme, and the engine that paints
 * a glyph for a given mode and state. Most painting checks build an icon from a filled square
 * glyph and read its middle pixel, which then is the glyph's colour. The cases share the one
 * QMaterialIcon instance and the application palette; init() resets the palette and theme colours,
 * while a case that changes the table or the font itself undoes that before it ends.
 */
#include "qfonticonengine.h"
#include "qmaterialicon.h"
#include "testmain.h"

#include <QAction>
#include <QBuffer>
#include <QFontDatabase>
#include <QPainter>
#include <QToolButton>

using CodepointTable = QHash<QString, uint>;
// Lets the table travel in a QVariant, as a test data column needs. The alias is required because
// the comma in QHash<QString, uint> would split the macro's argument.
Q_DECLARE_METATYPE(CodepointTable)

class TestMaterialIcon : public QObject
{
    Q_OBJECT
private:
    // The palette from before the first case; init() puts it back because paletteModes() and
    // others replace it.
    QPalette platformPalette;

    // The colour in the middle of a filled square glyph.
    static QColor centre(const QIcon &icon, QIcon::Mode mode, QIcon::State state)
    {
        // At this size pixel 32,32 lies well inside the square, away from blended edges. A glyph
        // that is blank in the middle gives alpha 0 there instead.
        const QImage image = icon.pixmap(QSize(64, 64), mode, state).toImage();
        return image.pixelColor(32, 32);
    }
    // The default is an invalid QColor, which stands for no colour given; the icon then takes the
    // base colour.
    static QIcon square(const QColor &colour = QColor()) { return QMaterialIcon::icon(QStringLiteral("stop"), colour); }

private slots:
    void initTestCase()
    {
        platformPalette = QApplication::palette();
        // Nothing has set a theme yet: the constructor's colours.
        QMaterialIcon *icons = QMaterialIcon::instance();
        // This check only works here: initTestCase() runs before the first init(), whose
        // setDarkTheme() call replaces the constructor's colours.
        QVERIFY(icons->fresh);
        const QVector<QColor> expected{QColor(Qt::black), QColor(Qt::green), QColor(Qt::green), QColor(Qt::darkYellow),
                                       QColor(Qt::red)};
        QCOMPARE(icons->colors, expected);
        QCOMPARE(icons->base(), QColor(Qt::black));
    }
    void init()
    {
        QApplication::setPalette(platformPalette);
        // Also undoes what an earlier case left in the shared instance, such as the blue base of
        // baseProperty() or the dark colours of iconColours().
        QMaterialIcon::instance()->setDarkTheme(false);
    }

    void fontIsRegistered()
    {
        QMaterialIcon *icons = QMaterialIcon::instance();
        // QFontDatabase hands out ids from 0 upwards and reports a failed load as -1.
        QVERIFY(icons->fontId >= 0);
        QVERIFY(!icons->families.isEmpty());
        QCOMPARE(QFontDatabase::applicationFontFamilies(icons->fontId), icons->families);
        // A loose lower bound: it catches an empty or cut-off table without tying the test to the
        // exact number of glyphs in the font.
        QVERIFY(icons->codepoints.size() > 1000);
    }

    void tableLines_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<CodepointTable>("expected");
        QTest::newRow("plain") << QByteArray("home e88a\n") << CodepointTable{{"home", 0xE88A}};
        QTest::newRow("extra spaces") << QByteArray("   home    e88a   \n") << CodepointTable{{"home", 0xE88A}};
        QTest::newRow("upper-case hex") << QByteArray("home E88A\n") << CodepointTable{{"home", 0xE88A}};
        QTest::newRow("one word") << QByteArray("home\n") << CodepointTable{};
        QTest::newRow("three words") << QByteArray("home e88a x\n") << CodepointTable{};
        // A word that is no hex number does not drop the line: the name is stored with code 0.
        QTest::newRow("not a number") << QByteArray("x zz\n") << CodepointTable{{"x", 0}};
        // Only spaces separate words, so this line counts as a single word and is skipped like the
        // "one word" row.
        QTest::newRow("tab is no separator") << QByteArray("home\te88a\n") << CodepointTable{};
        QTest::newRow("no final line feed") << QByteArray("a 1\nb 2") << CodepointTable{{"a", 1}, {"b", 2}};
        QTest::newRow("blank line goes on") << QByteArray("a 1\n\nb 2\n") << CodepointTable{{"a", 1}, {"b", 2}};
        // The explicit length matters: without it QByteArray would stop at the zero byte, and the
        // text behind it would never reach the reader.
        QTest::newRow("zero byte ends the line") << QByteArray("a 1\0 9 9\n", 10) << CodepointTable{{"a", 1}};
        QTest::newRow("later name wins") << QByteArray("a 1\na 2\n") << CodepointTable{{"a", 2}};
        // Hex f is 15; had the carriage return stayed on the word, the number would not parse.
        QTest::newRow("carriage return trimmed") << QByteArray("a f\r\n") << CodepointTable{{"a", 15}};
        QTest::newRow("empty input") << QByteArray() << CodepointTable{};
    }
    void tableLines()
    {
        QFETCH(QByteArray, input);
        QFETCH(CodepointTable, expected);
        // QBuffer reads from the array it is pointed at without owning it, so input has to outlive
        // the buffer.
        QBuffer buffer(&input);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        CodepointTable table;
        QMaterialIcon::readCodepoints(buffer, table);
        QCOMPARE(table, expected);
    }

    void tableReplacesButKeeps()
    {
        QByteArray input("a 5\n");
        QBuffer buffer(&input);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // The reader adds to the table it is given and does not clear it: a goes from 1 to 5,
        // while b, absent from the input, keeps 2.
        CodepointTable table{{"a", 1}, {"b", 2}};
        QMaterialIcon::readCodepoints(buffer, table);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(table, (CodepointTable{{"a", 5}, {"b", 2}}));
    }

    void codepointLookup()
    {
        bool ok = false;
        QCOMPARE(QMaterialIcon::codepoint(QStringLiteral("home"), &ok), quint16(0xE88A));
        QVERIFY(ok);
        // ok is still true from the lookup before, so this also shows that a miss writes false
        // into it. Code 0 alone marks a miss less clearly, because a bad table line can store 0
        // too.
        QCOMPARE(QMaterialIcon::codepoint(QStringLiteral("no such glyph"), &ok), quint16(0));
        QVERIFY(!ok);
        // The ok pointer may be left out.
        QCOMPARE(QMaterialIcon::codepoint(QStringLiteral("no such glyph")), quint16(0));

        // A code above 0xFFFF is cut to its low 16 bits: 0x1F600 becomes 0xF600, and the lookup
        // still reports success.
        QMaterialIcon::instance()->codepoints.insert(QStringLiteral("wide"), 0x1F600);
        QCOMPARE(QMaterialIcon::codepoint(QStringLiteral("wide"), &ok), quint16(0xF600));
        QVERIFY(ok);
        // The table belongs to the shared instance, and reloadingTheFont() compares its size, so
        // the added name is taken out again.
        QMaterialIcon::instance()->codepoints.remove(QStringLiteral("wide"));
    }

    void themeColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("role");
        QTest::addColumn<QColor>("colour");
        const struct
        {
            const char *name;
            QMaterialIcon::Color role;
            QColor light, dark;
        } rows[] = {
            {"base", QMaterialIcon::Base, Qt::black, Qt::white},
            {"checked", QMaterialIcon::Checked, QColor("#4CAF50"), QColor("#A5D6A7")},
            {"success", QMaterialIcon::Success, QColor("#4CAF50"), QColor("#A5D6A7")},
            {"warning", QMaterialIcon::Warning, QColor("#FFCC80"), QColor("#FF9800")},
            {"error", QMaterialIcon::Error, QColor("#EF9A9A"), QColor("#F44336")},
        };
        // One table entry yields two rows, a light and a dark one, so the two colours of a role
        // stay side by side.
        for (const auto &r : rows) {
            QTest::addRow("light %s", r.name) << false << int(r.role) << r.light;
            QTest::addRow("dark %s", r.name) << true << int(r.role) << r.dark;
        }
    }
    void themeColours()
    {
        QFETCH(bool, dark);
        QFETCH(int, role);
        QFETCH(QColor, colour);
        // Switching to the opposite theme first makes the second call do real work; without it the
        // light rows would pass on the colours init() had already set.
        QMaterialIcon::instance()->setDarkTheme(!dark);
        QMaterialIcon::instance()->setDarkTheme(dark);
        QCOMPARE(QMaterialIcon::instance()->color(QMaterialIcon::Color(role)), colour);
    }

    void baseProperty()
    {
        QMaterialIcon *icons = QMaterialIcon::instance();
        // setProperty() returns true only for a property declared in the class, so this also
        // proves that "base" is known to the meta-object system.
        QVERIFY(icons->setProperty("base", QColor(Qt::blue)));
        QCOMPARE(icons->color(QMaterialIcon::Base), QColor(Qt::blue));
        QCOMPARE(icons->property("base").value<QColor>(), QColor(Qt::blue));
    }

    void fontPixelSize_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("pixels");
        // The expected sizes agree with four fifths of the height, rounded to the nearest pixel:
        // 16 gives 12.8, so 13, and 24 gives 19.2, so 19.
        QTest::newRow("16") << 16 << 13;
        QTest::newRow("22") << 22 << 18;
        QTest::newRow("24") << 24 << 19;
        QTest::newRow("32") << 32 << 26;
        QTest::newRow("5 rounds half up") << 5 << 4;
    }
    void fontPixelSize()
    {
        QFETCH(int, height);
        QFETCH(int, pixels);
        QFontIconEngine engine;
        engine.setFontFamily(QMaterialIcon::instance()->families.value(0));
        // Offset and width stay fixed while the height changes from row to row, so the size has to
        // follow the height alone.
        const QFont font = engine.fontFor(QRect(3, 7, 40, height));
        QCOMPARE(font.pixelSize(), pixels);
        QCOMPARE(font.family(), QMaterialIcon::instance()->families.value(0));
    }

    void iconColours()
    {
        // Built with no colour: the base colour of that moment, kept later.
        const QIcon plain = square();
        // The switch sits between the two builds on purpose: plain was made under the light theme,
        // plainDark and red are made under the dark one.
        QMaterialIcon::instance()->setDarkTheme(true);
        const QIcon plainDark = square();
        const QIcon red = square(Qt::red);

        QCOMPARE(centre(plain, QIcon::Normal, QIcon::Off), QColor(Qt::black));
        // The colour for On is fixed at build time as well: plain keeps the light theme's green
        // although the dark theme is now set.
        QCOMPARE(centre(plain, QIcon::Normal, QIcon::On), QColor("#4CAF50"));
        QCOMPARE(centre(plainDark, QIcon::Normal, QIcon::Off), QColor(Qt::white));
        QCOMPARE(centre(plainDark, QIcon::Active, QIcon::On), QColor("#A5D6A7"));
        QCOMPARE(centre(red, QIcon::Normal, QIcon::Off), QColor(Qt::red));
        QCOMPARE(centre(red, QIcon::Active, QIcon::Off), QColor(Qt::red));
        // A colour passed in applies to Off only; On still takes the theme's checked colour.
        QCOMPARE(centre(red, QIcon::Normal, QIcon::On), QColor("#A5D6A7"));
    }

    void paletteModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("colour");
        // Two colours found nowhere in the theme tables, so a match can only come from the palette
        // entry set in paletteModes(). Disabled reads the Disabled group, Selected the Active
        // group, and the state makes no difference.
        const QColor disabled(0x12, 0x34, 0x56), active(0x65, 0x43, 0x21);
        QTest::newRow("disabled off") << int(QIcon::Disabled) << int(QIcon::Off) << disabled;
        QTest::newRow("disabled on") << int(QIcon::Disabled) << int(QIcon::On) << disabled;
        QTest::newRow("selected off") << int(QIcon::Selected) << int(QIcon::Off) << active;
        QTest::newRow("selected on") << int(QIcon::Selected) << int(QIcon::On) << active;
    }
    void paletteModes()
    {
        QFETCH(int, mode);
        QFETCH(int, state);
        QFETCH(QColor, colour);
        QPalette p = QApplication::palette();
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x12, 0x34, 0x56));
        p.setColor(QPalette::Active, QPalette::ButtonText, QColor(0x65, 0x43, 0x21));
        QApplication::setPalette(p);
        // The icon's own red has to lose to the palette in these modes; the next line checks the
        // same for an icon built without a colour.
        QCOMPARE(centre(square(Qt::red), QIcon::Mode(mode), QIcon::State(state)), colour);
        QCOMPARE(centre(square(), QIcon::Mode(mode), QIcon::State(state)), colour);
    }

    void engineWithoutColourFollowsPalette()
    {
        QPalette p = QApplication::palette();
        p.setColor(QPalette::Active, QPalette::ButtonText, QColor(0x20, 0x80, 0x40));
        QApplication::setPalette(p);
        // An engine used directly, without QMaterialIcon::icon(), has no colours of its own and
        // falls back to the button text colour of the active palette.
        QFontIconEngine engine;
        engine.setFontFamily(QMaterialIcon::instance()->families.value(0));
        engine.setGlyph(QMaterialIcon::codepoint(QStringLiteral("stop")), QIcon::Off);
        QCOMPARE(engine.colorFor(QIcon::Normal, QIcon::Off), QColor(0x20, 0x80, 0x40));
        // No on-colour: state On looks like Off.
        QCOMPARE(engine.colorFor(QIcon::Normal, QIcon::On), QColor(0x20, 0x80, 0x40));
        const QImage image = engine.pixmap(QSize(48, 48), QIcon::Normal, QIcon::Off).toImage();
        QCOMPARE(image.size(), QSize(48, 48));
        QCOMPARE(image.pixelColor(24, 24), QColor(0x20, 0x80, 0x40));
        // The corner lies outside the square, so it shows that the glyph is painted on a
        // transparent ground.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void glyphsPerState()
    {
        // Two different glyphs: a filled square for On, a blank for Off.
        const QIcon icon = QMaterialIcon::icon(QStringLiteral("stop"), QStringLiteral("crop_free"), Qt::red);
        // The first glyph name serves On and the second Off, so the middle is green when on and
        // transparent when off.
        QCOMPARE(centre(icon, QIcon::Normal, QIcon::On), QColor("#4CAF50"));
        QCOMPARE(centre(icon, QIcon::Normal, QIcon::Off).alpha(), 0);
    }

    void cloneCopiesEverything()
    {
        QFontIconEngine engine;
        // The family need not exist, as nothing is painted here. The values all differ, so a field
        // that is missed or swapped in the copy shows up.
        engine.setFontFamily(QStringLiteral("Some Family"));
        engine.setGlyph(0xE88A, QIcon::On);
        engine.setGlyph(0xE047, QIcon::Off);
        engine.setColor(Qt::red);
        engine.setOnColor(Qt::blue);
        // clone() returns a new engine that the caller owns; the scoped pointer deletes it.
        QScopedPointer<QIconEngine> copy(engine.clone());
        auto *c = static_cast<QFontIconEngine *>(copy.data());
        QCOMPARE(c->fontFamily(), QStringLiteral("Some Family"));
        QCOMPARE(c->glyph(QIcon::On), quint16(0xE88A));
        QCOMPARE(c->glyph(QIcon::Off), quint16(0xE047));
        QCOMPARE(c->colorFor(QIcon::Normal, QIcon::Off), QColor(Qt::red));
        QCOMPARE(c->colorFor(QIcon::Normal, QIcon::On), QColor(Qt::blue));
        QCOMPARE(c->actualSize(QSize(20, 20), QIcon::Normal, QIcon::Off), QSize(20, 20));
    }

    void buttonsAndActions()
    {
        QToolButton button;
        QAction action(nullptr);
        // Runs through the setIcon() overloads: one glyph with a colour, separate glyphs for On
        // and Off, and a name alone.
        QMaterialIcon::setIcon(&button, QStringLiteral("stop"), Qt::red);
        QMaterialIcon::setIcon(&action, QStringLiteral("stop"), QStringLiteral("crop_free"), Qt::blue);
        QCOMPARE(centre(button.icon(), QIcon::Normal, QIcon::Off), QColor(Qt::red));
        QCOMPARE(centre(action.icon(), QIcon::Normal, QIcon::On), QColor("#4CAF50"));
        QCOMPARE(centre(action.icon(), QIcon::Normal, QIcon::Off).alpha(), 0);
        // A second call replaces the first icon. The invalid colour means the base colour, black
        // here because init() chose the light theme.
        QMaterialIcon::setIcon(&button, QStringLiteral("crop_free"), QStringLiteral("stop"), QColor());
        QCOMPARE(centre(button.icon(), QIcon::Normal, QIcon::Off), QColor(Qt::black));
        QMaterialIcon::setIcon(&action, QStringLiteral("stop"));
        QCOMPARE(centre(action.icon(), QIcon::Normal, QIcon::Off), QColor(Qt::black));
    }

    void reloadingTheFont()
    {
        QMaterialIcon *icons = QMaterialIcon::instance();
        const QStringList families = icons->families;
        const int tableSize = icons->codepoints.size();
        icons->unloadFont();
        // The id goes back to -1, and without a font icon() returns a null icon instead of one
        // that paints nothing.
        QCOMPARE(icons->fontId, -1);
        QVERIFY(square().isNull());
        // The table survives so that names still resolve.
        QCOMPARE(icons->codepoints.size(), tableSize);
        icons->loadFont();
        // The same families and table size as before show that a reload neither loses entries nor
        // piles them up. The font must be loaded again at the end because the instance is shared.
        QVERIFY(icons->fontId >= 0);
        QCOMPARE(icons->families, families);
        QCOMPARE(icons->codepoints.size(), tableSize);
        QCOMPARE(centre(square(Qt::red), QIcon::Normal, QIcon::Off), QColor(Qt::red));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file, and
// the generated code needs its full definition.
TACHRA2_TEST_MAIN(TestMaterialIcon)
#include "tst_materialicon.moc"
