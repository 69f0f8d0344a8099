#pragma once

#include "curvecompare.h"
#include "curvepoint.h"
#include "fansession.h"

#include <QList>
#include <QObject>

// Reads the curve back after every write the session finishes and compares
// it with what was sent, so that a device that stored something else is
// caught at once. It holds no widgets: the console window and tachra2-cli
// both check a write through it and show the outcome their own way.
class WriteVerifier : public QObject
{
    Q_OBJECT
public:
    explicit WriteVerifier(FanSession *session, QObject *parent = nullptr);

    // What the write that has just started sends (sorted by duty).
    void expect(const QList<CurvePoint> &points, const QList<SplineSegment> &segments);
    // The write expected is to end without a read-back (the user stopped
    // it half-way); a read-back already running goes on.
    void forget() { m_expecting = false; }
    // True from the end of the write until the read-back is compared; the
    // curve read meanwhile is the check's, not the user's.
    bool isVerifying() const { return m_verifying; }
    // What the last mismatch found: the point and the value that differ.
    CurveDifference lastDifference() const { return m_difference; }
    // The flags the last read-back reported, which the check leaves to the
    // caller: the console writes what the device holds.
    quint32 readBackFlags() const { return m_readFlags; }

signals:
    void verified();
    // index: the first point (0-based, duty order) the device reports
    // differently; duty: that point's duty as written (or as reported, for
    // a point that was never written).
    void mismatch(int index, quint32 duty, const QList<CurvePoint> &readBack);
    // The read-back could not be made or did not complete.
    void notVerified();

private:
    void writeEnded(bool ok);
    void curveRead(const QList<CurvePoint> &points, quint32 flags);
    void failed(FanSession::Failure failure);

    FanSession *m_session;
    QList<CurvePoint> m_points;
    QList<SplineSegment> m_segments;
    bool m_expecting = false;
    bool m_verifying = false;
    CurveDifference m_difference;
    quint32 m_readFlags = 0;
};
