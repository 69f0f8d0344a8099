// HIDProxy's polling as another backend sees it: one whose device can be
// lost without close() (a handle dropped on a hot-unplug notice) and one
// that opens again without closing first. The polling must stop with the
// device and never run twice.
#include "hidproxy.h"
#include "testmain.h"

#include <QSignalSpy>

namespace {

class MemoryBackend : public HIDProxy
{
public:
    bool open = false;
    int reads = 0;
    QList<QByteArray> written;

    QStringList devices(int, int, const QString &) override { return {QStringLiteral("memory")}; }
    QStringList devices(const QString &, const QString &) override { return {QStringLiteral("memory")}; }
    QList<HIDDeviceInfo> deviceInfos(int, int, const QString &) override { return {}; }
    QString device() const override { return open ? QStringLiteral("memory") : QString(); }
    // Opens (again) without closing first.
    bool setDevice(const QString &name) override
    {
        open = true;
        startPolling();
        emit deviceChanged(name);
        return true;
    }
    UsbClass deviceClass() override { return {}; }
    int interfaceCount() override { return 0; }
    UsbClass interfaceClass(int) override { return {}; }
    int endpointCount(int) override { return 0; }
    bool isOpen() const override { return open; }
    bool isSupported() const override { return true; }
    void close() override
    {
        stopPacing();
        if (open) {
            open = false;
            emit deviceChanged(QString());
        }
    }
    int quirks() const override { return 0; }
    void setQuirks(int) override {}
    bool getFeature(int, QByteArray &data, int) override
    {
        data.clear();
        return open;
    }
    bool bulkWrite(int, const QByteArray &, int) override { return false; }
    QByteArray bulkRead(int, int, int, bool *ok) override
    {
        if (ok)
            *ok = false;
        return {};
    }

    // The device went away; the handle is dropped, close() is not called.
    void lose() { open = false; }

protected:
    int readInput() override
    {
        ++reads;
        return 0;
    }
    bool writeOutput(int size) override
    {
        written << outputBuffer.left(size);
        return open;
    }
    bool writeFeature(const char *, int) override { return open; }
};

} // namespace

class TestHidBackend : public QObject
{
    Q_OBJECT

private slots:
    // The next tick after the loss reads nothing, stops the polling and
    // drops the reports that waited for a reply.
    void deviceLostWithoutClose()
    {
        MemoryBackend proxy;
        proxy.setReplyTimeout(60 * 1000);
        proxy.setPollInterval(5);
        QVERIFY(proxy.setDevice(QStringLiteral("memory")));
        QVERIFY(proxy.pollTimer() >= 0);
        QTRY_VERIFY(proxy.reads > 0);
        proxy.request(QByteArray("A"));
        proxy.request(QByteArray("B"));
        QCOMPARE(proxy.pendingCount(), 1);
        proxy.lose();
        const int readsBefore = proxy.reads;
        QTRY_COMPARE(proxy.pollTimer(), -1);
        QCOMPARE(proxy.pendingCount(), 0);
        QCOMPARE(proxy.reads, readsBefore);
        QCOMPARE(proxy.written.size(), 1); // B never went out
    }

    // A second open without close keeps the one poll timer.
    void reopenedWithoutClose()
    {
        MemoryBackend proxy;
        proxy.setPollInterval(5);
        QCOMPARE(proxy.pollTimer(), -1); // nothing open, nothing to poll
        QVERIFY(proxy.setDevice(QStringLiteral("memory")));
        const int timer = proxy.pollTimer();
        QVERIFY(timer >= 0);
        QVERIFY(proxy.setDevice(QStringLiteral("memory")));
        QCOMPARE(proxy.pollTimer(), timer);
        QTRY_VERIFY(proxy.reads > 0);
        proxy.close();
        QCOMPARE(proxy.pollTimer(), -1);
    }
};

TACHRA2_TEST_MAIN(TestHidBackend)
#include "tst_hidbackend.moc"
