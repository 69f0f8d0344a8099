// The updater window on the simulated USB bootloader, with the device
// failing or vanishing at each phase of a flash, and the package changing
// between its check and the flash (closing the window during a flash is
// tst_updaterfaults_close). Every
// flash ends with exactly one error and one finished, the window can be
// used again, the first block is never written before the rest, and the
// worker thread never outlives the window.
#include "boxanswerer.h"
#include "droparea.h"
#include "hiddfu_worker.h"
#include "testmain.h"
#include "updaterfixture.h"

#include <functional>

using namespace updaterfixture;

namespace {

enum Phase { Erase, Body, FirstBlock };

// The device has started the given phase of the flash.
bool reached(Phase phase)
{
    const FakeUsbState s = fakeusb::state(0);
    switch (phase) {
    case Erase:
        return s.eraseCommands > 0;
    case Body:
        // A data report has reached the device after the erase.
        for (const FakeUsbEvent &e : fakeusb::events(0))
            if (e.kind == FakeUsbEvent::Output && e.endpoint == 2)
                return true;
        return false;
    case FirstBlock:
        return quint8(s.image.at(0)) != 0xFF && s.eraseCommands > 0;
    }
    return false;
}

bool firstBlockErased(int length)
{
    const QByteArray head = deviceImage(length);
    return head.count(char(0xFF)) == head.size();
}

} // namespace

Q_DECLARE_METATYPE(Phase)

class TestUpdaterFaults : public EmbeddedWindowCase
{
    Q_OBJECT

    const QByteArray image = sampleImage(3000);
    const QByteArray oldFirmware = QByteArray(131072, char(0x5A));

    // The device stays busy once the flash reaches the phase, until the
    // test pulls the plug or closes the window. The first block hangs only
    // after the body is done, since it is written last.
    static void holdAt(Phase phase)
    {
        fakeusb::configure(0, [phase](FakeUsbDeviceConfig &c) {
            if (phase == Erase)
                c.eraseBusyReads = 1000000;
            else if (phase == Body)
                c.writeBusyReads = 1000000;
            else
                c.stallAtAddress = 0;
        });
    }

    bool connectIdle()
    {
        makeWindow();
        if (!dfu->startDfu())
            return false;
        return QTest::qWaitFor([this] { return toolsEnabled(dfu) && !dfu->runner()->isBusy(); }, 5000);
    }

    void offer(const QString &path) { emit part<DropArea>(dfu, "dfuDropArea")->changed(path); }

