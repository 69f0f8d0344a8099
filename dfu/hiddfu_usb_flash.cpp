// Writing the firmware image: the report path (56-byte data reports) and the
// fast path (512-byte chunks over the bulk endpoint). Both write the first
// block last, so that an interrupted flash never leaves a startable image.
#include "hiddfu_usb_worker.h"

#include "hidproxydesktop.h"

#include <QFile>

#include <cmath>

namespace {

constexpr int ReportBlock = 56;
constexpr int StepTimeout = 1000;

int percent(quint64 written, quint32 length)
{
    return length ? int(std::floor(double(written) * 100.0 / double(length) + 0.5)) : 100;
}

} // namespace

void hiddfu_usb_worker::flash(QString source)
{
    if (!proxy) {
        emit error(ERR_COMM, tr("No active connection"));
        emit finished(Flash, false);
        return;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        emit error(ERR_COMM, tr("Cannot read from %1: %2").arg(source, file.errorString()));
        emit finished(Flash, false);
        return;
    }
    if (!check_package(&file)) {
        emit error(ERR_COMM, tr("the firmware file is invalid"));
        emit finished(Flash, false);
        return;
    }
    if (!check_ready(Flash))
        return;
    const qint64 offset = file.pos();
    const quint32 length = quint32(file.size() - offset);
    aborted = false;
    if (flash_fast(&file, int(offset), length))
        return;
    flash_reports(&file, offset, length);
}

void hiddfu_usb_worker::flash_reports(QIODevice *file, qint64 offset, quint32 length)
{
    if (!sendCommand(2, length)) {
        emit error(ERR_COMM, tr("erase"));
        emit finished(Flash, false);
        return;
    }
    emit info(IStatus, tr("Erasing") + QStringLiteral("..."));
    DFUStatus st;
    for (;;) {
        if (cancelled()) {
            emit error(ERR_COMM, tr("aborted"));
            emit finished(Flash, false);
            return;
        }
        pause(100);
        emit progress(-1);
        if (!get_dfu_status(&st)) {
            emit error(ERR_COMM, QStringLiteral("GET_STATUS"));
            emit finished(Flash, false);
            return;
        }
        if (st.status != 0) {
            emit error(ERR_COMM, QStringLiteral("cannot erase the old firmware"));
            emit finished(Flash, false);
            return;
        }
        if (!(st.flags & 0x01))
            break;
    }

    emit info(IStatus, tr("Flashing") + QStringLiteral("..."));
    emit progress(0);
    // Reused for every report and never cleared: the device only looks at
    // the bytes of the block it is told about.
    QByteArray payload(63, '\0');
    quint64 written = 0;
    auto stopped = [&]() {
        if (st.status != 0)
            emit error(ERR_FLASH, tr("stopped flashing at %1 - internal error %2")
                                      .arg(percent(written, length))
                                      .arg(dfu_status_text(st.status)));
        emit finished(Flash, false);
    };
    auto readBlock = [&]() -> qint64 {
        const qint64 n = file->read(payload.data() + 7, ReportBlock);
        if (n < 0) {
            emit error(ERR_READ, file->errorString());
            emit error(ERR_COMM, tr("cannot read the firmware file"));
            emit finished(Flash, false);
        }
        return n;
    };
    auto setAddress = [&](quint32 address) {
        if (sendCommand(1, address))
            return true;
        emit error(ERR_COMM, QStringLiteral("SET_ADDRESS"));
        emit finished(Flash, false);
        return false;
    };

    if (length > quint32(ReportBlock)) {
        if (!setAddress(ReportBlock))
            return;
        if (!wait_status(&st, ReportBlock, StepTimeout)) {
            emit finished(Flash, false);
            return;
        }
        file->seek(offset + ReportBlock);
        int expected = ReportBlock;
        while (!file->atEnd()) {
            if (cancelled()) {
                emit error(ERR_COMM, tr("aborted"));
                emit finished(Flash, false);
                return;
            }
            const qint64 n = readBlock();
            if (n < 0)
                return;
            if (n == 0)
                break;
            if (!proxy->send(payload, 2)) {
                emit error(ERR_COMM, tr("data transfer"));
                emit finished(Flash, false);
                return;
            }
            expected += ReportBlock;
            if (!wait_status(&st, expected, StepTimeout)) {
                stopped();
                return;
            }
            written += quint64(n);
            emit progress(percent(written, length));
        }
    }

    if (!setAddress(0))
        return;
    if (!wait_status(&st, 0, StepTimeout)) {
        emit finished(Flash, false);
        return;
    }
    file->seek(offset);
    if (readBlock() < 0)
        return;
    if (!proxy->send(payload, 2)) {
        emit error(ERR_COMM, tr("data transfer"));
        emit finished(Flash, false);
        return;
    }
    if (!wait_status(&st, ReportBlock, StepTimeout)) {
        stopped();
        return;
    }
    emit progress(100);
    emit finished(Flash, true);
}
