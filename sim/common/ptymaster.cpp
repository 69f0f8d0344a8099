#include "ptymaster.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyMaster::PtyMaster(QObject *parent) : QObject(parent) {}

PtyMaster::~PtyMaster()
{
    close();
}

bool PtyMaster::open()
{
    close();
    int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    if (grantpt(fd) != 0 || unlockpt(fd) != 0) {
        ::close(fd);
        return false;
    }
    char name[128];
    if (ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return false;
    }
    m_master = fd;
    m_slavePath = QString::fromLocal8Bit(name);
    m_attached = false;

    // Raw mode from the start, so nothing is echoed or translated even
    // before the program has configured the line.
    m_slaveHold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slaveHold >= 0) {
        termios tio{};
        if (tcgetattr(m_slaveHold, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(m_slaveHold, TCSANOW, &tio);
        }
    }

    watch();
    return true;
}

bool PtyMaster::attach(const QString &path)
{
    close();
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Raw as the pair is: the gadget's tty would otherwise echo the
    // program's commands back to it.
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    m_master = fd;
    m_slavePath = path;
    m_attached = true;
    watch();
    return true;
}

void PtyMaster::watch()
{
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyMaster::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyMaster::flushOut);
}

bool PtyMaster::write(const QByteArray &data)
{
    if (m_master < 0)
        return false;
    m_out.append(data);
    flushOut();
    return true;
}

void PtyMaster::flushOut()
{
    while (m_master >= 0 && !m_out.isEmpty()) {
        const ssize_t n = ::write(m_master, m_out.constData(), size_t(m_out.size()));
        if (n > 0) {
            m_out.remove(0, int(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // full: wait until the program has read some of it
        }
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(m_master >= 0 && !m_out.isEmpty());
}

void PtyMaster::close()
{
    delete m_notifier;
    m_notifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    m_out.clear();
    if (m_slaveHold >= 0)
        ::close(m_slaveHold);
    m_slaveHold = -1;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void PtyMaster::readMaster()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            emit received(QByteArray(buf, int(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A served terminal that was hung up (the USB host let go of the
        // gadget) reads as ended for ever: stop watching it rather than spin.
        if (m_attached && (n == 0 || errno == EIO))
            m_notifier->setEnabled(false);
        // EAGAIN: drained. EIO: no slave open at the moment; our own hold
        // fd prevents that, so it only happens after close().
        break;
    }
}
