/*
 * Takes a HIDDfu window through flashing, failed searches, cancelling and closing, with a
 * UartBootBus playing the device. init() puts up a bus with an answering device; the failed-search
 * and cancel cases swap it through silentBus() before makeWindow() copies the bus's path into a
 * new window. The line must be set before startDfu(), and from there the work goes on through the
 * event loop, so the cases wait on signals. Outcomes are read from the log, the message boxes, the
 * simulated device and nextMode().
 */
#include "boxanswerer.h"
#include "child.h"
#include "droparea.h"
#include "hiddfu_worker.h"
#include "mkdfu.h"
#include "testmain.h"
#include "uartbootbus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>

#include "hiddfu.h"
#include "hiddfu_runner.h"

// The updater window over an RS485 line: the simulated UART bootloader on
// the device side of a pseudo-terminal.
class TestHIDDfuUart : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    BoxAnswerer *boxes = nullptr;
    QScopedPointer<UartBootBus> bus;
    QScopedPointer<QWidget> host;
    // Child of host and deleted with it, so resetting host has to be followed by clearing this
    // pointer.
    HIDDfu *dfu = nullptr;

    template <typename T> T *part(const char *name) { return tachra2test::child<T>(dfu, name); }
    QString log() { return part<QTextBrowser>("dfuLog")->toPlainText(); }

    // A bus whose one device never answers.
    bool silentBus()
    {
        // Destroys the bus from init(), so a window made earlier would still hold that bus's path;
        // call this before makeWindow().
        bus.reset(new UartBootBus);
        UartBootConfig config;
        config.silent = true;
        bus->addDevice(config);
        return bus->open();
    }

    void makeWindow(int address)
    {
        host.reset(new QWidget);
        dfu = new HIDDfu(host.data(), Qt::Widget);
        dfu->setTransport(QStringLiteral("rs485"));
        dfu->setMedium(bus->slavePath());
        // 0 leaves the speed open: after startDfu() the flash case expects baudrate() to report
        // 115200.
        dfu->setBaudrate(0);
        dfu->setAddress(address);
        host->show();
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        bus.reset(new UartBootBus);
        UartBootConfig config;
        config.description = QStringLiteral("NV Boot 1.3 S");
        bus->addDevice(config);
        QVERIFY(bus->open());
        qputenv("TACHRA2_EXTRA_PORTS", bus->slavePath().toLocal8Bit());
        boxes = new BoxAnswerer(this);
    }

    void cleanup()
    {
        delete boxes;
        boxes = nullptr;
        // The window goes before the bus, so that a worker still running is not left on a line
        // whose device end is already gone.
        host.reset();
        dfu = nullptr;
        bus.reset();
    }

    void packageIsFlashedOverTheLine()
    {
        QByteArray image(1500, Qt::Uninitialized);
        // 13 is odd, so the pattern passes through all 256 byte values before it repeats (byte 0
        // is 1, byte 20 is 261 cut to 5). Data written at a wrong offset shows unless it is off by
        // a multiple of 256.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 13 + 1);
        const QString path = dir.filePath("uart.dfu");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(mkdfu::buildFirmwarePackage(image, bus->devices().first()->config().boardId, "UART firmware"));
        f.close();

        makeWindow(16);
        QVERIFY(dfu->startDfu());
        QCOMPARE(dfu->baudrate(), 115200u);
        QCOMPARE(dfu->runner()->mode(), hiddfu_runner::UART);
        // init() described the device as NV Boot 1.3 S; the window shows the text without the
        // final S.
        QTRY_COMPARE_WITH_TIMEOUT(part<QLabel>("statusBar")->text(), QStringLiteral("NV Boot 1.3"), 5000);
        QVERIFY(part<QToolButton>("eepromTool")->isVisibleTo(dfu));
        QVERIFY(part<QLabel>("infoLabel")->text().contains("NV-FAN-EMU"));

        BoxAnswerer boxes;
        boxes.press(QMessageBox::Yes);
        emit part<DropArea>("dfuDropArea")->changed(path);
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.last().text, tr("Update firmware to %1?").arg("UART firmware"));
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(tr("Firmware has been written")), 15000);
        QCOMPARE(bus->devices().first()->image().left(image.size()), image);

        // wait() counts only signals that arrive while it runs, so finished has to come from the
        // event loop and not from inside the click.
        QSignalSpy finished(dfu, &HIDDfu::finished);
        QTest::mouseClick(part<QToolButton>("launchTool"), Qt::LeftButton);
        QVERIFY(finished.wait(5000));
        QCOMPARE(bus->devices().first()->lastRestart(), 5);
        QCOMPARE(dfu->nextMode(), 1);
    }

    // A search that finds nothing over the line ends with one box that
    // speaks of the serial port and names what every attempt met; the
    // attempts themselves bring up no box.
    void failedSearchOverTheLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cause");
        QTest::newRow("silent device") << "silent" << QString();
        QTest::newRow("port gone") << "gone"
                                   << "Cannot connect to %1: no such port";
        QTest::newRow("port in use") << "in use"
                                     << "Cannot connect to %1: another program is using it";
    }

    void failedSearchOverTheLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, cause);
        QVERIFY(silentBus());
        // Declared outside the branch so that the port stays taken until the test ends;
        // QSerialPort opens a port exclusively.
        QSerialPort holder;
        makeWindow(16);
        if (line == QLatin1String("gone")) {
            dfu->setMedium(dir.filePath("ttyGone"));
        } else if (line == QLatin1String("in use")) {
            holder.setPortName(bus->slavePath());
            QVERIFY(holder.open(QIODevice::ReadWrite));
        }
        const QString port = dfu->medium();
        const QString expectedCause =
            cause.isEmpty() ? QString()
                            : QCoreApplication::translate("hiddfu_uart_worker", qPrintable(cause)).arg(port);

        // True even when the port is gone: it tells that the search began, and the failure follows
        // through finished.
        QVERIFY(dfu->startDfu());
        QSignalSpy finished(dfu, &HIDDfu::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(boxes->count(), 1);
        QVERIFY(boxes->last().answeredByUser());
        QCOMPARE(
            boxes->last().text,
            QCoreApplication::translate("HIDDfu", "No DFU capable device answered on the serial port %1").arg(port));
        QCOMPARE(boxes->last().informativeText, expectedCause);
        QCOMPARE(log().count(QStringLiteral("Communication error")), cause.isEmpty() ? 0 : 1);
        QCOMPARE(dfu->nextMode(), Exit);
    }

    void cancelEndsTheBroadcastIdentifyAtOnce()
    {
        QVERIFY(silentBus());
        // Without an address one attempt listens on every address of the
        // bus, about 11 s at this speed.
        makeWindow(-1);
        QVERIFY(dfu->startDfu());
        // A frame on the bus proves that the identify is under way; cancelling earlier would not
        // test interrupting it.
        QSignalSpy frames(bus.data(), &UartBootBus::frameReceived);
        QVERIFY(frames.wait(3000));
        QVERIFY(dfu->runner()->isBusy());
        QSignalSpy finished(dfu, &HIDDfu::finished);
        auto *dialog = dfu->findChild<QProgressDialog *>();
        QVERIFY(dialog);
        auto *cancelButton = dialog->findChild<QPushButton *>();
        QVERIFY(cancelButton);
        cancelButton->click();
        QVERIFY(finished.wait(3000));
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(dfu->nextMode(), Exit);
    }

    void closingDuringTheBroadcastIdentifyStopsTheThread()
    {
        // Without an address the device is looked for on every address of
        // the bus, which takes about 11 s at this speed.
        makeWindow(-1);
        QVERIFY(dfu->startDfu());
        QSignalSpy frames(bus.data(), &UartBootBus::frameReceived);
        QVERIFY(frames.wait(3000));
        QVERIFY(dfu->runner()->isBusy());
        // QSignalSpy connects directly, so the end of the thread is counted although no event loop
        // runs between the reset and the check. The 1200 ms limit lies far below the 11 s of a
        // full search, so destroying the window must cut the search short.
        QSignalSpy threadEnded(dfu->runner()->workerThread(), &QThread::finished);
        QElapsedTimer clock;
        clock.start();
        host.reset();
        dfu = nullptr;
        QVERIFY(clock.elapsed() < 1200);
        QCOMPARE(threadEnded.count(), 1);
    }
};

TACHRA2_TEST_MAIN(TestHIDDfuUart)
#include "tst_hiddfu_uart.moc"
