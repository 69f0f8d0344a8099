#pragma once

// Shared inside the fake: the device model and its lock.

#include "fakeusb.h"

#include <QMutex>

#include <deque>
#include <vector>

namespace fakeusb {

struct Device
{
    int id = 0; // unique across resets, so stale handles fail cleanly
    FakeUsbDeviceConfig config;
    FakeUsbState state;
    QList<FakeUsbEvent> events;
    std::deque<QByteArray> input;
    int eraseReads = 0;
    int writeReads = 0;
    bool stalled = false; // reached stallAtAddress since the last erase
    int bulkChunks = 0;
    quint32 imageLength = 0; // from the last erase command
    qint64 eraseBusyUntilNs = 0;
    qint64 writeBusyUntilNs = 0;
    // Status reports given by the caller instead of the model's own.
    bool scripted = false;
    std::deque<QByteArray> statusScript;
    int scriptedReads = 0;
    int refusableCommands = 0; // commands of the refused code seen since configured
};

struct Model
{
    QMutex mutex;
    std::vector<Device> devices;
    int nextId = 1;
};

// The model, filled from TACHRA2_FAKEUSB on first use. Callers hold model().mutex while they touch it.
Model &model();
Device *findDevice(int id);

// Device behaviour; the caller holds the lock.
// The bus refuses this output report (a fault switch); counts it.
bool refusesOutput(Device &d, const QByteArray &report);
void handleOutputReport(Device &d, const QByteArray &report);
QByteArray statusReport(Device &d, bool consumeBusy);
QByteArray infoReport(const Device &d);
// libusb error code (0 on success) for one bulk OUT transfer.
int handleBulkOut(Device &d, int endpoint, const QByteArray &data);

// Blocks the calling thread for the given bus time; called without the lock
// so that other handles go on meanwhile.
void busTime(int micros);

qint64 monotonicNs();

// Put first in an entry point, before its lock: stamps the event the entry
// point records with the time it was entered and, when it returns, the
// time the caller gets control back.
class CallStamp
{
public:
    CallStamp() : m_begin(monotonicNs()) {}
    ~CallStamp();
    CallStamp(const CallStamp &) = delete;
    CallStamp &operator=(const CallStamp &) = delete;
    // Right after the event is appended; the caller holds the lock.
    void recorded(Device &d);

private:
    qint64 m_begin;
    int m_deviceId = 0;
    int m_index = -1;
};

// The bus number and ports of a device's path; false when it is none.
bool pathPorts(const QString &path, int *bus, std::vector<quint8> *ports);

// Parses one TACHRA2_FAKEUSB entry.
FakeUsbDeviceConfig parseConfig(const QString &entry);

} // namespace fakeusb
