#pragma once

// In-process stand-in for hidapi and libusb-1.0 with a model of the Norvane
// USB bootloader behind them, for tests and for driving tachra2 without
// hardware.
//
// Two builds of the same code:
//  - tachra2_fakeusb (static, link it whole-archive through the target
//    tachra2_fakeusb_linked): test executables link it next to tachra2_hid;
//    its hid_* and libusb_* definitions take the place of the real ones.
//    Tests configure the model through the fakeusb:: functions below.
//  - libtachra2-fakeusb.so, preloaded under the real program:
//        export TACHRA2_FAKEUSB="board=0x00001234,capacity=131072,fast=1,descr=Fan emulator boot S"
//        LD_PRELOAD=build/sim/fakeusb/libtachra2-fakeusb.so build/app/tachra2 --dfu
//    TACHRA2_FAKEUSB holds one device per ';'-separated entry, each a list of
//    ','-separated key=value pairs (numbers decimal or 0x-hex):
//        vid, pid          USB ids (0x0483, 0x5750)
//        manufacturer      manufacturer string ("Norvane")
//        product           product string ("PX DFU")
//        serial            serial number ("NV0001"; empty = none)
//        path              USB path, bus-port[.port...] ("1-N" for the N-th
//                          device); hidapi lists the device as "<path>:1.0",
//                          as its libusb backend names interfaces
//        release           bcdDevice, the release the device reports (0x0200)
//        board             board id in the status report (0x00001234)
//        capacity          image bytes the device holds (131072)
//        capbase           added to the status capacity field (0x08000000)
//        fast=1            offer the vendor interface with bulk endpoints
//        maxpacket, page   bulk packet size (512), erase page size (1024)
//        erasereads        status reads that show an erase running (2)
//        writereads        status reads that show a data report being written (0)
//        bulkreads         status reads that show a bulk chunk being written (1)
//        descr             description in the info report ("Fan emulator boot S")
//        feature           feature report payload length, to simulate short reports
//        bulkfail          index of the bulk chunk the device refuses (counted from
//                          the last erase; -1 = none)
//        failat, failstatus  a write covering this image offset ends with this status
//        strings           string descriptors: 0 UTF-16LE, 1 8-bit text, 2 wrong type
//        lang0             string requests in language ID 0: 0 answered, 1 stalled,
//                          2 answered empty (as strict devices and Linux gadgets do)
//        langid            the one language in the device's table (0x0409);
//                          with lang0 set, requests in any other language stall
//        class2            class code of the second interface (0xFF)
//        hidnode           the path hid_enumerate reports as the device's hidraw node
//                          (default: the USB path and ":1.0", as hidapi's libusb backend has it)
//        hidclosed=1       the hidraw node is closed to the user: listed, but
//                          hid_open fails (give hidnode a file of mode 0 to match)
//        usbclosed=1       the USB device node is closed to the user (an old
//                          rule that opened only hidraw): libusb cannot open it
//        flags             bits ORed into every status report's flags
//        refusecmd, refusecmdafter
//                          the bus refuses the command report with this code
//                          once that many of them went through
//        refusedata=1      every data report is refused
//        listfail=1        libusb_get_device_list fails
//        configfail=1      the configuration descriptor cannot be read
//        noalt=1           the second interface has no alternate settings
//        bulkinfail=1      bulk IN transfers fail
//        nostrings=1       the device descriptor names no manufacturer, product
//                          or serial string; hid_enumerate lists them as NULL
//        nopath=1          hid_enumerate lists the device without a node path (NULL)
//        serialfail=1      hid_get_serial_number_string fails on an open handle
//                          (a device that does not answer the string request)
//        descfail=1        libusb lists the device but cannot read its device descriptor
//        portsfail=1       libusb cannot trace the device's ports (libusb_get_port_numbers fails)
//        usbopenfail=1     libusb_open fails for another reason than permission (I/O error)
//        bulkshort=N       a bulk OUT transfer of more than N bytes succeeds with only N sent
//        rebootfail=1      the restart commands (4, 5) are refused: their
//                          output report fails as on a broken bus
//        outputus, featureus, bulkus
//                          microseconds one output report, one feature report
//                          transfer and one bulk transfer keep the caller
//                          blocked, as the bus would (0 = answer at once)
//        erasepageus       microseconds the erase takes per page erased, counted
//                          from the end of the erase command; status reads show
//                          the erase running until then, and at least erasereads
//                          of them do (0 = the erase reads alone)
//        progns            nanoseconds the flash takes to program one byte, counted
//                          from the end of the data report or bulk chunk; status
//                          reads show the write running until then, and at least
//                          writereads (bulkreads) of them do (0 = the reads alone)
//    An unset or empty variable means no device at all.
//    TACHRA2_FAKEUSB_DUMP names a folder where the preloaded fake leaves each
//    device's image and counters when the program exits (fakeusb_dump.cpp).

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct FakeUsbDeviceConfig
{
    quint16 vendorId = 0x0483;
    quint16 productId = 0x5750;
    QString manufacturer = QStringLiteral("Norvane");
    QString product = QStringLiteral("PX DFU");
    QString serial = QStringLiteral("NV0001");
    QString path; // empty: "1-N", N counting the devices present from 1
    quint16 release = 0x0200;
    quint32 boardId = 0x00001234;
    quint32 capacity = 131072;
    quint32 capacityBase = 0x08000000;
    // Non-zero: sent verbatim as the capacity field instead of capacity + base.
    quint32 reportedCapacity = 0;
    QByteArray description = QByteArrayLiteral("Fan emulator boot S");
    bool fast = false;
    quint8 secondClass = 0xFF; // class of the second interface when fast is set
    int maxPacket = 512;
    int pageSize = 1024;
    int eraseBusyReads = 2;
    int writeBusyReads = 0;
    int bulkBusyReads = 1;

    // Fault switches.
    int featureLength = -1;   // payload bytes of every feature report read; -1 = full
    int refuseBulkChunk = -1; // non-empty bulk OUT transfer refused, counted from the last erase
    qint64 failAt = -1;       // image offset whose write fails with failStatus
    quint8 failStatus = 7;
    quint8 eraseStatus = 0;     // non-zero: every erase of the image ends with this status
    qint64 stallAtAddress = -1; // after a set-address to this offset, every data write stays busy (a hung device)
    bool unplugged = false;     // not listed; every access through an open handle fails
    bool usbNodeClosed = false; // hidraw opens, libusb_open is refused for want of permission
    bool hidNodeClosed = false; // listed, but hid_open is refused for want of permission
    QString hidNode;            // reported hidraw node; empty: path + ":1.0"
    quint8 extraFlags = 0;      // ORed into every status report's flags (0x10: refuses commands)
    // The bus refuses a command report with this code (1 set address, 2
    // erase, 4/5 restart, 16 configuration erase) once refuseCommandAfter of
    // them have gone through since the device was configured.
    int refuseCommand = -1;
    int refuseCommandAfter = 0;
    bool refuseData = false;           // every data report (ID 2) is refused
    bool listFails = false;            // libusb_get_device_list fails while the device is present
    bool configUnreadable = false;     // its configuration descriptor cannot be read
    bool noAltSettings = false;        // the second interface comes without alternate settings
    bool bulkInFails = false;          // a bulk IN transfer fails
    bool noStrings = false;            // names no manufacturer, product or serial string: hidapi lists them as NULL
    bool refuseReboot = false;         // the output report of a restart command (4, 5) fails
    bool noHidPath = false;            // hid_enumerate gives no node path (NULL)
    bool serialUnreadable = false;     // hid_get_serial_number_string fails
    bool descriptorUnreadable = false; // listed by libusb, its device descriptor cannot be read
    bool portsUntraceable = false;     // libusb_get_port_numbers fails
    bool usbOpenFails = false;         // libusb_open fails with an I/O error
    int bulkShortAt = -1;              // bulk OUT: success, but at most this many bytes sent; -1 = all

    // Bus timing: how long each transfer blocks its caller, in microseconds.
    int outputMicros = 0;
    int featureMicros = 0;
    int bulkMicros = 0;
    // Device timing: how long the flash itself is busy.
    int erasePageMicros = 0;
    int programNanosPerByte = 0;
    enum StringStyle { Utf16, EightBit, WrongType };
    StringStyle strings = Utf16; // how string descriptors come back
    enum LanguageZero { AnswerLanguageZero, StallLanguageZero, EmptyLanguageZero };
    LanguageZero languageZero = AnswerLanguageZero; // requests in language ID 0
    quint16 languageId = 0x0409;                    // string 0 lists only this one
};

