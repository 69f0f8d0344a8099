/*
 * Checks a curve write by reading the curve back through the session. expect() has to store the
 * sent curve before writeFinished arrives; a successful end then starts the read, and curveRead or
 * failed settles it. m_expecting and m_verifying mark these two phases, and session signals
 * outside them are ignored.
 */
#include "writeverifier.h"

#include "curvecompare.h"

WriteVerifier::WriteVerifier(FanSession *session, QObject *parent) : QObject(parent), m_session(session)
{
    connect(session, &FanSession::writeFinished, this, &WriteVerifier::writeEnded);
    connect(session, &FanSession::curveRead, this, &WriteVerifier::curveRead);
    connect(session, &FanSession::failed, this, &WriteVerifier::failed);
}

void WriteVerifier::expect(const QList<CurvePoint> &points, const QList<SplineSegment> &segments)
{
    m_points = points;
    m_segments = segments;
    m_expecting = true;
    m_verifying = false;
}

void WriteVerifier::writeEnded(bool ok)
{
    if (!m_expecting)
        return;
    m_expecting = false;
    if (!ok)
        return;
    // m_verifying is still false during this call, so a failed() emitted inside it is ignored and
    // the return value alone decides.
    m_verifying = m_session->readCurve();
    if (!m_verifying)
        emit notVerified();
}

void WriteVerifier::curveRead(const QList<CurvePoint> &points, quint32 flags)
{
    if (!m_verifying)
        return;
    m_verifying = false;
    m_readFlags = flags;
    m_difference = compareCurves(m_points, m_segments, points, m_session->lastReadSegments());
    if (m_difference.isNone()) {
        emit verified();
        return;
    }
    emit mismatch(m_difference.index, m_difference.duty, points);
}

void WriteVerifier::failed(FanSession::Failure failure)
{
    // A busy refusal concerns another request; anything else ends the check.
    if (!m_verifying || failure == FanSession::Busy)
        return;
    m_verifying = false;
    emit notVerified();
}
