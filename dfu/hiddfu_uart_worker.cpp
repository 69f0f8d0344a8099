/*
 * Talks to a bootloader over a serial line: requests are built by uartproto, and addressed replies
 * are taken from a UARTCommunicator held in link. setup() opens the port, looks for a device by
 * broadcast or by address and stores its address as the target; the later commands depend on that
 * link. Status and info queries go through requestReply(), which marks the line busy while it
 * waits, whereas the erase, address, write and restart requests are sent without reading an
 * answer. The object is itself the transport that flash_image() is given for an image write. A
 * search that finds nothing and a successful restart both leave link null, so setup() has to run
 * again.
 */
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
    // wake_transport() and the commands test link for null, so it must not keep pointing at the
    // deleted object; it also makes a second dropLink() harmless.
    link = nullptr;
}

// Both waits are asked for with the line open.
int hiddfu_uart_worker::replyWaitMs() const
{
    // A baud rate of zero or less falls back to 115200, which keeps the division below valid. The
    // result is cut to whole milliseconds: 34 at 115200 baud, 416 at 9600, and at least 1 at very
    // high rates.
    const int baud = link->baud() > 0 ? link->baud() : 115200;
    return qMax(1, 4000000 / baud);
}

int hiddfu_uart_worker::identifySlotMs() const
{
    // Rounds to the nearest millisecond instead of cutting: 43.4 becomes 43 at 115200 baud, and
    // 520.8 becomes 521 at 9600. connect_to() waits one such slot for a single address and 256 of
    // them for a broadcast.
    const int baud = link->baud() > 0 ? link->baud() : 115200;
    return qMax(1, qRound(5000000.0 / baud));
}

bool hiddfu_uart_worker::waitMediumFree()
{
    if (!mediumBusy)
        return true;
    // Gives the line up to 5 seconds at the normal pause scale. After a cancel pause() returns at
    // once, so the rounds run out without waiting and a line that is still busy gives false.
    for (int i = 0; i < 50; ++i) {
        pause(100);
        if (!mediumBusy)
            return true;
    }
    return false;
}

// Needs a non-null link. True means that a message is waiting and has not been read: the caller
// must take it with link->get() straight away, because the line is already marked free again.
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
    // A message from any address but the target is refused, so another device's answer on a shared
    // line cannot pass for this one's status.
    return m.addr == link->target() && uartproto::decodeStatus(m.payload, st);
}

bool hiddfu_uart_worker::report_device(const QString &name)
{
    // Leftovers of the search are discarded before the device is announced. The name gets the
    // address in hexadecimal in front, so address 16 gives "0x10:" followed by the name.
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
    run(Setup, [&] { return connect_to(params); });
}