struct FakeUsbEvent
{
    enum Kind { Output, FeatureSet, FeatureGet, BulkOut, BulkIn, Control };
    Kind kind;
    int endpoint; // report ID for HID events, endpoint address for bulk
    QByteArray data;
    bool accepted;
    // CLOCK_MONOTONIC nanoseconds at which the caller entered the call and
    // got control back (bus time included): the gaps between one call's end
    // and the next one's begin are what the caller spent on its own.
    qint64 beginNs = 0;
    qint64 endNs = 0;
};

struct FakeUsbState
{
    QByteArray image;
    quint8 flags = 0;
    quint8 status = 0;
    qint32 address = 0;
    int eraseCommands = 0;
    int configErases = 0;
    QList<int> reboots;
    int openHidHandles = 0;
    int openUsbHandles = 0;
    int claimedInterfaces = 0;
};

namespace fakeusb {

// Removes every device and handle; the environment variable is not read
// afterwards.
void reset();
// Adds a device and returns its index.
int addDevice(const FakeUsbDeviceConfig &config = FakeUsbDeviceConfig());
int deviceCount();
FakeUsbDeviceConfig config(int index);
// Changes a device's configuration (fault switches included) in place.
void configure(int index, const std::function<void(FakeUsbDeviceConfig &)> &change);
FakeUsbState state(int index);
// Every report and transfer on the wire, in order.
QList<FakeUsbEvent> events(int index);
QList<QByteArray> outputReports(int index);
QList<QByteArray> bulkWrites(int index); // zero-length packets included
void clearEvents(int index);
// Queues an input report for hid_read (report ID first for numbered reports).
void queueInput(int index, const QByteArray &report);

// From now on every status report read takes the next of reports as its
// payload, whatever its length (an empty one fails the read), and once
// they are used up every status read fails: a device that says what a
// fuzzer wants. Commands and data still reach the model.
void scriptStatus(int index, const QList<QByteArray> &reports);
// Status reads that were answered from the script, failed ones included.
int scriptedReads(int index);

// The status report payload (14 bytes) as the device would send it now.
QByteArray statusPayload(int index);

} // namespace fakeusb
