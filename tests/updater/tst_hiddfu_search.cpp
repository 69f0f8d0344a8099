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
class TestHIDDfuSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QScopedPointer<QWidget> host;
    HIDDfu *dfu = nullptr;
    BoxAnswerer *boxes = nullptr;
    const quint32 board = 0x00001234;

    HIDDfu *makeWindow(const QString &transport = QStringLiteral("usb"))
    {
        host.reset(new QWidget);
        host->resize(400, 300);
        dfu = new HIDDfu(host.data(), Qt::Widget);
        dfu->setTransport(transport);
        dfu->setProducts(kProducts);
        host->show();
        return dfu;
    }

    void connectWindow()
    {
        QVERIFY(dfu->startDfu());
        QTRY_VERIFY_WITH_TIMEOUT(toolsEnabled(dfu), 5000);
        // Info follows Status; its description ends the connection steps.
        QTRY_VERIFY_WITH_TIMEOUT(part<QLabel>(dfu, "statusBar")->text() != QLatin1String("TextLabel"), 3000);
    }

    void drop(const QString &path)
    {
        auto *area = part<DropArea>(dfu, "dfuDropArea");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &dropEvent);
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        fakeusb::reset();
        fakeusb::addDevice();
        boxes = new BoxAnswerer(this);
    }

    void cleanup()
    {
        host.reset();
        dfu = nullptr;
        delete boxes;
        boxes = nullptr;
    }

    void noDeviceEndsTheSearchAfterTenAttempts()
    {
        fakeusb::reset();
        makeWindow();
        QVERIFY(dfu->startDfu());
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
        QVERIFY(results.count() < 10);
        QCOMPARE(boxes->last().text, tr("No DFU capable USB device available"));
        QCOMPARE(dfu->nextMode(), 0);
    }

};

TACHRA2_TEST_MAIN(TestHIDDfuSearch)
#include "tst_hiddfu_search.moc"
