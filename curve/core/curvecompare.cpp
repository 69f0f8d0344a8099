/*
 * Walks the sent and the read curve side by side and stops at the first point whose duty or
 * coefficients differ, or where one curve ends early. sameCoefficient() decides what still counts
 * as rounding, and text() turns the result into a sentence for the user. The rpm values of the
 * points are not compared.
 */
#include "curvecompare.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

bool sameCoefficient(double sent, double read)
{
    // Half a unit of the sixth decimal on the way out and again on the way
    // back, half a unit in the last place of a 32-bit float in between, and
    // a hair for the doubles the texts turn into.
    const double magnitude = std::max(std::abs(sent), std::abs(read));
    // For 21.637389 the limit is about 0.0000023, so a read-back of 21.637388 passes. A NaN on
    // either side fails the comparison and counts as a difference.
    return std::abs(sent - read) <= 1e-6 + magnitude * std::ldexp(1.0, -24) + 1e-9 * std::max(1.0, magnitude);
}

CurveDifference compareCurves(const QList<CurvePoint> &sentPoints, const QList<SplineSegment> &sentSegments,
                              const QList<CurvePoint> &readPoints, const QList<SplineSegment> &readSegments)
{
    CurveDifference d;
    // A point counts only together with its segment, so the shorter list sets the length and no
    // index below runs past either list.
    const int sent = std::min(sentPoints.size(), sentSegments.size());
    const int read = std::min(readPoints.size(), readSegments.size());
    for (int i = 0; i < std::min(sent, read); ++i) {
        d.index = i;
        d.duty = sentPoints.at(i).duty;
        // Duty goes first: coefficients of pieces that start at different duties say nothing about
        // each other.
        if (sentPoints.at(i).duty != readPoints.at(i).duty) {
            d.kind = CurveDifference::Duty;
            d.sent = sentPoints.at(i).duty;
            d.read = readPoints.at(i).duty;
            return d;
        }
        const SplineSegment &s = sentSegments.at(i), &r = readSegments.at(i);
        const double sentValues[] = {s.a, s.b, s.c, s.d};
        const double readValues[] = {r.a, r.b, r.c, r.d};
        const CurveDifference::Kind kinds[] = {CurveDifference::A, CurveDifference::B, CurveDifference::C,
                                               CurveDifference::D};
        for (int k = 0; k < 4; ++k) {
            if (!sameCoefficient(sentValues[k], readValues[k])) {
                d.kind = kinds[k];
                d.sent = sentValues[k];
                d.read = readValues[k];
                return d;
            }
        }
    }
    // A fresh result, because d still carries the index and duty of the last matching point.
    if (sent == read)
        return CurveDifference();
    // The first point past the common part: 5 sent and 3 read gives index 3 and Missing, shown to
    // the user as point 4.
    d.index = std::min(sent, read);
    d.kind = sent > read ? CurveDifference::Missing : CurveDifference::Extra;
    d.duty = sent > read ? sentPoints.at(d.index).duty : readPoints.at(d.index).duty;
    return d;
}

int firstCurveDifference(const QList<CurvePoint> &sentPoints, const QList<SplineSegment> &sentSegments,
                         const QList<CurvePoint> &readPoints, const QList<SplineSegment> &readSegments)
{
    const CurveDifference d = compareCurves(sentPoints, sentSegments, readPoints, readSegments);
    return d.isNone() ? -1 : d.index;
}

QString CurveDifference::text() const
{
    const QString number = QString::number(index + 1);
    const QString at = QString::number(duty);
    const auto value = [](double v) { return QString::number(v, 'f', 6); };
    switch (kind) {
    case None:
        return QString();
    case Duty:
        return tr("Point %1: duty %2 % was written, the device reads back %3 %.")
            .arg(number, at, QString::number(read, 'f', 0));
    case A:
    case B:
    case C:
    case D: {
        // Relies on A, B, C and D being consecutive in Kind: C - A is 2, which picks 'c'.
        const QString name = QString(QLatin1Char("abcd"[kind - A]));
        return tr("Point %1 (duty %2 %): coefficient %3 was written as %4, the device reads back %5.")
            .arg(number, at, name, value(sent), value(read));
    }
    case Missing:
        return tr("Point %1 (duty %2 %) was written, the device does not report it.").arg(number, at);
    case Extra:
        return tr("The device reports a point %1 (duty %2 %) that was not written.").arg(number, at);
    }
    return QString();
}
