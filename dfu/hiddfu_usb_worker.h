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
    // True when it has ended the Flash command, false when the report path
    // must run.
    bool flash_fast(QIODevice *file, int offset, uint length);
    bool erase_config_storage(int cmd, int code);

private:
    bool sendCommand(quint8 code, quint32 argument);
    void dropProxy();
    // Takes the device's lock for a command that writes to it; false when
    // another program holds it (the command has ended then).
    bool lockDevice(FlashLock &lock, int cmd);

    HIDProxyDesktop *proxy = nullptr;
    // Names the connected device's lock file.
    QString lockKey;
};
