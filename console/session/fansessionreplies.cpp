// The reply side of the session: one reply line at a time, dispatched by its
// first letter.
#include "fansession.h"

using namespace FanProtocol;

namespace {

// Speeds beyond what the six-digit read-outs show cannot be real; anything
// larger (up to the 32-bit saturation of the parser) is cut to this before
// it reaches any arithmetic.
quint32 boundedRpm(quint32 rpm)
{
    return qMin(rpm, FanStatus::maxShownRpm);
}

} // namespace

void FanSession::handleReply(const QByteArray &line)
{
    const char c = replyKind(line);
    if (c == 0)
        return;
    if (m_state == Connecting) {
        if (!QByteArray("EILRrt").contains(c))
            return;
    } else if (c == m_lastCommand) {
        m_noResponseTimer.stop();
    }

    // A write takes exactly the replies of its own steps, in order.
    if (m_state == WritingCurve && QByteArray("LWKA").contains(c)) {
        handleWriteReply(line);
        return;
    }

    switch (c) {
    case 'E':
        m_noResponseTimer.setInterval(NoResponseShortMs);
        if (m_state == FactoryResetting) {
            const bool done = line == factoryResetCommand(m_resetCode);
            m_resetCode.clear();
            finishExchange();
            emit factoryResetFinished(done);
            resumeDeferredPoll();
        }
        break;
    case 'I':
        handleIdentification(line);
        break;
    case 'L':
        handleFlags(line);
        break;
    case 'R':
        m_status.maxRpm = boundedRpm(parseNumberReply(line));
        emit statusChanged(m_status);
        break;
    case 'k':
        if (m_state == ReadingCurve)
            handlePoint(line);
        break;
    case 'r':
        m_status.currentRpm = boundedRpm(parseNumberReply(line));
        if (m_state == ReadingStatus)
            finishExchange();
        emit statusChanged(m_status);
        resumeDeferredPoll();
        break;
    case 't': {
        StatusReading reading;
        if (parseStatusReply(line, &reading)) {
            m_status.hasReading = true;
            m_status.temperature = reading.temperature;
            m_status.millivolts = reading.millivolts;
            emit statusChanged(m_status);
        }
        break;
    }
    default:
        break;
    }
}

void FanSession::handleWriteReply(const QByteArray &line)
{
    const char c = replyKind(line);
    switch (m_writeStep) {
    case FlagsStep:
        if (c != 'L')
            break;
        m_flags = parseNumberReply(line);
        emit flagsReceived(m_flags);
        m_writeStep = EraseStep;
        m_noResponseTimer.setInterval(NoResponseLongMs);
        sendCommand(beginCurveWriteCommand());
        return;
    case EraseStep:
        if (c != 'W')
            break;
        m_writeStep = PointsStep;
        m_noResponseTimer.setInterval(NoResponseShortMs);
        m_pointIndex = -1;
        sendNextPoint();
        return;
    case PointsStep: {
        // Only the letter counts: firmwares answer "K", "K" plus the index,
        // "Kok" or the whole line echoed, and all of them mean the point was
        // taken. A device that refuses a point does not answer it at all.
        if (c != 'K')
            break;
        sendNextPoint();
        return;
    }
    case ClosingStep:
        if (c != 'A')
            break;
        finishWrite(NoFailure);
        return;
    }
    finishWrite(InvalidData);
}

void FanSession::finishWrite(Failure failure)
{
    m_writePoints.clear();
    m_writeSegments.clear();
    if (failure == PortLost)
        m_state = NotConnected;
    else
        finishExchange();
    emit writeFinished(failure == NoFailure, failure);
    // A silent or vanished device gets no poll on top.
    if (failure == NoFailure || failure == InvalidData)
        resumeDeferredPoll();
}

void FanSession::handleIdentification(const QByteArray &line)
{
    m_description = replyText(line);
    m_firmware = classifyFirmware(m_description);
    if (m_firmware.versionClass != FirmwareInfo::NoVersion)
        m_noResponseTimer.stop();
    emit identified(m_description, m_firmware);
    // This program cannot work with it: the caller hands over or gives up.
    if (m_firmware.versionClass == FirmwareInfo::TooOld)
        return;
    if (m_state == Connecting) {
        m_noResponseTimer.stop();
        finishExchange();
        m_noResponseTimer.setInterval(NoResponseShortMs);
        emit ready();
        resumeDeferredPoll();
    }
}

void FanSession::handleFlags(const QByteArray &line)
{
    m_flags = parseNumberReply(line);
    emit flagsReceived(m_flags);
    if (m_state == ReadingCurve) {
        m_pointIndex = -1;
        // The points are handed out only once the whole curve has arrived:
        // a device that vanishes or answers garbage half-way must not cost
        // the caller the rows it had.
        m_readPoints.clear();
        m_readSegments.clear();
        requestNextPoint();
    }
}

void FanSession::handlePoint(const QByteArray &line)
{
    const PointReply reply = parsePointReply(line, m_pointIndex);
    switch (reply.kind) {
    case PointReply::EndOfCurve: {
        const QList<CurvePoint> points = m_readPoints;
        m_readPoints.clear();
        m_lastReadSegments = m_readSegments;
        m_readSegments.clear();
        finishExchange();
        emit curveRead(points, m_flags);
        resumeDeferredPoll();
        break;
    }
    case PointReply::Valid:
        m_readPoints << reply.point;
        m_readSegments << reply.segment;
        // The index field has two hex digits: a device that never reports
        // the end of its curve is broken, not long.
        if (m_readPoints.size() > 0xff) {
            m_readPoints.clear();
            m_readSegments.clear();
            finishExchange();
            emit failed(InvalidData, failureText(InvalidData));
            resumeDeferredPoll();
            break;
        }
        requestNextPoint();
        break;
    case PointReply::Invalid:
        // The read is over: nothing more is asked, and nothing of it is
        // handed out.
        m_readPoints.clear();
        finishExchange();
        emit failed(InvalidData, failureText(InvalidData));
        resumeDeferredPoll();
        break;
    }
}

void FanSession::requestNextPoint()
{
    ++m_pointIndex;
    sendCommand(readPointCommand(m_pointIndex));
}

void FanSession::sendNextPoint()
{
    ++m_pointIndex;
    // m_pointIndex points have been acknowledged so far.
    emit writeProgress(m_pointIndex, m_writeSegments.size());
    if (m_pointIndex < m_writeSegments.size()) {
        sendCommand(
            writePointCommand(m_pointIndex, m_writePoints.at(m_pointIndex).duty, m_writeSegments.at(m_pointIndex)));
    } else {
        m_writeStep = ClosingStep;
        sendCommand(endCurveWriteCommand());
    }
}
