#include "hiddfu_usb_worker.h"

#include "flashlock.h"
#include "hidproxydesktop.h"
#include "usbreports.h"

#include <QFile>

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

bool hiddfu_usb_worker::lockDevice(FlashLock &lock, int cmd)
{
    switch (lock.acquire()) {
    case FlashLock::Result::Held:
        return true;
    case FlashLock::Result::Busy:
        emit error(ERR_COMM, flashLockBusyText(lock.holderPid()));
        break;
    case FlashLock::Result::Failed:
        emit error(ERR_COMM, flashLockFailedText(lock.fileName(), lock.errorString()));
        break;
    }
    emit finished(cmd, false);
    return false;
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
    dropProxy();
    const QStringList products = params.value(QStringLiteral("products")).toStringList();
    if (products.isEmpty()) {
        emit error(ERR_COMM, tr("Please specify a device to connect to"));
        emit finished(Setup, false);
        return;
    }
    proxy = new HIDProxyDesktop(this);
    // A serial number or a USB path picks one of several bootloaders of the
    // same kind. One without a serial number can only be opened by its path.
    const QString serial = params.value(QStringLiteral("serial")).toString();
    const QString path = params.value(QStringLiteral("path")).toString();
    QStringList names;
    for (const QString &product : products) {
        for (const HIDDeviceInfo &d : proxy->deviceInfos(-1, -1, product)) {
            if (d.manufacturer != QLatin1String("Norvane") || (!serial.isEmpty() && d.serial != serial) ||
                (!path.isEmpty() && d.path != path))
                continue;
            names << (path.isEmpty() ? HIDProxyDesktop::listedName(d)
                                     : HIDProxyDesktop::pathName(d.vendorId, d.productId, d.path));
        }
    }
    for (const QString &name : names) {
        if (proxy->setDevice(name) && report_device(name)) {
            // The serial number tells one bootloader from another of its kind.
            lockKey = QStringLiteral("usb-") + name.toLower().section(QLatin1Char(':'), 0, 1).replace(':', '-') +
                      QLatin1Char('-') + name.section(QLatin1Char(':'), 2);
            emit finished(Setup, true);
            return;
        }
    }
    dropProxy();
    emit finished(Setup, false);
}

void hiddfu_usb_worker::getstatus()
{
    if (!proxy) {
        emit error(ERR_COMM, tr("Cannot get status - no handle"));
        emit finished(Status, false);
        return;
    }
    DFUStatus st;
    if (get_dfu_status(&st)) {
        registerDFUStatusType();
        emit info(IStatus, QVariant::fromValue(st));
        emit finished(Status, true);
    } else {
        emit error(ERR_COMM, tr("Status request error"));
        emit finished(Status, false);
    }
}

void hiddfu_usb_worker::getinfo()
{
    if (!proxy) {
        emit error(ERR_COMM, tr("Cannot get device info - no handle"));
        emit finished(Info, false);
        return;
    }
    QByteArray data;
    if (!proxy->getFeature(usbreports::InfoReportSize, data, usbreports::InfoReportId)) {
        emit error(ERR_COMM, tr("GET INFO error"));
        emit finished(Info, false);
        return;
    }
    emit info(IDescr, usbreports::decodeInfo(data));
    emit finished(Info, true);
}

void hiddfu_usb_worker::reboot(int kind)
{
    if (!proxy) {
        emit error(ERR_COMM, tr("Cannot reboot - not connected"));
        emit finished(Reboot, false);
        return;
    }
    // A restart in the middle of another program's flash would leave the
    // device without a whole image.
    FlashLock lock(lockKey);
    if (!lockDevice(lock, Reboot))
        return;
    if (!sendCommand(quint8(kind & 0xFF), 0)) {
        emit error(ERR_COMM, tr("Reboot request failure"));
        emit finished(Reboot, false);
        return;
    }
    // The bootloader restarts: this connection is gone for good.
    proxy->close();
    proxy->deleteLater();
    proxy = nullptr;
    emit finished(Reboot, true);
}

void hiddfu_usb_worker::eeprom_erase()
{
    FlashLock lock(lockKey);
    if (proxy && !lockDevice(lock, EraseEEPROM))
        return;
    if (!check_ready(EraseEEPROM))
        return;
    if (!erase_config_storage(EraseEEPROM, usbreports::EraseConfig))
        return;
    emit info(INotify, tr("Device config storage has been erased"));
    emit finished(EraseEEPROM, true);
}

bool hiddfu_usb_worker::erase_config_storage(int cmd, int code)
{
    if (!proxy) {
        emit error(ERR_COMM, tr("Cannot erase - not connected"));
        emit finished(cmd, false);
        return false;
    }
    if (!sendCommand(quint8(code), 0)) {
        emit error(ERR_COMM, tr("prepare storage cleanup"));
        emit finished(cmd, false);
        return false;
    }
    return erase_wait(cmd, 0, false, ERR_ERASE, QVariant(), 0);
}
