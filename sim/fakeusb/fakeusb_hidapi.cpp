// hidapi entry points of the fake, with the signatures of <hidapi.h>.
#include "fakeusb_model.h"

#include <cerrno>
#include <hidapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

using fakeusb::Device;
using fakeusb::model;

// A handle holds the device's id rather than a pointer, so each call looks the device up again and
// a handle may outlive its device.
struct hid_device_
{
    int deviceId;
    bool nonblocking;
};

namespace {

wchar_t *wideCopy(const QString &text)
{
    // toWCharArray() writes no terminator; the zeros from calloc supply it. The block must come
    // from malloc or calloc because hid_free_enumeration() releases it with free().
    auto *w = static_cast<wchar_t *>(std::calloc(size_t(text.size()) * 2 + 1, sizeof(wchar_t)));
    text.toWCharArray(w);
    return w;
}

// The path hid_enumerate reports and hid_open_path takes: the hidraw node
// a test names (for the permission checks), otherwise the interface's USB
// path as hidapi's libusb backend gives it.
QString hidPathOf(const Device &d)
{
    return d.config.hidNode.isEmpty() ? d.config.path + QStringLiteral(":1.0") : d.config.hidNode;
}

// The device behind a handle, or null when it is gone or unplugged.
Device *live(hid_device *dev)
{
    if (!dev)
        return nullptr;
    Device *d = fakeusb::findDevice(dev->deviceId);
    return d && !d->config.unplugged ? d : nullptr;
}

// Callers hold the model's mutex. The event is appended before the stamp hears of it, so it is
// already the last one in the device's list by then.
void record(Device &d, FakeUsbEvent::Kind kind, int id, const QByteArray &data, bool ok, fakeusb::CallStamp &stamp)
{
    d.events.append(FakeUsbEvent{kind, id, data, ok});
    stamp.recorded(d);
}

} // namespace

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    model();
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    // Devices and open handles stay in the model; nothing is torn down.
    return 0;
}

struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    QMutexLocker lock(&model().mutex);
    hid_device_info *head = nullptr;
    // Points at the link to fill next, so entries keep the model's order and the first needs no
    // special case.
    hid_device_info **tail = &head;
    for (const Device &d : model().devices) {
        if (d.config.unplugged)
            continue;
        // An id of 0 matches any device, as in hidapi.
        if ((vendor_id && d.config.vendorId != vendor_id) || (product_id && d.config.productId != product_id))
            continue;
        // Zeroed memory ends the list through next and leaves the three strings NULL when
        // noStrings is set.
        auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
        info->path = d.config.noHidPath ? nullptr : strdup(hidPathOf(d).toLocal8Bit().constData());
        info->vendor_id = d.config.vendorId;
        info->product_id = d.config.productId;
        if (!d.config.noStrings) {
            info->serial_number = wideCopy(d.config.serial);
            info->manufacturer_string = wideCopy(d.config.manufacturer);
            info->product_string = wideCopy(d.config.product);
        }
        info->release_number = d.config.release;
        info->usage_page = 0xFF00;
        info->usage = 1;
        info->interface_number = 0;
        *tail = info;
        tail = &info->next;
    }
    return head;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs) {
        // Read before the entry is freed. Members left NULL need no check, since free() accepts
        // them.
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                 const wchar_t *serial_number)
{
    QMutexLocker lock(&model().mutex);
    for (Device &d : model().devices) {
        // Ids must match exactly here; 0 is no wildcard as it is in hid_enumerate(). The first
        // match in model order wins, and a null serial number accepts any serial.
        if (d.config.unplugged || d.config.vendorId != vendor_id || d.config.productId != product_id)
            continue;
        if (serial_number && QString::fromWCharArray(serial_number) != d.config.serial)
            continue;
        // A closed node ends the search, even if a later device would match too.
        if (d.config.hidNodeClosed) {
            errno = EACCES;
            return nullptr;
        }
        ++d.state.openHidHandles;
        return new hid_device_{d.id, false};
    }
    return nullptr;
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open_path(const char *path)
{
    QMutexLocker lock(&model().mutex);
    for (Device &d : model().devices) {
        // A device listed without a path cannot be opened by one either, not even by the path it
        // would otherwise have.
        if (d.config.unplugged || d.config.noHidPath || !path || hidPathOf(d) != QString::fromLocal8Bit(path))
            continue;
        if (d.config.hidNodeClosed) {
            errno = EACCES;
            return nullptr;
        }
        ++d.state.openHidHandles;
        return new hid_device_{d.id, false};
    }
    // Tells a path that matches nothing from a closed node, which gives EACCES.
    errno = ENOENT;
    return nullptr;
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *dev, int nonblock)
{
    if (!dev)
        return -1;
    dev->nonblocking = nonblock != 0;
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    // Declared before the lock and so destroyed after it: the stamp lives through the wait for the
    // mutex and the bus time, and ends with the mutex released.
    fakeusb::CallStamp stamp;
    QMutexLocker lock(&model().mutex);
    Device *d = live(dev);
    if (!d || !data)
        return -1;
    const QByteArray report(reinterpret_cast<const char *>(data), int(length));
    // Report ID 1 carries commands: 01 04 is a restart, 02 04 is not, and a lone 01 is too short
    // to have a command byte.
    const bool restart = report.size() >= 2 && report.at(0) == 1 && (report.at(1) == 4 || report.at(1) == 5);
    // A refused report is still recorded, as not accepted, but never reaches handleOutputReport().
    if (fakeusb::refusesOutput(*d, report) || (restart && d->config.refuseReboot)) {
        record(*d, FakeUsbEvent::Output, length ? data[0] : -1, report, false, stamp);
        return -1;
    }
    record(*d, FakeUsbEvent::Output, length ? data[0] : -1, report, true, stamp);
    fakeusb::handleOutputReport(*d, report);
    // Copied while the mutex is held, because the device must not be touched after unlock().
    // Waiting without the mutex lets other threads use the model meanwhile.
    const int bus = d->config.outputMicros;
    lock.unlock();
    fakeusb::busTime(bus);
    return int(length);
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    QMutexLocker lock(&model().mutex);
    Device *d = live(dev);
    if (!d)
        return -1;
    // Never waits: an empty queue gives 0 at once, which hidapi callers take as no report yet.
    if (d->input.empty())
        return 0;
    const QByteArray report = d->input.front();
    d->input.pop_front();
    // Each call takes one whole report off the queue. With a 16-byte buffer, a 64-byte report
    // yields 16 bytes and the other 48 are lost.
    const size_t n = std::min(length, size_t(report.size()));
    std::memcpy(data, report.constData(), n);
    return int(n);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int)
{
    // The timeout plays no part, since hid_read() answers at once.
    return hid_read(dev, data, length);
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device *dev, const unsigned char *data, size_t length)
{
    fakeusb::CallStamp stamp;
    QMutexLocker lock(&model().mutex);
    Device *d = live(dev);
    if (!d || !data || !length)
        return -1;
    // Recording is all that happens to a feature report sent; the device's state stays as it was.
    // The length returned includes the ID byte.
    record(*d, FakeUsbEvent::FeatureSet, data[0], QByteArray(reinterpret_cast<const char *>(data), int(length)), true,
           stamp);
    const int bus = d->config.featureMicros;
    lock.unlock();
    fakeusb::busTime(bus);
    return int(length);
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device *dev, unsigned char *data, size_t length)
{
    fakeusb::CallStamp stamp;
    QMutexLocker lock(&model().mutex);
    Device *d = live(dev);
    if (!d || !data || !length)
        return -1;
    // The caller puts the wanted report ID in the first byte, and it stays there in the answer.
    const int id = data[0];
    QByteArray payload;
    // A script replaces the model's status entirely. The read is counted before the script is
    // checked, so reads after its end count too, and fail below with an empty payload.
    if (id == 3 && d->scripted) {
        ++d->scriptedReads;
        if (!d->statusScript.empty()) {
            payload = d->statusScript.front();
            d->statusScript.pop_front();
        }
    } else if (id == 3) {
        payload = fakeusb::statusReport(*d, true);
    } else if (id == 4)
        payload = fakeusb::infoReport(*d);
    // Unknown report IDs end here as well. The test comes before the truncation, so featureLength
    // 0 is a successful read that returns 1, the ID byte alone.
    if (payload.isEmpty()) {
        record(*d, FakeUsbEvent::FeatureGet, id, QByteArray(), false, stamp);
        return -1;
    }
    if (d->config.featureLength >= 0)
        payload.truncate(d->config.featureLength);
    // One byte of the buffer belongs to the ID: a 14-byte payload returns 15 given room, while a
    // 9-byte buffer takes 8 and returns 9. The check for zero length above keeps the subtraction
    // from wrapping.
    const size_t n = std::min(length - 1, size_t(payload.size()));
    std::memcpy(data + 1, payload.constData(), n);
    record(*d, FakeUsbEvent::FeatureGet, id, payload.left(int(n)), true, stamp);
    const int bus = d->config.featureMicros;
    lock.unlock();
    fakeusb::busTime(bus);
    return int(n + 1);
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    QMutexLocker lock(&model().mutex);
    Device *d = live(dev);
    if (!d || !string || !maxlen || d->config.serialUnreadable)
        return -1;
    std::vector<wchar_t> w(size_t(d->config.serial.size()) * 2 + 1, 0);
    d->config.serial.toWCharArray(w.data());
    std::wcsncpy(string, w.data(), maxlen);
    // wcsncpy() adds no terminator when the text fills the buffer. With maxlen 4, "NV0001" comes
    // back as "NV0".
    string[maxlen - 1] = 0;
    return 0;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev)
{
    if (!dev)
        return;
    {
        QMutexLocker lock(&model().mutex);
        // Looked up without live(), so closing a handle of an unplugged device still lowers its
        // count. If the device is gone, only the handle is freed.
        if (Device *d = fakeusb::findDevice(dev->deviceId))
            --d->state.openHidHandles;
    }
    delete dev;
}

HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *)
{
    // A string literal, the same for every handle, null included; the caller must not free it.
    return L"fake device error";
}

} // extern "C"
