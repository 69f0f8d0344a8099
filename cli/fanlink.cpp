/*
 * Gives commands a blocking interface to a fan's serial session. Each exchange connects a handler
 * that sets a local flag, starts the request, and calls wait(), which runs an event loop until the
 * flag is set, the session fails or Ctrl+C arrives. m_failed and m_error carry the outcome between
 * the handlers and the methods. open() has to succeed before any other exchange, and readBack()
 * belongs after a writeCurve() that was given a verifier.
 */
#include "fanlink.h"

#include "clicore.h"
#include "interrupt.h"
#include "portaccess.h"
#include "portadvice.h"

#include <QEventLoop>
#include <QSerialPort>

FanLink::FanLink(QObject *parent) : QObject(parent)
{
    // Made before any connection of wait(). Qt calls direct slots in the order they were
    // connected, so m_failed is already set when wait() looks at it.
    connect(&m_session, &FanSession::failed, this, [this](FanSession::Failure failure, const QString &text) {
        m_failed = true;
        m_error = failure == FanSession::PermissionDenied
                      ? portaccess::permissionAdvice(m_session.portName(), cli::shown(m_session.portName()))
                      : cli::shown(text);
    });
}

QString FanLink::tooOldText(const FanProtocol::FirmwareInfo &firmware)
{
    return QCoreApplication::translate("NVTachRA",
                                       "The device firmware %1 is too old, this utility cannot work with it!")
               .arg(cli::shown(firmware.text)) +
           QLatin1Char(' ') + QCoreApplication::translate("NVTachRA", "Please update the device firmware.");
}

// Callers ask this before they clear m_failed. That way a failure recorded when the port was lost
// keeps its own text, and the general one is used only when none was recorded.
bool FanLink::startable()
{
    // A device lost between two exchanges (during monitor's pause) has
    // closed the port: nothing sent now would ever be answered.
    if (m_session.isOpen())
        return true;
    if (m_error.isEmpty() || !m_failed)
        m_error = cli::shown(FanSession::failureText(FanSession::PortLost));
    return false;
}

// Returns true only when done() holds and nothing failed. With finishOnInterrupt, Ctrl+C is noted
// but the loop goes on until the exchange ends or fails. The same condition is tested before the
// loop starts, as the exchange may be over already and no further signal would come to end the
// wait.
bool FanLink::wait(const std::function<bool()> &done, bool finishOnInterrupt)
{
    QEventLoop loop;
    auto check = [&] {
        if (done() || m_failed || (m_interrupted && !finishOnInterrupt))
            loop.quit();
    };
    // done() is evaluated again only when one of these signals arrives, so a condition that
    // depends on another signal needs it added here. The callers' own handlers are connected
    // earlier and so have set their flags by then.
    const QList<QMetaObject::Connection> connections{
        connect(&m_session, &FanSession::failed, &loop, check),
        connect(&m_session, &FanSession::identified, &loop, check),
        connect(&m_session, &FanSession::ready, &loop, check),
        connect(&m_session, &FanSession::statusChanged, &loop, check),
        connect(&m_session, &FanSession::curveRead, &loop, check),
        connect(&m_session, &FanSession::writeFinished, &loop, check),
        connect(&m_session, &FanSession::factoryResetFinished, &loop, check),
        connect(Interrupt::instance(), &Interrupt::interrupted, &loop,
                [&] {
                    m_interrupted = true;
                    check();
                }),
    };
    if (Interrupt::instance()->happened())
        m_interrupted = true;
    if (!(done() || m_failed || (m_interrupted && !finishOnInterrupt)))
        loop.exec();
    for (const QMetaObject::Connection &c : connections)
        disconnect(c);
    if (!done() && !m_failed && m_interrupted)
        m_error = TachraCli::tr("Interrupted.");
    return done() && !m_failed;
}

bool FanLink::open(const QString &portName, bool acceptTooOld)
{
    m_failed = false;
    if (!m_session.connectToPort(portName)) {
        QSerialPort *port = m_session.port();
        m_error =
            portaccess::openFailureText(portName, port->error(), cli::shown(port->errorString()), cli::shown(portName));
        return false;
    }
    bool identified = false;
    const auto c = connect(&m_session, &FanSession::identified, this, [&] { identified = true; });
    // Normally the wait lasts until the session is idle. Firmware that is too old ends it as soon
    // as it is identified; acceptTooOld then decides whether that counts as open.
    const bool ok = wait([&] {
        return m_session.isIdle() ||
               (identified && m_session.firmware().versionClass == FanProtocol::FirmwareInfo::TooOld);
    });
    disconnect(c);
    if (!ok)
        return false;
    if (m_session.firmware().versionClass == FanProtocol::FirmwareInfo::TooOld && !acceptTooOld) {
        m_error = tooOldText(m_session.firmware());
        return false;
    }
    return true;
}

