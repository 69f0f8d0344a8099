/*
 * Simulates the bootloader devices: their flash, status, busy periods and bus timing. Output
 * reports go through handleOutputReport and bulk data through handleBulkOut; both change a
 * Device's state, which statusReport turns into the bytes a host reads back. An erase has to come
 * before data, because writes go only into cells holding 0xFF and end at the length the erase
 * announced. The single Model holds the devices and their mutex: helpers taking a Device expect
 * the mutex to be held, while the test functions at the end take it themselves.
 */
#include "fakeusb_model.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace fakeusb {

namespace {

constexpr int kErrorPipe = -9; // LIBUSB_ERROR_PIPE: the endpoint stalled

void initImage(Device &d)
{
    // "Old firmware": anything but the erased value, so that a write
    // without an erase shows up as an error.
    d.state.image = QByteArray(int(d.config.capacity), '\0');
}

// Writes bytes at the current address as the flash would: only into erased
// cells, failing at the configured offset. Data reports carry no length, so
// bytes past the image length announced by the erase are dropped.
void writeImage(Device &d, const QByteArray &bytes)
{
    FakeUsbState &s = d.state;
    if (s.address < 0 || quint32(s.address) >= d.config.capacity) {
        s.status = 3; // invalid address
        return;
    }
    // With an announced length of 100, a report of 56 bytes at address 56 ends at 100, so 44 bytes
    // are stored while the address still moves on to 112.
    const int end = int(std::min<qint64>(qint64(s.address) + bytes.size(), d.imageLength));
    // The whole report is refused if failAt lies anywhere inside it: 60 hits a report covering 56
    // to 111. The address then does not advance. A negative failAt never matches.
    if (d.config.failAt >= s.address && d.config.failAt < qint64(s.address) + bytes.size()) {
        s.status = d.config.failStatus;
        return;
    }
    // The full range is checked before a byte is stored, so a refused report leaves the image
    // unchanged.
    for (int i = s.address; i < end; ++i) {
        if (quint8(s.image.at(i)) != 0xFF) {
            s.status = 5; // write to non-erased area
            return;
        }
    }
    for (int i = s.address; i < end; ++i)
        s.image[i] = bytes.at(i - s.address);
    s.address += bytes.size();
}

// The flash programs the bytes once the transfer that brought them is over.
void startProgramming(Device &d, int bytes, int transferMicros)
{
    if (d.config.programNanosPerByte > 0)
        d.writeBusyUntilNs =
            monotonicNs() + qint64(transferMicros) * 1000 + qint64(bytes) * d.config.programNanosPerByte;
}

// The resets come ahead of the length check, so even a refused erase rewinds the address, lifts a
// stall and restarts the chunk count.
void erase(Device &d, quint32 length)
{
    FakeUsbState &s = d.state;
    ++s.eraseCommands;
    s.address = 0;
    d.stalled = false;
    d.writeBusyUntilNs = 0;
    d.bulkChunks = 0;
    if (length > d.config.capacity) {
        s.status = 3;
        return;
    }
    const quint32 page = quint32(std::max(d.config.pageSize, 1));
    // Rounds up to whole pages, capped at the capacity: length 1000 with pages of 256 erases 1024
    // bytes. imageLength keeps the unrounded 1000, where writeImage stops.
    const quint32 end = std::min(d.config.capacity, (length + page - 1) / page * page);
    std::fill(s.image.begin(), s.image.begin() + int(end), char(0xFF));
    d.imageLength = length;
    s.status = d.config.eraseStatus;
    d.eraseReads = d.config.eraseBusyReads;
    if (d.config.erasePageMicros > 0)
        d.eraseBusyUntilNs =
            monotonicNs() + qint64(d.config.outputMicros) * 1000 + qint64(end / page) * d.config.erasePageMicros * 1000;
}

} // namespace

