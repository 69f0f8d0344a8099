// The trace a support engineer asks for (--verbose) while a flash runs over
// USB: every report and bulk transfer the bootloader received is a line of
// its own with its outcome, and the flash's steps are named; with the trace
// off nothing is written.
#include "testmain.h"
#include "tracelog.h"
#include "usbworker_fixture.h"

#include <QRegularExpression>

namespace {

QStringList g_lines;

void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        g_lines << QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
}

int count(const QStringList &lines, const QString &pattern)
{
    const QRegularExpression re(pattern);
    int n = 0;
    for (const QString &l : lines)
        n += re.match(l).hasMatch() ? 1 : 0;
    return n;
}

} // namespace

class TestUsbTrace : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fakeusb::reset();
        g_lines.clear();
    }

    void flashIsTraced_data()
    {
        QTest::addColumn<bool>("trace");
        QTest::addColumn<bool>("fast");
        QTest::newRow("reports, traced") << true << false;
        QTest::newRow("bulk, traced") << true << true;
        QTest::newRow("reports, trace off") << false << false;
    }

    void flashIsTraced()
    {
        QFETCH(bool, trace);
        QFETCH(bool, fast);
        FakeUsbDeviceConfig c;
        c.fast = fast;
        c.eraseBusyReads = 1;
        c.bulkBusyReads = 1;
        fakeusb::addDevice(c);
        if (trace)
            tracelog::enableAll();
        else
            QLoggingCategory::setFilterRules(QStringLiteral("tachra2.*.debug=false"));
        const QtMessageHandler previous = qInstallMessageHandler(record);
        QTemporaryDir dir;
        {
            hiddfu_usb_worker w;
            WorkerRecorder log(&w);
            w.setup({{QStringLiteral("products"), QStringList{"PX DFU"}}});
            w.flash(writePackage(dir, testImage(1300)));
            QCOMPARE(log.errorTexts(), QStringList());
            QCOMPARE(log.ends().last(), qMakePair(int(hiddfu_worker::Flash), true));
        }
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("tachra2.*.debug=false"));
        const QStringList lines = g_lines;
        if (!trace) {
            QCOMPARE(count(lines, QStringLiteral("^tachra2\\.")), 0);
            return;
        }
        // One line per report and transfer the device got, each with the
        // command or status it carried.
        QCOMPARE(count(lines, QStringLiteral("^tachra2\\.usb: output report 0x\\d\\d, \\d+ bytes, command 0x")),
                 fakeusb::outputReports(0).size());
        QVERIFY(count(lines, QStringLiteral("^tachra2\\.usb: (get feature|input) report 0x.*status 0x")) > 0);
        // A zero-length packet closing a transfer is part of its line.
        int transfers = 0;
        for (const QByteArray &b : fakeusb::bulkWrites(0))
            transfers += b.isEmpty() ? 0 : 1;
        QCOMPARE(count(lines, QStringLiteral("^tachra2\\.usb: bulk out, interface \\d+, \\d+ bytes: 0, \\d+ sent")),
                 transfers);
        QCOMPARE(transfers > 0, fast);
        // The flash's own steps, in order.
        const QStringList steps{QStringLiteral("tachra2.flash: erase 1300 bytes, blocks of %1").arg(fast ? 512 : 56),
                                QStringLiteral("tachra2.flash: erased; writing from block 1 on, block 0 last"),
                                QStringLiteral("tachra2.flash: image of 1300 bytes written")};
        int at = -1;
        for (const QString &step : steps) {
            const int i = lines.indexOf(step, at + 1);
            QVERIFY2(i > at, qPrintable(step + QStringLiteral("\nin:\n") + lines.join(QLatin1Char('\n'))));
            at = i;
        }
    }
};

TACHRA2_TEST_MAIN(TestUsbTrace)
#include "tst_usbtrace.moc"
