// The flash sequence, once for every transport: the checks before anything
// is erased, the erase and its wait, the body from the second block on, the
// first block last (so that an interrupted flash never leaves a startable
// image), each block confirmed by the device, and the progress.
#include "hiddfu_worker.h"
#include "regularfile.h"
#include "tracelog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {
constexpr int StepTimeout = 1000;
// A block is stored in milliseconds; a device still writing one after this
// long never ends, and would hold the flash for ever.
constexpr int BlockLimitMs = 10000;
} // namespace

int flash_percent(quint64 written, quint32 length)
{
    return length ? int(std::floor(double(written) * 100.0 / double(length) + 0.5)) : 100;
}

bool hiddfu_worker::open_package(bool connected, const QString &source, QFile *file, quint32 *length)
{
    if (!connected) {
        emit error(ERR_COMM, tr("No active connection"));
        emit finished(Flash, false);
        return false;
    }
    aborted = false;
    file->setFileName(source);
    QString why;
    if (!regularfile::openForReading(*file, &why)) {
        emit error(ERR_COMM, tr("Cannot read from %1: %2").arg(source, why));
        emit finished(Flash, false);
        return false;
    }
    // check_package has said what is wrong with the package: one error.
    if (!check_package(file)) {
        emit finished(Flash, false);
        return false;
    }
    if (!check_ready(Flash))
        return false;
    *length = quint32(file->size() - file->pos());
    return true;
}

int hiddfu_worker::eraseLimitMs(quint64 erasedBytes)
{
    const quint64 kib = (qMin<quint64>(erasedBytes, 1ull << 32) + 1023) / 1024;
    return int(10000 + kib * 30);
}

void hiddfu_worker::setEraseLimit(int ms)
{
    m_eraseLimit = qMax(ms, 0);
}

void hiddfu_worker::setBlockLimit(int ms)
{
    m_blockLimit = qMax(ms, 0);
}

bool hiddfu_worker::erase_wait(int cmd, int settleMs, bool abortedText, int errorCode, const QVariant &errorParam,
                               quint64 erasedBytes)
{
    QElapsedTimer since;
    since.start();
    const int limit = m_eraseLimit > 0 ? m_eraseLimit.load() : eraseLimitMs(erasedBytes);
    emit info(IStatus, tr("Erasing") + QStringLiteral("..."));
    if (settleMs > 0)
        pause(settleMs);
    auto fail = [&](int code, const QVariant &param) {
        emit error(code, param);
        emit finished(cmd, false);
        return false;
    };
    for (;;) {
        if (abortedText && cancelled())
            return fail(ERR_COMM, tr("aborted"));
        pause(100);
        emit progress(-1);
        DFUStatus st;
        if ((!abortedText && cancelled()) || !get_dfu_status(&st))
            return fail(ERR_COMM, QStringLiteral("GET_STATUS"));
        if (st.status != 0)
            return fail(errorCode, errorParam);
        if (!(st.flags & 0x01))
            return true;
        if (since.elapsed() >= limit) {
            const int seconds = (limit + 999) / 1000;
            if (cmd == Flash)
                return fail(ERR_COMM, tr("The device is still busy erasing after %1 s. The old firmware may be gone: "
                                         "restart the device and flash the firmware again.")
                                          .arg(seconds));
            return fail(ERR_COMM, tr("The device is still busy erasing its configuration storage after %1 s. Restart "
                                     "the device and try again.")
                                      .arg(seconds));
        }
    }
}

bool hiddfu_worker::explain(Reach reach)
{
    switch (reach) {
    case Reach::Reached:
        return true;
    case Reach::Cancelled:
        emit error(ERR_COMM, tr("aborted"));
        break;
    case Reach::NoStatus:
        emit error(ERR_COMM, QStringLiteral("GET_STATUS"));
        break;
    case Reach::DeviceError:
    case Reach::TimedOut:
        emit error(ERR_COMM, QStringLiteral("SET_ADDRESS"));
        break;
    }
    return false;
}

