#include "spline.h"

#include "fitinput.h"

#include <QCoreApplication>
#include <QVector>

QList<SplineSegment> computeSpline(const QList<CurvePoint> &input, bool *ok, QString *errorText)
{
    if (input.size() < 2)
        return FitInput::failure(ok, errorText,
                                 QCoreApplication::translate("NVTachRA", "Please specify at least 2 points"));

    // Callers pass sorted points; sorting a copy here as well costs nothing
    // and keeps an unsorted list from producing a meaningless fit.
    const QList<CurvePoint> points = FitInput::sortedByDuty(input);

    const int n = points.size() - 1;
    QVector<double> x(n + 1), a(n + 1), h(n), alpha(n + 1), l(n + 1), mu(n + 1), z(n + 1), b(n + 1), c(n + 1), d(n + 1);
    for (int i = 0; i <= n; ++i) {
        x[i] = points.at(i).duty;
        a[i] = points.at(i).rpm;
    }
    for (int i = 0; i < n; ++i) {
        h[i] = x[i + 1] - x[i];
        if (h[i] == 0)
            return FitInput::failure(ok, errorText,
                                     QCoreApplication::translate("NVTachRA", "Duty values must not repeat!"));
    }

    // Both end slopes are zero, so the end conditions reduce to the rise of
    // the first and last interval.
    alpha[0] = 3 * (a[1] - a[0]) / h[0];
    alpha[n] = -3 * (a[n] - a[n - 1]) / h[n - 1];
    for (int i = 1; i < n; ++i)
        alpha[i] = 3 * (a[i + 1] - a[i]) / h[i] - 3 * (a[i] - a[i - 1]) / h[i - 1];

    // Tridiagonal solve (Crout factorisation), forward pass.
    l[0] = 2 * h[0];
    mu[0] = 0.5;
    z[0] = alpha[0] / l[0];
    for (int i = 1; i < n; ++i) {
        l[i] = 2 * (x[i + 1] - x[i - 1]) - h[i - 1] * mu[i - 1];
        mu[i] = h[i] / l[i];
        z[i] = (alpha[i] - h[i - 1] * z[i - 1]) / l[i];
    }
    l[n] = h[n - 1] * (2 - mu[n - 1]);
    z[n] = (alpha[n] - h[n - 1] * z[n - 1]) / l[n];
    c[n] = z[n];

    // Back substitution.
    for (int j = n - 1; j >= 0; --j) {
        c[j] = z[j] - mu[j] * c[j + 1];
        b[j] = (a[j + 1] - a[j]) / h[j] - h[j] * (c[j + 1] + 2 * c[j]) / 3;
        d[j] = (c[j + 1] - c[j]) / (3 * h[j]);
    }
    b[n] = 0;
    d[n] = 0;

    QList<SplineSegment> segments;
    segments.reserve(n + 1);
    for (int i = 0; i <= n; ++i)
        segments.append({a[i], b[i], c[i], d[i]});
    return FitInput::success(ok, errorText, segments);
}
