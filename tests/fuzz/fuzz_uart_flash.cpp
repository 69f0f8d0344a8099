// The UART worker's flash fed arbitrary replies: a bootloader on a
// pseudo-terminal answers each status request with the input's next
// payload (from its own address or, now and then, another), and once they
// are used up with a status from a stranger. Whatever it says, the flash
// ends exactly once, a failure is explained and a success is not, the
// progress stays in range, a reply the worker cannot use ends the flash at
// once, and the first block is written last, once per erase.
#include "fuzzinput.h"
#include "hiddfu_uart_worker.h"
#include "mkdfu.h"
#include "ptymaster.h"
#include "uartframe.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <deque>

namespace {

constexpr quint8 Address = 16;

QByteArray status(quint8 flags, quint32 address)
{
    QByteArray p(15, '\0');
    p[0] = 0x03;
    p[1] = char(flags);
    qToLittleEndian<quint32>(address, p.data() + 3);
    qToLittleEndian<quint32>(65536, p.data() + 7);
    qToLittleEndian<quint32>(0x1234, p.data() + 11);
    return p;
}

// The device side: answers identify as a bootloader, and status requests
// from the script.
struct Device
{
    PtyMaster pty;
    QByteArray buffer;
    std::deque<UARTMessage> script;
    bool scripted = false;
    int requests = 0;      // status requests while scripted
    bool ended = false;    // a reply the worker cannot use has gone out
    bool afterEnd = false; // a status request came after that
    QList<QByteArray> commands;

