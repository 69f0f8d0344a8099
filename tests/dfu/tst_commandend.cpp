// Every command of both workers ends in one place: against a device that
// answers and against one that is gone (or a request the worker refuses),
// each ends with exactly one finished in both faces, and a failure says its
// one fatal error before that end, never after it. A success hands back
// its payload once.
#include "fakeusb.h"
#include "hiddfu_usb_worker.h"
#include "uartbench.h"

#include <memory>

namespace {

// Usb and UsbFast run the same worker class and differ only in the fast flag that Rig::start()
// gives the fake device.
enum Transport { Usb, UsbFast, Uart };
// Answers and Gone both begin with a setup that succeeds; Gone loses the device after it. Unnamed
// passes setup an empty map, Absent an address or product name that no device on the bench has.
// The last two occur only in rows for setup itself.
enum Device { Answers, Gone, Unnamed, Absent };

} // namespace

// addColumn() and QFETCH move these enums through Qt's metatype system, which refuses a type that
// is not declared.
Q_DECLARE_METATYPE(Transport)
Q_DECLARE_METATYPE(Device)

class TestCommandEnd : public QObject
{
    Q_OBJECT

    // A connected worker of the transport in its own thread.
    struct Rig
    {
        explicit Rig(Transport t) : transport(t) {}

        Transport transport;
        UartBench uart;
        std::unique_ptr<WorkerRecorder> usb;
        QTemporaryDir dir;

        // Call this only after start(), since the USB recorder is null until then. The Rig keeps
        // ownership of what it returns.
        WorkerRecorder *h() { return transport == Uart ? uart.h.get() : usb.get(); }

        bool start()
        {
            if (transport == Uart)
                return uart.start({device()});
            // The fake bus outlives a single row, so it is emptied first. The device added below
            // is then the one that lose() reaches at index 0.
            fakeusb::reset();
            FakeUsbDeviceConfig c;
            c.fast = transport == UsbFast;
            fakeusb::addDevice(c);
            usb.reset(new WorkerRecorder(WorkerRecorder::OwnThread, new hiddfu_usb_worker));
            return true;
        }

        QVariantMap setupParams(Device d)
        {
            if (transport == Uart) {
                if (d == Unnamed)
                    return {};
                // Address 99 is a well-formed request that nobody answers, so this setup fails in
                // a different way from the empty map above, where there is nothing to ask for.
                return {{"port", uart.bus.slavePath()}, {"baudrate", 115200u}, {"address", d == Absent ? 99 : 16}};
            }
            if (d == Unnamed)
                return {};
            return {{"products", QStringList{d == Absent ? "No such DFU" : "PX DFU"}}};
        }

        // Takes the device away under a worker that is already set up, so the next command meets
        // the loss in its own traffic.
        void lose()
        {
            if (transport == Uart)
                uart.bus.hangUp();
            else
                fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.unplugged = true; });
        }

        QString package()
        {
            const QString path = dir.filePath(QStringLiteral("fw.dfu"));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return QString();
            QByteArray image(1300, '\0');
            // The bytes run 3, 10, 17 and so on modulo 256 and repeat only after 256 bytes, so
            // neighbouring parts of the 1300-byte image differ.
            for (int i = 0; i < image.size(); ++i)
                image[i] = char(i * 7 + 3);
            // The board id has to be the one the fake devices report, or checkfw and flash would
            // refuse the package in the rows where the device answers. The file is closed, and so
            // flushed, when f goes out of scope on return.
            f.write(mkdfu::buildFirmwarePackage(image, 0x1234, QStringLiteral("Fan")));
            return path;
        }
    };

