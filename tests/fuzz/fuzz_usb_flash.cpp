// The USB worker's flash fed arbitrary status reports: the simulated
// bootloader takes the commands and data as usual, but every status read
// returns the input's next report. Whatever the device says, the flash ends
// exactly once, a failure is explained, a success has none but non-fatal
// errors, the progress stays in range, a status the worker cannot use ends
// the flash at once, and the first block is written last, once per erase.
#include "fakeusb.h"
#include "fuzzinput.h"
#include "hiddfu_usb_worker.h"
#include "mkdfu.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

struct Bench
{
    int argc = 1;
    char name[16] = "fuzz_usb_flash";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QStringList packages;
    Bench()
    {
        // This fuzzer's own bootloader locks, apart from any other run's.
        qputenv("TACHRA2_LOCK_DIR", dir.filePath(QStringLiteral("lock")).toLocal8Bit());
        // Sizes around the report (56) and bulk (512) blocks.
        for (int size : {40, 56, 130, 600, 1300}) {
            QByteArray image(size, '\0');
            for (int i = 0; i < size; ++i)
                image[i] = char(i * 7 + 1);
            const QString path = dir.filePath(QStringLiteral("fw%1.dfu").arg(size));
            QFile f(path);
            FUZZ_CHECK(f.open(QIODevice::WriteOnly));
            f.write(mkdfu::buildFirmwarePackage(image, 0x1234, QStringLiteral("Fan 3.2")));
            packages << path;
        }
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

QList<QByteArray> reports(const QByteArray &input)
{
    QList<QByteArray> out;
    for (int at = 0; at < input.size();) {
        const int n = quint8(input.at(at)) % 17; // 14 is whole, shorter fails
        out << input.mid(at + 1, n);
        at += 1 + n;
    }
    return out;
}

// The wire after the setup: the first block (set address 0, one data write)
// comes last, once per erase.
void checkWire(const QList<FakeUsbEvent> &events)
{
    bool firstBlock = false;
    int firstWrites = 0;
    bool unusable = false;
    for (const FakeUsbEvent &e : events) {
        if (e.kind == FakeUsbEvent::FeatureGet && e.endpoint == 3) {
            FUZZ_CHECK(!unusable);
            unusable = !e.accepted || e.data.size() < 14;
        } else if (e.kind == FakeUsbEvent::Output && e.data.size() >= 6 && e.data.at(0) == 1) {
            const quint8 code = quint8(e.data.at(1));
            const quint32 arg = qFromLittleEndian<quint32>(e.data.constData() + 2);
            if (code == 2) {
                firstBlock = false;
                firstWrites = 0;
            } else if (code == 1) {
                FUZZ_CHECK(!firstBlock);
                firstBlock = arg == 0;
            } else {
                FUZZ_CHECK(false); // a flash sends no other command
            }
        } else if ((e.kind == FakeUsbEvent::Output && e.endpoint == 2) ||
                   (e.kind == FakeUsbEvent::BulkOut && !e.data.isEmpty())) {
            if (firstBlock)
                FUZZ_CHECK(++firstWrites <= 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    if (input.size() < 2)
        return 0;
    Bench &b = bench();
    const quint8 shape = quint8(input.at(0));
    fakeusb::reset();
    FakeUsbDeviceConfig c;
    c.fast = shape & 1;
    c.refuseBulkChunk = (shape >> 1) % 3 - 1;
    c.maxPacket = shape & 8 ? 64 : 512;
    fakeusb::addDevice(c);

    hiddfu_usb_worker w;
    w.setPauseScale(0);
    QList<int> finished;
    QList<int> errors;
    bool ok = false;
    QObject::connect(&w, &hiddfu_worker::finished, [&](int cmd, bool status) {
        finished << cmd;
        ok = status;
    });
    QObject::connect(&w, &hiddfu_worker::error, [&](int code, const QVariant &param) {
        errors << code;
        FUZZ_CHECK(param.toString().size() < 1000);
    });
    QObject::connect(&w, &hiddfu_worker::progress, [&](int v) { FUZZ_CHECK(v >= -1 && v <= 100); });
    // The typed face ends the command once too, and says only fatal errors,
    // all before that end.
    QList<int> ends;
    QList<bool> endedWell;
    int fatal = 0;
    QObject::connect(&w, &hiddfu_worker::commandFinished, [&](hiddfu_worker::Commands cmd, bool status) {
        ends << int(cmd);
        endedWell << status;
    });
    QObject::connect(&w, &hiddfu_worker::failed, [&](dfu::Error code, const QString &) {
        FUZZ_CHECK(code != dfu::Error::NonFatal);
        FUZZ_CHECK(ends.isEmpty());
        ++fatal;
    });
    w.setup(QVariantMap{{QStringLiteral("products"), QStringList{QStringLiteral("PX DFU")}}});
    FUZZ_CHECK(finished == QList<int>{hiddfu_worker::Setup} && ok);
    FUZZ_CHECK(ends == QList<int>{hiddfu_worker::Setup} && fatal == 0);
    finished.clear();
    ends.clear();
    endedWell.clear();

    const QList<QByteArray> script = reports(input.mid(2));
    fakeusb::scriptStatus(0, script);
    fakeusb::clearEvents(0);
    w.flash(b.packages.at(quint8(input.at(1)) % b.packages.size()));

    FUZZ_CHECK(finished == QList<int>{hiddfu_worker::Flash});
    FUZZ_CHECK(ends == QList<int>{hiddfu_worker::Flash} && endedWell == QList<bool>{ok});
    FUZZ_CHECK(fatal == errors.size() - errors.count(hiddfu_worker::ERR_COMM_NONF));
    if (ok) {
        for (int code : errors)
            FUZZ_CHECK(code == hiddfu_worker::ERR_COMM_NONF);
    } else {
        FUZZ_CHECK(!errors.isEmpty());
    }
    // Once the script is used up the device says nothing more: one failed
    // read ends the flash.
    FUZZ_CHECK(fakeusb::scriptedReads(0) <= script.size() + 1);
    checkWire(fakeusb::events(0));
    return 0;
}
