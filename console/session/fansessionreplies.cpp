// The reply side of the session: one reply line at a time, dispatched by its
// first letter.
#include "fansession.h"

using namespace FanProtocol;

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

    switch (c) {
    case 'A':
        if (m_state == WritingCurve) {
            m_state = Idle;
            emit writeFinished(true, NoFailure);
        }
        break;
    case 'E':
        m_noResponseTimer.setInterval(NoResponseShortMs);
        if (!m_resetCode.isEmpty() && line == factoryResetCommand(m_resetCode)) {
            m_resetCode.clear();
            m_state = Idle;
            emit factoryResetFinished(true);
        }
        break;
    case 'I':
        handleIdentification(line);
        break;
    case 'K':
        if (m_state == WritingCurve)
            sendNextPoint();
        break;
    case 'L':
        handleFlags(line);
        break;
    case 'R':
        m_status.maxRpm = parseNumberReply(line);
        emit statusChanged(m_status);
        break;
    case 'W':
        if (m_state == WritingCurve) {
            m_noResponseTimer.setInterval(NoResponseShortMs);
            m_pointIndex = -1;
            sendNextPoint();
        }
        break;
    case 'k':
        if (m_state == ReadingCurve)
            handlePoint(line);
        break;
    case 'r':
        m_status.currentRpm = parseNumberReply(line);
        if (m_state == ReadingStatus)
            m_state = Idle;
        emit statusChanged(m_status);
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
        m_state = Idle;
        m_noResponseTimer.setInterval(NoResponseShortMs);
        emit ready();
    }
}

void FanSession::handleFlags(const QByteArray &line)
{
    m_flags = parseNumberReply(line);
    emit flagsReceived(m_flags);
    if (m_state == WritingCurve) {
        m_noResponseTimer.setInterval(NoResponseLongMs);
        sendCommand(beginCurveWriteCommand());
    } else if (m_state == ReadingCurve) {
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
        m_state = Idle;
        emit curveRead(points, m_flags);
        break;
    }
    case PointReply::Valid:
        m_readPoints << reply.point;
        m_readSegments << reply.segment;
        requestNextPoint();
        break;
    case PointReply::Invalid:
        emit failed(InvalidData, failureText(InvalidData));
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
    if (m_pointIndex < m_writeSegments.size())
        sendCommand(
            writePointCommand(m_pointIndex, m_writePoints.at(m_pointIndex).duty, m_writeSegments.at(m_pointIndex)));
    else
        sendCommand(endCurveWriteCommand());
}
