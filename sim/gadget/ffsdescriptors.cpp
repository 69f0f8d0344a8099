#include "ffsdescriptors.h"

#include <QtEndian>

#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>

namespace ffsdesc {

namespace {

constexpr int kInterruptPacket = 64;

void appendLe16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void appendLe32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian<quint32>(v, b);
    out.append(b, 4);
}

void appendInterface(QByteArray &out, quint8 number, quint8 endpoints, quint8 cls)
{
    out.append(char(USB_DT_INTERFACE_SIZE));
    out.append(char(USB_DT_INTERFACE));
    out.append(char(number));
    out.append(char(0)); // alternate setting
    out.append(char(endpoints));
    out.append(char(cls));
    out.append(char(0)); // subclass: no boot protocol
    out.append(char(0)); // protocol
    out.append(char(0)); // no interface string
}

void appendEndpoint(QByteArray &out, quint8 address, quint8 type, quint16 maxPacket, quint8 interval)
{
    out.append(char(USB_DT_ENDPOINT_SIZE));
    out.append(char(USB_DT_ENDPOINT));
    out.append(char(address));
    out.append(char(type));
    appendLe16(out, maxPacket);
    out.append(char(interval));
}

// One speed's set; returns the number of descriptors in it.
int appendSpeed(QByteArray &out, bool high, bool fast, quint8 secondClass)
{
    appendInterface(out, 0, 2, USB_CLASS_HID);
    out.append(hidDescriptor());
    // High speed counts the interval in 2^(n-1) microframes: 4 is 1 ms, as 1 is at full speed.
    const quint8 interval = high ? 4 : 1;
    appendEndpoint(out, USB_DIR_IN | 1, USB_ENDPOINT_XFER_INT, kInterruptPacket, interval);
    appendEndpoint(out, USB_DIR_OUT | 2, USB_ENDPOINT_XFER_INT, kInterruptPacket, interval);
    if (!fast)
        return 4;
    const quint16 bulkPacket = high ? 512 : 64;
    appendInterface(out, 1, 2, secondClass);
    appendEndpoint(out, USB_DIR_OUT | 3, USB_ENDPOINT_XFER_BULK, bulkPacket, 0);
    appendEndpoint(out, USB_DIR_IN | 4, USB_ENDPOINT_XFER_BULK, bulkPacket, 0);
    return 7;
}

} // namespace

QByteArray reportDescriptor()
{
    static const unsigned char d[] = {
        0x06, 0x00, 0xFF,                               // usage page (vendor defined 0xFF00)
        0x09, 0x01,                                     // usage 1
        0xA1, 0x01,                                     // collection (application)
        0x15, 0x00,                                     //   logical minimum 0
        0x26, 0xFF, 0x00,                               //   logical maximum 255
        0x75, 0x08,                                     //   report size 8 bits
        0x85, 0x01, 0x95, 0x3F, 0x09, 0x02, 0x91, 0x02, // report 1: 63 bytes out (command)
        0x85, 0x02, 0x95, 0x3F, 0x09, 0x03, 0x91, 0x02, // report 2: 63 bytes out (data)
        0x85, 0x03, 0x95, 0x0E, 0x09, 0x04, 0xB1, 0x02, // report 3: 14 bytes feature (status)
        0x85, 0x04, 0x95, 0x20, 0x09, 0x05, 0xB1, 0x02, // report 4: 32 bytes feature (info)
        0xC0,                                           // end collection
    };
    return QByteArray(reinterpret_cast<const char *>(d), int(sizeof d));
}

QByteArray hidDescriptor()
{
    QByteArray out;
    out.append(char(9));
    out.append(char(0x21)); // HID
    appendLe16(out, 0x0111);
    out.append(char(0));    // no country
    out.append(char(1));    // one class descriptor follows
    out.append(char(0x22)); // of type report
    appendLe16(out, quint16(reportDescriptor().size()));
    return out;
}

QByteArray descriptors(bool fast, quint8 secondClass)
{
    QByteArray fs, hs;
    const int fsCount = appendSpeed(fs, false, fast, secondClass);
    const int hsCount = appendSpeed(hs, true, fast, secondClass);
    QByteArray out;
    appendLe32(out, FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
    appendLe32(out, 0); // length, filled in below
    appendLe32(out, FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC);
    appendLe32(out, quint32(fsCount));
    appendLe32(out, quint32(hsCount));
    out.append(fs);
    out.append(hs);
    qToLittleEndian<quint32>(quint32(out.size()), out.data() + 4);
    return out;
}

QByteArray strings()
{
    QByteArray out;
    appendLe32(out, FUNCTIONFS_STRINGS_MAGIC);
    appendLe32(out, 16);
    appendLe32(out, 0); // strings
    appendLe32(out, 0); // languages
    return out;
}

} // namespace ffsdesc
