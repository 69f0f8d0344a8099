#pragma once

#include "hiddfu_uart_worker.h"
#include "mkdfu.h"
#include "testmain.h"
#include "uartbootbus.h"
#include "workerrecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

// A UART worker in its own thread and a simulated bus on a pseudo-terminal
// that the program reaches through TACHRA2_EXTRA_PORTS.
struct UartBench
{
    UartBootBus bus;
    std::unique_ptr<WorkerRecorder> h;
    QTemporaryDir dir;

    bool start(const QList<UartBootConfig> &devices)
    {
        tachra2test::freshSettings();
        for (const UartBootConfig &c : devices)
            bus.addDevice(c);
        if (!bus.open())
            return false;
        qputenv("TACHRA2_EXTRA_PORTS", bus.slavePath().toLocal8Bit());
        h.reset(new WorkerRecorder(WorkerRecorder::OwnThread, new hiddfu_uart_worker));
        return true;
    }

    // setup with the given address (-1: broadcast) and speed.
    bool connect(int address = 16, uint baud = 115200)
    {
        QVariantMap p{{"port", bus.slavePath()}, {"baudrate", baud}};
        if (address >= 0)
            p.insert("address", address);
        h->call("setup", Q_ARG(QVariantMap, p));
        return h->waitDone(15000);
    }

    QString package(const QByteArray &image, quint32 board = 0x1234, const QString &descr = "Test firmware")
    {
        const QString path = dir.filePath(QStringLiteral("fw.dfu"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        f.write(mkdfu::buildFirmwarePackage(image, board, descr));
        return path;
    }

    // Payloads the program sent to the device, status requests left out.
    QList<QByteArray> commands() const
    {
        QList<QByteArray> out;
        for (const auto &f : bus.frames())
            if (f.payload != QByteArray(1, '\x03'))
                out.append(f.payload);
        return out;
    }
};

inline QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// A bootloader at the given address whose erase is quick enough for tests.
inline UartBootConfig device(quint8 address = 16)
{
    UartBootConfig c;
    c.address = address;
    c.eraseMs = 60;
    return c;
}

// The synchronisation bytes the worker writes right after opening the line.
const QByteArray kPattern = QByteArray::fromHex("550055007EFF7EFF");

inline QByteArray testImage(int n, int seed = 1)
{
    QByteArray b(n, '\0');
    quint32 x = quint32(seed) * 2654435761u;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = char(x >> 24);
    }
    return b;
}
