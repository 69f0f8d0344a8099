/*
 * Checks that icons read from .frames resources look the same as the matching .ico files, and that
 * an .ico takes over when the frames cannot be used. Each test slot runs once per row of the _data
 * slot that shares its name. The named icons are checked only for the resource they draw from,
 * because the first test already compares the pixels of the same two resources.
 */
#include "iconpixels.h"
#include "testmain.h"
#include "windowicon.h"

class TestWindowIcon : public QObject
{
    Q_OBJECT
private slots:
    void framesShowTheIcoPixels_data()
    {
        QTest::addColumn<QString>("frames");
        QTest::addColumn<QString>("ico");
        QTest::newRow("console") << ":/tachra2.frames"
                                 << ":/tachra2.ico";
        QTest::newRow("updater") << ":/dfu/images/dfu_icon.frames"
                                 << ":/dfu/images/dfu_icon.ico";
    }

    void framesShowTheIcoPixels()
    {
        QFETCH(QString, frames);
        QFETCH(QString, ico);
        // Stored as they are: a compressed resource would have to be
        // inflated at every start.
        const QResource resource(frames);
        QVERIFY2(resource.isValid(), qPrintable(frames));
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        const QIcon icon = iconFromFrames(frames);
        QVERIFY(!icon.isNull());
        // An empty string means the icons match; otherwise QCOMPARE prints the returned text.
        QCOMPARE(tachra2test::iconDifference(icon, QIcon(ico)), QString());
        QVERIFY(tachra2test::drawnFromResource(icon, frames));
    }

    void namedIconsAreTheFrames_data()
    {
        QTest::addColumn<QIcon>("icon");
        QTest::addColumn<QString>("frames");
        QTest::newRow("console") << consoleWindowIcon() << ":/tachra2.frames";
        QTest::newRow("updater") << updaterWindowIcon() << ":/dfu/images/dfu_icon.frames";
    }

    void namedIconsAreTheFrames()
    {
        QFETCH(QIcon, icon);
        QFETCH(QString, frames);
        QVERIFY(tachra2test::drawnFromResource(icon, frames));
    }

    void unusableFramesFallBackToTheIco_data()
    {
        QTest::addColumn<QString>("frames");
        QTest::newRow("missing") << ":/no/such.frames";
        QTest::newRow("not frames") << ":/data/default.fancfg";
        // A real picture in the wrong format must be refused too, though the fallback loads this
        // very file.
        QTest::newRow("an .ico") << ":/tachra2.ico";
    }

    void unusableFramesFallBackToTheIco()
    {
        QFETCH(QString, frames);
        // Checked first: if a row did yield an icon here, the comparison below would not show that
        // the fallback was used.
        QVERIFY(iconFromFrames(frames).isNull());
        const QIcon icon = windowIcon(frames, QStringLiteral(":/tachra2.ico"));
        QVERIFY(!icon.isNull());
        QCOMPARE(tachra2test::iconDifference(icon, QIcon(QStringLiteral(":/tachra2.ico"))), QString());
    }
};

TACHRA2_TEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