dfu::Step hiddfu_uart_worker::connect_to(const QVariantMap &params)
{
    // The earlier connection goes first, so a setup that stops at a missing port name also ends
    // with no link.
    dropLink();
    const QString port = params.value(QStringLiteral("port")).toString();
    if (port.isEmpty())
        return dfu::Failure(dfu::Error::Communication, tr("Serial port is not set - cannot connect"));
    link = new UARTCommunicator(this);
    link->setBaud(int(params.value(QStringLiteral("baudrate"), 115200u).toUInt()));
    const int address = params.value(QStringLiteral("address"), -1).toInt();
    if (!link->open(port, params.value(QStringLiteral("line")).toHash()))
        return dfu::Failure(dfu::Error::Communication,
                            openFailureText(port, portaccess::classify(link->serialPort()->error(), port)));
    link->sendPattern();

    QList<UARTMessage> candidates;
    // The cast turns the default -1 into 4294967295, so a missing or negative address, or one of
    // 255 and above, is searched for by broadcast. Addresses 0 to 254 ask one device.
    if (uint(address) > 254) {
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        // At 115200 baud the window is 43 * 256 = 11008 ms, counted from before the request is
        // sent.
        const int window = identifySlotMs() * 256;
        auto drain = [&] {
            for (;;) {
                const UARTMessage m = link->get();
                // An empty message from address 255 marks the end of the queue; without this test
                // the loop would not end.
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
        // The answer may already be there after sending, in which case no wait is needed.
        if (link->pending() || link->waitMessageReady(identifySlotMs())) {
            const UARTMessage m = link->get();
            if (m.addr == address)
                candidates.append(m);
        }
    }

    if (candidates.isEmpty()) {
        dropLink();
        return dfu::Failure::quiet();
    }
    // When several devices answered, the first one is taken. The target must be set before
    // report_device(), which puts it into the name.
    link->setTarget(candidates.first().addr);
    if (report_device(uartproto::decodeIdentify(candidates.first().payload)))
        return dfu::done();
    dropLink();
    return dfu::Failure::quiet();
}

void hiddfu_uart_worker::getstatus()
{
    run(Status, [this]() -> dfu::Outcome<DFUStatus> {
        if (!link)
            return dfu::Failure(dfu::Error::Communication, tr("Cannot get status - no handle"));
        DFUStatus st;
        if (!get_dfu_status(&st))
            return dfu::Failure(dfu::Error::Communication, tr("Status request error"));
        return st;
    });
}

void hiddfu_uart_worker::getinfo()
{
    run(Info, [this]() -> dfu::Outcome<dfu::Description> {
        if (!link)
            return dfu::Failure(dfu::Error::Communication, tr("Cannot get device info - no handle"));
        if (!requestReply(uartproto::Info))
            return dfu::Failure(dfu::Error::Communication, tr("GET INFO error"));
        return dfu::Description{uartproto::decodeInfo(link->get().payload)};
    });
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
    s.eraseErrorCode = dfu::Error::Communication;
    s.eraseErrorText = QStringLiteral("cannot erase the old firmware");
    return s;
}

// The erase follows the readiness check's reply at once, on the same
// thread: no other request can hold the line in between.
dfu::Step hiddfu_uart_worker::erase(quint32)
{
    if (!link->send(uartproto::eraseRequest()))
        return dfu::Failure(dfu::Error::Communication, tr("erase"));
    return dfu::done();
}

dfu::Step hiddfu_uart_worker::setAddress(quint32 address)
{
    if (!link->send(uartproto::setAddressRequest(address)))
        return dfu::Failure(dfu::Error::Communication, QStringLiteral("SET_ADDRESS"));
    return dfu::done();
}

// The first-block flag is ignored, as there is no slower path to hand over to: a failed send ends
// the write.
dfu::Outcome<FlashTransport::Sent> hiddfu_uart_worker::writeBlock(const QByteArray &block, bool)
{
    if (!link->send(uartproto::writeRequest(block)))
        return dfu::Failure(dfu::Error::Communication, tr("data transfer"));
    return Sent::stored();
}

void hiddfu_uart_worker::flash(QString source)
{
    run(Flash, [&]() -> dfu::Step {
        QFile file;
        quint32 length = 0;
        // Has to run before flash_image(): it fills length, and the position it leaves the file at
        // is used as the start of the image.
        const dfu::Step opened = open_package(link != nullptr, source, &file, &length);
        if (!opened)
            return opened;
        const dfu::Outcome<Flashed> written = flash_image(*this, &file, file.pos(), length);
        if (!written)
            return written.failure();
        return dfu::done();
    });
}

void hiddfu_uart_worker::reboot(int kind)
{
    run(Reboot, [&] { return restart(kind); });
}

dfu::Step hiddfu_uart_worker::restart(int kind)
{
    if (!link)
        return dfu::Failure(dfu::Error::Communication, tr("Cannot reboot - not connected"));
    // Just the low byte of kind is sent, so 0x101 goes out as 0x01.
    if (!link->send(uartproto::restartRequest(quint8(kind & 0xFF))))
        return dfu::Failure(dfu::Error::Communication, tr("Reboot request failure"));
    pause(500);
    link->close();
    link->deleteLater();
    link = nullptr;
    return dfu::done();
}

void hiddfu_uart_worker::eeprom_erase()
{
    run(EraseEEPROM, [this]() -> dfu::Step {
        // This check also covers a missing link, since get_dfu_status() fails on null;
        // erase_config_storage() uses link without testing it.
        const dfu::Step idle = ready();
        if (!idle)
            return idle;
        const dfu::Step erased = erase_config_storage(EraseEEPROM, uartproto::ConfigStorage);
        if (!erased)
            return erased;
        say_notice(tr("Device config storage has been erased"));
        return dfu::done();
    });
}

// Asked for right after the readiness check has had its reply: the line
// is open and no other request holds it.
dfu::Step hiddfu_uart_worker::erase_config_storage(int cmd, int code)
{
    if (!link->send(uartproto::configEraseRequest(quint8(code))))
        return dfu::Failure(dfu::Error::Communication, tr("prepare storage cleanup"));
    return erase_wait(cmd, 0, false, dfu::Error::Erase, QString(), 0);
}