    // What the runner reports while a flash runs: errors, and the ends of
    // the Flash command. (The window shows each error in a modal box, so the
    // end may be delivered inside it; only the counts are compared.)
    struct Outcome
    {
        int errors = 0;
        int succeeded = 0;
        int failed = 0;
        explicit Outcome(hiddfu_runner *r)
        {
            QObject::connect(r, &hiddfu_runner::error, r, [this](int, QVariant) { ++errors; });
            QObject::connect(r, &hiddfu_runner::result, r, [this](int cmd, bool ok) {
                if (cmd == hiddfu_worker::Flash)
                    ++(ok ? succeeded : failed);
            });
        }
        int flashResults(bool success) const { return success ? succeeded : failed; }
        // Explained by at least one error and ended exactly once.
        bool failedOnce() const { return errors > 0 && failed == 1 && succeeded == 0; }
        QString text() const
        {
            return QStringLiteral("errors %1, ok %2, failed %3").arg(errors).arg(succeeded).arg(failed);
        }
    };

private slots:
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void deviceFailsDuringFlash_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("vanish"); // else a status error at the phase
        QTest::newRow("vanishes during erase") << Erase << true;
        QTest::newRow("vanishes during body") << Body << true;
        QTest::newRow("vanishes at first block") << FirstBlock << true;
        QTest::newRow("status error in body") << Body << false;
        QTest::newRow("status error at first block") << FirstBlock << false;
    }
    void deviceFailsDuringFlash()
    {
        QFETCH(Phase, phase);
        QFETCH(bool, vanish);
        const QString path = writePackage(dir, "fw.dfu", image, board, "Fan 3.2");
        if (vanish) {
            holdAt(phase);
        } else {
            fakeusb::configure(0, [phase](FakeUsbDeviceConfig &c) { c.failAt = phase == FirstBlock ? 0 : 1500; });
        }
        QVERIFY(connectIdle());
        Outcome outcome(dfu->runner());
        boxes->press(QMessageBox::Yes);
        boxes->press(QMessageBox::Ok);
        offer(path);
        if (vanish) {
            QTRY_VERIFY_WITH_TIMEOUT(reached(phase), 5000);
            fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
        }
        QTRY_COMPARE_WITH_TIMEOUT(outcome.flashResults(false), 1, 10000);
        QVERIFY2(outcome.failedOnce(), qPrintable(outcome.text()));
        QVERIFY(!dfu->runner()->isBusy());
        QVERIFY(toolsEnabled(dfu));
        if (phase != FirstBlock)
            QVERIFY(firstBlockErased(16));

        if (!vanish) {
            // The same window takes the package again once the device is well.
            fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.failAt = -1; });
            boxes->clear(); // answers the failure did not need
            boxes->press(QMessageBox::Yes);
            offer(path);
            QTRY_COMPARE_WITH_TIMEOUT(outcome.flashResults(true), 1, 10000);
            QCOMPARE(deviceImage(image.size()), image);
        }
        QSignalSpy threadEnded(dfu->runner()->workerThread(), &QThread::finished);
        host.reset();
        dfu = nullptr;
        QCOMPARE(threadEnded.count(), 1);
    }

    void packageShrinksBeforeFlash_data()
    {
        QTest::addColumn<int>("keep"); // bytes of the package left
        QTest::newRow("empty") << 0;
        QTest::newRow("header only") << 12;
        QTest::newRow("inside the description") << 18;
        // Header and description whole, not one image byte.
        QTest::newRow("no image left") << int(mkdfu::buildFirmwarePackage(QByteArray(), 0x00001234, "Fan 3.2").size());
    }
    void packageShrinksBeforeFlash()
    {
        QFETCH(int, keep);
        const QString path = writePackage(dir, "fw.dfu", image, board, "Fan 3.2");
        QVERIFY(connectIdle());
        Outcome outcome(dfu->runner());
        const QByteArray before = fakeusb::state(0).image;
        // While the user is asked, something else cuts the file.
        connect(boxes, &BoxAnswerer::boxShown, this, [&] {
            if (boxes->count() == 1)
                QFile(path).resize(keep);
        });
        boxes->press(QMessageBox::Yes);
        boxes->press(QMessageBox::Ok);
        offer(path);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.flashResults(false), 1, 10000);
        QVERIFY2(outcome.failedOnce(), qPrintable(outcome.text()));
        // One failure, one error: the question and a single box about it.
        QCOMPARE(outcome.errors, 1);
        QCOMPARE(boxes->count(), 2);
        QVERIFY(toolsEnabled(dfu));
        QVERIFY(!dfu->runner()->isBusy());
        // Caught before anything was erased: the old firmware is whole.
        QCOMPARE(fakeusb::state(0).eraseCommands, 0);
        QCOMPARE(fakeusb::state(0).image, before);

        const QString good = writePackage(dir, "good.dfu", image, board, "Fan 3.2");
        boxes->clear();
        boxes->press(QMessageBox::Yes);
        offer(good);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.flashResults(true), 1, 10000);
        QCOMPARE(deviceImage(image.size()), image);
    }

    // A bootloader whose bulk endpoint refuses the image: the report path
    // takes over and the flash succeeds; the hand-over is a line in the
    // log, not an error box in the middle of a flash that goes on.
    void fastPathRefusedIsANotice()
    {
        fakeusb::reset();
        FakeUsbDeviceConfig c;
        c.fast = true;
        c.refuseBulkChunk = 0;
        fakeusb::addDevice(c);
        const QString path = writePackage(dir, "fw.dfu", image, board, "Fan 3.2");
        QVERIFY(connectIdle());
        Outcome outcome(dfu->runner());
        boxes->press(QMessageBox::Yes);
        offer(path);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.flashResults(true), 1, 10000);
        QCOMPARE(outcome.errors, 0);
        QCOMPARE(boxes->count(), 1); // the question only
        QVERIFY(logText(dfu).contains(
            QStringLiteral("The fast flash interface is not supported - fallback to the slower one")));
        QVERIFY(!logText(dfu).contains(QStringLiteral("Communication error")));
        QCOMPARE(deviceImage(image.size()), image);
    }
};

TACHRA2_TEST_MAIN(TestUpdaterFaults)
#include "tst_updaterfaults.moc"
