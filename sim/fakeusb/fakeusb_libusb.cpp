// libusb-1.0 entry points of the fake, with the signatures of <libusb.h>.
// Next to the bootloaders the bus holds a root hub, so that callers must
// really match vendor, product and serial number.
#include "fakeusb_model.h"

#include <libusb.h>

#include <algorithm>
#include <cstring>

using fakeusb::Device;
using fakeusb::model;

namespace {

constexpr int kRootHub = 0; // device id of the hub; bootloaders start at 1

} // namespace

// Holds the model's id rather than a pointer, so the device can vanish from the model while a
// caller still owns this object; calls that need the device look the id up again. Two device lists
// hold different objects for the same id.
struct libusb_device
{
    int deviceId;
    int refs;
};

struct libusb_device_handle
{
    // Counts as one reference, taken in libusb_open and given back in libusb_close, so the device
    // object outlives the list it came from.
    libusb_device *device;
    int deviceId;
};

namespace {

// A whole descriptor tree in one allocation. The pointers in config, interfaces and alts lead to
// other members of the same block, so it must not be copied or moved, and one delete frees
// everything.
struct ConfigBlock
{
    libusb_config_descriptor config; // first member: the block is freed through it
    libusb_interface interfaces[2];
    libusb_interface_descriptor alts[2];
    libusb_endpoint_descriptor endpoints[3];
};

// deviceFacts assigns this from brace lists, so the order of the members matters. The hub's list
// stops after the three texts and leaves the rest at the defaults given here.
struct StringSet
{
    QString manufacturer, product, serial;
    FakeUsbDeviceConfig::StringStyle style = FakeUsbDeviceConfig::Utf16;
    FakeUsbDeviceConfig::LanguageZero languageZero = FakeUsbDeviceConfig::AnswerLanguageZero;
    quint16 languageId = 0x0409;
};

// Describes the hub and the model's devices in one form. False means an unknown id or an unplugged
// device; desc then already holds the common fields, but the other outputs are untouched. The
// caller must hold the model's mutex, because findDevice returns a pointer into the shared device
// list.
bool deviceFacts(int id, libusb_device_descriptor *desc, bool *fast, StringSet *strings, int *maxPacket,
                 quint8 *secondClass = nullptr)
{
    std::memset(desc, 0, sizeof(*desc));
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->bcdUSB = 0x0200;
    desc->bMaxPacketSize0 = 64;
    desc->iManufacturer = 1;
    desc->iProduct = 2;
    desc->iSerialNumber = 3;
    desc->bNumConfigurations = 1;
    if (id == kRootHub) {
        desc->bcdDevice = 0x0600;
        desc->bDeviceClass = LIBUSB_CLASS_HUB;
        desc->idVendor = 0x1d6b;
        desc->idProduct = 0x0002;
        *fast = false;
        *strings = {QStringLiteral("Linux Foundation"), QStringLiteral("xHCI Host Controller"),
                    QStringLiteral("0000:00:14.0")};
        *maxPacket = 64;
        return true;
    }
    const Device *d = fakeusb::findDevice(id);
    if (!d || d->config.unplugged)
        return false;
    desc->idVendor = d->config.vendorId;
    desc->idProduct = d->config.productId;
    desc->bcdDevice = d->config.release;
    if (d->config.fast) {
        // Composite device: classes come from the interfaces.
        desc->bDeviceClass = LIBUSB_CLASS_MISCELLANEOUS;
        desc->bDeviceSubClass = 2;
        desc->bDeviceProtocol = 1;
    }
    *fast = d->config.fast;
    *strings = {d->config.manufacturer, d->config.product,      d->config.serial,
                d->config.strings,      d->config.languageZero, d->config.languageId};
    *maxPacket = d->config.maxPacket;
    if (secondClass)
        *secondClass = d->config.secondClass;
    return true;
}

// Looks the device up afresh; the result is null for a null handle, a removed device or an
// unplugged one. The pointer is good only while the caller goes on holding the mutex.
Device *live(libusb_device_handle *h)
{
    if (!h)
        return nullptr;
    Device *d = fakeusb::findDevice(h->deviceId);
    return d && !d->config.unplugged ? d : nullptr;
}

} // namespace

