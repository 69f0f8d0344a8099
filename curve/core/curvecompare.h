#pragma once

#include "curvepoint.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// Whether the curve a device reports back is the one it was sent. The
// coefficients travel as text with six decimals both ways, and a device may
// keep them as 32-bit floats (21.637389 comes back as 21.637388); a
// difference within those roundings is no difference, anything beyond
// (0.01 in one coefficient) is.
struct CurveDifference
{
    Q_DECLARE_TR_FUNCTIONS(CurveDifference)

public:
    enum Kind {
        None, // the curves agree
        Duty, // the point's duty
        A,    // one of the four coefficients of the piece at the point
        B,
        C,
        D,
        Missing, // the device holds fewer points
        Extra,   // the device holds more points
    };
    Kind kind = None;
    int index = -1;   // the first point that differs, 0-based in duty order
    double sent = 0;  // the value written (duty or coefficient)
    double read = 0;  // the value read back
    quint32 duty = 0; // that point's duty as written (as read for an extra point)

    bool isNone() const { return kind == None; }
    // One line for the user naming the point and what differs, translated.
    QString text() const;
};

CurveDifference compareCurves(const QList<CurvePoint> &sentPoints, const QList<SplineSegment> &sentSegments,
                              const QList<CurvePoint> &readPoints, const QList<SplineSegment> &readSegments);

// The index of the first point that differs, or -1 when the curves agree.
int firstCurveDifference(const QList<CurvePoint> &sentPoints, const QList<SplineSegment> &sentSegments,
                         const QList<CurvePoint> &readPoints, const QList<SplineSegment> &readSegments);

// Whether a coefficient read back is the one sent, within the roundings above.
bool sameCoefficient(double sent, double read);
