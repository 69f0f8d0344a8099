/*
 * Serves a USB function through FunctionFS and lets the fakeusb device model decide how it
 * behaves. start() hands the kernel the descriptors and opens the endpoint files; run() then
 * starts one thread for control requests, one for reports and, if ep3 was opened, one for bulk
 * data. The threads share the model under its mutex and count what they receive in members of
 * their own. After each report or bulk chunk afterWrite() checks whether to pull the gadget off
 * the bus, and dump() writes the model's state and the counters to files.
 */
#include "bootgadget.h"

#include "fakeusb_model.h"
#include "ffsdescriptors.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr quint8 kGetReport = 0x01;
constexpr quint8 kSetReport = 0x09;
constexpr quint8 kSetIdle = 0x0A;
constexpr quint8 kSetProtocol = 0x0B;
constexpr int kBulkChunk = 512;

// A short write counts as failure and is not continued, because FunctionFS takes each descriptor
// or string block in a single write.
bool writeAll(int fd, const QByteArray &data)
{
    const ssize_t n = ::write(fd, data.constData(), size_t(data.size()));
    return n == data.size();
}

QString errorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The caller holds the model's mutex for as long as it uses the reference. The constructor has put
// the device there; front() needs a list that is not empty.
fakeusb::Device &device()
{
    return fakeusb::model().devices.front();
}

// A read that failed because the gadget is unbound or not yet enabled waits
// a little, so that a replugged gadget is served again without spinning.
void pauseAfterError()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

BootGadget::BootGadget(const Options &options) : m_options(options)
{
    fakeusb::reset();
    fakeusb::addDevice(m_options.device);
}

bool BootGadget::start()
{
    QTextStream err(stderr);
    const QDir ffs(m_options.ffsFolder);
    m_ep0 = ::open(QFile::encodeName(ffs.filePath(QStringLiteral("ep0"))).constData(), O_RDWR);
    if (m_ep0 < 0) {
        err << "tachra2-gadget-boot: cannot open " << ffs.filePath(QStringLiteral("ep0")) << ": " << errorText()
            << '\n';
        return false;
    }
    // The order matters: FunctionFS expects the descriptors first and the strings second, and
    // creates the endpoint files opened below only after it has accepted both.
    if (!writeAll(m_ep0, ffsdesc::descriptors(m_options.device.fast, m_options.device.secondClass)) ||
        !writeAll(m_ep0, ffsdesc::strings())) {
        err << "tachra2-gadget-boot: FunctionFS refused the descriptors: " << errorText() << '\n';
        return false;
    }
    const auto openEndpoint = [&](const char *name) {
        const QString path = ffs.filePath(QString::fromLatin1(name));
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        if (fd < 0)
            err << "tachra2-gadget-boot: cannot open " << path << ": " << errorText() << '\n';
        return fd;
    };
    m_reportOut = openEndpoint("ep2");
    if (m_reportOut < 0)
        return false;
    // Only a fast device gets a bulk endpoint; otherwise run() must find m_bulkOut negative to
    // leave out the bulk thread.
    if (m_options.device.fast) {
        m_bulkOut = openEndpoint("ep3");
        if (m_bulkOut < 0)
            return false;
    }
    return true;
}

void BootGadget::run()
{
    // The threads are detached, loop forever and use this, so the object has to live until the
    // process ends.
    std::thread([this] { serveControl(); }).detach();
    std::thread([this] { serveReports(); }).detach();
    if (m_bulkOut >= 0)
        std::thread([this] { serveBulk(); }).detach();
}

void BootGadget::serveControl()
{
    for (;;) {
        // One event at a time: after a SETUP event the next read or write on
        // ep0 is that request's data stage.
        usb_functionfs_event event{};
        const ssize_t n = ::read(m_ep0, &event, sizeof event);
        if (n < 0) {
            if (errno != EINTR)
                pauseAfterError();
            continue;
        }
        if (n == sizeof event && event.type == FUNCTIONFS_SETUP)
            handleSetup(event.u.setup);
    }
}

void BootGadget::handleSetup(const usb_ctrlrequest &setup)
{
    // USB sends these fields in little-endian order, whatever the host CPU uses.
    const quint16 value = le16toh(setup.wValue);
    const quint16 length = le16toh(setup.wLength);
    const quint8 type = setup.bRequestType;
    if (type & USB_DIR_IN) {
        QByteArray reply;
        if (type == (USB_DIR_IN | USB_RECIP_INTERFACE) && setup.bRequest == USB_REQ_GET_DESCRIPTOR) {
            // The high byte of wValue is the descriptor type, so 0x2200 asks for the report
            // descriptor and 0x2100 for the HID descriptor.
            if ((value >> 8) == 0x22)
                reply = ffsdesc::reportDescriptor();
            else if ((value >> 8) == 0x21)
                reply = ffsdesc::hidDescriptor();
        } else if (type == (USB_DIR_IN | USB_TYPE_CLASS | USB_RECIP_INTERFACE) && setup.bRequest == kGetReport &&
                   (value >> 8) == 3) {
            // For a feature report the high byte of wValue is 3 and the low byte is the report id:
            // 0x0303 reads the status and 0x0304 the info report. Other ids leave the reply empty
            // and end in a stall.
            const quint8 id = quint8(value & 0xFF);
            QMutexLocker lock(&fakeusb::model().mutex);
            fakeusb::Device &d = device();
            QByteArray payload;
            if (id == 3)
                payload = fakeusb::statusReport(d, true);
            else if (id == 4)
                payload = fakeusb::infoReport(d);
            if (!payload.isEmpty()) {
                // The configured length leaves out the id byte: 0 still sends the id alone, and a
                // negative value sends the payload whole.
                if (d.config.featureLength >= 0)
                    payload.truncate(d.config.featureLength);
                reply = char(id) + payload;
                ++m_featureReads;
            }
        }
        if (reply.isEmpty()) {
            // A read on an IN request stalls it.
            if (::read(m_ep0, nullptr, 0) < 0) {
            }
            return;
        }
        (void)writeAll(m_ep0, reply.left(length));
        return;
    }
    const bool classRequest = type == (USB_DIR_OUT | USB_TYPE_CLASS | USB_RECIP_INTERFACE);
    if (!classRequest ||
        (setup.bRequest != kSetReport && setup.bRequest != kSetIdle && setup.bRequest != kSetProtocol)) {
        // A write on an OUT request stalls it.
        if (::write(m_ep0, nullptr, 0) < 0) {
        }
        return;
    }
    // The read has to happen for SET_IDLE and SET_PROTOCOL too, even with a length of 0, since it
    // is what completes the request. Their content is ignored.
    QByteArray data(length, '\0');
    const ssize_t n = ::read(m_ep0, data.data(), size_t(length));
    // An output report sent as SET_REPORT (the host does so only when the
    // interface had no interrupt OUT endpoint) is handled as one on it.
    if (setup.bRequest == kSetReport && (value >> 8) == 2 && n > 0) {
        QMutexLocker lock(&fakeusb::model().mutex);
        fakeusb::handleOutputReport(device(), data.left(int(n)));
        ++m_reports;
        // afterWrite() takes the same mutex, which is not recursive, so keeping it here would
        // deadlock. The two loops below use an inner scope for the same reason.
        lock.unlock();
        afterWrite();
    }
}