bool FanLink::poll()
{
    if (!startable())
        return false;
    m_failed = false;
    bool answered = false;
    const auto c = connect(&m_session, &FanSession::statusChanged, this, [&] {
        // A status signalled while the session is still reading is not the full answer yet; only
        // one sent after it has left that state ends the wait.
        if (m_session.state() != FanSession::ReadingStatus)
            answered = true;
    });
    m_session.pollOnce();
    const bool ok = wait([&] { return answered; });
    disconnect(c);
    return ok;
}

bool FanLink::readCurve(QList<CurvePoint> *points, quint32 *flags)
{
    if (!startable())
        return false;
    m_failed = false;
    bool read = false;
    // Both results are stored by the handler, before wait() returns. They are meaningful only when
    // the method returns true.
    const auto c = connect(&m_session, &FanSession::curveRead, this, [&](const QList<CurvePoint> &p, quint32 f) {
        *points = p;
        *flags = f;
        read = true;
    });
    if (!m_session.readCurve()) {
        disconnect(c);
        m_error = FanSession::failureText(FanSession::Busy);
        return false;
    }
    const bool ok = wait([&] { return read; });
    disconnect(c);
    return ok;
}

bool FanLink::writeCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments, quint32 flags,
                         WriteVerifier *verifier)
{
    if (!startable())
        return false;
    m_failed = false;
    // Drops handlers left from an earlier write whose readBack() was never called, so that they
    // cannot change the state of this one.
    for (const QMetaObject::Connection &c : std::as_const(m_checkConnections))
        disconnect(c);
    m_checkConnections.clear();
    m_check = Check::None;
    if (verifier) {
        // The verifier may be done before the write's wait returns: a
        // refused read-back is told at once.
        const auto done = [this] { m_check = Check::Done; };
        m_checkConnections = {
            connect(verifier, &WriteVerifier::verified, this, done),
            connect(verifier, &WriteVerifier::mismatch, this, done),
            connect(verifier, &WriteVerifier::notVerified, this, [this] { m_check = Check::Unread; }),
            // Ctrl+C lets the write end but leaves the curve unread.
            connect(Interrupt::instance(), &Interrupt::interrupted, verifier, &WriteVerifier::forget),
        };
        // Unread holds if Ctrl+C came before the write: the verifier is then not armed and
        // readBack() has nothing to wait for. Otherwise expect() comes before the write starts, so
        // the verifier knows the curve in time.
        m_check = Check::Unread;
        if (!Interrupt::instance()->happened()) {
            m_check = Check::Pending;
            verifier->expect(points, segments);
        }
    }
    bool finished = false;
    bool written = false;
    const auto c = connect(&m_session, &FanSession::writeFinished, this, [&](bool ok, FanSession::Failure f) {
        finished = true;
        written = ok;
        if (!ok)
            m_error = FanSession::failureText(f);
    });
    if (!m_session.writeCurve(points, segments, flags)) {
        disconnect(c);
        m_error = FanSession::failureText(FanSession::InvalidCurve);
        return false;
    }
    // The result is not needed, since the flags below tell more. Passing true lets a write already
    // under way finish despite Ctrl+C.
    wait([&] { return finished; }, true);
    disconnect(c);
    return finished && written && !m_failed;
}

// True means that the curve was read and compared, not that it matched: a mismatch ends in Done as
// well, and the verdict comes from the verifier's signals.
bool FanLink::readBack()
{
    Q_ASSERT_X(m_check != Check::None, "FanLink::readBack", "the write had no verifier");
    // An open port is needed only while the check is pending; a verdict that has already arrived
    // still counts if the device is gone.
    if (m_check == Check::Pending && !startable())
        return false;
    m_failed = false;
    const bool ok = wait([this] { return m_check != Check::Pending; });
    for (const QMetaObject::Connection &c : std::as_const(m_checkConnections))
        disconnect(c);
    m_checkConnections.clear();
    if (!ok)
        return false;
    if (m_check != Check::Done) {
        m_error = cli::shown(FanSession::failureText(m_session.isOpen() ? FanSession::Busy : FanSession::PortLost));
        return false;
    }
    return true;
}

bool FanLink::factoryReset()
{
    if (!startable())
        return false;
    m_failed = false;
    // finished says that the device replied, confirmed that it accepted; success needs both and no
    // session failure.
    bool finished = false;
    bool confirmed = false;
    const auto c = connect(&m_session, &FanSession::factoryResetFinished, this, [&](bool ok) {
        finished = true;
        confirmed = ok;
    });
    if (!m_session.factoryReset()) {
        disconnect(c);
        m_error = FanSession::failureText(FanSession::Busy);
        return false;
    }
    // Any other "E" reply is the device refusing the code: the reset is
    // over, unconfirmed. Ctrl+C ends the wait too, as the device is only
    // waited for, never left half-way by us.
    wait([&] { return finished; });
    disconnect(c);
    if (finished && !confirmed && m_error.isEmpty())
        m_error = TachraCli::tr("the device refused the confirmation code");
    return finished && confirmed && !m_failed;
}

// Waits for no reply and reports no result. The port is closed at once, so any further exchange
// needs a new open().
void FanLink::enterBootloader()
{
    m_session.enterBootloader();
    m_session.disconnectFromDevice();
}
