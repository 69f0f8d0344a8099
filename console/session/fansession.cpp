/*
 * Drives the serial conversation as a state machine in which m_state decides whether a new
 * exchange may start. Commands leave through sendCommand(), which also starts the no-response
 * timer; incoming bytes pass through the line assembler and reach handleReply() one line at a
 * time. Silence, a lost port and a disconnect all go through endExchange(), which undoes whatever
 * the current state had begun. It reads m_state, so the state may be overwritten only after that
 * call.
 */
#include "fansession.h"

#include "linetrace.h"
#include "portaccess.h"
#include "serialports.h"
#include "settingskeys.h"
#include "tracelog.h"

#include <QSerialPort>
#include <QSettings>

using namespace FanProtocol;

namespace {
constexpr int pollIntervalMs = 2000;
}

FanSession::FanSession(QObject *parent) : QObject(parent)
{
    // Registration lets these types travel through queued signal connections.
    qRegisterMetaType<FanStatus>();
    qRegisterMetaType<FirmwareInfo>();
    qRegisterMetaType<FanSession::Failure>();

    m_noResponseTimer.setSingleShot(true);
    m_noResponseTimer.setInterval(NoResponseInitialMs);
    connect(&m_noResponseTimer, &QTimer::timeout, this, &FanSession::onNoResponse);

    m_pollTimer.setInterval(pollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &FanSession::pollOnce);

    m_port = new QSerialPort(this);
    // The lambda turns Qt's error enum into the plain int that onPortError() takes, so the header
    // needs only a forward declaration of QSerialPort.
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { onPortError(e); });
    connect(m_port, &QSerialPort::readyRead, this, &FanSession::onReadyRead);
}

FanSession::~FanSession() = default;

bool FanSession::isOpen() const
{
    return m_port->isOpen();
}

bool FanSession::connectToPort(const QString &portName)
{
    if (m_port->isOpen())
        m_port->close();
    m_portName = portName;
    if (!openSerialPort(portName, QVariantHash(), QString(), *m_port)) {
        const Failure failure = portaccess::classify(m_port->error(), portName) == portaccess::Fault::PermissionDenied
                                    ? PermissionDenied
                                    : OpenFailed;
        emit failed(failure, failureText(failure, portName));
        return false;
    }
    // Half a line left from the previous link would glue itself to the
    // first reply of this one and hide the identification.
    m_receiveBuffer.clear();
    m_status = FanStatus();
    // Connecting must be set before the command goes out: sendCommand() then leaves the timer
    // alone, and the start below is the one that counts.
    m_state = Connecting;
    m_noResponseTimer.start();
    sendCommand(identifyCommand());
    return true;
}

void FanSession::disconnectFromDevice()
{
    // Closing first means that a slot reacting to the signals from endExchange() finds the port
    // shut and cannot start another exchange. The poll timer keeps running, and its ticks do
    // nothing until the port is open again.
    m_port->close();
    m_noResponseTimer.stop();
    endExchange(Interrupted);
    m_state = NotConnected;
}

void FanSession::pollOnce()
{
    if (!m_port->isOpen())
        return;
    // A poll in the middle of an exchange would take its replies; it waits.
    if (m_state != Idle && m_state != ReadingStatus) {
        // One flag stands for all ticks missed during the exchange, so a long write is followed by
        // one catch-up poll, not a burst.
        m_pollDeferred = true;
        return;
    }
    m_state = ReadingStatus;
    sendCommand(statusPollCommand());
}

void FanSession::resumeDeferredPoll()
{
    if (!m_pollDeferred || m_state != Idle)
        return;
    m_pollDeferred = false;
    pollOnce();
}

void FanSession::finishExchange()
{
    m_state = Idle;
}

// The reason is passed on only for a curve write. Connecting and Idle have nothing to undo and
// keep their state.
void FanSession::endExchange(Failure failure)
{
    switch (m_state) {
    case WritingCurve:
        finishWrite(failure);
        break;
    case FactoryResetting:
        m_resetCode.clear();
        // The session is Idle before the signal goes out, so a slot may start the next exchange at
        // once.
        finishExchange();
        emit factoryResetFinished(false);
        break;
    case ReadingCurve:
        m_readPoints.clear();
        finishExchange();
        break;
    case ReadingStatus:
        finishExchange();
        break;
    default:
        break;
    }
}

void FanSession::startPolling()
{
    if (m_pollTimer.isActive())
        return;
    pollOnce();
    m_pollTimer.start();
}

void FanSession::stopPolling()
{
    m_pollTimer.stop();
    // Without this, a poll postponed by a running exchange would still be sent after polling was
    // stopped.
    m_pollDeferred = false;
}

