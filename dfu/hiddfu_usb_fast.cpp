// The fast path: the image in 512-byte chunks over the bulk OUT endpoint of
// the bootloader's vendor-class interface, first chunk last.
#include "hiddfu_usb_worker.h"

#include "hidproxydesktop.h"

#include <QIODevice>

#include <cmath>

namespace {

constexpr int BulkChunk = 512;
constexpr int BulkTimeout = 5000;
constexpr int StepTimeout = 1000;
constexpr quint8 VendorClass = 0xFF;

int percentOf(quint64 written, quint32 length)
{
    return length ? int(std::floor(double(written) * 100.0 / double(length) + 0.5)) : 100;
}

enum class Wait { Done, Ended, Fallback };

} // namespace

bool hiddfu_usb_worker::flash_fast(QIODevice *file, int offset, uint length)
{
    if (proxy->interfaceCount() != 2 || proxy->interfaceClass(1).classCode != VendorClass)
        return false;

    if (!sendCommand(2, length)) {
        emit error(ERR_COMM, QStringLiteral("erase"));
        emit finished(Flash, false);
        return true;
    }
    emit info(IStatus, tr("Erasing") + QStringLiteral("..."));
    DFUStatus st;
    for (;;) {
        pause(100);
        emit progress(-1);
        if (cancelled() || !get_dfu_status(&st)) {
            emit error(ERR_COMM, QStringLiteral("GET_STATUS"));
            emit finished(Flash, false);
            return true;
        }
        if (st.status != 0) {
            emit error(ERR_ERASE, QVariant());
            emit finished(Flash, false);
            return true;
        }
        if (!(st.flags & 0x01))
            break;
    }

    emit info(IStatus, tr("Flashing") + QStringLiteral("..."));
    emit progress(0);
    quint64 written = 0;
    bool first = true;

    auto stoppedText = [&]() {
        return tr("stopped flashing at %1 - internal error %2")
            .arg(percentOf(written, length))
            .arg(dfu_status_text(st.status));
    };
    // Waits until the device has stored the last chunk (flags bit 1 clear).
    auto blockWait = [&]() {
        for (;;) {
            pause(50);
            if (cancelled() || !get_dfu_status(&st)) {
                emit error(ERR_COMM, QStringLiteral("GET_STATUS"));
                emit finished(Flash, false);
                return Wait::Ended;
            }
            if ((st.flags & 0x02) && st.status == 0)
                continue;
            if (st.status != 0) {
                emit error(ERR_FLASH, stoppedText());
                return Wait::Fallback;
            }
            return Wait::Done;
        }
    };
    auto setAddress = [&](quint32 address) {
        if (sendCommand(1, address))
            return true;
        emit error(ERR_COMM, QStringLiteral("SET_ADDRESS"));
        emit finished(Flash, false);
        return false;
    };
    auto refused = [&]() {
        if (first)
            emit error(ERR_COMM, tr("The fast flash interface is not supported - fallback to the slower one"));
        else
            emit error(ERR_COMM_NONF, QStringLiteral("data bulk transfer"));
        return false;
    };

    QByteArray chunk;
    auto readChunk = [&]() -> qint64 {
        chunk.resize(BulkChunk);
        const qint64 n = file->read(chunk.data(), BulkChunk);
        chunk.resize(n < 0 ? 0 : int(n));
        if (n < 0) {
            emit error(ERR_READ, file->errorString());
            emit finished(Flash, false);
        }
        return n;
    };
    if (length > uint(BulkChunk)) {
        if (!setAddress(BulkChunk))
            return true;
        if (!wait_status(&st, BulkChunk, StepTimeout)) {
            emit finished(Flash, false);
            return true;
        }
        file->seek(offset + BulkChunk);
        while (!file->atEnd()) {
            if (cancelled()) {
                emit error(ERR_COMM, tr("aborted"));
                emit finished(Flash, false);
                return true;
            }
            const qint64 n = readChunk();
            if (n < 0)
                return true;
            if (n == 0)
                break;
            if (!proxy->bulkWrite(1, chunk, BulkTimeout))
                return refused();
            const Wait w = blockWait();
            if (w != Wait::Done)
                return w == Wait::Ended;
            written += quint64(chunk.size());
            emit progress(percentOf(written, length));
            first = false;
        }
    }

    const Wait w = blockWait();
    if (w != Wait::Done)
        return w == Wait::Ended;
    if (!setAddress(0))
        return true;
    if (!wait_status(&st, 0, StepTimeout)) {
        emit finished(Flash, false);
        return true;
    }
    file->seek(offset);
    if (readChunk() < 0)
        return true;
    if (!proxy->bulkWrite(1, chunk, BulkTimeout))
        return refused();

    for (;;) {
        pause(50);
        if (cancelled() || !get_dfu_status(&st)) {
            emit error(ERR_COMM, QStringLiteral("GET_STATUS"));
            emit finished(Flash, false);
            return true;
        }
        if ((st.flags & 0x02) && st.status == 0)
            continue;
        if (st.status != 0) {
            emit error(ERR_FLASH, stoppedText());
            emit finished(Flash, false);
            return true;
        }
        emit progress(100);
        emit finished(Flash, true);
        return true;
    }
}
