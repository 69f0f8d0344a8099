#include "updaterfixture.h"

using namespace updaterfixture;

namespace {

// Keeps the value the bar held at each of its paints.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QProgressBar *bar) : m_bar(bar) { bar->installEventFilter(this); }
    QList<int> values;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_bar && event->type() == QEvent::Paint)
            values << m_bar->value();
        return false;
    }

private:
    QProgressBar *m_bar;
};

} // namespace

// While a flash reports, the progress bar takes every value at once and
// draws at a pace a person can follow, not once per report.
class TestHIDDfuPacing : public EmbeddedWindowCase
{
    Q_OBJECT

    // A flash that stays in its erase for minutes: the window is flashing
    // and nothing of the worker's own progress interferes once the test has
    // taken the window's progress input over.
    void startLongFlash()
    {
        FakeUsbDeviceConfig slowErase;
        slowErase.erasePageMicros = 60 * 1000 * 1000;
        fakeusb::addDevice(slowErase);
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        boxes->press(QMessageBox::Yes);
        drop(writePackage(dir, "slow.dfu", sampleImage(4096), board, "Fan emulator 3.2"));
        QTRY_COMPARE_WITH_TIMEOUT(dfu->state(), HIDDfu::S_Flashing, 5000);
        QVERIFY(part<QProgressBar>(dfu, "progressBar")->isVisible());
        QVERIFY(disconnect(dfu->runner(), &hiddfu_runner::progress, dfu, nullptr));
    }

    void report(int value) { QVERIFY(QMetaObject::invokeMethod(dfu, "thread_progress", Q_ARG(int, value))); }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        fakeusb::reset();
        boxes = new BoxAnswerer(this);
    }

    void cleanup() { endCase(); }

    void burstIsDrawnOnceWithItsLastValue_data()
    {
        QTest::addColumn<QList<int>>("burst");
        QTest::newRow("rising") << QList<int>{1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
        QTest::newRow("ends on an erase dot") << QList<int>{10, 20, 30, -1};
        QTest::newRow("ends complete") << QList<int>{97, 98, 99, 100};
    }

    void burstIsDrawnOnceWithItsLastValue()
    {
        QFETCH(QList<int>, burst);
        startLongFlash();
        if (QTest::currentTestFailed())
            return;
        auto *bar = part<QProgressBar>(dfu, "progressBar");
        QSignalSpy taken(bar, &QProgressBar::valueChanged);
        PaintLog paints(bar);
        for (int value : burst)
            report(value);
        // Every value was set at once, none drawn yet.
        const int last = qMax(burst.last(), 0);
        QCOMPARE(bar->value(), last);
        QCOMPARE(taken.count(), burst.size());
        QCOMPARE(paints.values, QList<int>());
        QTRY_VERIFY(!paints.values.isEmpty());
        QCOMPARE(paints.values.first(), last);
    }

    void flashEndDrawsTheLastValue()
    {
        fakeusb::addDevice();
        makeWindow();
        connectWindow();
        if (QTest::currentTestFailed())
            return;
        auto *bar = part<QProgressBar>(dfu, "progressBar");
        QList<int> reported;
        connect(dfu->runner(), &hiddfu_runner::progress, this, [&](int value) { reported << value; });
        PaintLog paints(bar);
        boxes->press(QMessageBox::Yes);
        drop(writePackage(dir, "fan.dfu", sampleImage(8 * 1024), board, "Fan emulator 3.2"));
        QTRY_VERIFY_WITH_TIMEOUT(logText(dfu).contains(tr("Firmware has been written")), 10000);
        QVERIFY(!reported.isEmpty());
        QCOMPARE(reported.last(), 100);
        QCOMPARE(bar->value(), 100);
        // Drawn before the bar went with the end of the flash.
        QVERIFY(!bar->isVisible());
        QVERIFY(!paints.values.isEmpty());
        QCOMPARE(paints.values.last(), 100);
    }
};

TACHRA2_TEST_MAIN(TestHIDDfuPacing)
#include "tst_hiddfu_pacing.moc"
