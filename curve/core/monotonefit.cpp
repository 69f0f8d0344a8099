#include "monotonefit.h"

#include "fitinput.h"

#include <QCoreApplication>
#include <QVector>

#include <cmath>

QList<SplineSegment> computeMonotoneFit(const QList<CurvePoint> &input, bool *ok, QString *errorText)
{
    if (input.size() < 2)
        return FitInput::failure(ok, errorText,
                                 QCoreApplication::translate("NVTachRA", "Please specify at least 2 points"));
    const QList<CurvePoint> points = FitInput::sortedByDuty(input);

    const int n = points.size() - 1;
    QVector<double> x(n + 1), y(n + 1), h(n), delta(n), m(n + 1, 0.0);
    for (int i = 0; i <= n; ++i) {
        x[i] = points.at(i).duty;
        y[i] = points.at(i).rpm;
    }
    for (int i = 0; i < n; ++i) {
        h[i] = x[i + 1] - x[i];
        if (h[i] == 0)
            return FitInput::failure(ok, errorText,
                                     QCoreApplication::translate("NVTachRA", "Duty values must not repeat!"));
        delta[i] = (y[i + 1] - y[i]) / h[i];
    }

    // Inner slopes: the mean of the neighbouring secants, zero where the data
    // turns (the point is a local extreme) or stays level.
    for (int i = 1; i < n; ++i)
        m[i] = delta[i - 1] * delta[i] > 0 ? (delta[i - 1] + delta[i]) / 2 : 0.0;

    // Within the circle of radius 3 (in units of the secant) a Hermite piece
    // is monotone; slopes outside it are scaled back onto it.
    for (int i = 0; i < n; ++i) {
        if (delta[i] == 0) {
            m[i] = m[i + 1] = 0;
            continue;
        }
        const double alpha = m[i] / delta[i];
        const double beta = m[i + 1] / delta[i];
        const double r2 = alpha * alpha + beta * beta;
        if (r2 > 9) {
            const double tau = 3 / std::sqrt(r2);
            m[i] = tau * alpha * delta[i];
            m[i + 1] = tau * beta * delta[i];
        }
    }

    QList<SplineSegment> segments;
    segments.reserve(n + 1);
    for (int i = 0; i < n; ++i) {
        const double c = (3 * delta[i] - 2 * m[i] - m[i + 1]) / h[i];
        const double d = (m[i] + m[i + 1] - 2 * delta[i]) / (h[i] * h[i]);
        segments.append({y[i], m[i], c, d});
    }
    segments.append({y[n], 0, 0, 0});
    return FitInput::success(ok, errorText, segments);
}
