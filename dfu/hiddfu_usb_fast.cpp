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
    BulkTransport(hiddfu_usb_worker *worker, HIDProxyDesktop *proxy) : m_worker(worker), m_proxy(proxy) {}

    Style style() const override
    {
        Style s;
        s.blockSize = BulkChunk;
        s.confirm = Confirm::WhenIdle;
        s.eraseErrorCode = hiddfu_worker::ERR_ERASE;
        s.explainReadError = false;
        s.waitBeforeFirstBlock = true;
        s.handOverOnDeviceError = true;
        return s;
    }

    bool erase(quint32 length) override
    {
        if (m_proxy->send(usbreports::command(usbreports::Erase, length), usbreports::CommandReportId))
            return true;
        emit m_worker->error(hiddfu_worker::ERR_COMM, QStringLiteral("erase"));
        return false;
    }

    bool setAddress(quint32 address) override
    {
        return m_proxy->send(usbreports::command(usbreports::SetAddress, address), usbreports::CommandReportId);
    }

    Sent writeBlock(const QByteArray &block, bool first) override
    {
        if (m_proxy->bulkWrite(1, block, BulkTimeout))
            return Sent::Ok;
        // The report path takes over; the user learns it from the log.
        if (first)
            emit m_worker->info(
                hiddfu_worker::INotify,
                hiddfu_usb_worker::tr("The fast flash interface is not supported - fallback to the slower one"));
        else
            emit m_worker->error(hiddfu_worker::ERR_COMM_NONF, QStringLiteral("data bulk transfer"));
        return Sent::HandOver;
    }

private:
    hiddfu_usb_worker *m_worker;
    HIDProxyDesktop *m_proxy;
};

} // namespace

bool hiddfu_usb_worker::flash_fast(QIODevice *file, int offset, uint length)
{
    const int interfaces = proxy->interfaceCount();
    if (interfaces == 0 && proxy->usbNodeClosed()) {
        // An old hand-made rule that opens only the hidraw node: the flash
        // works, more slowly, and the user should learn why and the fix.
        emit info(INotify, tr("The bootloader's USB device node is closed to you, so the fast flash interface cannot "
                              "be used and the slower report path writes the firmware. Install the udev rules "
                              "/usr/lib/udev/rules.d/70-norvane-dfu.rules (the tachra2 package does) in place of "
                              "the old rule and plug the device in again."));
        return false;
    }
    if (interfaces != 2 || proxy->interfaceClass(1).classCode != VendorClass)
        return false;
    BulkTransport bulk(this, proxy);
    return flash_image(bulk, file, offset, length) == FlashEnd::Ended;
}
