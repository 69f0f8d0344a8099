#include "hiddfu_uart_worker.h"

#include "portaccess.h"
#include "uartcommunicator.h"

#include <QDateTime>
#include <QFile>
#include <QtMath>

hiddfu_uart_worker::hiddfu_uart_worker(QObject *parent) : hiddfu_worker(parent) {}

hiddfu_uart_worker::~hiddfu_uart_worker()
{
    dropLink();
}

void hiddfu_uart_worker::wake_transport()
{
    // A silent device would hold a reply wait for half a second more.
    if (link)
        link->interruptWait();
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

// Both waits are asked for with the line open.
int hiddfu_uart_worker::replyWaitMs() const
{
    const int baud = link->baud() > 0 ? link->baud() : 115200;
    return qMax(1, 4000000 / baud);
}

int hiddfu_uart_worker::identifySlotMs() const
{
    const int baud = link->baud() > 0 ? link->baud() : 115200;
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
    if (!link || !requestReply(uartproto::Status))
        return false;
    const UARTMessage m = link->get();
    return m.addr == link->target() && uartproto::decodeStatus(m.payload, st);
}

bool hiddfu_uart_worker::report_device(const QString &name)
{
    link->clear();
    link->drop();
    mediumBusy = false;
    return hiddfu_worker::report_device(QStringLiteral("0x%1:").arg(link->target(), 0, 16) + name);
}

namespace {
QString openFailureText(const QString &port, portaccess::Fault fault)
{
    // Each attempt of a search meets the same cause; the user needs it
    // named to act on it.
    switch (fault) {
    case portaccess::Fault::PermissionDenied:
        return hiddfu_uart_worker::tr("Cannot connect to %1: no permission to open it").arg(port);
    case portaccess::Fault::InUse:
        return hiddfu_uart_worker::tr("Cannot connect to %1: another program is using it").arg(port);
    case portaccess::Fault::None: // not among the ports listed now: no error to read
    case portaccess::Fault::Gone:
        return hiddfu_uart_worker::tr("Cannot connect to %1: no such port").arg(port);
    default:
        return hiddfu_uart_worker::tr("Cannot connect to %1").arg(port);
    }
}
} // namespace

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
    if (!link->open(port, params.value(QStringLiteral("line")).toHash())) {
        fail(Setup, ERR_COMM, openFailureText(port, portaccess::classify(link->serialPort()->error(), port)));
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
                if (uartproto::isWholeIdentify(m.payload))
                    candidates.append(m);
            }
        };
        link->sendto(255, uartproto::identifyRequest());
        if (link->waitMessageReady(window))
            drain();
        int remaining = int(window - (QDateTime::currentMSecsSinceEpoch() - t0));
        while (remaining > 0 && !cancelled() && link->waitMessageReady(remaining))
            drain();
    } else {
        link->sendto(uint8_t(address), uartproto::identifyRequest());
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
    if (report_device(uartproto::decodeIdentify(candidates.first().payload))) {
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
    if (!requestReply(uartproto::Info)) {
        fail(Info, ERR_COMM, tr("GET INFO error"));
        return;
    }
    const UARTMessage m = link->get();
    emit info(IDescr, uartproto::decodeInfo(m.payload));
    emit finished(Info, true);
}

FlashTransport::Style hiddfu_uart_worker::style() const
{
    Style s;
    s.blockSize = BlockSize;
    s.confirm = Confirm::WhenIdle;
    // The bootloader answers no status while it starts the erase.
    s.eraseSettleMs = 500;
    // The erase request carries no length.
    s.erasesWholeArea = true;
    s.eraseErrorCode = ERR_COMM;
    s.eraseErrorParam = QStringLiteral("cannot erase the old firmware");
    return s;
}

// The erase follows the readiness check's reply at once, on the same
// thread: no other request can hold the line in between.
bool hiddfu_uart_worker::erase(quint32)
{
    if (!link->send(uartproto::eraseRequest())) {
        emit error(ERR_COMM, tr("erase"));
        return false;
    }
    return true;
}

bool hiddfu_uart_worker::setAddress(quint32 address)
{
    return link->send(uartproto::setAddressRequest(address));
}

FlashTransport::Sent hiddfu_uart_worker::writeBlock(const QByteArray &block, bool)
{
    if (link->send(uartproto::writeRequest(block)))
        return Sent::Ok;
    emit error(ERR_COMM, tr("data transfer"));
    return Sent::Failed;
}

void hiddfu_uart_worker::flash(QString source)
{
    QFile file;
    quint32 length = 0;
    if (!open_package(link != nullptr, source, &file, &length))
        return;
    flash_image(*this, &file, file.pos(), length);
}

void hiddfu_uart_worker::reboot(int kind)
{
    if (!link) {
        fail(Reboot, ERR_COMM, tr("Cannot reboot - not connected"));
        return;
    }
    if (!link->send(uartproto::restartRequest(quint8(kind & 0xFF)))) {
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
    if (erase_config_storage(EraseEEPROM, uartproto::ConfigStorage)) {
        emit info(INotify, tr("Device config storage has been erased"));
        emit finished(EraseEEPROM, true);
    }
}

// Asked for right after the readiness check has had its reply: the line
// is open and no other request holds it.
bool hiddfu_uart_worker::erase_config_storage(int cmd, int code)
{
    if (!link->send(uartproto::configEraseRequest(quint8(code))))
        return fail(cmd, ERR_COMM, tr("prepare storage cleanup"));
    return erase_wait(cmd, 0, false, ERR_ERASE, QVariant(), 0);
}
