// The updater window closed while a flash runs: over each transport, in
// each phase, with a device that holds the phase and one that answers at
// once. The close must reach the worker, which ends its command and
// releases the device itself; a runner that had to terminate its thread
// fails the case, however quickly it did so.
#include "boxanswerer.h"
#include "droparea.h"
#include "fakeusb.h"
#include "hiddfu.h"
#include "hiddfu_runner.h"
#include "mkdfu.h"
#include "testmain.h"
#include "uartbootbus.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

enum Transport { Report, Fast, Uart };
enum Phase { Erase, Body, FirstBlock };
// Hold: the device stays busy in the phase. AtOnce: it is never busy, but
// every transfer takes bus time, so the flash runs for seconds without a
// single pause.
enum Timing { Hold, AtOnce };

const QStringList kProducts{QStringLiteral("PX DFU")};
constexpr quint32 kBoard = 0x1234;

QByteArray imageOf(int size)
{
    QByteArray image(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 13 + 1);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Transport)
Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(Timing)

class TestUpdaterFaultsClose : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QScopedPointer<UartBootBus> bus;
    QScopedPointer<QWidget> host;
    HIDDfu *dfu = nullptr;

    UartBootDevice *uartDevice() const { return bus->devices().first(); }

    QByteArray deviceImage(Transport t, int length) const
    {
        return t == Uart ? uartDevice()->image().left(length) : fakeusb::state(0).image.left(length);
    }

    bool reached(Transport t, Phase phase, const QByteArray &image) const
    {
        if (phase == Erase)
            return t == Uart ? uartDevice()->eraseCount() > 0 : fakeusb::state(0).eraseCommands > 0;
        // The first block of the body sits right behind the first block.
        const int at = phase == FirstBlock ? 0 : (t == Report ? 56 : t == Fast ? 512 : 248);
        return deviceImage(t, at + 16).mid(at) == image.mid(at, 16);
    }

    void prepareUsb(Transport t, Phase phase, Timing timing)
    {
        fakeusb::reset();
        FakeUsbDeviceConfig c;
        c.fast = t == Fast;
        if (timing == AtOnce) {
            c.eraseBusyReads = 1;
            c.writeBusyReads = 0;
            c.bulkBusyReads = 0;
            c.outputMicros = 500;
            c.featureMicros = 500;
            c.bulkMicros = 2000;
        } else if (phase == Erase) {
            c.eraseBusyReads = 1000000;
        } else if (phase == Body) {
            c.writeBusyReads = 1000000;
            c.bulkBusyReads = 1000000;
        } else {
            c.stallAtAddress = 0;
        }
        fakeusb::addDevice(c);
    }

    void prepareUart(Phase phase, Timing timing)
    {
        bus.reset(new UartBootBus);
        UartBootConfig c;
        if (timing == AtOnce)
            c.writeMs = 0;
        else if (phase == Erase)
            c.eraseMs = 100000;
        else if (phase == Body)
            c.writeMs = 100000;
        else
            c.stallAt = 0;
        bus->addDevice(c);
        QVERIFY(bus->open());
        qputenv("TACHRA2_EXTRA_PORTS", bus->slavePath().toLocal8Bit());
    }

    bool connectWindow(Transport t)
    {
        host.reset(new QWidget);
        dfu = new HIDDfu(host.data(), Qt::Widget);
        if (t == Uart) {
            dfu->setTransport(QStringLiteral("rs485"));
            dfu->setMedium(bus->slavePath());
            dfu->setAddress(16);
        } else {
            dfu->setTransport(QStringLiteral("usb"));
            dfu->setProducts(kProducts);
        }
        host->show();
        if (!dfu->startDfu())
            return false;
        return QTest::qWaitFor(
            [this] {
                return dfu->findChild<QWidget *>("controlWidget")->isEnabled() && dfu->runner() &&
                       dfu->runner()->isConnected() && !dfu->runner()->isBusy();
            },
            5000);
    }

private slots:
    void init() { tachra2test::freshSettings(); }

    void cleanup()
    {
        host.reset();
        dfu = nullptr;
        bus.reset();
    }

    void windowClosedDuringFlash_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<Timing>("timing");
        const QList<QPair<Transport, const char *>> transports{
            {Report, "report path"}, {Fast, "fast path"}, {Uart, "rs485"}};
        for (const auto &t : transports) {
            QTest::addRow("%s, erase, device busy", t.second) << t.first << Erase << Hold;
            QTest::addRow("%s, body, device busy", t.second) << t.first << Body << Hold;
            QTest::addRow("%s, body, device at once", t.second) << t.first << Body << AtOnce;
            QTest::addRow("%s, first block, device busy", t.second) << t.first << FirstBlock << Hold;
        }
    }
    void windowClosedDuringFlash()
    {
        QFETCH(Transport, transport);
        QFETCH(Phase, phase);
        QFETCH(Timing, timing);
        // Long enough that a device at once is still busy writing when the
        // window goes, whichever block size the transport has.
        const QByteArray image = imageOf(timing == Hold ? 3000 : transport == Uart ? 60000 : 120000);
        if (transport == Uart)
            prepareUart(phase, timing);
        else
            prepareUsb(transport, phase, timing);
        const QString package = dir.filePath("fw.dfu");
        {
            QFile f(package);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(mkdfu::buildFirmwarePackage(image, kBoard, "Close test"));
        }
        QVERIFY(connectWindow(transport));
        BoxAnswerer boxes;
        boxes.press(QMessageBox::Yes);
        emit dfu->findChild<DropArea *>("dfuDropArea")->changed(package);
        QTRY_VERIFY_WITH_TIMEOUT(reached(transport, phase, image), 10000);
        QVERIFY(dfu->runner()->isBusy());

        const int terminationsBefore = hiddfu_runner::terminations();
        QSignalSpy threadEnded(dfu->runner()->workerThread(), &QThread::finished);
        host.reset();
        dfu = nullptr;
        QCOMPARE(threadEnded.count(), 1);
        QCOMPARE(hiddfu_runner::terminations(), terminationsBefore);
        // The worker itself let the device go, which a terminated thread
        // never does.
        if (transport != Uart) {
            QCOMPARE(fakeusb::state(0).openHidHandles, 0);
            QCOMPARE(fakeusb::state(0).openUsbHandles, 0);
            QCOMPARE(fakeusb::state(0).claimedInterfaces, 0);
        }
        if (phase != FirstBlock)
            QCOMPARE(deviceImage(transport, 16).count(char(0xFF)), 16);
    }
};

TACHRA2_TEST_MAIN(TestUpdaterFaultsClose)
#include "tst_updaterfaults_close.moc"
