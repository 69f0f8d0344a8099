// Writing the firmware image over USB: the fast path (hiddfu_usb_fast.cpp)
// when the bootloader offers it, else 56-byte data reports.
#include "hiddfu_usb_worker.h"

#include "flashlock.h"
#include "hidproxydesktop.h"
#include "usbreports.h"

#include <QFile>

#include <cstring>

namespace {

class ReportTransport : public FlashTransport
{
public:
    ReportTransport(hiddfu_usb_worker *worker, HIDProxyDesktop *proxy) : m_worker(worker), m_proxy(proxy) {}

    Style style() const override
    {
        Style s;
        s.blockSize = usbreports::DataBlock;
        s.confirm = Confirm::AtNextAddress;
        s.abortedDuringErase = true;
        s.eraseErrorCode = hiddfu_worker::ERR_COMM;
        s.eraseErrorParam = QStringLiteral("cannot erase the old firmware");
        return s;
    }

    bool erase(quint32 length) override
    {
        if (m_proxy->send(usbreports::command(usbreports::Erase, length), usbreports::CommandReportId))
            return true;
        emit m_worker->error(hiddfu_worker::ERR_COMM, hiddfu_usb_worker::tr("erase"));
        return false;
    }

    bool setAddress(quint32 address) override
    {
        return m_proxy->send(usbreports::command(usbreports::SetAddress, address), usbreports::CommandReportId);
    }

    Sent writeBlock(const QByteArray &block, bool) override
    {
        std::memcpy(m_payload.data() + usbreports::DataOffset, block.constData(), size_t(block.size()));
        if (m_proxy->send(m_payload, usbreports::DataReportId))
            return Sent::Ok;
        emit m_worker->error(hiddfu_worker::ERR_COMM, hiddfu_usb_worker::tr("data transfer"));
        return Sent::Failed;
    }

private:
    hiddfu_usb_worker *m_worker;
    HIDProxyDesktop *m_proxy;
    // Reused for every report and never cleared: the device only looks at
    // the bytes of the block it is told about.
    QByteArray m_payload = QByteArray(63, '\0');
};

} // namespace

void hiddfu_usb_worker::flash(QString source)
{
    // Held from the first status read to the last block: a second program
    // is refused before it reads or sends anything.
    FlashLock lock(lockKey);
    if (proxy && !lockDevice(lock, Flash))
        return;
    QFile file;
    quint32 length = 0;
    if (!open_package(proxy != nullptr, source, &file, &length))
        return;
    const qint64 offset = file.pos();
    if (flash_fast(&file, int(offset), length))
        return;
    ReportTransport reports(this, proxy);
    flash_image(reports, &file, offset, length);
}
