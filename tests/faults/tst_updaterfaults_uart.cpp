// The updater window over an RS485 line, with the simulated bootloader
// failing or vanishing at each phase of a flash (closing the window during a
// flash is tst_updaterfaults_close). Every flash ends once, the window can be used again, the first
// block is never written before the rest, and the worker thread never
// outlives the window.
#include "boxanswerer.h"
#include "droparea.h"
#include "hiddfu.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"
#include "mkdfu.h"
#include "testmain.h"
#include "uartbootbus.h"

#include <QFile>
#include <QTemporaryDir>

// Each row gets a fresh simulated bus, device and package from init. The test then sets one fault
// in the device's configuration, connects the window, offers the package through the drop area and
// counts the runner's signals until the flash has failed. The window is destroyed last, inside the
// test, so that the end of its worker thread can be checked.
class TestUpdaterFaultsUart : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QScopedPointer<UartBootBus> bus;
    QScopedPointer<QWidget> host;
    // Owned by host as its parent, so this pointer dangles once host is reset and is cleared along
    // with it.
    HIDDfu *dfu = nullptr;
    QByteArray image;
    QString package;

    UartBootDevice *device() const { return bus->devices().first(); }
    // The test image starts 1, 14, 27 and reaches 196 at byte 15, so none of its first 16 bytes is
    // 0xFF and a written block cannot pass for an erased one.
    bool firstBlockErased() const { return device()->image().left(16).count(char(0xFF)) == 16; }

    bool connectWindow()
    {
        host.reset(new QWidget);
        dfu = new HIDDfu(host.data(), Qt::Widget);
        dfu->setTransport(QStringLiteral("rs485"));
        dfu->setMedium(bus->slavePath());
        dfu->setBaudrate(0);
        dfu->setAddress(16);
        host->show();
        if (!dfu->startDfu())
            return false;
        return QTest::qWaitFor(
            [this] {
                return dfu->findChild<QWidget *>("controlWidget")->isEnabled() && !dfu->runner()->isBusy() &&
                       dfu->runner()->isConnected();
            },
            5000);
    }

    void offer(const QString &path) { emit dfu->findChild<DropArea *>("dfuDropArea")->changed(path); }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        bus.reset(new UartBootBus);
        UartBootConfig config;
        bus->addDevice(config);
        QVERIFY(bus->open());
        qputenv("TACHRA2_EXTRA_PORTS", bus->slavePath().toLocal8Bit());
        image.resize(1500);
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 13 + 1);
        package = dir.filePath("uart.dfu");
        QFile f(package);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(mkdfu::buildFirmwarePackage(image, config.boardId, "UART firmware"));
    }

    void cleanup()
    {
        // The window goes before the bus whose line it uses. After a check that failed midway it
        // is still open here.
        host.reset();
        dfu = nullptr;
        bus.reset();
    }

    void deviceFailsDuringFlash_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("vanishes during erase") << "erase";
        QTest::newRow("vanishes during body") << "drop body";
        QTest::newRow("vanishes at first block") << "drop first";
        QTest::newRow("status error in body") << "error body";
        QTest::newRow("status error at first block") << "error first";
    }
    void deviceFailsDuringFlash()
    {
        QFETCH(QString, fault);
        // A reference, so changes made here and before the retry reach the device itself.
        UartBootConfig &c = device()->config();
        if (fault == "erase")
            c.eraseMs = 100000;
        else if (fault == "drop body")
            c.dropAt = 1000;
        else if (fault == "drop first")
            c.dropAt = 0;
        else if (fault == "error body")
            c.writeErrorAt = 1000;
        else
            c.writeErrorAt = 0;
        QVERIFY(connectWindow());
        int errors = 0, failed = 0, succeeded = 0;
        connect(dfu->runner(), &hiddfu_runner::error, this, [&] { ++errors; });
        connect(dfu->runner(), &hiddfu_runner::result, this, [&](int cmd, bool ok) {
            if (cmd == hiddfu_worker::Flash)
                ++(ok ? succeeded : failed);
        });
        BoxAnswerer boxes;
        boxes.press(QMessageBox::Yes);
        for (int i = 0; i < 4; ++i)
            boxes.press(QMessageBox::Ok);
        offer(package);
        // An erase of 100 seconds outlasts every wait below, so the line is sure to drop while the
        // erase is still running.
        if (fault == "erase") {
            QTRY_VERIFY_WITH_TIMEOUT(device()->eraseCount() > 0, 5000);
            bus->hangUp();
        }
        QTRY_COMPARE_WITH_TIMEOUT(failed, 1, 15000);
        QCOMPARE(succeeded, 0);
        QVERIFY(errors > 0);
        QVERIFY(!dfu->runner()->isBusy());
        QVERIFY(dfu->findChild<QWidget *>("controlWidget")->isEnabled());
        // Offset 1000 lies in the body of the 1500-byte image, so a fault there or in the erase
        // must leave the first block blank. The rows that fail at offset 0 strike that block
        // itself and are left out.
        if (!fault.endsWith("first"))
            QVERIFY(firstBlockErased());

        // Only a device that reported an error is still there to take a second flash.
        if (fault.startsWith("error")) {
            c.writeErrorAt = -1;
            boxes.clear(); // answers the failure did not need
            boxes.press(QMessageBox::Yes);
            offer(package);
            QTRY_COMPARE_WITH_TIMEOUT(succeeded, 1, 15000);
            QCOMPARE(device()->image().left(image.size()), image);
        }
        // The spy has to exist before the window takes the runner with it. No events are processed
        // between the reset and the count, so the thread must finish within the window's
        // destruction.
        QSignalSpy threadEnded(dfu->runner()->workerThread(), &QThread::finished);
        host.reset();
        dfu = nullptr;
        QCOMPARE(threadEnded.count(), 1);
    }
};

TACHRA2_TEST_MAIN(TestUpdaterFaultsUart)
#include "tst_updaterfaults_uart.moc"