extern "C" {

int LIBUSB_CALL libusb_init(libusb_context **ctx)
{
    if (ctx)
        *ctx = nullptr;
    model();
    return 0;
}

void LIBUSB_CALL libusb_exit(libusb_context *) {}

// Puts the hub first, then the devices that are plugged in, in model order. The caller gets the
// array with one reference per entry, to be released through libusb_free_device_list.
ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context *, libusb_device ***list)
{
    QMutexLocker lock(&model().mutex);
    std::vector<int> ids{kRootHub};
    for (const Device &d : model().devices) {
        if (d.config.unplugged)
            continue;
        if (d.config.listFails) {
            *list = nullptr;
            return LIBUSB_ERROR_NO_MEM;
        }
        ids.push_back(d.id);
    }
    // One slot more than there are ids, for the closing null by which libusb_free_device_list
    // finds the end: a hub and two bootloaders take 4 slots and give a result of 3.
    auto **out = new libusb_device *[ids.size() + 1];
    for (size_t i = 0; i < ids.size(); ++i)
        out[i] = new libusb_device{ids[i], 1};
    out[ids.size()] = nullptr;
    *list = out;
    return ssize_t(ids.size());
}

libusb_device *LIBUSB_CALL libusb_ref_device(libusb_device *dev)
{
    if (dev)
        ++dev->refs;
    return dev;
}

void LIBUSB_CALL libusb_unref_device(libusb_device *dev)
{
    if (dev && --dev->refs == 0)
        delete dev;
}

void LIBUSB_CALL libusb_free_device_list(libusb_device **list, int unref_devices)
{
    if (!list)
        return;
    if (unref_devices)
        for (libusb_device **p = list; *p; ++p)
            libusb_unref_device(*p);
    delete[] list;
}

// The bus is the number before the dash of the path, 3 for "3-1.2". The hub and an id no longer in
// the model report bus 1.
uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device *dev)
{
    QMutexLocker lock(&model().mutex);
    int bus = 1;
    std::vector<quint8> ports;
    if (dev && dev->deviceId != kRootHub)
        if (const Device *d = fakeusb::findDevice(dev->deviceId))
            fakeusb::pathPorts(d->config.path, &bus, &ports);
    return uint8_t(bus);
}

