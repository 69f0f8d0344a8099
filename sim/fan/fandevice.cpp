/*
 * Turns bytes from the terminal into command lines and answers each by its first character. Data
 * runs from onReceived through handleLine and answer to reply, which may add noise or a delay
 * before writing. A curve upload is a transaction: W opens it, K lines collect points in
 * m_pending, and A moves them to m_curve, from which the k, R and r answers are taken. Late
 * replies and the relaunch after D run on timers, so they need a running event loop.
 */
#include "fandevice.h"

#include "fanprotocol.h"
#include "settingskeys.h"

#include <QSettings>
#include <QTimer>

#include <cmath>

FanDevice::FanDevice(QObject *parent) : QObject(parent), m_curve(factoryCurve())
{
    connect(&m_pty, &PtyMaster::received, this, &FanDevice::onReceived);
}

bool FanDevice::start()
{
    return m_pty.open();
}

bool FanDevice::startOn(const QString &tty)
{
    return m_pty.attach(tty);
}

void FanDevice::unplug()
{
    m_pty.close();
}

QString FanDevice::description() const
{
    if (!m_description.isEmpty())
        return m_description;
    return QStringLiteral("Norvane Tachra2 fan emulator %1Z").arg(m_version);
}

QList<FanDevice::Point> FanDevice::factoryCurve()
{
    // Straight pieces: 1200 rpm at 20 % rising to 4800 rpm at full duty.
    return {{20, 1200, 45, 0, 0}, {100, 4800, 0, 0, 0}};
}

QString FanDevice::resetLine() const
{
    // The same number the program under test reads from the shared settings.
    const QVariant stored = QSettings().value(settingskeys::FactoryResetCode);
    return QString::fromLatin1(FanProtocol::factoryResetCommand(FanProtocol::factoryResetCode(stored)));
}

// Outside the curve the rpm is held at the first or last point. In between, the piece that covers
// duty is evaluated from its own start: at 35 % the factory curve gives t = 15 and 1200 + 45 * 15
// = 1875 rpm.
double FanDevice::rpmAt(double duty) const
{
    if (m_curve.isEmpty())
        return 0;
    if (duty <= m_curve.first().duty)
        return m_curve.first().a;
    if (duty >= m_curve.last().duty)
        return m_curve.last().a;
    for (int i = 1; i < m_curve.size(); ++i) {
        if (m_curve.at(i).duty > duty) {
            const Point &p = m_curve.at(i - 1);
            const double t = duty - p.duty;
            return p.a + p.b * t + p.c * t * t + p.d * t * t * t;
        }
    }
    return m_curve.last().a;
}

int FanDevice::maxRpm() const
{
    double top = 0;
    for (const Point &p : m_curve)
        top = std::max(top, p.a);
    return int(top);
}

