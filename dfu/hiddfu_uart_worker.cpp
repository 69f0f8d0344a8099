#include "hiddfu_uart_worker.h"

#include "uartcommunicator.h"

#include <QDateTime>
#include <QFile>
#include <QtMath>

namespace {

QString latin1UpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero >= 0 ? bytes.left(zero) : bytes);
}

quint32 le32(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

QByteArray addressPayload(quint32 a)
{
    QByteArray p("\x01\x01", 2);
    for (int i = 0; i < 4; ++i)
        p.append(char((a >> (8 * i)) & 0xFF));
    return p;
}

} // namespace

hiddfu_uart_worker::hiddfu_uart_worker(QObject *parent) : hiddfu_worker(parent) {}

hiddfu_uart_worker::~hiddfu_uart_worker()
{
    dropLink();
}

void hiddfu_uart_worker::dropLink()
{
    if (!link)
        return;
    link->close();
    delete link;
    link = nullptr;
}

bool hiddfu_uart_worker::fail(int cmd, int code, const QVariant &param)
{
    emit error(code, param);
    emit finished(cmd, false);
    return false;
}

int hiddfu_uart_worker::replyWaitMs() const
{
    const int baud = link && link->baud() > 0 ? link->baud() : 115200;
    return qMax(1, 4000000 / baud);
}

int hiddfu_uart_worker::identifySlotMs() const
{
    const int baud = link && link->baud() > 0 ? link->baud() : 115200;
    return qMax(1, qRound(5000000.0 / baud));
}

bool hiddfu_uart_worker::waitMediumFree()
{
    if (!mediumBusy)
        return true;
    for (int i = 0; i < 50; ++i) {
        pause(100);
        if (!mediumBusy)
            return true;
    }
    return false;
}

bool hiddfu_uart_worker::requestReply(uint8_t cmd)
{
    if (!waitMediumFree())
        return false;
    mediumBusy = true;
    bool ok = false;
    if (link->send(QByteArray(1, char(cmd))))
        ok = link->waitMessageReady(replyWaitMs()) && link->pending();
    mediumBusy = false;
    return ok;
}

bool hiddfu_uart_worker::get_dfu_status(DFUStatus *st)
{
    if (!link || !requestReply(0x03))
        return false;
    const UARTMessage m = link->get();
    if (m.addr != link->target() || m.payload.size() != 15)
        return false;
    st->flags = quint8(m.payload.at(1));
    st->status = quint8(m.payload.at(2));
    st->address = qint32(le32(m.payload, 3));
    st->capacity = le32(m.payload, 7);
    st->board_id = le32(m.payload, 11);
    return true;
}

bool hiddfu_uart_worker::report_device(const QString &name)
{
    link->clear();
    link->drop();
    mediumBusy = false;
    return hiddfu_worker::report_device(QStringLiteral("0x%1:").arg(link->target(), 0, 16) + name);
}

void hiddfu_uart_worker::setup(QVariantMap params)
{
    dropLink();
    const QString port = params.value(QStringLiteral("port")).toString();
    if (port.isEmpty()) {
        fail(Setup, ERR_COMM, tr("Serial port is not set - cannot connect"));
        return;
    }
    link = new UARTCommunicator(this);
    link->setBaud(int(params.value(QStringLiteral("baudrate"), 115200u).toUInt()));
    const int address = params.value(QStringLiteral("address"), -1).toInt();
    if (!link->open(port)) {
        fail(Setup, ERR_COMM, tr("Cannot connect to %1").arg(port));
        return;
    }
    link->sendPattern();

    QList<UARTMessage> candidates;
    if (uint(address) > 254) {
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        const int window = identifySlotMs() * 256;
        auto drain = [&] {
            for (;;) {
                const UARTMessage m = link->get();
                if (m.addr == 255 && m.payload.isEmpty())
                    break;
                if (m.payload.size() == 24)
                    candidates.append(m);
            }
        };
        link->sendto(255, QByteArray(1, '\x06'));
        if (link->waitMessageReady(window))
            drain();
        int remaining = int(window - (QDateTime::currentMSecsSinceEpoch() - t0));
        while (remaining > 0 && link->waitMessageReady(remaining))
            drain();
    } else {
        link->sendto(uint8_t(address), QByteArray(1, '\x06'));
        if (link->pending() || link->waitMessageReady(identifySlotMs())) {
            const UARTMessage m = link->get();
            if (m.addr == address)
                candidates.append(m);
        }
    }

    if (candidates.isEmpty()) {
        dropLink();
        emit finished(Setup, false);
        return;
    }
    link->setTarget(candidates.first().addr);
    if (report_device(latin1UpToZero(candidates.first().payload))) {
        emit finished(Setup, true);
    } else {
        dropLink();
        emit finished(Setup, false);
    }
}

void hiddfu_uart_worker::getstatus()
{
    if (!link) {
        fail(Status, ERR_COMM, tr("Cannot get status - no handle"));
        return;
    }
    DFUStatus st;
    if (!get_dfu_status(&st)) {
        fail(Status, ERR_COMM, tr("Status request error"));
        return;
    }
    registerDFUStatusType();
    emit info(IStatus, QVariant::fromValue(st));
    emit finished(Status, true);
}

void hiddfu_uart_worker::getinfo()
{
    if (!link) {
        fail(Info, ERR_COMM, tr("Cannot get device info - no handle"));
        return;
    }
    if (!requestReply(0x04)) {
        fail(Info, ERR_COMM, tr("GET INFO error"));
        return;
    }
    const UARTMessage m = link->get();
    emit info(IDescr, latin1UpToZero(m.payload.mid(1)));
    emit finished(Info, true);
}