Model &model()
{
    // Built once, thread-safely; the environment describes the devices of a
    // preloaded run and is empty under the tests.
    static Model *m = [] {
        // The code below works on created; a call to model() or findDevice from here would
        // re-enter the static's initialisation before it has finished. The object is never
        // deleted.
        auto *created = new Model;
        const QString env = QString::fromLocal8Bit(qgetenv("TACHRA2_FAKEUSB"));
        for (const QString &entry : env.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            Device d;
            d.id = created->nextId++;
            d.config = parseConfig(entry);
            if (d.config.path.isEmpty())
                d.config.path = QStringLiteral("1-%1").arg(created->devices.size() + 1);
            initImage(d);
            created->devices.push_back(d);
        }
        return created;
    }();
    return *m;
}

// Null for an unknown id. The mutex must be held, and the pointer must not be kept beyond it,
// since addDevice and reset change the list.
Device *findDevice(int id)
{
    for (Device &d : model().devices)
        if (d.id == id)
            return &d;
    return nullptr;
}

bool refusesOutput(Device &d, const QByteArray &report)
{
    if (report.size() >= 2 && report.at(0) == 2)
        return d.config.refuseData;
    if (report.size() < 2 || report.at(0) != 1 || quint8(report.at(1)) != d.config.refuseCommand)
        return false;
    // Counts only the matching command, so call this once per report: refuseCommandAfter 2 lets
    // the first two through and refuses later ones. configure starts the count anew.
    return d.refusableCommands++ >= d.config.refuseCommandAfter;
}

// Takes commands (id 1, code in byte 1, little-endian argument in bytes 2 to 5) and data (id 2, 56
// bytes from offset 8). For example, 01 01 00 10 00 00 sets the address to 4096. Reports that are
// too short and unknown codes are dropped without touching the status.
void handleOutputReport(Device &d, const QByteArray &report)
{
    if (report.size() < 2)
        return;
    const quint8 id = quint8(report.at(0));
    if (id == 1 && report.size() >= 6) {
        const quint8 code = quint8(report.at(1));
        const quint32 arg = qFromLittleEndian<quint32>(report.constData() + 2);
        switch (code) {
        case 1:
            d.state.address = qint32(arg);
            d.state.status = arg < d.config.capacity ? 0 : 3;
            if (d.config.stallAtAddress >= 0 && qint64(arg) == d.config.stallAtAddress)
                d.stalled = true;
            break;
        case 2:
            erase(d, arg);
            break;
        case 4:
        case 5:
            d.state.reboots.append(code);
            d.state.address = 0;
            d.state.status = 0;
            break;
        case 16:
            ++d.state.configErases;
            d.state.status = 0;
            d.eraseReads = d.config.eraseBusyReads;
            break;
        default:
            break;
        }
    } else if (id == 2 && report.size() >= 64) {
        writeImage(d, report.mid(8, 56));
        // A stall armed by the address command takes effect here, with the next data report, as a
        // busy count of a million reads.
        d.writeReads = d.stalled ? 1000000 : d.config.writeBusyReads;
        startProgramming(d, 56, d.config.outputMicros);
    }
}

// Builds 14 bytes: flags, status, then address, capacity and board id as little-endian 32-bit
// values. It also stores the flags in the state, so state() shows those of the latest report.
QByteArray statusReport(Device &d, bool consumeBusy)
{
    FakeUsbState &s = d.state;
    const qint64 now = (d.eraseBusyUntilNs || d.writeBusyUntilNs) ? monotonicNs() : 0;
    const bool erasing = d.eraseReads > 0 || now < d.eraseBusyUntilNs;
    const bool writing = d.writeReads > 0 || now < d.writeBusyUntilNs;
    s.flags = quint8((erasing ? 1 : 0) | (writing ? 2 : 0) | d.config.extraFlags);
    // The counters go down after the flags are taken, so a count of 2 gives two busy reads and
    // then an idle one.
    if (consumeBusy) {
        d.eraseReads = std::max(d.eraseReads - 1, 0);
        d.writeReads = std::max(d.writeReads - 1, 0);
    }
    QByteArray r(14, '\0');
    r[0] = char(s.flags);
    r[1] = char(s.status);
    qToLittleEndian<qint32>(s.address, r.data() + 2);
    const quint32 capacity =
        d.config.reportedCapacity ? d.config.reportedCapacity : d.config.capacity + d.config.capacityBase;
    qToLittleEndian<quint32>(capacity, r.data() + 6);
    qToLittleEndian<quint32>(d.config.boardId, r.data() + 10);
    return r;
}

