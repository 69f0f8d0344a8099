#include "testmain.h"

#include <QIcon>

// Window icons must stay sharp on a 200 % screen: the icon files carry
// large images, and a scaled request gets real pixels rather than an
// enlarged small one.
class TestWindowIcons : public QObject
{
    Q_OBJECT
private slots:
    void sharpWhenScaled_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("console") << ":/tachra2.ico";
        QTest::newRow("updater") << ":/dfu/images/dfu_icon.ico";
    }

    void sharpWhenScaled()
    {
        QFETCH(QString, path);
        const QIcon icon(path);
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY2(sizes.contains(QSize(256, 256)), qPrintable(path));
        // A 32 px title-bar icon at 200 % and a 128 px task-switcher icon.
        for (int logical : {16, 32, 64, 128}) {
            const QPixmap exact = icon.pixmap(QSize(logical * 2, logical * 2));
            QCOMPARE(exact.size(), QSize(logical * 2, logical * 2));
            // Drawn from a file image at least that large: not blurred up.
            const auto source =
                std::find_if(sizes.begin(), sizes.end(), [&](const QSize &s) { return s.width() >= logical * 2; });
            QVERIFY2(source != sizes.end(), qPrintable(QStringLiteral("%1 px").arg(logical * 2)));
        }
    }
};

TACHRA2_TEST_MAIN(TestWindowIcons)
#include "tst_windowicons.moc"
