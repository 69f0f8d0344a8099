// The simulated bootloader's own timing, which the benchmarks hold the
// program against: a busy time lasts at least as long as it is configured
// for, and the call stamps bracket each call.
#include "fakeusb.h"
#include "testmain.h"

#include <QElapsedTimer>

#include <hidapi.h>

#include <ctime>

namespace {

// The results are compared directly with the stamps in FakeUsbEvent, so both must use the same
// clock. A monotonic one does not jump when the system time is set.
qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Builds report 1: the code, then the argument with its low byte first, then zeros up to 64 bytes.
// A length of 1500 (5DC) becomes DC 05 00 00.
QByteArray command(quint8 code, quint32 argument)
{
    QByteArray r(64, '\0');
    r[0] = 1;
    r[1] = char(code);
    for (int i = 0; i < 4; ++i)
        r[2 + i] = char(argument >> (8 * i));
    return r;
}

QByteArray dataReport()
{
    QByteArray r(64, '\x5A');
    r[0] = 2;
    return r;
}

// hid_write returns the byte count or -1, so an error and a short write both count as failure.
bool write(hid_device *dev, const QByteArray &report)
{
    return hid_write(dev, reinterpret_cast<const unsigned char *>(report.constData()), size_t(report.size())) ==
           report.size();
}

// The status flags (bit 0: erasing, bit 1: writing); -1 when the read fails.
int flags(hid_device *dev)
{
    // The first byte tells hidapi which feature report to read. It is included in the returned
    // count, so a flags byte has arrived only if the result is above 1.
    unsigned char buf[16] = {3};
    return hid_get_feature_report(dev, buf, sizeof buf) > 1 ? buf[1] : -1;
}

} // namespace

class TestFakeUsbTiming : public QObject
{
    Q_OBJECT

    hid_device *dev = nullptr;

    void open(const FakeUsbDeviceConfig &config)
    {
        // Clearing earlier devices first makes the new one number 0, the index that state() and
        // events() are asked for.
        fakeusb::reset();
        fakeusb::addDevice(config);
        dev = hid_open(config.vendorId, config.productId, nullptr);
        QVERIFY(dev);
    }

private slots:
    void cleanup()
    {
        if (dev)
            hid_close(dev);
        dev = nullptr;
    }

    void eraseLastsPerPage_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pageUs");
        QTest::newRow("one page") << 1024 << 60000;
        QTest::newRow("four pages") << 4096 << 30000;
        QTest::newRow("part of a page counts whole") << 1500 << 50000;
    }
    void eraseLastsPerPage()
    {
        QFETCH(int, length);
        QFETCH(int, pageUs);
        FakeUsbDeviceConfig c;
        c.capacity = 8192;
        c.pageSize = 1024;
        // With no busy reads configured, time alone decides when the erase flag clears.
        c.eraseBusyReads = 0;
        c.erasePageMicros = pageUs;
        open(c);
        // Rounds up to whole pages: 1500 bytes give 2523 / 1024 = 2 pages, so at least 100 ms at
        // 50000 us each.
        const int pages = (length + 1023) / 1024;
        QElapsedTimer clock;
        // Started before the command, so the measured time can only be longer than the busy time,
        // never shorter.
        clock.start();
        QVERIFY(write(dev, command(2, quint32(length))));
        QCOMPARE(flags(dev) & 1, 1);
        QTRY_VERIFY_WITH_TIMEOUT((flags(dev) & 1) == 0, 5000);
        QVERIFY2(clock.nsecsElapsed() >= qint64(pages) * pageUs * 1000,
                 qPrintable(QStringLiteral("done after %1 us").arg(clock.nsecsElapsed() / 1000)));
    }

    void programmingLastsPerByte()
    {
        FakeUsbDeviceConfig c;
        c.eraseBusyReads = 0;
        c.writeBusyReads = 0;
        c.programNanosPerByte = 2000000; // 112 ms for the 56 bytes of a report
        open(c);
        // The erase and the command with argument 0 come before the data, which then lands at the
        // start of the image, as the last check shows.
        QVERIFY(write(dev, command(2, 1024)));
        QVERIFY(write(dev, command(1, 0)));
        QCOMPARE(flags(dev), 0);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(write(dev, dataReport()));
        QCOMPARE(flags(dev) & 2, 2);
        QTRY_VERIFY_WITH_TIMEOUT((flags(dev) & 2) == 0, 5000);
        // 56 bytes at 2000000 ns each make 112000000 ns.
        QVERIFY(clock.nsecsElapsed() >= 56 * qint64(c.programNanosPerByte));
        QCOMPARE(fakeusb::state(0).image.left(56), QByteArray(56, '\x5A'));
    }

    void busyReadsStillCountWithoutTime()
    {
        FakeUsbDeviceConfig c;
        c.eraseBusyReads = 0;
        // The flag must stay up for two status reads even though the time has run out; the third
        // read finds it clear.
        c.writeBusyReads = 2;
        c.programNanosPerByte = 1; // over long before the first read
        open(c);
        QVERIFY(write(dev, command(2, 1024)));
        QVERIFY(write(dev, command(1, 0)));
        QVERIFY(write(dev, dataReport()));
        QCOMPARE(flags(dev), 2);
        QCOMPARE(flags(dev), 2);
        QCOMPARE(flags(dev), 0);
    }

    void stampsBracketEachCall()
    {
        FakeUsbDeviceConfig c;
        // The check below allows 1 ms of slack, so the write has to take at least 2 of these 3 ms.
        c.outputMicros = 3000;
        open(c);
        // Removes what opening recorded, so event 0 is the write and event 1 the status read.
        fakeusb::clearEvents(0);
        const qint64 before = nowNs();
        QVERIFY(write(dev, command(1, 0)));
        const qint64 between = nowNs();
        QVERIFY(flags(dev) >= 0);
        const qint64 after = nowNs();
        const QList<FakeUsbEvent> events = fakeusb::events(0);
        QCOMPARE(events.size(), 2);
        QVERIFY(before <= events.at(0).beginNs);
        // The caller gets control back only after the bus time.
        QVERIFY(events.at(0).endNs >= events.at(0).beginNs + 3000 * 1000 - 1000000);
        QVERIFY(events.at(0).endNs <= between);
        // The stamps must not overlap: the write ends before this point in time and the read
        // begins after it.
        QVERIFY(between <= events.at(1).beginNs);
        QVERIFY(events.at(1).beginNs <= events.at(1).endNs);
        QVERIFY(events.at(1).endNs <= after);
    }
};

TACHRA2_TEST_MAIN(TestFakeUsbTiming)
#include "tst_fakeusbtiming.moc"