// Reports the ports after the dash of the path: "1-4.2" gives 4 and 2 and a result of 2, while a
// buffer of length 1 gets the overflow error. The hub, a removed device and a path that cannot be
// parsed yield 0.
int LIBUSB_CALL libusb_get_port_numbers(libusb_device *dev, uint8_t *port_numbers, int port_numbers_len)
{
    QMutexLocker lock(&model().mutex);
    if (!dev || port_numbers_len <= 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    if (dev->deviceId == kRootHub)
        return 0;
    const Device *d = fakeusb::findDevice(dev->deviceId);
    int bus = 0;
    std::vector<quint8> ports;
    if (d && d->config.portsUntraceable)
        return LIBUSB_ERROR_OVERFLOW;
    if (!d || !fakeusb::pathPorts(d->config.path, &bus, &ports))
        return 0;
    if (int(ports.size()) > port_numbers_len)
        return LIBUSB_ERROR_OVERFLOW;
    std::copy(ports.begin(), ports.end(), port_numbers);
    return int(ports.size());
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device *dev, struct libusb_device_descriptor *desc)
{
    QMutexLocker lock(&model().mutex);
    bool fast = false;
    StringSet strings;
    int maxPacket = 0;
    if (!dev || !deviceFacts(dev->deviceId, desc, &fast, &strings, &maxPacket))
        return LIBUSB_ERROR_NO_DEVICE;
    // The descriptor is filled all the same: only a caller that looks at
    // the result code knows that it is not to be trusted.
    const Device *d = fakeusb::findDevice(dev->deviceId);
    if (d && d->config.descriptorUnreadable)
        return LIBUSB_ERROR_IO;
    return 0;
}

int LIBUSB_CALL libusb_get_config_descriptor(libusb_device *dev, uint8_t config_index,
                                             struct libusb_config_descriptor **config)
{
    QMutexLocker lock(&model().mutex);
    libusb_device_descriptor desc;
    bool fast = false;
    StringSet strings;
    int maxPacket = 0;
    // Stays in force for the hub, for which deviceFacts sets no second class.
    quint8 secondClass = LIBUSB_CLASS_VENDOR_SPEC;
    if (!dev || !deviceFacts(dev->deviceId, &desc, &fast, &strings, &maxPacket, &secondClass))
        return LIBUSB_ERROR_NO_DEVICE;
    if (config_index != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    const Device *d = fakeusb::findDevice(dev->deviceId);
    if (d && d->config.configUnreadable)
        return LIBUSB_ERROR_IO;
    const bool noAlt = d && d->config.noAltSettings;
    // The parentheses zero the block, so fields not set below, such as wTotalLength, read as 0 or
    // null.
    auto *b = new ConfigBlock();
    b->config.bLength = LIBUSB_DT_CONFIG_SIZE;
    b->config.bDescriptorType = LIBUSB_DT_CONFIG;
    b->config.bConfigurationValue = 1;
    b->config.bNumInterfaces = fast ? 2 : 1;
    b->config.interface = b->interfaces;
    for (int i = 0; i < 2; ++i) {
        b->interfaces[i].altsetting = &b->alts[i];
        b->interfaces[i].num_altsetting = 1;
        b->alts[i].bLength = LIBUSB_DT_INTERFACE_SIZE;
        b->alts[i].bDescriptorType = LIBUSB_DT_INTERFACE;
        b->alts[i].bInterfaceNumber = uint8_t(i);
    }
    // Interface 0: the HID interface (or the hub) with one interrupt IN endpoint.
    b->alts[0].bInterfaceClass = dev->deviceId == kRootHub ? LIBUSB_CLASS_HUB : LIBUSB_CLASS_HID;
    b->alts[0].bNumEndpoints = 1;
    b->alts[0].endpoint = &b->endpoints[0];
    // The top bit of an endpoint address marks the IN direction, so 0x81 is IN on endpoint 1, and
    // 0x02 and 0x82 below are OUT and IN on endpoint 2.
    b->endpoints[0] = {
        LIBUSB_DT_ENDPOINT_SIZE, LIBUSB_DT_ENDPOINT, 0x81, LIBUSB_TRANSFER_TYPE_INTERRUPT, 64, 1, 0, 0, nullptr, 0};
    // Interface 1: vendor class, bulk OUT for image data and bulk IN for status.
    b->alts[1].bInterfaceClass = secondClass;
    b->alts[1].bNumEndpoints = 2;
    b->alts[1].endpoint = &b->endpoints[1];
    b->endpoints[1] = {LIBUSB_DT_ENDPOINT_SIZE,
                       LIBUSB_DT_ENDPOINT,
                       0x02,
                       LIBUSB_TRANSFER_TYPE_BULK,
                       uint16_t(maxPacket),
                       0,
                       0,
                       0,
                       nullptr,
                       0};
    b->endpoints[2] = {LIBUSB_DT_ENDPOINT_SIZE,
                       LIBUSB_DT_ENDPOINT,
                       0x82,
                       LIBUSB_TRANSFER_TYPE_BULK,
                       uint16_t(maxPacket),
                       0,
                       0,
                       0,
                       nullptr,
                       0};
    // Overrides the loop above: a fast device still counts interface 1 but offers no alternate
    // setting for it, so a caller that reads altsetting[0] unchecked meets a null pointer.
    if (noAlt) {
        b->interfaces[1].altsetting = nullptr;
        b->interfaces[1].num_altsetting = 0;
    }
    *config = &b->config;
    return 0;
}

void LIBUSB_CALL libusb_free_config_descriptor(struct libusb_config_descriptor *config)
{
    // Works because config is the first member of a standard-layout struct, so both share one
    // address. Null is harmless, as delete ignores it.
    delete reinterpret_cast<ConfigBlock *>(config);
}

int LIBUSB_CALL libusb_open(libusb_device *dev, libusb_device_handle **dev_handle)
{
    QMutexLocker lock(&model().mutex);
    if (!dev)
        return LIBUSB_ERROR_NO_DEVICE;
    if (dev->deviceId == kRootHub)
        return LIBUSB_ERROR_ACCESS; // as for an ordinary user
    Device *d = fakeusb::findDevice(dev->deviceId);
    if (!d || d->config.unplugged)
        return LIBUSB_ERROR_NO_DEVICE;
    if (d->config.usbNodeClosed)
        return LIBUSB_ERROR_ACCESS;
    if (d->config.usbOpenFails)
        return LIBUSB_ERROR_IO;
    ++d->state.openUsbHandles;
    ++dev->refs;
    *dev_handle = new libusb_device_handle{dev, dev->deviceId};
    return 0;
}

void LIBUSB_CALL libusb_close(libusb_device_handle *dev_handle)
{
    if (!dev_handle)
        return;
    {
        // Uses findDevice and not live, so closing the handle of an unplugged device still lowers
        // the count.
        QMutexLocker lock(&model().mutex);
        if (Device *d = fakeusb::findDevice(dev_handle->deviceId))
            --d->state.openUsbHandles;
    }
    libusb_unref_device(dev_handle->device);
    delete dev_handle;
}

libusb_device *LIBUSB_CALL libusb_get_device(libusb_device_handle *dev_handle)
{
    return dev_handle ? dev_handle->device : nullptr;
}

int LIBUSB_CALL libusb_claim_interface(libusb_device_handle *dev_handle, int interface_number)
{
    QMutexLocker lock(&model().mutex);
    Device *d = live(dev_handle);
    if (!d)
        return LIBUSB_ERROR_NO_DEVICE;
    // The kernel's HID driver keeps interface 0.
    if (interface_number == 0)
        return LIBUSB_ERROR_BUSY;
    ++d->state.claimedInterfaces;
    return 0;
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle *dev_handle, int)
{
    QMutexLocker lock(&model().mutex);
    Device *d = live(dev_handle);
    if (!d)
        return LIBUSB_ERROR_NO_DEVICE;
    --d->state.claimedInterfaces;
    return 0;
}

// Answers one kind of request, reading a string descriptor; others stall. The high byte of wValue
// is the descriptor type and the low byte the index, so 0x0302 asks for string 2, the product. The
// timeout is ignored.
int LIBUSB_CALL libusb_control_transfer(libusb_device_handle *dev_handle, uint8_t request_type, uint8_t bRequest,
                                        uint16_t wValue, uint16_t wIndex, unsigned char *data, uint16_t wLength,
                                        unsigned int)
{
    // Declared before the lock so that it is destroyed after it: its destructor takes the same
    // mutex to store the end time.
    fakeusb::CallStamp stamp;
    QMutexLocker lock(&model().mutex);
    if (!dev_handle)
        return LIBUSB_ERROR_INVALID_PARAM;
    libusb_device_descriptor desc;
    bool fast = false;
    StringSet strings;
    int maxPacket = 0;
    if (!deviceFacts(dev_handle->deviceId, &desc, &fast, &strings, &maxPacket))
        return LIBUSB_ERROR_NO_DEVICE;
    if (request_type != LIBUSB_ENDPOINT_IN || bRequest != LIBUSB_REQUEST_GET_DESCRIPTOR ||
        (wValue >> 8) != LIBUSB_DT_STRING)
        return LIBUSB_ERROR_PIPE;
    QByteArray reply;
    const int index = wValue & 0xFF;
    const bool strict = strings.languageZero != FakeUsbDeviceConfig::AnswerLanguageZero;
    if (index == 0) {
        // The language table: its one language, low byte first.
        reply = QByteArray("\x04\x03", 2);
        // 0x0409 goes out as 09 04, which makes the whole reply 04 03 09 04.
        reply.append(char(strings.languageId & 0xFF));
        reply.append(char(strings.languageId >> 8));
    } else if (index <= 3 && strict && wIndex == 0 && strings.languageZero == FakeUsbDeviceConfig::EmptyLanguageZero) {
        // A bare header, length 2 and no text. This case must come before the next one, which
        // would stall wIndex 0 whenever languageId is not 0.
        reply = QByteArray("\x02\x03", 2);
    } else if (index <= 3 && strict && wIndex != strings.languageId) {
        // A strict device stalls when asked in a language it does not have. If it is not strict,
        // any wIndex gets the text.
        return LIBUSB_ERROR_PIPE;
    } else if (index <= 3) {
        const QString &text = index == 1 ? strings.manufacturer : index == 2 ? strings.product : strings.serial;
        if (strings.style == FakeUsbDeviceConfig::EightBit) {
            // Seen on cheap firmware: one byte per character.
            reply.append(char(2 + text.size()));
            reply.append(char(LIBUSB_DT_STRING));
            reply.append(text.toLatin1());
        } else {
            // The length counts two header bytes plus two per UTF-16 unit: "AB" becomes 06 03 41
            // 00 42 00, against 04 03 41 42 in the one-byte style.
            reply.append(char(2 + 2 * text.size()));
            reply.append(char(strings.style == FakeUsbDeviceConfig::WrongType ? LIBUSB_DT_CONFIG : LIBUSB_DT_STRING));
            for (QChar c : text) {
                reply.append(char(c.unicode() & 0xFF));
                reply.append(char(c.unicode() >> 8));
            }
        }
    } else {
        return LIBUSB_ERROR_PIPE;
    }
    const int n = std::min<int>(wLength, reply.size());
    std::memcpy(data, reply.constData(), size_t(n));
    if (Device *d = live(dev_handle)) {
        d->events.append(FakeUsbEvent{FakeUsbEvent::Control, 0, reply.left(n), true});
        stamp.recorded(*d);
    }
    return n;
}

// Data for endpoint 0x02 goes to the simulated flash, and endpoint 0x82 returns the status report.
// Only a fast device has these endpoints; on others the call stalls.
int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle *dev_handle, unsigned char endpoint, unsigned char *data,
                                     int length, int *actual_length, unsigned int)
{
    fakeusb::CallStamp stamp;
    QMutexLocker lock(&model().mutex);
    if (actual_length)
        *actual_length = 0;
    Device *d = live(dev_handle);
    if (!d)
        return LIBUSB_ERROR_NO_DEVICE;
    if (!d->config.fast || (endpoint != 0x02 && endpoint != 0x82))
        return LIBUSB_ERROR_PIPE;
    if (endpoint == 0x82 && d->config.bulkInFails) {
        d->events.append(FakeUsbEvent{FakeUsbEvent::BulkIn, endpoint, QByteArray(), false});
        stamp.recorded(*d);
        return LIBUSB_ERROR_IO;
    }
    if (endpoint == 0x82) {
        const QByteArray status = fakeusb::statusReport(*d, false);
        const int n = std::min(length, int(status.size()));
        std::memcpy(data, status.constData(), size_t(n));
        d->events.append(FakeUsbEvent{FakeUsbEvent::BulkIn, endpoint, status.left(n), true});
        stamp.recorded(*d);
        if (actual_length)
            *actual_length = n;
        return 0;
    }
    // A device that stops taking data in the middle of a transfer: the
    // bytes before that reach it, and the transfer still ends without error.
    const int sent = d->config.bulkShortAt >= 0 ? std::min(length, d->config.bulkShortAt) : length;
    // With length 512 and bulkShortAt 100, 100 bytes reach the device, and if it accepts them the
    // caller sees result 0 and *actual_length 100. A negative bulkShortAt sets no limit.
    const QByteArray bytes(reinterpret_cast<const char *>(data), sent);
    const int rc = fakeusb::handleBulkOut(*d, endpoint, bytes);
    d->events.append(FakeUsbEvent{FakeUsbEvent::BulkOut, endpoint, bytes, rc == 0});
    stamp.recorded(*d);
    if (rc == 0 && actual_length)
        *actual_length = sent;
    // Copied out while the lock is held, since d must not be used after the unlock. The bus time
    // passes unlocked so that other threads can reach the model meanwhile, and before stamp is
    // destroyed, so that the event's end time includes it.
    const int bus = d->config.bulkMicros;
    lock.unlock();
    fakeusb::busTime(bus);
    return rc;
}

} // extern "C"
