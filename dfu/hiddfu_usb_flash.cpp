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
    explicit ReportTransport(HIDProxyDesktop *proxy) : m_proxy(proxy) {}

    Style style() const override
    {
        Style s;
        s.blockSize = usbreports::DataBlock;
        s.confirm = Confirm::AtNextAddress;
        s.abortedDuringErase = true;
        s.eraseErrorCode = dfu::Error::Communication;
        s.eraseErrorText = QStringLiteral("cannot erase the old firmware");
        return s;
    }

    dfu::Step erase(quint32 length) override
    {
        if (m_proxy->send(usbreports::command(usbreports::Erase, length), usbreports::CommandReportId))
            return dfu::done();
        return dfu::Failure(dfu::Error::Communication, hiddfu_usb_worker::tr("erase"));
    }

    dfu::Step setAddress(quint32 address) override
    {
        if (m_proxy->send(usbreports::command(usbreports::SetAddress, address), usbreports::CommandReportId))
            return dfu::done();
        return dfu::Failure(dfu::Error::Communication, QStringLiteral("SET_ADDRESS"));
    }

    dfu::Outcome<Sent> writeBlock(const QByteArray &block, bool) override
    {
        std::memcpy(m_payload.data() + usbreports::DataOffset, block.constData(), size_t(block.size()));
        if (m_proxy->send(m_payload, usbreports::DataReportId))
            return Sent::stored();
        return dfu::Failure(dfu::Error::Communication, hiddfu_usb_worker::tr("data transfer"));
    }

private:
    HIDProxyDesktop *m_proxy;
    // Reused for every report and never cleared: the device only looks at
    // the bytes of the block it is told about.
    QByteArray m_payload = QByteArray(63, '\0');
};

} // namespace

void hiddfu_usb_worker::flash(QString source)
{
    run(Flash, [&] { return write_package(source); });
}

dfu::Step hiddfu_usb_worker::write_package(const QString &source)
{
    // Held from the first status read to the last block: a second program
    // is refused before it reads or sends anything.
    FlashLock lock(lockKey);
    if (proxy) {
        const dfu::Step locked = lockDevice(lock);
        if (!locked)
            return locked;
    }
    QFile file;
    quint32 length = 0;
    const dfu::Step opened = open_package(proxy != nullptr, source, &file, &length);
    if (!opened)
        return opened;
    const qint64 offset = file.pos();
    const dfu::Outcome<Flashed> fast = flash_fast(&file, int(offset), length);
    if (!fast)
        return fast.failure();
    if (fast.value() == Flashed::Whole)
        return dfu::done();
    ReportTransport reports(proxy);
    const dfu::Outcome<Flashed> written = flash_image(reports, &file, offset, length);
    if (!written)
        return written.failure();
    return dfu::done();
}
