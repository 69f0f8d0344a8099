/*
 * Builds each updater window from a data row and checks its window icon twice, by pixels against
 * the .ico and for having been drawn from the frames resource.
 */
#include "hiddfu.h"
#include "iconpixels.h"
#include "rs485dialog.h"
#include "testmain.h"

#include <functional>
#include <memory>

using WindowMaker = std::function<QWidget *()>;
// Test data columns store their values in a QVariant, which takes only types declared to the
// metatype system.
Q_DECLARE_METATYPE(WindowMaker)

// The updater's windows show the updater icon from its build-time frames:
// the same pixels as the .ico, without decoding it.
class TestUpdaterIcons : public QObject
{
    Q_OBJECT
private slots:
    void init() { tachra2test::freshSettings(); }

    void windowsShowTheUpdaterIcon_data()
    {
        QTest::addColumn<WindowMaker>("make");
        QTest::newRow("updater window") << WindowMaker([] { return new HIDDfu(nullptr, Qt::Window); });
        QTest::newRow("RS485 dialog") << WindowMaker([] { return new RS485Dialog; });
    }

    void windowsShowTheUpdaterIcon()
    {
        QFETCH(WindowMaker, make);
        // The test owns the window, so a failed check, which returns early, still deletes it.
        const std::unique_ptr<QWidget> window(make());
        const QIcon icon = window->windowIcon();
        QCOMPARE(tachra2test::iconDifference(icon, QIcon(QStringLiteral(":/dfu/images/dfu_icon.ico"))), QString());
        QVERIFY(tachra2test::drawnFromResource(icon, QStringLiteral(":/dfu/images/dfu_icon.frames")));
    }
};

TACHRA2_TEST_MAIN(TestUpdaterIcons)
#include "tst_updatericons.moc"
