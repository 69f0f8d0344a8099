/*
 * Backs HIDProxy with hidapi for listing, opening and report traffic, and with libusb for class
 * and descriptor queries. setDevice() opens by serial number or, through openAtPath(), by place on
 * the bus; either way a non-blocking handle ends up in hidDevice, which isOpen() and the read and
 * write calls test. The libusb side is opened by usbReady() at the first query that needs it.
 * close() releases both and stops polling and pacing.
 */
#include "hidproxydesktop.h"
#include "hidrawaccess.h"

#include "tracelog.h"
#include "usbconfig.h"
#include "usbdevicename.h"
#include "usbpath.h"

#include <QFile>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <hidapi.h>
#include <libusb.h>

#include <algorithm>
#include <vector>

namespace {

// One flag for the whole process, so that later proxies skip the initialisation.
bool librariesReady = false;

QString fromWide(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

QString deviceName(int vid, int pid, const QString &serial)
{
    return usbname::bySerial(vid, pid, serial);
}

QRegularExpression wholePattern(const QString &pattern)
{
    // Anchored, so that "PX" does not match "PX DFU". An empty pattern becomes ".*" and also
    // accepts devices whose string is missing.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern.isEmpty() ? QStringLiteral(".*") : pattern));
}

template <typename Entry>
void forEachMatch(int vid, const QString &manufacturer, int pid, const QString &product, Entry entry)
{
    const QRegularExpression m = wholePattern(manufacturer);
    const QRegularExpression p = wholePattern(product);
    // hidapi takes 0 as "any id", so a negative id is passed as 0. The loop compares the ids again
    // because a caller asking for id 0 itself would otherwise get every device.
    hid_device_info *list = hid_enumerate(vid < 0 ? 0 : quint16(vid), pid < 0 ? 0 : quint16(pid));
    for (hid_device_info *d = list; d; d = d->next) {
        if (vid >= 0 && d->vendor_id != vid)
            continue;
        if (pid >= 0 && d->product_id != pid)
            continue;
        if (!m.match(fromWide(d->manufacturer_string)).hasMatch())
            continue;
        if (!p.match(fromWide(d->product_string)).hasMatch())
            continue;
        // The entry and its strings belong to the list freed below, so the callback must copy
        // whatever it keeps.
        entry(d);
    }
    hid_free_enumeration(list);
}

} // namespace

HIDProxyDesktop::HIDProxyDesktop(QObject *parent) : HIDProxy(parent)
{
    initLibraries();
}

HIDProxyDesktop::~HIDProxyDesktop()
{
    // Releases the same handles as close(), but without emitting deviceChanged from a destructor.
    closeUsbDevice();
    if (hidDevice) {
        hid_close(hidDevice);
        hidDevice = nullptr;
    }
}

void HIDProxyDesktop::initLibraries()
{
    if (librariesReady)
        return;
    hid_init();
    libusb_init(nullptr);
    librariesReady = true;
}

QStringList HIDProxyDesktop::listDevices(int vid, const QString &manufacturer, int pid, const QString &product)
{
    QStringList names;
    forEachMatch(vid, manufacturer, pid, product, [&](hid_device_info *d) {
        QString serial = fromWide(d->serial_number);
        names.append(deviceName(d->vendor_id, d->product_id, serial.isEmpty() ? QStringLiteral("S/N") : serial));
    });
    return names;
}

QStringList HIDProxyDesktop::devices(int vid, int pid, const QString &product)
{
    return listDevices(vid, QString(), pid, product);
}

QStringList HIDProxyDesktop::devices(const QString &manufacturer, const QString &product)
{
    return listDevices(-1, manufacturer, -1, product);
}

QList<HIDDeviceInfo> HIDProxyDesktop::deviceInfos(int vid, int pid, const QString &product)
{
    QList<HIDDeviceInfo> infos;
    forEachMatch(vid, QString(), pid, product, [&](hid_device_info *d) {
        HIDDeviceInfo info;
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.manufacturer = fromWide(d->manufacturer_string);
        info.product = fromWide(d->product_string);
        info.serial = fromWide(d->serial_number);
        info.node = QFile::decodeName(d->path ? d->path : "");
        info.noPermission = hidraw::closedToUser(info.node);
        info.path = usbpath::ofHidPath(QString::fromLocal8Bit(d->path));
        info.release = d->release_number;
        infos.append(info);
    });
    return infos;
}

QString HIDProxyDesktop::openSerial() const
{
    wchar_t buffer[129] = {};
    if (!hidDevice || hid_get_serial_number_string(hidDevice, buffer, 128) < 0)
        return QString();
    // hidapi is told of 128 characters only, which leaves the last element free for a terminator
    // even when the serial number fills the rest.
    buffer[128] = 0;
    return QString::fromWCharArray(buffer);
}

QString HIDProxyDesktop::device() const
{
    return hidDevice ? deviceName(vendorId, productId, openSerial()) : QString();
}

bool HIDProxyDesktop::setDevice(const QString &name)
{
    // The current device is closed before the new name is looked at, so a call that fails leaves
    // the proxy closed.
    if (isOpen())
        close();
    if (name.isEmpty())
        return false;
    usbname::Parts parts;
    // A name without a serial number can still identify the device by its place on the bus.
    if (!usbname::parse(name, &parts) || parts.serial.isEmpty())
        return openAtPath(name);
    const quint16 vid = parts.vendorId;
    const quint16 pid = parts.productId;
    const QString serial = parts.serial;
    // toWCharArray() writes no terminator, so the zero fill supplies it. At most one wchar_t is
    // written per UTF-16 unit, which this size more than covers.
    std::vector<wchar_t> wide(size_t(serial.size()) * 2 + 1, 0);
    serial.toWCharArray(wide.data());
    hidDevice = hid_open(vid, pid, wide.data());
    if (!hidDevice)
        return false;
    vendorId = vid;
    productId = pid;
    // Makes hid_read return 0 at once when no report is waiting. A blocking read would stall the
    // thread in the poll timer and keep waitInput() from timing out.
    hid_set_nonblocking(hidDevice, 1);
    // Has to follow the assignment of hidDevice, because startPolling() does nothing on a closed
    // proxy.
    startPolling();
    emit deviceChanged(name);
    return true;
}

QString HIDProxyDesktop::pathName(int vid, int pid, const QString &usbPath)
{
    return usbname::byPath(vid, pid, usbPath);
}

QString HIDProxyDesktop::listedName(const HIDDeviceInfo &info)
{
    // The bus path is used only when there is no serial number; with neither, the name carries the
    // placeholder "S/N".
    if (info.serial.isEmpty() && !info.path.isEmpty())
        return pathName(info.vendorId, info.productId, info.path);
    return deviceName(info.vendorId, info.productId, info.serial.isEmpty() ? QStringLiteral("S/N") : info.serial);
}

bool HIDProxyDesktop::openAtPath(const QString &name)
{
    usbname::Parts parts;
    if (!usbname::parse(name, &parts) || parts.path.isEmpty() || !usbpath::isValid(parts.path))
        return false;
    const int vid = parts.vendorId;
    const int pid = parts.productId;
    const QString path = parts.path;
    QByteArray node;
    forEachMatch(vid, QString(), pid, QString(), [&](hid_device_info *d) {
        // The first entry on this path is taken. Its node is copied because the enumeration is
        // freed before hid_open_path runs.
        if (node.isEmpty() && d->path && usbpath::ofHidPath(QString::fromLocal8Bit(d->path)) == path)
            node = d->path;
    });
    if (node.isEmpty())
        return false;
    hidDevice = hid_open_path(node.constData());
    if (!hidDevice)
        return false;
    vendorId = quint16(vid);
    productId = quint16(pid);
    // Stays set until close(); opening by serial number does not fill it.
    usbPath = path;
    hid_set_nonblocking(hidDevice, 1);
    startPolling();
    emit deviceChanged(name);
    return true;
}

bool HIDProxyDesktop::usbReady()
{
    return isOpen() && (usbHandle || openUsbDevice());
}

UsbClass HIDProxyDesktop::deviceClass()
{
    UsbClass c;
    if (!usbReady())
        return c;
    libusb_device_descriptor desc;
    if (libusb_get_device_descriptor(libusb_get_device(usbHandle), &desc) == 0) {
        c.classCode = desc.bDeviceClass;
        c.subClass = desc.bDeviceSubClass;
        c.protocol = desc.bDeviceProtocol;
    }
    return c;
}

int HIDProxyDesktop::interfaceCount()
{
    // usbConfig is consulted only once usbReady() has succeeded; otherwise the answer is 0.
    return usbReady() ? usbconfig::interfaceCount(usbConfig) : 0;
}

UsbClass HIDProxyDesktop::interfaceClass(int index)
{
    return usbReady() ? usbconfig::interfaceClass(usbConfig, index) : UsbClass();
}

int HIDProxyDesktop::endpointCount(int index)
{
    return usbReady() ? usbconfig::endpointCount(usbConfig, index) : 0;
}

bool HIDProxyDesktop::isOpen() const
{
    return hidDevice != nullptr;
}

bool HIDProxyDesktop::isSupported() const
{
    return true;
}

void HIDProxyDesktop::close()
{
    stopPacing();
    closeUsbDevice();
    usbPath.clear();
    if (hidDevice) {
        hid_close(hidDevice);
        hidDevice = nullptr;
        // Emitted last, and only if a device was open, so a handler that opens another device at
        // this point does not have it closed again by the rest of this call.
        emit deviceChanged(QString());
    }
}

int HIDProxyDesktop::quirks() const
{
    return quirksBits;
}

void HIDProxyDesktop::setQuirks(int bits)
{
    quirksBits = bits;
}

bool HIDProxyDesktop::getFeature(int size, QByteArray &data, int reportId)
{
    data.clear();
    // The buffer below holds reportSize + 1 bytes, so a larger size would let hidapi write past
    // its end.
    if (!hidDevice || size > reportSize || size < 0)
        return false;
    QVarLengthArray<unsigned char, 64> buffer(reportSize + 1);
    std::fill(buffer.begin(), buffer.end(), 0);
    buffer[0] = quint8(reportId >= 0 ? reportId : (reportID >= 0 ? reportID : 0));
    // Both the length asked for and the count returned include the id byte: size 14 asks for 15
    // bytes, and n = 15 yields 14 bytes of data.
    const int n = hid_get_feature_report(hidDevice, buffer.data(), size_t(size) + 1);
    qCDebug(lcUsb, "get feature report 0x%02x, %d bytes: %d, status 0x%02x", buffer[0], size, n, n > 1 ? buffer[1] : 0);
    if (n < 0)
        return false;
    // Never trust a count beyond what was asked for.
    if (n > 1)
        data = QByteArray(reinterpret_cast<const char *>(buffer.constData()) + 1, std::min(n, size + 1) - 1);
    // A count of 0 or 1 also ends here, with data left empty, so true alone does not promise size
    // bytes.
    return true;
}

int HIDProxyDesktop::readInput()
{
    if (!hidDevice)
        return -1;
    // data() detaches inputBuffer from copies that share its bytes, so a report a handler has kept
    // is not overwritten by this read.
    const int n = hid_read(hidDevice, reinterpret_cast<unsigned char *>(inputBuffer.data()), size_t(reportSize) + 1);
    if (n != 0)
        qCDebug(lcUsb, "input report 0x%02x: %d bytes, status 0x%02x", n > 0 ? quint8(inputBuffer.at(0)) : 0, n,
                n > 1 ? quint8(inputBuffer.at(1)) : 0);
    return n < 0 ? -1 : n;
}

bool HIDProxyDesktop::writeOutput(int size)
{
    if (!hidDevice)
        return false;
    const int n = hid_write(hidDevice, reinterpret_cast<const unsigned char *>(outputBuffer.constData()), size_t(size));
    qCDebug(lcUsb, "output report 0x%02x, %d bytes, command 0x%02x: %d", quint8(outputBuffer.at(0)), size,
            size > 1 ? quint8(outputBuffer.at(1)) : 0, n);
    // A count above size passes too, and only a shorter one fails; writeFeature() insists on the
    // exact count.
    return n >= size;
}

bool HIDProxyDesktop::writeFeature(const char *data, int size)
{
    if (!hidDevice)
        return false;
    const int n = hid_send_feature_report(hidDevice, reinterpret_cast<const unsigned char *>(data), size_t(size));
    qCDebug(lcUsb, "set feature report 0x%02x, %d bytes, command 0x%02x: %d", size > 0 ? quint8(data[0]) : 0, size,
            size > 1 ? quint8(data[1]) : 0, n);
    return n == size;
}
