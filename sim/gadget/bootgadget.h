#pragma once

// The Norvane USB bootloader behind a FunctionFS instance: ep0 answers the
// HID class requests (report descriptor, GET_REPORT for the status and info
// feature reports, SET_REPORT), the interrupt OUT endpoint takes the command
// and data reports and the bulk OUT endpoint the fast path's chunks. What
// they do to the image is the fake library's device model, so a run through
// the kernel and a run through the fake must end with the same image.

#include "fakeusb.h"

#include <QString>

#include <atomic>

class BootGadget
{
public:
    struct Options
    {
        QString ffsFolder;  // where the FunctionFS instance is mounted
        QString dumpFolder; // image, state and counters land here on request
        FakeUsbDeviceConfig device;
        // When a write reaches this image offset, write an empty line to
        // udcFile: the gadget is unbound, as a cable pulled mid-flash.
        qint64 unbindAt = -1;
        QString udcFile;
    };

    explicit BootGadget(const Options &options);

    // Writes the descriptors and opens the endpoint files; after it the UDC
    // may be bound. False with a message on stderr when FunctionFS refused.
    bool start();
    // Serves ep0 and the OUT endpoints in their own threads; returns at once.
    void run();
    // Leaves image, state and counters in the dump folder; "dumped" last, so
    // a waiting script reads complete files.
    void dump();

private:
    void serveControl();
    void serveReports();
    void serveBulk();
    void handleSetup(const struct usb_ctrlrequest &setup);
    void afterWrite();

    Options m_options;
    int m_ep0 = -1;
    int m_reportOut = -1;
    int m_bulkOut = -1;
    std::atomic<int> m_reports{0};
    std::atomic<int> m_bulkChunks{0};
    std::atomic<int> m_zeroLength{0};
    std::atomic<int> m_featureReads{0};
    std::atomic<int> m_dumps{0};
    std::atomic<bool> m_unbound{false};
};
