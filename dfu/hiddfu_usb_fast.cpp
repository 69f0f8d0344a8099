// The fast path: the image in 512-byte chunks over the bulk OUT endpoint of
// the bootloader's vendor-class interface. A refusal hands the flash over
// to the report path.
#include "hiddfu_usb_worker.h"

#include "hidproxydesktop.h"
#include "usbreports.h"

#include <QIODevice>

namespace {

constexpr int BulkChunk = 512;
constexpr int BulkTimeout = 5000;
constexpr quint8 VendorClass = 0xFF;

class BulkTransport : public FlashTransport
{
public:
    explicit BulkTransport(HIDProxyDesktop *proxy) : m_proxy(proxy) {}

    Style style() const override
    {
        Style s;
        s.blockSize = BulkChunk;
        s.confirm = Confirm::WhenIdle;
        s.eraseErrorCode = dfu::Error::Erase;
        s.explainReadError = false;
        s.waitBeforeFirstBlock = true;
        s.handOverOnDeviceError = true;
        return s;
    }

    dfu::Step erase(quint32 length) override
    {
        if (m_proxy->send(usbreports::command(usbreports::Erase, length), usbreports::CommandReportId))
            return dfu::done();
        return dfu::Failure(dfu::Error::Communication, QStringLiteral("erase"));
    }

    dfu::Step setAddress(quint32 address) override
    {
        if (m_proxy->send(usbreports::command(usbreports::SetAddress, address), usbreports::CommandReportId))
            return dfu::done();
        return dfu::Failure(dfu::Error::Communication, QStringLiteral("SET_ADDRESS"));
    }

    dfu::Outcome<Sent> writeBlock(const QByteArray &block, bool first) override
    {
        if (m_proxy->bulkWrite(1, block, BulkTimeout))
            return Sent::stored();
        // The report path takes over; the user learns it from the log.
        if (first)
            return Sent::handOverWithNotice(
                hiddfu_usb_worker::tr("The fast flash interface is not supported - fallback to the slower one"));
        return Sent::handOverNonFatal(QStringLiteral("data bulk transfer"));
    }

private:
    HIDProxyDesktop *m_proxy;
};

} // namespace

dfu::Outcome<hiddfu_worker::Flashed> hiddfu_usb_worker::flash_fast(QIODevice *file, int offset, uint length)
{
    const int interfaces = proxy->interfaceCount();
    if (interfaces == 0 && proxy->usbNodeClosed()) {
        // An old hand-made rule that opens only the hidraw node: the flash
        // works, more slowly, and the user should learn why and the fix.
        say_notice(tr("The bootloader's USB device node is closed to you, so the fast flash interface cannot "
                      "be used and the slower report path writes the firmware. Install the udev rules "
                      "/usr/lib/udev/rules.d/70-norvane-dfu.rules (the tachra2 package does) in place of "
                      "the old rule and plug the device in again."));
        return Flashed::HandedOver;
    }
    if (interfaces != 2 || proxy->interfaceClass(1).classCode != VendorClass)
        return Flashed::HandedOver;
    BulkTransport bulk(proxy);
    return flash_image(bulk, file, offset, length);
}
