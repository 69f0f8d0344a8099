#pragma once

// Shared pieces of the USB worker tests: a recorder of the worker's signals
// in the order they arrive, and helpers that build packages and read the
// reports the simulated bootloader received.

#include "fakeusb.h"
#include "hiddfu_usb_worker.h"
#include "mkdfu.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTemporaryDir>
#include <QVariant>
#include <QtEndian>

struct WorkerLog : QObject
{
    struct Error
    {
        int code;
        QVariant param;
    };
    QList<int> progress;
    QList<Error> errors;
    QList<QPair<int, QVariant>> infos;
    QList<QPair<int, bool>> finished;

    explicit WorkerLog(hiddfu_worker *w)
    {
        // Lambdas in this (main-thread) object: direct for a worker in the
        // test thread, queued for one in its own thread.
        connect(w, &hiddfu_worker::progress, this, [this](int v) { progress << v; });
        connect(w, &hiddfu_worker::error, this, [this](int c, const QVariant &p) { errors << Error{c, p}; });
        connect(w, &hiddfu_worker::info, this, [this](int t, const QVariant &p) { infos << qMakePair(t, p); });
        connect(w, &hiddfu_worker::finished, this, [this](int c, bool ok) { finished << qMakePair(c, ok); });
    }
    void clear()
    {
        progress.clear();
        errors.clear();
        infos.clear();
        finished.clear();
    }
    QStringList errorTexts() const
    {
        QStringList out;
        for (const Error &e : errors)
            out << e.param.toString();
        return out;
    }
    QList<int> errorCodes() const
    {
        QList<int> out;
        for (const Error &e : errors)
            out << e.code;
        return out;
    }
    // Progress values once the erase has ended (the -1 ticks before left out).
    QList<int> flashProgress() const
    {
        QList<int> out;
        for (int v : progress)
            if (v >= 0)
                out << v;
        return out;
    }
};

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
