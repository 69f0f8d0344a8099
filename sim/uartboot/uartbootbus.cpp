#include "uartbootbus.h"

#include <QFile>
#include <QtMath>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace {
const QByteArray &pattern()
{
    static const QByteArray p = QByteArray::fromHex("550055007EFF7EFF");
    return p;
}
} // namespace

UartBootBus::UartBootBus(QObject *parent) : QObject(parent)
{
    connect(&m_pty, &PtyMaster::received, this, &UartBootBus::onReceived);
    m_idle.setSingleShot(true);
    m_idle.setInterval(100);
    connect(&m_idle, &QTimer::timeout, this, [this] { m_buffer.clear(); });
    m_drain.setInterval(2);
    connect(&m_drain, &QTimer::timeout, this, &UartBootBus::hangUpOnceRead);
    m_clock.start();
}

UartBootBus::~UartBootBus()
{
    if (m_pacerFd >= 0)
        ::close(m_pacerFd);
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void UartBootBus::failLine()
{
    if (!m_pty.isOpen())
        return;
    // Output stopped on the terminal: the program's non-blocking write
    // fails there at once, while what the device sends still arrives.
    if (m_stopFd < 0)
        m_stopFd = ::open(QFile::encodeName(slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_stopFd >= 0)
        tcflow(m_stopFd, TCOOFF);
    m_failingSince.start();
    m_drain.start();
}

void UartBootBus::hangUpOnceRead()
{
    // The program may hold the last reply in its own buffer, unparsed, when
    // the line shows it read: a hang-up then would fail that reply instead
    // of the next request. Its next write meets the stopped output in the
    // meantime; a busy machine is given a second for it.
    if (m_failingSince.elapsed() < 1000)
        return;
    int unread = 0;
    if (m_stopFd < 0 || ::ioctl(m_stopFd, FIONREAD, &unread) != 0)
        unread = 0;
    const bool read = unread == 0 && m_pty.pendingOutput() == 0 && m_txQueue.isEmpty();
    if (!read && m_failingSince.elapsed() < 5000)
        return;
    hangUp();
}

void UartBootBus::setLineRate(int baud)
{
    m_byteNs = baud > 0 ? 10 * 1000000000LL / baud : 0;
    if (m_byteNs && m_pacerFd < 0) {
        m_pacerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_pacerFd < 0) {
            m_byteNs = 0; // no pacing rather than a line that never delivers
            return;
        }
        m_pacer = new QSocketNotifier(m_pacerFd, QSocketNotifier::Read, this);
        connect(m_pacer, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            if (::read(m_pacerFd, &expirations, sizeof expirations) < 0) {
                // Nothing to read: a re-armed timer that had not yet expired.
            }
            deliver();
        });
    }
}

qint64 UartBootBus::schedule(QList<Timed> &queue, qint64 &lineFree, const QByteArray &bytes)
{
    // The line carries one byte after another: a chunk starts when the line
    // is free or now, whichever is later.
    const qint64 start = qMax(lineFree, m_clock.nsecsElapsed());
    lineFree = start + m_byteNs * bytes.size();
    queue.append({lineFree, bytes});
    return lineFree;
}

void UartBootBus::toProgram(const QByteArray &bytes)
{
    if (!m_byteNs) {
        m_pty.write(bytes);
        return;
    }
    schedule(m_txQueue, m_txFree, bytes);
    armPacer();
}

void UartBootBus::armPacer()
{
    qint64 next = -1;
    if (!m_rxQueue.isEmpty())
        next = m_rxQueue.first().due;
    if (!m_txQueue.isEmpty() && (next < 0 || m_txQueue.first().due < next))
        next = m_txQueue.first().due;
    itimerspec due{};
    if (next >= 0) {
        // m_clock counts from an unknown origin; turn the due time into a
        // delay and arm the timer relative to now.
        const qint64 wait = qMax<qint64>(next - m_clock.nsecsElapsed(), 1);
        due.it_value.tv_sec = time_t(wait / 1000000000);
        due.it_value.tv_nsec = long(wait % 1000000000);
    }
    timerfd_settime(m_pacerFd, 0, &due, nullptr);
}

