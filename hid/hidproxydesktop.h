#pragma once

#include "hidproxy.h"

#include <QtGlobal>

struct hid_device_;
struct libusb_device_handle;
struct libusb_config_descriptor;

// HID access through hidapi (hidraw) and, for the same physical device,
// USB descriptors and bulk endpoints through libusb, opened on first use.
//
// Device names are "vvvv:pppp:serial" with the ids as four lower-case hex
// digits; listings show "S/N" for a device without a serial number.
// "vvvv:pppp@BUS-PORT[.PORT...]" names the device at that USB path instead
// (pathName): it opens one of several without a serial number, too.
class HIDProxyDesktop : public HIDProxy
{
    Q_OBJECT

public:
    explicit HIDProxyDesktop(QObject *parent = nullptr);
    ~HIDProxyDesktop() override;

    using HIDProxy::devices;
    QStringList devices(int vid, int pid, const QString &product) override;
    QStringList devices(const QString &manufacturer, const QString &product) override;
    QList<HIDDeviceInfo> deviceInfos(int vid, int pid, const QString &product) override;
    QString device() const override;
    bool setDevice(const QString &name) override;
    UsbClass deviceClass() override;
    int interfaceCount() override;
    UsbClass interfaceClass(int index) override;
    int endpointCount(int index) override;
    bool isOpen() const override;
    bool isSupported() const override;
    void close() override;
    int quirks() const override;
    void setQuirks(int bits) override;
    bool getFeature(int size, QByteArray &data, int reportId = -1) override;
    bool bulkWrite(int index, const QByteArray &data, int timeout) override;
    QByteArray bulkRead(int index, int size, int timeout, bool *ok = nullptr) override;

    // The USB device behind the open HID device was found, but its node
    // refused this user (hidraw allowed, the USB node not): descriptors and
    // bulk endpoints are out of reach. Known once one of them was asked for.
    bool usbNodeClosed() const { return usbAccessDenied; }

    // Text of string descriptor `index`; false when it cannot be read.
    static bool getDescriptorString(libusb_device_handle *handle, int index, QString *text);

    // The name that opens the device with these ids at this USB path.
    static QString pathName(int vid, int pid, const QString &usbPath);
    // The name that opens a listed device: by its serial number, or by its
    // path when it has none (its "S/N" name would open nothing).
    static QString listedName(const HIDDeviceInfo &info);

protected:
    int readInput() override;
    bool writeOutput(int size) override;
    bool writeFeature(const char *data, int size) override;

private:
    static void initLibraries();
    QStringList listDevices(int vid, const QString &manufacturer, int pid, const QString &product);
    QString openSerial() const;
    bool openAtPath(const QString &name);
    bool openUsbDevice();
    void closeUsbDevice();
    bool usbReady();
    // First endpoint of alternate setting 0 of `index` that is bulk and
    // goes the given way; -1 when there is none or the interface is invalid.
    int bulkEndpoint(int index, bool in, int *maxPacket);

    hid_device_ *hidDevice = nullptr;
    int quirksBits = 0;
    libusb_device_handle *usbHandle = nullptr;
    libusb_config_descriptor *usbConfig = nullptr;
    bool usbAccessDenied = false;
    // Set when the device was opened by its USB path: the libusb device
    // must then be the one at the same place, not merely of the same serial.
    QString usbPath;
    quint16 vendorId = 0;
    quint16 productId = 0;
};
