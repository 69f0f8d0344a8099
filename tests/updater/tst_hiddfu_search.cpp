/*
 * Runs the window's search with no device on the fake bus and follows it to both of its ends: ten
 * failed attempts, or a click on Cancel. Attempts are counted by spying on the runner's results,
 * and the end by the window's finished signal. Both ways lead to the same box and the same next
 * mode.
 */
#include "boxanswerer.h"
#include "droparea.h"
#include "hiddfu_worker.h"
#include "testmain.h"
#include "updaterfixture.h"

#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>

using namespace updaterfixture;

// The updater window's device search, with no bootloader present.
class TestHIDDfuSearch : public EmbeddedWindowCase
{
    Q_OBJECT

private slots:
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void noDeviceEndsTheSearchAfterTenAttempts()
    {
        // The common setup leaves a fake device on the bus; this takes it away before the window
        // exists.
        fakeusb::reset();
        makeWindow();
        QVERIFY(dfu->startDfu());
        // Spying after the start misses nothing, as results are delivered by the event loop, which
        // first runs in the wait below.
        QSignalSpy results(dfu->runner(), &hiddfu_runner::result);
        QSignalSpy finished(dfu, &HIDDfu::finished);
        auto *dialog = dfu->findChild<QProgressDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), tr("Search DFU Devices"));
        QCOMPARE(dialog->maximum(), 10);
        QVERIFY(finished.wait(10000));
        QCOMPARE(results.count(), 10);
        for (const QList<QVariant> &r : results) {
            QCOMPARE(r.at(0).toInt(), int(hiddfu_worker::Setup));
            QCOMPARE(r.at(1).toBool(), false);
        }
        // Ten failures give one box, not one each.
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->last().title, tr("Firmware Update"));
        QCOMPARE(boxes->last().text, tr("No DFU capable USB device available"));
        QCOMPARE(dfu->nextMode(), 0);
        QTRY_VERIFY(dfu->findChildren<QProgressDialog *>().isEmpty());
    }

    void cancellingTheSearchEndsTheCycle()
    {
        fakeusb::reset();
        makeWindow();
        QVERIFY(dfu->startDfu());
        QSignalSpy results(dfu->runner(), &hiddfu_runner::result);
        QSignalSpy finished(dfu, &HIDDfu::finished);
        QVERIFY(results.wait(2000));
        auto *dialog = dfu->findChild<QProgressDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->value(), 1);
        auto *cancelButton = dialog->findChild<QPushButton *>();
        QVERIFY(cancelButton);
        QCOMPARE(cancelButton->text(), tr("Cancel"));
        cancelButton->click();
        QVERIFY(finished.wait(2000));
        // Fewer than ten results prove that the click ended the search, not the attempt limit.
        QVERIFY(results.count() < 10);
        QCOMPARE(boxes->last().text, tr("No DFU capable USB device available"));
        QCOMPARE(dfu->nextMode(), 0);
    }
};

TACHRA2_TEST_MAIN(TestHIDDfuSearch)
#include "tst_hiddfu_search.moc"
