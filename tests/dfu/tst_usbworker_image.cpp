// A whole 64 KiB image through both paths, compared byte for byte. The
// bulk path waits 50 ms per 512-byte chunk, hence a file of its own.
#include "testmain.h"
#include "usbworker_fixture.h"

#include <algorithm>

// Flashes the same image once by reports and once by bulk and requires identical memory
// afterwards. Exact traffic is left to the smaller images; here length is the point, with many
// blocks in a row on either path.
class TestUsbWorkerImage : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void init() { fakeusb::reset(); }

    void wholeImage_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::newRow("reports") << false;
        QTest::newRow("bulk") << true;
    }

    void wholeImage()
    {
        QFETCH(bool, fast);
        FakeUsbDeviceConfig c;
        c.fast = fast;
        c.eraseBusyReads = 1;
        c.bulkBusyReads = 0;
        // Twice the image size, so the stored memory is cut to 65536 bytes before comparing.
        c.capacity = 131072;
        fakeusb::addDevice(c);
        hiddfu_usb_worker w;
        WorkerRecorder log(&w);
        w.setup({{QStringLiteral("products"), QStringList{"PX DFU"}}});
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Setup, true}}));
        log.clear();
        // 65536 is one more than 16 bits can hold: a size cut to 16 bits would become 0.
        const QByteArray image = testImage(65536, 7);
        w.flash(writePackage(dir, image));
        QCOMPARE(log.errorTexts(), QStringList());
        QCOMPARE(log.ends(), (QList<QPair<int, bool>>{{hiddfu_worker::Flash, true}}));
        const QByteArray stored = fakeusb::state(0).image;
        QVERIFY(stored.left(65536) == image);
        const QList<int> p = log.flashProgress();
        // Repeated percentages are allowed, steps backwards are not.
        QVERIFY(std::is_sorted(p.begin(), p.end()));
        QCOMPARE(p.last(), 100);
        QCOMPARE(fakeusb::bulkWrites(0).isEmpty(), !fast);
    }
};

TACHRA2_TEST_MAIN(TestUsbWorkerImage)
#include "tst_usbworker_image.moc"
