#pragma once

#include "hiddfu_worker.h"

class FlashLock;
class HIDProxyDesktop;
class QIODevice;

// Worker for bootloaders that are USB HID devices: status and description
// through feature reports 3 and 4, commands and image data through output
// reports 1 and 2, and optionally the image through the bulk OUT endpoint
// of a vendor-class second interface.
class hiddfu_usb_worker : public hiddfu_worker
{
    Q_OBJECT
public:
    explicit hiddfu_usb_worker(QObject *parent = nullptr);
    ~hiddfu_usb_worker() override;

public slots:
    void setup(QVariantMap params) override;
    void getstatus() override;
    void getinfo() override;
    void flash(QString source) override;
    void reboot(int kind) override;
    void eeprom_erase() override;

protected:
    bool get_dfu_status(DFUStatus *st) override;
    // The image over the bulk endpoint; handed over when the report path
    // must run (the device offers no fast path, or it refused it).
    dfu::Outcome<Flashed> flash_fast(QIODevice *file, int offset, uint length);
    dfu::Step erase_config_storage(int cmd, int code);

private:
    bool sendCommand(quint8 code, quint32 argument);
    void dropProxy();
    // Takes the device's lock for a command that writes to it.
    static dfu::Step lockDevice(FlashLock &lock);
    dfu::Step connect_to(const QVariantMap &params);
    dfu::Step write_package(const QString &source);
    dfu::Step restart(int kind);
    dfu::Step erase_config();

    HIDProxyDesktop *proxy = nullptr;
    // Names the connected device's lock file.
    QString lockKey;
};