QByteArray infoReport(const Device &d)
{
    QByteArray r = d.config.description.left(32);
    r.append(QByteArray(32 - r.size(), '\0'));
    return r;
}

int handleBulkOut(Device &d, int, const QByteArray &data)
{
    if (data.isEmpty())
        return 0; // end of a transfer that filled its last packet
    // Chunks are numbered from 0 since the last erase. A refused chunk has been counted too, so
    // the same data sent again gets past this check.
    const int chunk = d.bulkChunks++;
    if (chunk == d.config.refuseBulkChunk)
        return kErrorPipe;
    writeImage(d, data);
    d.writeReads = d.config.bulkBusyReads;
    startProgramming(d, data.size(), d.config.bulkMicros);
    return 0;
}

// Reads one device from comma-separated pairs such as "serial=A1,fast=1". Unknown keys are
// skipped, a repeated key keeps its last value and missing ones their defaults. A text value
// cannot contain a comma.
FakeUsbDeviceConfig parseConfig(const QString &entry)
{
    FakeUsbDeviceConfig c;
    for (const QString &pair : entry.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Without '=' the index is -1 and left() returns the whole pair, so a bare "fast" counts
        // as 0 and switches the setting off.
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString key = pair.left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        // Base 0 reads 0x10 as 16 and 010 as 8; text that is not a number gives 0.
        const qint64 number = value.trimmed().toLongLong(nullptr, 0);
        if (key == "vid")
            c.vendorId = quint16(number);
        else if (key == "pid")
            c.productId = quint16(number);
        else if (key == "manufacturer")
            c.manufacturer = value;
        else if (key == "product")
            c.product = value;
        else if (key == "serial")
            c.serial = value;
        else if (key == "path")
            c.path = value.trimmed();
        else if (key == "release")
            c.release = quint16(number);
        else if (key == "rebootfail")
            c.refuseReboot = number != 0;
        else if (key == "board")
            c.boardId = quint32(number);
        else if (key == "capacity")
            c.capacity = quint32(number);
        else if (key == "capbase")
            c.capacityBase = quint32(number);
        else if (key == "fast")
            c.fast = number != 0;
        else if (key == "maxpacket")
            c.maxPacket = int(number);
        else if (key == "page")
            c.pageSize = int(number);
        else if (key == "erasereads")
            c.eraseBusyReads = int(number);
        else if (key == "writereads")
            c.writeBusyReads = int(number);
        else if (key == "bulkreads")
            c.bulkBusyReads = int(number);
        else if (key == "descr")
            c.description = value.toLatin1();
        else if (key == "feature")
            c.featureLength = int(number);
        else if (key == "bulkfail")
            c.refuseBulkChunk = int(number);
        else if (key == "failat")
            c.failAt = number;
        else if (key == "failstatus")
            c.failStatus = quint8(number);
        else if (key == "class2")
            c.secondClass = quint8(number);
        else if (key == "usbclosed")
            c.usbNodeClosed = number != 0;
        else if (key == "hidclosed")
            c.hidNodeClosed = number != 0;
        else if (key == "hidnode")
            c.hidNode = value;
        else if (key == "flags")
            c.extraFlags = quint8(number);
        else if (key == "outputus")
            c.outputMicros = int(number);
        else if (key == "featureus")
            c.featureMicros = int(number);
        else if (key == "bulkus")
            c.bulkMicros = int(number);
        else if (key == "erasepageus")
            c.erasePageMicros = int(number);
        else if (key == "progns")
            c.programNanosPerByte = int(number);
        else if (key == "refusecmd")
            c.refuseCommand = int(number);
        else if (key == "refusecmdafter")
            c.refuseCommandAfter = int(number);
        else if (key == "refusedata")
            c.refuseData = number != 0;
        else if (key == "listfail")
            c.listFails = number != 0;
        else if (key == "configfail")
            c.configUnreadable = number != 0;
        else if (key == "noalt")
            c.noAltSettings = number != 0;
        else if (key == "bulkinfail")
            c.bulkInFails = number != 0;
        else if (key == "nostrings")
            c.noStrings = number != 0;
        else if (key == "nopath")
            c.noHidPath = number != 0;
        else if (key == "serialfail")
            c.serialUnreadable = number != 0;
        else if (key == "descfail")
            c.descriptorUnreadable = number != 0;
        else if (key == "portsfail")
            c.portsUntraceable = number != 0;
        else if (key == "usbopenfail")
            c.usbOpenFails = number != 0;
        else if (key == "bulkshort")
            c.bulkShortAt = int(number);
        else if (key == "strings")
            c.strings = FakeUsbDeviceConfig::StringStyle(std::clamp<qint64>(number, 0, 2));
        else if (key == "lang0")
            c.languageZero = FakeUsbDeviceConfig::LanguageZero(std::clamp<qint64>(number, 0, 2));
        else if (key == "langid")
            c.languageId = quint16(number);
    }
    return c;
}