private slots:
    // Each transport gets three setup rows and two rows for each of six commands, so 3 * (3 + 12)
    // = 45 rows in all.
    void oneEndPerCommand_data()
    {
        QTest::addColumn<Transport>("transport");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<Device>("device");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("fatal");          // fatal errors before the end
        QTest::addColumn<QByteArray>("payload"); // typed kinds a success hands back
        // Each letter of a payload is one event kind to look for: "KS" asks for at least one K and
        // at least one S. The empty payload of reboot asks for nothing beyond its end.
        const struct
        {
            const char *slot;
            int cmd;
            QByteArray payload;
        } commands[] = {{"getstatus", hiddfu_worker::Status, "T"},          {"getinfo", hiddfu_worker::Info, "R"},
                        {"checkfw", hiddfu_worker::CheckFW, "K"},           {"flash", hiddfu_worker::Flash, "KS"},
                        {"eeprom_erase", hiddfu_worker::EraseEEPROM, "SN"}, {"reboot", hiddfu_worker::Reboot, ""}};
        for (const Transport t : {Usb, UsbFast, Uart}) {
            const char *name = t == Usb ? "usb" : t == UsbFast ? "usb fast" : "uart";
            QTest::addRow("%s: setup, device answers", name)
                << t << "setup" << int(hiddfu_worker::Setup) << Answers << true << 0 << QByteArray("D");
            QTest::addRow("%s: setup, nothing to look for", name)
                << t << "setup" << int(hiddfu_worker::Setup) << Unnamed << false << 1 << QByteArray();
            // A search that finds nobody ends with false but is no fatal error, hence 0 here
            // against 1 in the row above, where the request itself is refused.
            QTest::addRow("%s: setup, no device answers", name)
                << t << "setup" << int(hiddfu_worker::Setup) << Absent << false << 0 << QByteArray();
            for (const auto &c : commands) {
                QTest::addRow("%s: %s, device answers", name, c.slot)
                    << t << c.slot << c.cmd << Answers << true << 0 << c.payload;
                QTest::addRow("%s: %s, device gone", name, c.slot)
                    << t << c.slot << c.cmd << Gone << false << 1 << QByteArray();
            }
        }
    }

    void oneEndPerCommand()
    {
        QFETCH(Transport, transport);
        QFETCH(QString, slot);
        QFETCH(int, cmd);
        QFETCH(Device, device);
        QFETCH(bool, ok);
        QFETCH(int, fatal);
        QFETCH(QByteArray, payload);

        Rig rig(transport);
        QVERIFY(rig.start());
        WorkerRecorder *h = rig.h();
        h->worker()->setPauseScale(0);
        // Kept in a variable so that the pointer from constData() stays valid while call() uses
        // it.
        const QByteArray key = slot.toLatin1();
        if (cmd == hiddfu_worker::Setup) {
            h->call("setup", Q_ARG(QVariantMap, rig.setupParams(device)));
        } else {
            // The setup has to succeed before the device is lost. Otherwise the failure seen later
            // would be that of setup and not of the command under test.
            h->call("setup", Q_ARG(QVariantMap, rig.setupParams(Answers)));
            QVERIFY(h->waitDone(15000));
            if (device == Gone)
                rig.lose();
            if (cmd == hiddfu_worker::CheckFW || cmd == hiddfu_worker::Flash)
                h->call(key.constData(), Q_ARG(QString, rig.package()));
            else if (cmd == hiddfu_worker::Reboot)
                h->call(key.constData(), Q_ARG(int, 5));
            else
                h->call(key.constData());
        }
        QCOMPARE(h->waitDone(20000), ok);
        // Whatever was still on its way arrives now.
        QCoreApplication::processEvents();

        const QList<WorkerRecorder::Event> all = h->timeline();
        // For the other commands a setup has ended before, yet only the command's own end may be
        // listed. The test relies on the recorder not carrying that earlier end over.
        QCOMPARE(h->ends(), (QList<QPair<int, bool>>{{cmd, ok}}));
        QCOMPARE(h->of('E').size(), 1);
        QCOMPARE(h->of('E').first().code, cmd);
        QCOMPARE(h->of('E').first().param.toBool(), ok);
        // The typed end, then the numbered one, and nothing after them.
        QVERIFY(all.size() >= 2);
        QCOMPARE(all.last().kind, 'f');
        QCOMPARE(all.at(all.size() - 2).kind, 'E');

        // The two ends hold the last two places and the typed one occurs once, so the errors
        // counted from here on all came before the end.
        const QList<WorkerRecorder::Event> failures = h->of('F');
        QCOMPARE(failures.size(), fatal);
        int numbered = 0;
        // Non-fatal communication errors may accompany a command in any number, so they are left
        // out. What remains has to match the count of typed fatal errors.
        for (const WorkerRecorder::Event &e : h->of('e'))
            if (e.code != hiddfu_worker::ERR_COMM_NONF)
                ++numbered;
        QCOMPARE(numbered, fatal);
        for (const WorkerRecorder::Event &f : failures) {
            QVERIFY(f.code != int(dfu::Error::NonFatal));
            QVERIFY(!f.param.toString().isEmpty());
        }
        if (ok) {
            // Presence is enough here, because kinds such as K, S and N may come more than once
            // during a command.
            for (const char kind : payload)
                QVERIFY2(!h->of(kind).isEmpty(), &kind);
            // A read hands back one value, not one per attempt.
            if (payload == "T" || payload == "R" || payload == "D")
                QCOMPARE(h->of(payload.at(0)).size(), 1);
        } else {
            // A failed command must not hand back a status or an info; other kinds are not
            // checked, since part of the work may have been reported before the failure.
            QVERIFY(h->of('T').isEmpty());
            QVERIFY(h->of('R').isEmpty());
        }
    }
};

TACHRA2_TEST_MAIN(TestCommandEnd)
#include "tst_commandend.moc"
