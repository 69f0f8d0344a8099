#pragma once

// Shared pieces of the USB worker tests: the recorder of the worker's
// signals, and helpers that build packages and read the reports the
// simulated bootloader received.

#include "fakeusb.h"
#include "hiddfu_usb_worker.h"
#include "mkdfu.h"
#include "workerrecorder.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTemporaryDir>
#include <QVariant>
#include <QtEndian>

inline QByteArray testImage(int size, int seed = 1)
{
    QByteArray image(size, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        image[i] = char(x >> 16);
    }
    return image;
}

inline QByteArray command(quint8 code, quint32 argument)
{
    QByteArray c(6, '\0');
    c[0] = 1;
    c[1] = char(code);
    qToLittleEndian<quint32>(argument, c.data() + 2);
    return c;
}

inline QByteArray dataReport(const QByteArray &block56)
{
    return QByteArray(8, '\0').replace(0, 1, "\x02", 1) + block56;
}

// Command reports carry meaning in their first six bytes only; data reports
// are compared whole.
inline QList<QByteArray> wireView(const QList<QByteArray> &reports)
{
    QList<QByteArray> out;
    for (const QByteArray &r : reports)
        out << (r.startsWith('\x01') ? r.left(6) : r);
    return out;
}

inline QString writePackage(const QTemporaryDir &dir, const QByteArray &image, quint32 board = 0x00001234,
                            const QString &name = QStringLiteral("fw.dfu"))
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    f.write(mkdfu::buildFirmwarePackage(image, board, QStringLiteral("Fan emulator 2.1")));
    return path;
}