bool FanSession::readCurve()
{
    if (!m_port->isOpen() || (m_state != Idle && m_state != ReadingStatus && m_state != ReadingCurve))
        return false;
    m_state = ReadingCurve;
    sendCommand(readFlagsCommand());
    return true;
}

bool FanSession::writeCurve(const QList<CurvePoint> &points, const QList<SplineSegment> &segments, quint32 flags)
{
    // Stricter than readCurve(): a status poll in flight also refuses the write, although isBusy()
    // is false then.
    if (m_state != Idle || !m_port->isOpen())
        return false;
    if (points.size() != segments.size() || points.size() < 2 || points.size() > maxPoints)
        return false;
    m_writePoints = points;
    m_writeSegments = segments;
    // Only the flags line is sent here, so the step has to start at FlagsStep whatever an earlier
    // write left behind.
    m_writeStep = FlagsStep;
    m_state = WritingCurve;
    sendCommand(writeFlagsCommand(flags));
    return true;
}

QByteArray FanSession::storedFactoryResetCode()
{
    // A missing key yields an invalid QVariant, which factoryResetCode() replaces with the default
    // number.
    return factoryResetCode(QSettings().value(settingskeys::FactoryResetCode));
}

bool FanSession::factoryReset(const QByteArray &code)
{
    if (!m_port->isOpen() || (m_state != Idle && m_state != ReadingStatus) || !isValidFactoryResetCode(code))
        return false;
    m_resetCode = code;
    m_state = FactoryResetting;
    // The timer is started inside sendCommand(), so the ten-second limit has to be set before it.
    m_noResponseTimer.setInterval(NoResponseLongMs);
    sendCommand(factoryResetCommand(code));
    return true;
}

bool FanSession::enterBootloader()
{
    // Leaving half a curve behind would be worse than waiting for it.
    if (m_state == WritingCurve || m_state == FactoryResetting)
        return false;
    sendCommand(firmwareUpgradeCommand());
    return true;
}

void FanSession::sendCommand(const QByteArray &bytes)
{
    // The identification is timed from the connect alone.
    if (m_state != Connecting && !bytes.isEmpty()) {
        // For the three-line status poll this records just the 't'. Starting a running timer
        // restarts it, so the wait counts from the latest command.
        m_lastCommand = bytes.at(0);
        m_noResponseTimer.start();
    }
    for (const QByteArray &line : bytes.split('\n'))
        qCDebug(lcSerial).noquote() << QStringLiteral("> %1").arg(linetrace::text(line));
    m_port->write(frame(bytes));
    m_port->flush();
}

void FanSession::onReadyRead()
{
    while (m_port->bytesAvailable() > 0)
        m_receiveBuffer.append(m_port->readAll());
    // The lines are moved out before the first is handled, so a slot that reconnects and clears
    // the assembler does not disturb this loop.
    const QList<QByteArray> lines = m_receiveBuffer.takeLines();
    for (const QByteArray &line : lines) {
        qCDebug(lcSerial).noquote() << QStringLiteral("< %1").arg(linetrace::text(line));
        handleReply(line);
    }
}

void FanSession::onPortError(int error)
{
    if (portaccess::classify(QSerialPort::SerialPortError(error), m_portName) != portaccess::Fault::Gone)
        return;
    // Errors while opening are the connect's to report.
    if (!m_port->isOpen())
        return;
    m_port->close();
    // Unlike disconnectFromDevice(), a lost port also ends polling, so a later connect does not
    // resume it by itself.
    m_pollTimer.stop();
    m_pollDeferred = false;
    // The device is gone, not silent: its missing reply must not bring up
    // the "not responding" warning later.
    m_noResponseTimer.stop();
    endExchange(PortLost);
    m_state = NotConnected;
    emit failed(PortLost, failureText(PortLost));
}

void FanSession::onNoResponse()
{
    // The exchange is closed before the failure is reported, so after a silent factory reset
    // factoryResetFinished(false) arrives before failed().
    endExchange(NotResponding);
    emit failed(NotResponding, failureText(NotResponding));
}

QString FanSession::failureText(Failure failure, const QString &portName)
{
    switch (failure) {
    case NoFailure:
        return QString();
    case NotResponding:
        return tr("The device is not responding");
    case OpenFailed:
        return tr("Connection failed");
    case PermissionDenied:
        return tr("You have no permission to open %1.").arg(portName);
    case InvalidData:
        return tr("Device does not respond - invalid data received");
    case Busy:
        return tr("The device is busy. Please wait");
    case InvalidCurve:
        return tr("The curve cannot be written");
    case PortLost:
        return tr("The connection to the device was lost");
    case Interrupted:
        return tr("The connection was closed");
    }
    // The switch has no default, so compilers can warn about an enumerator without a text; this
    // line catches values outside the enum.
    return QString();
}