// Splits "1-4.2" into bus 1 and ports 4 and 2. On false, ports may hold those parsed so far.
bool pathPorts(const QString &path, int *bus, std::vector<quint8> *ports)
{
    const int dash = path.indexOf(QLatin1Char('-'));
    ports->clear();
    bool ok = false;
    *bus = dash > 0 ? path.left(dash).toInt(&ok) : 0;
    if (!ok)
        return false;
    for (const QString &port : path.mid(dash + 1).split(QLatin1Char('.'))) {
        const int n = port.toInt(&ok);
        if (!ok || n < 1 || n > 255)
            return false;
        ports->push_back(quint8(n));
    }
    return !ports->empty();
}

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void CallStamp::recorded(Device &d)
{
    m_deviceId = d.id;
    m_index = d.events.size() - 1;
    d.events.last().beginNs = m_begin;
}

CallStamp::~CallStamp()
{
    if (m_index < 0)
        return;
    const qint64 end = monotonicNs();
    QMutexLocker lock(&model().mutex);
    // The index alone would not identify the event: after clearEvents another one can sit at the
    // same place, so the begin time has to match as well.
    Device *d = findDevice(m_deviceId);
    // The events may have been cleared meanwhile.
    if (d && m_index < d->events.size() && d->events.at(m_index).beginNs == m_begin)
        d->events[m_index].endNs = end;
}