hiddfu_worker::Confirmed hiddfu_worker::confirm_block(const FlashTransport::Style &style, DFUStatus *st, int address,
                                                      int percent, bool last)
{
    auto stopped = [&] {
        return tr("stopped flashing at %1 - internal error %2").arg(percent).arg(dfu_status_text(st->status));
    };
    if (style.confirm == FlashTransport::Confirm::AtNextAddress) {
        const Reach reach = poll_address(st, address, StepTimeout);
        if (reach == Reach::Reached)
            return Confirmed::Yes;
        // The device's own error says more than the address it missed.
        if (reach == Reach::DeviceError)
            emit error(ERR_FLASH, stopped());
        else
            explain(reach);
        emit finished(Flash, false);
        return Confirmed::Ended;
    }
    QElapsedTimer since;
    since.start();
    const int limit = m_blockLimit > 0 ? m_blockLimit.load() : BlockLimitMs;
    for (;;) {
        pause(50);
        if (cancelled() || !get_dfu_status(st)) {
            emit error(ERR_COMM, QStringLiteral("GET_STATUS"));
            emit finished(Flash, false);
            return Confirmed::Ended;
        }
        if (st->status != 0) {
            if (style.handOverOnDeviceError && !last) {
                // The flash goes on over the other transport: worth a log line.
                emit error(ERR_COMM_NONF, stopped());
                return Confirmed::HandOver;
            }
            emit error(ERR_FLASH, stopped());
            emit finished(Flash, false);
            return Confirmed::Ended;
        }
        if (!(st->flags & 0x02))
            return Confirmed::Yes;
        if (since.elapsed() >= limit) {
            emit error(ERR_COMM, tr("The device is still busy writing after %1 s. The new firmware is incomplete: "
                                    "restart the device and flash the firmware again.")
                                     .arg((limit + 999) / 1000));
            emit finished(Flash, false);
            return Confirmed::Ended;
        }
    }
}

hiddfu_worker::FlashEnd hiddfu_worker::flash_image(FlashTransport &transport, QIODevice *file, qint64 offset,
                                                   quint32 length)
{
    const FlashTransport::Style style = transport.style();
    const int block = style.blockSize;
    auto end = [this] {
        emit finished(Flash, false);
        return FlashEnd::Ended;
    };
    qCDebug(lcFlash, "erase %u bytes, blocks of %d", length, block);
    if (!transport.erase(length))
        return end();
    const quint64 erased = style.erasesWholeArea ? qMax(m_capacity, length) : length;
    if (!erase_wait(Flash, style.eraseSettleMs, style.abortedDuringErase, style.eraseErrorCode, style.eraseErrorParam,
                    erased))
        return FlashEnd::Ended;

    qCDebug(lcFlash, "erased; writing from block 1 on, block 0 last");
    emit info(IStatus, tr("Flashing") + QStringLiteral("..."));
    emit progress(0);
    quint64 written = 0;
    bool first = true;
    DFUStatus st;
    QByteArray chunk;
    auto read = [&] {
        chunk.resize(block);
        const qint64 n = file->read(chunk.data(), block);
        if (n < 0) {
            chunk.clear();
            emit error(ERR_READ, file->errorString());
            if (style.explainReadError)
                emit error(ERR_COMM, tr("cannot read the firmware file"));
            return false;
        }
        chunk.resize(int(n));
        return true;
    };
    // A seek that fails would send other bytes than the image's.
    auto seek = [&](qint64 to) {
        if (file->seek(to))
            return true;
        emit error(ERR_READ, file->errorString());
        if (style.explainReadError)
            emit error(ERR_COMM, tr("cannot read the firmware file"));
        return false;
    };
    auto toAddress = [&](quint32 address) {
        if (!transport.setAddress(address)) {
            emit error(ERR_COMM, QStringLiteral("SET_ADDRESS"));
            return false;
        }
        return explain(poll_address(&st, int(address), StepTimeout));
    };
    // Sends the chunk and waits until the device has stored it.
    auto send = [&](int next, bool last) {
        switch (transport.writeBlock(chunk, first)) {
        case FlashTransport::Sent::Failed:
            emit finished(Flash, false);
            return Confirmed::Ended;
        case FlashTransport::Sent::HandOver:
            return Confirmed::HandOver;
        case FlashTransport::Sent::Ok:
            break;
        }
        return confirm_block(style, &st, next, flash_percent(written, length), last);
    };
    auto ended = [](Confirmed c) { return c == Confirmed::Ended ? FlashEnd::Ended : FlashEnd::HandOver; };

    if (length > quint32(block)) {
        if (!toAddress(quint32(block)))
            return end();
        if (!seek(offset + block))
            return end();
        int next = block;
        while (!file->atEnd()) {
            if (cancelled()) {
                emit error(ERR_COMM, tr("aborted"));
                return end();
            }
            if (!read())
                return end();
            if (chunk.isEmpty())
                break;
            next += block;
            const Confirmed c = send(next, false);
            if (c != Confirmed::Yes)
                return ended(c);
            written += quint64(chunk.size());
            emit progress(flash_percent(written, length));
            first = false;
        }
    }

    if (style.waitBeforeFirstBlock) {
        const Confirmed c = confirm_block(style, &st, 0, flash_percent(written, length), false);
        if (c != Confirmed::Yes)
            return ended(c);
    }
    qCDebug(lcFlash, "%llu bytes written; now block 0", written);
    if (!toAddress(0))
        return end();
    if (!seek(offset) || !read())
        return end();
    const Confirmed c = send(block, true);
    if (c != Confirmed::Yes)
        return ended(c);
    qCDebug(lcFlash, "image of %u bytes written", length);
    emit progress(100);
    emit finished(Flash, true);
    return FlashEnd::Ended;
}