    void received(const QByteArray &bytes)
    {
        buffer += bytes;
        // The pattern the worker sends on opening the line is no frame.
        buffer.replace(uartframe::syncPattern(), QByteArray());
        for (const UARTMessage &m : uartframe::extract(buffer)) {
            if (m.payload.isEmpty())
                continue;
            const quint8 op = quint8(m.payload.at(0));
            if (op == 0x06) {
                pty.write(uartframe::build(Address, QByteArray("NV-FAN-EMU").leftJustified(24, '\0')));
            } else if (op == 0x03 && !scripted) {
                pty.write(uartframe::build(Address, status(0, 0)));
            } else if (op == 0x03) {
                ++requests;
                afterEnd = afterEnd || ended;
                UARTMessage reply{quint8(Address + 1), status(0, 0)};
                if (!script.empty()) {
                    reply = script.front();
                    script.pop_front();
                }
                ended = ended || reply.addr != Address || reply.payload.size() != 15;
                pty.write(uartframe::build(reply.addr, reply.payload));
            } else if (scripted) {
                commands << m.payload;
            }
        }
    }
};

struct Line
{
    int argc = 1;
    char name[16] = "fuzz_uart_flash";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    Device device;
    hiddfu_uart_worker worker;
    QStringList packages;
    Line()
    {
        FUZZ_CHECK(device.pty.open());
        QObject::connect(&device.pty, &PtyMaster::received, &app,
                         [this](const QByteArray &bytes) { device.received(bytes); });
        qputenv("TACHRA2_EXTRA_PORTS", device.pty.slavePath().toLocal8Bit());
        worker.setPauseScale(0);
        bool connected = false;
        QObject::connect(&worker, &hiddfu_worker::finished, &app, [&](int, bool ok) { connected = ok; });
        worker.setup(
            QVariantMap{{QStringLiteral("port"), device.pty.slavePath()}, {QStringLiteral("address"), int(Address)}});
        FUZZ_CHECK(connected);
        QObject::disconnect(&worker, &hiddfu_worker::finished, &app, nullptr);
        // Around the 248-byte block.
        for (int size : {100, 248, 600}) {
            QByteArray image(size, '\0');
            for (int i = 0; i < size; ++i)
                image[i] = char(i * 5 + 3);
            const QString path = dir.filePath(QStringLiteral("fw%1.dfu").arg(size));
            QFile f(path);
            FUZZ_CHECK(f.open(QIODevice::WriteOnly));
            f.write(mkdfu::buildFirmwarePackage(image, 0x1234, QStringLiteral("Fan 3.2")));
            packages << path;
        }
    }
};

Line &line()
{
    static Line l;
    return l;
}

// Records: a byte whose top bit sends the reply from another address and
// whose low bits give the payload length (15 is a whole status), then the
// payload.
std::deque<UARTMessage> replies(const QByteArray &input)
{
    std::deque<UARTMessage> out;
    for (int at = 0; at < input.size();) {
        const quint8 head = quint8(input.at(at));
        const int n = (head & 0x7F) % 32;
        out.push_back({quint8(head & 0x80 ? Address + 2 : Address), input.mid(at + 1, n)});
        at += 1 + n;
    }
    return out;
}

void checkCommands(const QList<QByteArray> &commands)
{
    bool firstBlock = false;
    int firstWrites = 0;
    for (const QByteArray &c : commands) {
        const quint8 op = quint8(c.at(0));
        if (op == 0x01 && c.size() == 2 && quint8(c.at(1)) == 0x02) {
            firstBlock = false;
            firstWrites = 0;
        } else if (op == 0x01 && c.size() == 6 && c.at(1) == 0x01) {
            FUZZ_CHECK(!firstBlock);
            firstBlock = qFromLittleEndian<quint32>(c.constData() + 2) == 0;
        } else if (op == 0x02) {
            FUZZ_CHECK(c.size() <= 1 + 248);
            if (firstBlock)
                FUZZ_CHECK(++firstWrites <= 1);
        } else {
            FUZZ_CHECK(false); // a flash sends nothing else
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzinput::bytes(data, size);
    if (input.isEmpty())
        return 0;
    Line &l = line();
    Device &d = l.device;
    // Whatever the last input left on the line goes first.
    QCoreApplication::processEvents();
    d.script = replies(input.mid(1));
    d.scripted = true;
    d.requests = 0;
    d.ended = false;
    d.afterEnd = false;
    d.commands.clear();

    QObject checks;
    QList<int> finished;
    QList<int> errors;
    bool ok = false;
    QObject::connect(&l.worker, &hiddfu_worker::finished, &checks, [&](int cmd, bool status) {
        finished << cmd;
        ok = status;
    });
    QObject::connect(&l.worker, &hiddfu_worker::error, &checks, [&](int code, const QVariant &param) {
        errors << code;
        FUZZ_CHECK(param.toString().size() < 1000);
    });
    QObject::connect(&l.worker, &hiddfu_worker::progress, &checks, [&](int v) { FUZZ_CHECK(v >= -1 && v <= 100); });
    // The typed face ends the command once too, and says only fatal errors,
    // all before that end.
    QList<int> ends;
    QList<bool> endedWell;
    int fatal = 0;
    QObject::connect(&l.worker, &hiddfu_worker::commandFinished, &checks,
                     [&](hiddfu_worker::Commands cmd, bool status) {
                         ends << int(cmd);
                         endedWell << status;
                     });
    QObject::connect(&l.worker, &hiddfu_worker::failed, &checks, [&](dfu::Error code, const QString &) {
        FUZZ_CHECK(code != dfu::Error::NonFatal);
        FUZZ_CHECK(ends.isEmpty());
        ++fatal;
    });
    l.worker.flash(l.packages.at(quint8(input.at(0)) % l.packages.size()));
    d.scripted = false;

    FUZZ_CHECK(finished == QList<int>{hiddfu_worker::Flash});
    FUZZ_CHECK(ends == QList<int>{hiddfu_worker::Flash} && endedWell == QList<bool>{ok});
    FUZZ_CHECK(fatal == errors.size() - errors.count(hiddfu_worker::ERR_COMM_NONF));
    FUZZ_CHECK(ok == errors.isEmpty());
    FUZZ_CHECK(!d.afterEnd);
    checkCommands(d.commands);
    return 0;
}