void BootGadget::serveReports()
{
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(m_reportOut, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno != EINTR)
                pauseAfterError();
            continue;
        }
        {
            QMutexLocker lock(&fakeusb::model().mutex);
            fakeusb::handleOutputReport(device(), QByteArray(buffer, int(n)));
        }
        ++m_reports;
        afterWrite();
    }
}

void BootGadget::serveBulk()
{
    // A longer transfer arrives in pieces: 1124 bytes come as 512, 512 and 100 and count as three
    // chunks.
    char buffer[kBulkChunk];
    for (;;) {
        const ssize_t n = ::read(m_bulkOut, buffer, sizeof buffer);
        if (n < 0) {
            if (errno != EINTR)
                pauseAfterError();
            continue;
        }
        if (n == 0) {
            ++m_zeroLength; // the end of a transfer that filled its last packet
            continue;
        }
        {
            QMutexLocker lock(&fakeusb::model().mutex);
            // The model's error code is dropped, as the kernel has already taken the data from the
            // host. FunctionFS numbers its files by the order of the endpoints, so ep3 can stand
            // for address 0x02.
            fakeusb::handleBulkOut(device(), 0x02, QByteArray(buffer, int(n)));
        }
        ++m_bulkChunks;
        afterWrite();
    }
}

void BootGadget::afterWrite()
{
    // A negative unbindAt switches this off.
    if (m_options.unbindAt < 0 || m_unbound)
        return;
    qint32 address;
    {
        QMutexLocker lock(&fakeusb::model().mutex);
        address = device().state.address;
    }
    // exchange() lets just one of the serving threads go on, even if several pass the address at
    // the same moment. It is never set back, so the gadget is pulled once and a replugged one
    // stays.
    if (address < m_options.unbindAt || m_unbound.exchange(true))
        return;
    // Not from this thread: the unbind waits for the function's endpoints,
    // one of which this thread is serving.
    const QByteArray udc = QFile::encodeName(m_options.udcFile);
    // Captures the path by value, because this function has returned by the time the thread runs.
    std::thread([udc] {
        const int fd = ::open(udc.constData(), O_WRONLY);
        if (fd >= 0) {
            // An empty line written to the gadget's UDC file unbinds it from the controller.
            if (::write(fd, "\n", 1) < 0) {
            }
            ::close(fd);
        }
    }).detach();
}

void BootGadget::dump()
{
    // Works on a copy so that the endpoint threads are not held up while files are written.
    FakeUsbState s;
    {
        QMutexLocker lock(&fakeusb::model().mutex);
        s = device().state;
    }
    const QDir folder(m_options.dumpFolder);
    // The marker goes away first and comes back last, so whoever waits for it finds image and
    // state complete.
    QFile::remove(folder.filePath(QStringLiteral("dumped")));
    QFile image(folder.filePath(QStringLiteral("image")));
    if (image.open(QIODevice::WriteOnly))
        image.write(s.image);
    image.close();
    QStringList reboots;
    for (int r : s.reboots)
        reboots << QString::number(r);
    QFile state(folder.filePath(QStringLiteral("state")));
    // The counters are read after the state was copied, so they can be slightly ahead of it while
    // the host is still sending.
    if (state.open(QIODevice::WriteOnly))
        state.write(QStringLiteral("erases %1\nconfigerases %2\nreboots %3\nreports %4\nbulk %5\nzlp %6\n"
                                   "features %7\nstatus %8\naddress %9\n")
                        .arg(s.eraseCommands)
                        .arg(s.configErases)
                        .arg(reboots.join(QLatin1Char(',')))
                        .arg(m_reports.load())
                        .arg(m_bulkChunks.load())
                        .arg(m_zeroLength.load())
                        .arg(m_featureReads.load())
                        .arg(s.status)
                        .arg(s.address)
                        .toLatin1());
    state.close();
    QFile done(folder.filePath(QStringLiteral("dumped")));
    // The number grows by one with each dump, which tells a new marker from an earlier one.
    if (done.open(QIODevice::WriteOnly))
        done.write(QByteArray::number(++m_dumps) + '\n');
}