void UartBootBus::deliver()
{
    const qint64 now = m_clock.nsecsElapsed();
    while (!m_txQueue.isEmpty() && m_txQueue.first().due <= now) {
        m_pty.write(m_txQueue.takeFirst().bytes);
        if (!m_pty.isOpen())
            return;
    }
    QByteArray arrived;
    while (!m_rxQueue.isEmpty() && m_rxQueue.first().due <= now)
        arrived += m_rxQueue.takeFirst().bytes;
    if (!arrived.isEmpty())
        take(arrived);
    armPacer();
}

bool UartBootBus::open()
{
    return m_pty.open();
}

void UartBootBus::setBaud(int baud)
{
    m_slotMs = baud > 0 ? qRound(5000000.0 / baud) : 43;
    for (UartBootDevice *d : qAsConst(m_devices))
        d->setBroadcastSlotMs(m_slotMs);
}

UartBootDevice *UartBootBus::addDevice(const UartBootConfig &config)
{
    auto *d = new UartBootDevice(config, this);
    d->setBroadcastSlotMs(m_slotMs);
    connect(d, &UartBootDevice::reply, this, &UartBootBus::toProgram);
    // Queued: the device finishes handling the frame before the line goes.
    connect(d, &UartBootDevice::vanished, this, &UartBootBus::hangUp, Qt::QueuedConnection);
    connect(d, &UartBootDevice::lineFails, this, &UartBootBus::failLine);
    m_devices.append(d);
    return d;
}

UartBootDevice *UartBootBus::device(quint8 address) const
{
    for (UartBootDevice *d : m_devices)
        if (d->address() == address)
            return d;
    return nullptr;
}

void UartBootBus::clearLog()
{
    m_raw.clear();
    m_frames.clear();
}

void UartBootBus::hangUp()
{
    m_drain.stop();
    if (m_stopFd >= 0) {
        ::close(m_stopFd);
        m_stopFd = -1;
    }
    if (!m_pty.isOpen())
        return;
    m_rxQueue.clear();
    m_txQueue.clear();
    if (m_pacerFd >= 0)
        armPacer();
    m_pty.close();
    emit hungUp();
}

void UartBootBus::onReceived(const QByteArray &data)
{
    if (!m_byteNs) {
        take(data);
        return;
    }
    schedule(m_rxQueue, m_rxFree, data);
    armPacer();
}

void UartBootBus::take(const QByteArray &data)
{
    m_raw.append(data);
    m_buffer.append(data);
    parse();
    if (m_buffer.isEmpty())
        m_idle.stop();
    else
        m_idle.start();
}

void UartBootBus::parse()
{
    // The pattern resets every receiver: whatever came before it is void.
    const int p = m_buffer.lastIndexOf(pattern());
    if (p >= 0)
        m_buffer.remove(0, p + pattern().size());
    // Half a pattern may still be on its way; wait for the rest.
    if (pattern().startsWith(m_buffer) && !m_buffer.isEmpty())
        return;

    while (!m_buffer.isEmpty()) {
        const int start = m_buffer.indexOf(char(0x7E));
        if (start < 0) {
            m_buffer.clear();
            return;
        }
        m_buffer.remove(0, start);
        if (m_buffer.size() < 4)
            return;
        const int n = quint8(m_buffer.at(1));
        if (m_buffer.size() < n + 4)
            return;
        const QByteArray f = m_buffer.left(n + 4);
        m_buffer.remove(0, n + 4);
        quint8 sum = 0;
        for (int i = 0; i < n + 3; ++i)
            sum = quint8(sum + quint8(f.at(i)));
        if (sum != quint8(f.at(n + 3)))
            continue;
        const Frame frame{quint8(f.at(2)), f.mid(3, n)};
        m_frames.append(frame);
        emit frameReceived(frame.addr, frame.payload);
        const bool broadcast = frame.addr == 255;
        for (UartBootDevice *d : qAsConst(m_devices)) {
            if (broadcast || d->address() == frame.addr)
                d->handle(frame.payload, broadcast);
            if (!m_pty.isOpen())
                return;
        }
    }
}
