#include "hiddfu_usb_worker.h"

#include "flashlock.h"
#include "hidproxydesktop.h"
#include "usbreports.h"

#include <QFile>
#include <QPair>

hiddfu_usb_worker::hiddfu_usb_worker(QObject *parent) : hiddfu_worker(parent) {}

hiddfu_usb_worker::~hiddfu_usb_worker()
{
    dropProxy();
}

void hiddfu_usb_worker::dropProxy()
{
    if (!proxy)
        return;
    proxy->close();
    delete proxy;
    proxy = nullptr;
    lockKey.clear();
}

dfu::Step hiddfu_usb_worker::lockDevice(FlashLock &lock)
{
    switch (lock.acquire()) {
    case FlashLock::Result::Held:
        break;
    case FlashLock::Result::Busy:
        return dfu::Failure(dfu::Error::Communication, flashLockBusyText(lock.holderPid()));
    case FlashLock::Result::Failed:
        return dfu::Failure(dfu::Error::Communication, flashLockFailedText(lock.fileName(), lock.errorString()));
    }
    return dfu::done();
}

bool hiddfu_usb_worker::sendCommand(quint8 code, quint32 argument)
{
    return proxy->send(usbreports::command(code, argument), usbreports::CommandReportId);
}

bool hiddfu_usb_worker::get_dfu_status(DFUStatus *st)
{
    if (!proxy || !proxy->isOpen())
        return false;
    QByteArray data;
    return proxy->getFeature(usbreports::StatusReportSize, data, usbreports::StatusReportId) &&
           usbreports::decodeStatus(data, st);
}

void hiddfu_usb_worker::setup(QVariantMap params)
{
    run(Setup, [&] { return connect_to(params); });
}

namespace {

// The name of a bootloader's lock: the same whichever way a program named
// the device (by serial number or by its place on the bus), so that two
// programs never both hold "the" lock of one device. The serial number
// tells one bootloader from another of its kind; one without a serial is
// known by its place.
QString lockKeyOf(const HIDDeviceInfo &d)
{
    const QString ids =
        QStringLiteral("usb-%1-%2-").arg(d.vendorId, 4, 16, QLatin1Char('0')).arg(d.productId, 4, 16, QLatin1Char('0'));
    return d.serial.isEmpty() ? ids + QStringLiteral("at-") + d.path : ids + d.serial;
}

} // namespace

dfu::Step hiddfu_usb_worker::connect_to(const QVariantMap &params)
{
    dropProxy();
    const QStringList products = params.value(QStringLiteral("products")).toStringList();
    if (products.isEmpty())
        return dfu::Failure(dfu::Error::Communication, tr("Please specify a device to connect to"));
    proxy = new HIDProxyDesktop(this);
    // A serial number or a USB path picks one of several bootloaders of the
    // same kind. One without a serial number can only be opened by its path.
    const QString serial = params.value(QStringLiteral("serial")).toString();
    const QString path = params.value(QStringLiteral("path")).toString();
    QList<QPair<QString, QString>> candidates; // the name to open, the lock key
    for (const QString &product : products) {
        for (const HIDDeviceInfo &d : proxy->deviceInfos(-1, -1, product)) {
            if (d.manufacturer != QLatin1String("Norvane") || (!serial.isEmpty() && d.serial != serial) ||
                (!path.isEmpty() && d.path != path))
                continue;
            candidates.append({path.isEmpty() ? HIDProxyDesktop::listedName(d)
                                              : HIDProxyDesktop::pathName(d.vendorId, d.productId, d.path),
                               lockKeyOf(d)});
        }
    }
    for (const auto &candidate : candidates) {
        if (proxy->setDevice(candidate.first) && report_device(candidate.first)) {
            lockKey = candidate.second;
            return dfu::done();
        }
    }
    dropProxy();
    return dfu::Failure::quiet();
}

void hiddfu_usb_worker::getstatus()
{
    run(Status, [this]() -> dfu::Outcome<DFUStatus> {
        if (!proxy)
            return dfu::Failure(dfu::Error::Communication, tr("Cannot get status - no handle"));
        DFUStatus st;
        if (!get_dfu_status(&st))
            return dfu::Failure(dfu::Error::Communication, tr("Status request error"));
        return st;
    });
}

void hiddfu_usb_worker::getinfo()
{
    run(Info, [this]() -> dfu::Outcome<dfu::Description> {
        if (!proxy)
            return dfu::Failure(dfu::Error::Communication, tr("Cannot get device info - no handle"));
        QByteArray data;
        if (!proxy->getFeature(usbreports::InfoReportSize, data, usbreports::InfoReportId))
            return dfu::Failure(dfu::Error::Communication, tr("GET INFO error"));
        return dfu::Description{usbreports::decodeInfo(data)};
    });
}

void hiddfu_usb_worker::reboot(int kind)
{
    run(Reboot, [&] { return restart(kind); });
}

dfu::Step hiddfu_usb_worker::restart(int kind)
{
    if (!proxy)
        return dfu::Failure(dfu::Error::Communication, tr("Cannot reboot - not connected"));
    // A restart in the middle of another program's flash would leave the
    // device without a whole image.
    FlashLock lock(lockKey);
    const dfu::Step locked = lockDevice(lock);
    if (!locked)
        return locked;
    if (!sendCommand(quint8(kind & 0xFF), 0))
        return dfu::Failure(dfu::Error::Communication, tr("Reboot request failure"));
    // The bootloader restarts: this connection is gone for good.
    proxy->close();
    proxy->deleteLater();
    proxy = nullptr;
    return dfu::done();
}

void hiddfu_usb_worker::eeprom_erase()
{
    run(EraseEEPROM, [this] { return erase_config(); });
}

dfu::Step hiddfu_usb_worker::erase_config()
{
    FlashLock lock(lockKey);
    if (proxy) {
        const dfu::Step locked = lockDevice(lock);
        if (!locked)
            return locked;
    }
    const dfu::Step idle = ready();
    if (!idle)
        return idle;
    const dfu::Step erased = erase_config_storage(EraseEEPROM, usbreports::EraseConfig);
    if (!erased)
        return erased;
    say_notice(tr("Device config storage has been erased"));
    return dfu::done();
}

dfu::Step hiddfu_usb_worker::erase_config_storage(int cmd, int code)
{
    if (!proxy)
        return dfu::Failure(dfu::Error::Communication, tr("Cannot erase - not connected"));
    if (!sendCommand(quint8(code), 0))
        return dfu::Failure(dfu::Error::Communication, tr("prepare storage cleanup"));
    return erase_wait(cmd, 0, false, dfu::Error::Erase, QString(), 0);
}