void FanDevice::onReceived(const QByteArray &data)
{
    m_inBuffer += data;
    int nl;
    // One chunk may hold several commands or part of one; a part waits in m_inBuffer for its line
    // feed. Empty lines are dropped, which answer() relies on when it reads line.at(0).
    while ((nl = m_inBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_inBuffer.left(nl);
        m_inBuffer.remove(0, nl + 1);
        if (!line.isEmpty())
            handleLine(line);
    }
}

void FanDevice::handleLine(const QByteArray &line)
{
    const QString text = QString::fromLatin1(line);
    m_commands << text;
    // Emitted before the check for silence, so a directly connected slot can still silence the
    // device for this very line.
    emit commandReceived(text);
    if (m_silent || m_bootloader) {
        // Still updates nothing: a silent device neither answers nor acts.
        return;
    }
    const QByteArray out = answer(line);
    if (!out.isEmpty())
        reply(out);
}

void FanDevice::reply(const QByteArray &text)
{
    QByteArray bytes;
    if (m_garbage)
        bytes += "\n?noise\n#\x01\x7f\n\n";
    bytes += text;
    if (m_garbage)
        bytes += "\n~tail";
    bytes += '\n';
    if (m_delayMs <= 0) {
        m_pty.write(bytes);
        return;
    }
    // With this as the context object, a reply still waiting is dropped when the device is
    // destroyed.
    QTimer::singleShot(m_delayMs, this, [this, bytes] { m_pty.write(bytes); });
}

static QByteArray number(double v)
{
    return QByteArray::number(v, 'f', 6);
}

QByteArray FanDevice::answer(const QByteArray &line)
{
    const char c = line.at(0);
    const QByteArray payload = line.mid(1);
    // An override also skips the command's effect: with one for A, m_curve keeps its old points.
    if (m_overrides.contains(c))
        return m_overrides.value(c);
    switch (c) {
    case 'I':
        return "I" + description().toLatin1();
    case 't':
        return "t" + QByteArray::number(m_temperature) + "," + QByteArray::number(m_millivolts);
    case 'R':
        return "R" + QByteArray::number(maxRpm());
    case 'r':
        return "r" + QByteArray::number(currentRpm());
    case 'L':
        if (!payload.isEmpty())
            m_flags = payload.toInt() & 3;
        return "L" + QByteArray::number(m_flags);
    case 'W':
        m_pending.clear();
        m_writing = true;
        return "W";
    case 'K': {
        const QList<QByteArray> f = payload.split(';');
        // The hex index must equal the number of points taken so far, so points come in order
        // without gaps: after ten points the next index is 0a.
        bool ok = m_writing && f.size() == 6 && f.at(0).toInt(nullptr, 16) == m_pending.size();
        if (ok) {
            Point p;
            p.duty = f.at(1).toInt(&ok);
            bool okA, okB, okC, okD;
            p.a = f.at(2).toDouble(&okA);
            p.b = f.at(3).toDouble(&okB);
            p.c = f.at(4).toDouble(&okC);
            p.d = f.at(5).toDouble(&okD);
            ok = ok && okA && okB && okC && okD && p.duty >= 0 && p.duty <= 100;
            if (ok)
                m_pending << p;
        }
        // A refused point line is left unanswered, as the firmware does.
        if (!ok)
            return QByteArray();
        switch (m_ackStyle) {
        case AckOk:
            return "Kok";
        case AckEcho:
            return line;
        case AckIndex:
            break;
        }
        return "K" + f.at(0);
    }
    case 'A':
        // With fewer than two points the old curve stays in force; the answer is A either way.
        if (m_writing && m_pending.size() >= 2) {
            if (m_misstoredPoint >= 0 && m_misstoredPoint < m_pending.size())
                m_pending[m_misstoredPoint].c += 0.01;
            if (m_singlePrecision) {
                for (Point &p : m_pending) {
                    p.a = double(float(p.a));
                    p.b = double(float(p.b));
                    p.c = double(float(p.c));
                    p.d = double(float(p.d));
                }
            }
            m_curve = m_pending;
            emit curveWritten();
        }
        m_writing = false;
        m_pending.clear();
        return "A";
    case 'k': {
        bool ok = false;
        const int index = payload.toInt(&ok, 16);
        // The factory curve has two points, so k01 returns the second and k02 gets kxx.
        if (!ok || index < 0 || index >= m_curve.size())
            return "kxx";
        const Point &p = m_curve.at(index);
        const QByteArray head = "k" + QByteArray::number(index, 16).rightJustified(2, '0') + ";" +
                                QByteArray::number(p.duty) + ";" + number(p.a);
        if (m_invalidPoint)
            return head;
        return head + ";" + number(p.b) + ";" + number(p.c) + ";" + number(p.d);
    }
    case 'E':
        // The whole line must match, code included, and the code is read from the settings anew
        // for each E.
        if (QString::fromLatin1(line) == resetLine()) {
            m_curve = factoryCurve();
            m_flags = 0;
            emit factoryResetDone();
            return line;
        }
        return "E!";
    case 'D':
        // Reboots into the bootloader, which does not speak this protocol.
        m_bootloader = true;
        if (m_relaunchMs > 0)
            QTimer::singleShot(m_relaunchMs, this, [this] {
                m_bootloader = false;
                if (!m_relaunchVersion.isEmpty())
                    m_version = m_relaunchVersion;
            });
        return QByteArray();
    default:
        return QByteArray();
    }
}