void busTime(int micros)
{
    if (micros <= 0)
        return;
    // A sleep ends late by the kernel's timer slack (some 50 us), which
    // would add up to seconds over thousands of transfers. What one sleep
    // overshoots, the next on this thread gives back, so the sum of the
    // bus times stays what the model says.
    thread_local qint64 overshoot = 0;
    const qint64 want = qint64(micros) * 1000;
    const qint64 begin = monotonicNs();
    // With 60 us carried over, a wait of 100 us aims at 40. If it really takes 95, then 60 + 95 -
    // 100 = 55 us carry over to the next one.
    const qint64 deadline = begin + qMax<qint64>(want - overshoot, 0);
    timespec until{time_t(deadline / 1000000000), long(deadline % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    // Capped at want, so one long pause of the thread cannot cancel the bus time of many later
    // transfers.
    overshoot = qBound<qint64>(0, overshoot + (monotonicNs() - begin) - want, want);
}

// ---- test API ----

void reset()
{
    Model &m = model();
    QMutexLocker lock(&m.mutex);
    // nextId is not rewound, so a handle from before the reset cannot match a device added later.
    m.devices.clear();
}

// Returns the position in the list, which the test functions below expect, and not the id used by
// the entry points. After a reset, positions start at 0 again while ids go on.
int addDevice(const FakeUsbDeviceConfig &config)
{
    Model &m = model();
    QMutexLocker lock(&m.mutex);
    Device d;
    d.id = m.nextId++;
    d.config = config;
    if (d.config.path.isEmpty())
        d.config.path = QStringLiteral("1-%1").arg(m.devices.size() + 1);
    initImage(d);
    m.devices.push_back(d);
    return int(m.devices.size()) - 1;
}

int deviceCount()
{
    Model &m = model();
    QMutexLocker lock(&m.mutex);
    return int(m.devices.size());
}

// Declares m, lock and d in the calling function, so it can stand there only once and the mutex
// stays held until that function returns. A bad index returns the fallback without an error; void
// functions leave the fallback empty.
#define FAKEUSB_AT(index, fallback)                                                                                    \
    Model &m = model();                                                                                                \
    QMutexLocker lock(&m.mutex);                                                                                       \
    if (index < 0 || size_t(index) >= m.devices.size())                                                                \
        return fallback;                                                                                               \
    Device &d = m.devices[size_t(index)]

FakeUsbDeviceConfig config(int index)
{
    FAKEUSB_AT(index, FakeUsbDeviceConfig());
    return d.config;
}

void configure(int index, const std::function<void(FakeUsbDeviceConfig &)> &change)
{
    FAKEUSB_AT(index, );
    const quint32 oldCapacity = d.config.capacity;
    change(d.config);
    d.refusableCommands = 0;
    if (d.config.capacity != oldCapacity)
        initImage(d);
    // Shorter busy times apply to an operation already running, too.
    d.eraseReads = std::min(d.eraseReads, d.config.eraseBusyReads);
    // The counter does not tell which kind of write set it, so the larger limit applies. This also
    // cuts short the huge count of a stalled write.
    d.writeReads = std::min(d.writeReads, std::max(d.config.writeBusyReads, d.config.bulkBusyReads));
}

FakeUsbState state(int index)
{
    FAKEUSB_AT(index, FakeUsbState());
    return d.state;
}

QList<FakeUsbEvent> events(int index)
{
    FAKEUSB_AT(index, {});
    return d.events;
}

QList<QByteArray> outputReports(int index)
{
    QList<QByteArray> out;
    for (const FakeUsbEvent &e : events(index))
        if (e.kind == FakeUsbEvent::Output)
            out.append(e.data);
    return out;
}

// Refused chunks and empty transfers are included, since libusb_bulk_transfer logs them as well.
// The loop runs over a copy, with the mutex already released by events().
QList<QByteArray> bulkWrites(int index)
{
    QList<QByteArray> out;
    for (const FakeUsbEvent &e : events(index))
        if (e.kind == FakeUsbEvent::BulkOut)
            out.append(e.data);
    return out;
}

void clearEvents(int index)
{
    FAKEUSB_AT(index, );
    d.events.clear();
}

void queueInput(int index, const QByteArray &report)
{
    FAKEUSB_AT(index, );
    d.input.push_back(report);
}

// Replaces an earlier script and restarts the read count; an empty list still turns scripted on.
void scriptStatus(int index, const QList<QByteArray> &reports)
{
    FAKEUSB_AT(index, );
    d.scripted = true;
    d.scriptedReads = 0;
    d.statusScript.assign(reports.begin(), reports.end());
}

int scriptedReads(int index)
{
    FAKEUSB_AT(index, 0);
    return d.scriptedReads;
}

// Shows the current status without using up a busy read.
QByteArray statusPayload(int index)
{
    FAKEUSB_AT(index, {});
    return statusReport(d, false);
}

} // namespace fakeusb
