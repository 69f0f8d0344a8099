/*
 * Checks the files embedded in the program through their resource paths. Most tests go through
 * readAll, then decode the bytes or compare them with what the program needs: icons must load,
 * glyph names must lead to characters in the font, and the device table must hold the expected
 * entries. Two tests also compare an embedded file with its source on disk, located through the
 * environment variables MATERIAL_SCSS and TACHRA2_SOURCE_DIR. The tests share no state, so their
 * order does not matter.
 */
#include "testmain.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <QRegularExpression>
#include <QTranslator>

// The test links nothing but the resource library and never calls
// Q_INIT_RESOURCE: every file below must reach the program by linking alone.
class TestResources : public QObject
{
    Q_OBJECT
private:
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened looks the same as an empty one, so callers that test for
        // content catch both.
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

private slots:
    void embeddedFilesArePresent_data()
    {
        QTest::addColumn<QString>("path");
        for (const char *p :
             {":/tachra2.ico", ":/dfu/images/dfu_icon.ico", ":/dfu/images/firmware.svg",
              ":/qtmf/latest/MaterialIcons-Regular.ttf", ":/qtmf/latest/codepoints", ":/data/default.fancfg",
              ":/unix/70-norvane-dfu.rules", ":/dfu/data/variables.json", ":/lang/NVTachRA_ru_RU.qm"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void embeddedFilesArePresent()
    {
        QFETCH(QString, path);
        // The path is the failure message, so the log names the file that did not arrive.
        QVERIFY2(!readAll(path).isEmpty(), qPrintable(path));
    }

    void windowIconsAreIcons_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("console") << QStringLiteral(":/tachra2.ico");
        QTest::newRow("updater") << QStringLiteral(":/dfu/images/dfu_icon.ico");
    }
    void windowIconsAreIcons()
    {
        QFETCH(QString, path);
        QImage image;
        // Decoding the file shows more than its presence: damaged data, or an icon format without
        // an image handler, fails here.
        QVERIFY(image.load(path));
        QVERIFY(image.width() >= 16);
    }

    void drawnGlyphsAreInTheFont_data()
    {
        // Every glyph name the windows draw their tool icons with.
        QTest::addColumn<QString>("name");
        for (const char *name :
             {"sync", "show_chart", "refresh", "send", "add", "remove", "clear", "folder_open", "save", "autorenew",
              "system_update_alt", "sd_storage", "memory", "launch", "arrow_forward", "arrow_back"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void drawnGlyphsAreInTheFont()
    {
        // The font and the glyph table reach the build through two settings;
        // an icon only shows when its name is in the table and the table's
        // code point is in the font.
        QFETCH(QString, name);
        // The size of 24 pixels is needed to build the font but has no part in which characters it
        // supports.
        const QRawFont font(readAll(QStringLiteral(":/qtmf/latest/MaterialIcons-Regular.ttf")), 24);
        QVERIFY(font.isValid());
        const QString table = QString::fromLatin1(readAll(QStringLiteral(":/qtmf/latest/codepoints")));
        // With MultilineOption ^ and $ match at each line, so the whole name has to match: "add"
        // is not found in a line for a longer name that merely contains it.
        const QRegularExpression line(QStringLiteral("^%1 ([0-9a-f]+)$").arg(name),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(table);
        QVERIFY2(m.hasMatch(), qPrintable(name));
        // The table holds bare hex digits, hence base 16: "e88a" becomes the code point 0xE88A.
        QVERIFY(font.supportsCharacter(m.captured(1).toUInt(nullptr, 16)));
    }

    void codepointTableMatchesGlyphMap()
    {
        // Every line of the embedded table is "name hex\n" with lower-case
        // hex, and it holds exactly the pairs of the font's glyph-name map.
        const QString table = QString::fromLatin1(readAll(QStringLiteral(":/qtmf/latest/codepoints")));
        QVERIFY(table.endsWith(QLatin1Char('\n')));
        QStringList lines = table.split(QLatin1Char('\n'));
        // The text ends in a newline, so split leaves an empty last piece, which would fail the
        // format check below.
        lines.removeLast();
        const QRegularExpression lineFormat(QStringLiteral("^[^ ]+ [0-9a-f]+$"));
        for (const QString &line : lines)
            QVERIFY2(lineFormat.match(line).hasMatch(), qPrintable(line));

        QFile scss(qEnvironmentVariable("MATERIAL_SCSS"));
        QVERIFY(scss.open(QIODevice::ReadOnly));
        // Picks up lines such as "home": e88a, with the name in quotes, and lets others go by. The
        // pair is then rebuilt as "home e88a", with the hex in lower case as in the table.
        const QRegularExpression entry(QStringLiteral("^\\s*\"([^\"]+)\"\\s*:\\s*([0-9a-fA-F]+)"));
        QStringList expected;
        for (const QString &l : QString::fromUtf8(scss.readAll()).split(QLatin1Char('\n'))) {
            const auto m = entry.match(l);
            if (m.hasMatch())
                expected << m.captured(1) + QLatin1Char(' ') + m.captured(2).toLower();
        }
        // Guards the pattern itself: if the map's notation changed, few or no entries would match,
        // and this tells that apart from a faulty table.
        QVERIFY(expected.size() > 1000);
        // Lists compare element by element, so the order and any repeated names must agree as
        // well.
        QCOMPARE(lines, expected);
        QVERIFY(lines.contains(QStringLiteral("home e88a")));
    }

    void defaultPreset()
    {
        // The comparison is byte for byte, so the comment line, the line ends and the order of the
        // points all count.
        QCOMPARE(readAll(QStringLiteral(":/data/default.fancfg")),
                 QByteArray("# Default preset\n10,1274\n13,1380\n25,1720\n50,6000\n"));
    }

    void udevRulesAreTheInstalledFile()
    {
        QFile source(qEnvironmentVariable("TACHRA2_SOURCE_DIR") +
                     QStringLiteral("/resources/unix/70-norvane-dfu.rules"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray rules = readAll(QStringLiteral(":/unix/70-norvane-dfu.rules"));
        // Comparing with the source tree shows that the embedded copy is the current one; the
        // checks after it look at what the rules say.
        QCOMPARE(rules, source.readAll());
        QVERIFY(rules.startsWith("# HIDAPI/hidraw\n"));
        for (const char *pid : {"5750", "5751", "5752"}) {
            // The whole line is built with its newline, so a rule with an extra condition or a
            // different tag does not match.
            const QByteArray rule = QByteArray("KERNEL==\"hidraw*\", ATTRS{idVendor}==\"0483\", ATTRS{idProduct}==\"") +
                                    pid + "\", TAG+=\"uaccess\"\n";
            QVERIFY2(rules.contains(rule), pid);
        }
        // No rule line opens the device nodes to everyone.
        for (const QByteArray &line : rules.split('\n'))
            if (!line.startsWith('#'))
                QVERIFY2(!line.contains("0666"), line.constData());
    }

    void deviceFamilyTable()
    {
        QJsonParseError error;
        const QJsonObject root =
            QJsonDocument::fromJson(readAll(QStringLiteral(":/dfu/data/variables.json")), &error).object();
        // Invalid JSON gives an empty object, so this check comes first and reports the parse
        // error rather than a missing value.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(root.value(QStringLiteral("version")).toString(), QStringLiteral("0.2.0"));
        QCOMPARE(root.value(QStringLiteral("date")).toString(), QStringLiteral("2021.05.26 12:56"));
        QVERIFY(!root.value(QStringLiteral("url")).toString().isEmpty());
        const QJsonObject devices = root.value(QStringLiteral("devices")).toObject();
        // QJsonObject returns its keys sorted, so their order in the file does not matter, but a
        // third family would fail.
        QCOMPARE(devices.keys(), QStringList({QStringLiteral("boot1"), QStringLiteral("boot3")}));
        const QJsonObject usb = devices.value(QStringLiteral("boot1")).toObject();
        QCOMPARE(usb.value(QStringLiteral("transport")).toString(), QStringLiteral("usb"));
        QVERIFY(usb.value(QStringLiteral("id")).toArray().contains(QStringLiteral("NV DFU MS")));
        // The usb family must not have a select list at all, while the rs485 one below must have
        // exactly three entries.
        QVERIFY(!usb.contains(QStringLiteral("select")));
        const QJsonObject uart = devices.value(QStringLiteral("boot3")).toObject();
        QCOMPARE(uart.value(QStringLiteral("transport")).toString(), QStringLiteral("rs485"));
        QCOMPARE(uart.value(QStringLiteral("select")).toArray().size(), 3);
    }

    void translationLoads()
    {
        QTranslator translator;
        // load() returns false for data that is not a compiled catalogue, so this goes further
        // than the presence check.
        QVERIFY(translator.load(QStringLiteral(":/lang/NVTachRA_ru_RU.qm")));
    }
};

TACHRA2_TEST_MAIN(TestResources)
#include "tst_resources.moc"
