// The libusb side of HIDProxyDesktop: finding the USB device behind the open
// HID device, its descriptors, and the bulk endpoints.
#include "hidproxydesktop.h"
#include "tracelog.h"
#include "usbconfig.h"
#include "usbpath.h"
#include "usbstrings.h"

#include <algorithm>

#include <libusb.h>

// The fetch below goes to usbstrings::read, which decides how often to call it: for the string
// with language 0 and, if that fails or is empty, for the language table and then the string
// again. The handle stays open for the caller.
bool HIDProxyDesktop::getDescriptorString(libusb_device_handle *handle, int index, QString *text)
{
    const auto fetch = [handle](int descriptor, quint16 language, QByteArray *reply) {
        // A descriptor gives its own length in one byte, so 256 bytes hold the longest one.
        unsigned char buffer[256] = {};
        // The descriptor type goes in the high byte and the index in the low one: string 2 is
        // asked for as 0x0302. The device has one second to answer.
        const int got = libusb_control_transfer(handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                                quint16((LIBUSB_DT_STRING << 8) + (descriptor & 0xFF)), language,
                                                buffer, sizeof(buffer), 1000);
        if (got < 0)
            return false;
        *reply = QByteArray(reinterpret_cast<const char *>(buffer), got);
        return true;
    };
    return usbstrings::read(fetch, index, text);
}

// Opens the devices that share the HID device's ids one after the other and keeps the first whose
// serial number text matches, because the text can only be read through an open handle. On return
// usbHandle and usbConfig are both set or both null. Call it only while usbHandle is null, since
// libusb_open overwrites it.
bool HIDProxyDesktop::openUsbDevice()
{
    if (!hidDevice)
        return false;
    const QString serial = openSerial();
    usbAccessDenied = false;
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(nullptr, &list);
    if (count <= 0) {
        // libusb leaves the list unset on an error and takes it back empty.
        libusb_free_device_list(list, 1);
        return false;
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(list[i], &desc) != 0)
            continue;
        if (desc.idVendor != vendorId || desc.idProduct != productId)
            continue;
        if (!usbPath.isEmpty()) {
            quint8 ports[8] = {};
            // A negative depth, libusb's error result, makes fromPorts return an empty path, which
            // cannot equal usbPath here, so the device is passed over.
            const int depth = libusb_get_port_numbers(list[i], ports, int(sizeof(ports)));
            const QString path = usbpath::fromPorts(libusb_get_bus_number(list[i]), ports, depth);
            qCDebug(lcUsb, "USB device of the same ids at \"%s\" (bus %d, %d ports), the HID device is at %s",
                    qPrintable(path), libusb_get_bus_number(list[i]), depth, qPrintable(usbPath));
            if (path != usbPath)
                continue;
        }
        const int opened = libusb_open(list[i], &usbHandle);
        if (opened != 0) {
            usbHandle = nullptr;
            // One refusal sets the flag for the whole search; a later device that fails for
            // another reason does not clear it.
            usbAccessDenied = usbAccessDenied || opened == LIBUSB_ERROR_ACCESS;
            continue;
        }
        QString text;
        if (!getDescriptorString(usbHandle, desc.iSerialNumber, &text)) {
            closeUsbDevice();
            continue;
        }
        if (text == serial) {
            if (libusb_get_config_descriptor(list[i], 0, &usbConfig) != 0) {
                // closeUsbDevice frees whatever usbConfig points to, so it must be null before
                // that call.
                usbConfig = nullptr;
                closeUsbDevice();
            }
            break;
        }
        closeUsbDevice();
    }
    // This drops the list's references to the devices; the handle that was kept holds its own.
    libusb_free_device_list(list, 1);
    // Of two devices with the same ids the first may be refused and the second be the right one;
    // access was then no obstacle.
    if (usbHandle)
        usbAccessDenied = false;
    return usbHandle != nullptr;
}

// The configuration is only held together with a handle, so without a handle there is nothing to
// free.
void HIDProxyDesktop::closeUsbDevice()
{
    if (!usbHandle)
        return;
    if (usbConfig) {
        libusb_free_config_descriptor(usbConfig);
        usbConfig = nullptr;
    }
    libusb_close(usbHandle);
    usbHandle = nullptr;
}

int HIDProxyDesktop::bulkEndpoint(int index, bool in, int *maxPacket)
{
    // A failed open leaves usbHandle null, so the next transfer searches again.
    if (!usbHandle && !openUsbDevice())
        return -1;
    return usbconfig::bulkEndpoint(usbConfig, index, in, maxPacket);
}

bool HIDProxyDesktop::bulkWrite(int index, const QByteArray &data, int timeout)
{
    int maxPacket = 0;
    const int endpoint = bulkEndpoint(index, false, &maxPacket);
    if (endpoint < 0)
        return false;
    // A refused claim does not stop the transfer; the result is kept so that only an interface
    // claimed here is released.
    const bool claimed = libusb_claim_interface(usbHandle, index) == 0;
    int transferred = 0;
    QByteArray bytes = data; // libusb wants a writable buffer
    const int rc = libusb_bulk_transfer(usbHandle, quint8(endpoint), reinterpret_cast<unsigned char *>(bytes.data()),
                                        bytes.size(), &transferred, unsigned(timeout));
    // A transfer that ends exactly on a packet boundary needs a zero-length
    // packet so that the device sees where it ends.
    if (rc == 0 && ((maxPacket != 0 && maxPacket == transferred) || transferred % 64 == 0)) {
        // The outcome of the empty packet is not looked at: the return value depends on the data
        // transfer alone.
        int ignored = 0;
        unsigned char none = 0;
        libusb_bulk_transfer(usbHandle, quint8(endpoint), &none, 0, &ignored, unsigned(timeout));
    }
    if (claimed)
        libusb_release_interface(usbHandle, index);
    qCDebug(lcUsb, "bulk out, interface %d, %d bytes: %d, %d sent", index, int(data.size()), rc, transferred);
    return rc == 0 && transferred == data.size();
}

QByteArray HIDProxyDesktop::bulkRead(int index, int size, int timeout, bool *ok)
{
    // Set first, so that every early return reports failure. An empty array with ok true means
    // that the device sent no bytes.
    if (ok)
        *ok = false;
    const int endpoint = bulkEndpoint(index, true, nullptr);
    if (endpoint < 0 || size < 0)
        return QByteArray();
    const bool claimed = libusb_claim_interface(usbHandle, index) == 0;
    QByteArray bytes(size, '\0');
    int transferred = 0;
    const int rc = libusb_bulk_transfer(usbHandle, quint8(endpoint), reinterpret_cast<unsigned char *>(bytes.data()),
                                        size, &transferred, unsigned(timeout));
    if (claimed)
        libusb_release_interface(usbHandle, index);
    qCDebug(lcUsb, "bulk in, interface %d, %d bytes: %d, %d received", index, size, rc, transferred);
    if (rc < 0)
        return QByteArray();
    // The buffer was made for the full size: with 64 asked for and 10 received, the 54 filler
    // bytes go.
    bytes.truncate(transferred);
    if (ok)
        *ok = true;
    return bytes;
}
