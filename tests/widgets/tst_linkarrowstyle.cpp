/*
 * Checks that installing LinkArrowStyle changes the command-link icon while the theme's base
 * style, window colour and style sheet stay as they were. Style, palette, sheet and icon colours
 * belong to the whole process, so init() puts a known look back before a case runs. One test sets
 * up a theme, notes the look, installs the style and compares; the other searches the rendered
 * arrow for the theme's success colour.
 */
#include "linkarrowstyle.h"
#include "qmaterialicon.h"
#include "testmain.h"
#include "theme.h"

#include <QCommandLineParser>
#include <QCommandLinkButton>
#include <QStyleFactory>

// The application's style keeps what the theme chose and only draws the
// command-link arrow itself.
class TestLinkArrowStyle : public QObject
{
    Q_OBJECT
    QPalette platformPalette;

    // QIcon has no equality operator, so icons are compared through their pixels, rendered at one
    // common size.
    static QImage picture(const QIcon &icon) { return icon.pixmap(QSize(20, 20)).toImage(); }
    // The style under the application's style sheet and under the proxy.
    static QString baseClass()
    {
        // While a style sheet is set, QApplication::style() is Qt's wrapper and not a proxy style,
        // so this cast gives null and the proxy is looked up among the wrapper's direct children.
        const auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
        if (!proxy)
            proxy = QApplication::style()->findChild<LinkArrowStyle *>(QString(), Qt::FindDirectChildrenOnly);
        // With no proxy found the name is empty, so the caller's comparison fails instead of a
        // null pointer being followed.
        return proxy ? QString::fromLatin1(proxy->baseStyle()->metaObject()->className()) : QString();
    }

private slots:
    void initTestCase() { platformPalette = QApplication::palette(); }
    void init()
    {
        QApplication::setStyle(QStringLiteral("Windows"));
        // The palette is set after the style so that the saved one has the last word.
        QApplication::setPalette(platformPalette);
        qApp->setStyleSheet(QString());
        resetThemeState();
    }

    void keepsTheThemesStyle_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("base");
        // The light row keeps the style chosen in init(); the dark row expects Fusion in its
        // place.
        QTest::newRow("light desktop") << false << "QWindowsStyle";
        QTest::newRow("dark theme") << true << "QFusionStyle";
    }
    void keepsTheThemesStyle()
    {
        QFETCH(bool, dark);
        QFETCH(QString, base);
        QCommandLineParser parser;
        addThemeOption(parser);
        QVERIFY(parser.parse({QStringLiteral("tachra2"), dark ? QStringLiteral("--force-dark") : QString()}));
        setupTheme(parser);
        // The icon set holds its own dark flag, so the theme's decision is handed on here before
        // the arrow is drawn.
        QMaterialIcon::instance()->setDarkTheme(isDarkTheme());
        // Taken after the theme set-up and before the install, so a difference found later comes
        // from install() alone.
        const QColor window = QApplication::palette().color(QPalette::Window);
        const QString sheet = qApp->styleSheet();

        QVERIFY(!LinkArrowStyle::installed());
        LinkArrowStyle::install();
        QVERIFY(LinkArrowStyle::installed());
        QCOMPARE(baseClass(), base);
        QCOMPARE(QApplication::palette().color(QPalette::Window), window);
        QCOMPARE(qApp->styleSheet(), sheet);

        // Installed once: a second call keeps the same style.
        const QStyle *style = QApplication::style();
        LinkArrowStyle::install();
        QCOMPARE(QApplication::style(), style);

        // A command link picks up its icon from the style while it is constructed, so it has to be
        // made after the install.
        QCommandLinkButton link(QStringLiteral("Connect"));
        QVERIFY(!link.icon().isNull());
        QCOMPARE(picture(link.icon()), picture(LinkArrowStyle::arrow()));
        QCOMPARE(picture(QApplication::style()->standardIcon(QStyle::SP_CommandLink)),
                 picture(LinkArrowStyle::arrow()));
        // Every other icon is the base style's.
        QStyle *plain = QStyleFactory::create(dark ? QStringLiteral("Fusion") : QStringLiteral("Windows"));
        // The reference style comes straight from the factory and never passes through the proxy.
        QCOMPARE(picture(QApplication::style()->standardIcon(QStyle::SP_DialogOkButton)),
                 picture(plain->standardIcon(QStyle::SP_DialogOkButton)));
        delete plain;
    }

    void arrowIsTheThemesSuccessColour_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void arrowIsTheThemesSuccessColour()
    {
        QFETCH(bool, dark);
        QMaterialIcon::instance()->setDarkTheme(dark);
        const QImage image = picture(LinkArrowStyle::arrow());
        QVERIFY(!image.isNull());
        const QColor expected = QMaterialIcon::instance()->color(QMaterialIcon::Success);
        bool drawn = false;
        // Edge pixels of the glyph are blended, so only a fully opaque pixel can show the exact
        // colour. One match ends both loops.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).rgb() == expected.rgb();
        QVERIFY2(drawn, "the arrow glyph is not drawn in the success colour");
        // The icon set outlives this case, so the light colours are put back.
        QMaterialIcon::instance()->setDarkTheme(false);
    }
};

TACHRA2_TEST_MAIN(TestLinkArrowStyle)
#include "tst_linkarrowstyle.moc"
