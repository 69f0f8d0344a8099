#pragma once

#include <QMetaType>
#include <QtGlobal>

// One row of the duty -> rpm table.
struct CurvePoint
{
    quint32 duty = 0; // PWM duty, percent
    quint32 rpm = 0;  // tachometer speed

    friend bool operator==(const CurvePoint &l, const CurvePoint &r) { return l.duty == r.duty && l.rpm == r.rpm; }
    friend bool operator!=(const CurvePoint &l, const CurvePoint &r) { return !(l == r); }
};

// The cubic piece that starts at one point x_i:
// S(x) = a + b*t + c*t^2 + d*t^3 with t = x - x_i.
struct SplineSegment
{
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;

    double valueAt(double t) const { return a + t * (b + t * (c + t * d)); }
    double slopeAt(double t) const { return b + t * (2 * c + t * 3 * d); }
};

// The device stores at most this many curve points.
constexpr int maxPoints = 27;
constexpr quint32 maxDuty = 100;
constexpr quint32 maxRpm = 100000;

inline bool isValidDuty(quint32 duty)
{
    return duty <= maxDuty;
}
inline bool isValidRpm(quint32 rpm)
{
    return rpm <= maxRpm;
}

Q_DECLARE_METATYPE(CurvePoint)
Q_DECLARE_METATYPE(SplineSegment)