bool hiddfu_uart_worker::sendAddress(quint32 address)
{
    if (link->send(addressPayload(address)))
        return true;
    return fail(Flash, ERR_COMM, QStringLiteral("SET_ADDRESS"));
}

bool hiddfu_uart_worker::blockWait(int percent)
{
    for (;;) {
        pause(50);
        DFUStatus st;
        if (cancelled() || !get_dfu_status(&st))
            return fail(Flash, ERR_COMM, QStringLiteral("GET_STATUS"));
        if (st.status != 0)
            return fail(Flash, ERR_FLASH,
                        tr("stopped flashing at %1 - internal error %2").arg(percent).arg(dfu_status_text(st.status)));
        if (!(st.flags & 0x02))
            return true;
    }
}

void hiddfu_uart_worker::flash(QString source)
{
    if (!link) {
        fail(Flash, ERR_COMM, tr("No active connection"));
        return;
    }
    aborted = false;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(Flash, ERR_COMM, tr("Cannot read from %1: %2").arg(source, file.errorString()));
        return;
    }
    if (!check_package(&file)) {
        fail(Flash, ERR_COMM, tr("the firmware file is invalid"));
        return;
    }
    if (!check_ready(Flash))
        return;
    const qint64 start = file.pos();
    const qint64 total = file.size() - start;

    if (!waitMediumFree()) {
        fail(Flash, ERR_COMM, tr("Medium busy"));
        return;
    }
    if (!link->send(QByteArray("\x01\x02", 2))) {
        fail(Flash, ERR_COMM, tr("erase"));
        return;
    }
    emit info(IStatus, tr("Erasing") + QStringLiteral("..."));
    pause(500);
    for (;;) {
        pause(100);
        emit progress(-1);
        DFUStatus st;
        if (cancelled() || !get_dfu_status(&st)) {
            fail(Flash, ERR_COMM, QStringLiteral("GET_STATUS"));
            return;
        }
        if (st.status != 0) {
            fail(Flash, ERR_COMM, QStringLiteral("cannot erase the old firmware"));
            return;
        }
        if (!(st.flags & 0x01))
            break;
    }

    emit info(IStatus, tr("Flashing") + QStringLiteral("..."));
    emit progress(0);
    qint64 written = 0;
    auto percent = [&] { return total > 0 ? qRound(double(written) * 100.0 / double(total)) : 0; };
    auto readFailed = [&] {
        emit error(ERR_READ, file.errorString());
        fail(Flash, ERR_COMM, tr("cannot read the firmware file"));
    };
    DFUStatus st;

    if (total > BlockSize) {
        if (!sendAddress(BlockSize))
            return;
        if (!wait_status(&st, BlockSize, 1000)) {
            emit finished(Flash, false);
            return;
        }
        file.seek(start + BlockSize);
        while (!file.atEnd()) {
            if (cancelled()) {
                fail(Flash, ERR_COMM, tr("aborted"));
                return;
            }
            const QByteArray block = file.read(BlockSize);
            if (block.isEmpty() && file.error() != QFileDevice::NoError) {
                readFailed();
                return;
            }
            if (block.isEmpty())
                break;
            if (!link->send(QByteArray(1, '\x02') + block)) {
                fail(Flash, ERR_COMM, tr("data transfer"));
                return;
            }
            if (!blockWait(percent()))
                return;
            written += block.size();
            emit progress(percent());
        }
    }

    if (!sendAddress(0))
        return;
    if (!wait_status(&st, 0, 1000)) {
        emit finished(Flash, false);
        return;
    }
    file.seek(start);
    const QByteArray first = file.read(BlockSize);
    if (first.isEmpty() && file.error() != QFileDevice::NoError) {
        readFailed();
        return;
    }
    if (!link->send(QByteArray(1, '\x02') + first)) {
        fail(Flash, ERR_COMM, tr("data transfer"));
        return;
    }
    if (!blockWait(percent()))
        return;
    emit progress(100);
    emit finished(Flash, true);
}

void hiddfu_uart_worker::reboot(int kind)
{
    if (!link) {
        fail(Reboot, ERR_COMM, tr("Cannot reboot - not connected"));
        return;
    }
    const quint8 k = quint8(kind & 0xFF);
    const QByteArray payload = k ? QByteArray(1, '\x01') + char(k) : QByteArray(1, '\x01');
    if (!link->send(payload)) {
        fail(Reboot, ERR_COMM, tr("Reboot request failure"));
        return;
    }
    pause(500);
    link->close();
    link->deleteLater();
    link = nullptr;
    emit finished(Reboot, true);
}

void hiddfu_uart_worker::eeprom_erase()
{
    if (!check_ready(EraseEEPROM))
        return;
    if (erase_config_storage(EraseEEPROM, 0x10)) {
        emit info(INotify, tr("Device config storage has been erased"));
        emit finished(EraseEEPROM, true);
    }
}

bool hiddfu_uart_worker::erase_config_storage(int cmd, int code)
{
    if (!link)
        return fail(cmd, ERR_COMM, tr("Cannot erase - not connected"));
    if (!waitMediumFree())
        return fail(cmd, ERR_COMM, tr("Medium busy"));
    QByteArray payload;
    payload.append(char(cmd));
    payload.append(char(code));
    if (!link->send(payload))
        return fail(cmd, ERR_COMM, tr("prepare storage cleanup"));
    emit info(IStatus, tr("Erasing") + QStringLiteral("..."));
    for (;;) {
        pause(100);
        emit progress(-1);
        DFUStatus st;
        if (cancelled() || !get_dfu_status(&st))
            return fail(cmd, ERR_COMM, QStringLiteral("GET_STATUS"));
        if (st.status != 0)
            return fail(cmd, ERR_ERASE, QVariant());
        if (!(st.flags & 0x01))
            return true;
    }
}
