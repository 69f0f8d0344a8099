/*
 * Checks computeSpline, which turns duty/rpm points into cubic pieces whose slope is zero at both
 * ends. One test compares coefficients with known numbers, and another checks the properties a
 * clamped spline must have, so it needs no expected coefficients. The rest cover rejected input,
 * the order of the points and the context used to translate the error text. A result has one
 * record per point: piece i starts at point i and takes t as the distance from that duty, and the
 * last record closes the curve.
 */
#include "contexttagger.h"
#include "spline.h"
#include "testmain.h"

#include <cmath>

using Points = QList<CurvePoint>;
using Segments = QList<SplineSegment>;
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(Segments)

namespace {

// Keeps the order and any repeats of the list, so shuffled and duplicate duties reach
// computeSpline unchanged.
Points pts(std::initializer_list<std::pair<quint32, quint32>> list)
{
    Points p;
    for (const auto &e : list)
        p.append({e.first, e.second});
    return p;
}

// n points spread unevenly over 0..100 with rpm going up and down, so that
// every kind of interval and curvature occurs.
Points wobbly(int n)
{
    // The duty steps cycle through 1, 2, 3, giving 1, 3, 6, 7, 9, 12 and so on, so no duty
    // repeats. The rpm runs 2000, 3600, 5200, 6800, then drops to 2400.
    Points p;
    quint32 duty = 0;
    for (int i = 0; i < n; ++i) {
        duty += 1 + (i * 7) % 3;
        p.append({duty, quint32(2000 + (i % 4) * 1500 + i * 100)});
    }
    return p;
}

// From a + b*t + c*t^2 + d*t^3. The piece {1000, 0, 30, -2} gives 60 at t = 0 and -60 at t = 10.
double secondDerivative(const SplineSegment &s, double t)
{
    return 2 * s.c + 6 * s.d * t;
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data first supplies the rows for its
// namesake. A new test has to be a private slot too, or it is not run.
class tst_Spline : public QObject
{
    Q_OBJECT
private slots:
    void knownSegments_data();
    void knownSegments();
    void interpolatesAndIsClampedAndSmooth_data();
    void interpolatesAndIsClampedAndSmooth();
    void rejectsBadInput_data();
    void rejectsBadInput();
    void unsortedInputFitsLikeSorted();
    void errorTextUsesConsoleContext();
};

void tst_Spline::knownSegments_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<Segments>("expected");
    // Over the width of 10 the rise is 30 * 100 - 2 * 1000 = 1000, and the end slope is 2 * 30 *
    // 10 - 3 * 2 * 100 = 0.
    QTest::newRow("two points") << pts({{10, 1000}, {20, 2000}}) << Segments{{1000, 0, 30, -2}, {2000, 0, -30, 0}};
    QTest::newRow("template preset") << pts({{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}})
                                     << Segments{{1274, 0, 21.637389, -3.286537},
                                                 {1380, 41.087832, -7.941445, 0.573214},
                                                 {1720, 98.121678, 12.694266, -0.390845},
                                                 {6000, 0, -16.619133, 0}};
}

void tst_Spline::knownSegments()
{
    QFETCH(Points, points);
    QFETCH(Segments, expected);
    bool ok = false;
    // Starts non-empty so that the test proves a successful fit clears old text.
    QString error = QStringLiteral("stale");
    const Segments got = computeSpline(points, &ok, &error);
    QVERIFY(ok);
    QVERIFY(error.isEmpty());
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        const double g[] = {got[i].a, got[i].b, got[i].c, got[i].d};
        const double e[] = {expected[i].a, expected[i].b, expected[i].c, expected[i].d};
        for (int k = 0; k < 4; ++k) {
            // The expected values are rounded to six decimals, so they may differ by half a unit
            // of the last one.
            if (std::abs(g[k] - e[k]) > 5e-7)
                QFAIL(qPrintable(QStringLiteral("segment %1 coefficient %2: %3, expected %4")
                                     .arg(i)
                                     .arg(k)
                                     .arg(g[k], 0, 'f', 9)
                                     .arg(e[k], 0, 'f', 6)));
        }
    }
}

void tst_Spline::interpolatesAndIsClampedAndSmooth_data()
{
    QTest::addColumn<Points>("points");
    QTest::newRow("two") << pts({{0, 0}, {100, 100000}});
    QTest::newRow("three falling") << pts({{5, 9000}, {40, 3000}, {41, 2500}});
    QTest::newRow("flat") << pts({{10, 1500}, {20, 1500}, {90, 1500}});
    QTest::newRow("template") << pts({{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}});
    QTest::newRow("27 uneven") << wobbly(maxPoints);
}

void tst_Spline::interpolatesAndIsClampedAndSmooth()
{
    QFETCH(Points, points);
    bool ok = false;
    const Segments s = computeSpline(points, &ok);
    QVERIFY(ok);
    QCOMPARE(s.size(), points.size());
    const int n = points.size() - 1;
    const double tol = 1e-6;
    // Includes the closing record, whose a is the rpm of the last point.
    for (int i = 0; i <= n; ++i)
        QCOMPARE(s[i].a, double(points[i].rpm));
    for (int i = 0; i < n; ++i) {
        const double h = double(points[i + 1].duty) - double(points[i].duty);
        // Through the next point, with matching slope and curvature.
        QVERIFY2(std::abs(s[i].valueAt(h) - points[i + 1].rpm) < tol, qPrintable(QString::number(i)));
        // Only inner points join two pieces; record n is no piece to compare with. Two points have
        // no such joint, so just the end conditions apply.
        if (i + 1 < n) {
            QVERIFY(std::abs(s[i].slopeAt(h) - s[i + 1].slopeAt(0)) < tol);
            QVERIFY(std::abs(secondDerivative(s[i], h) - secondDerivative(s[i + 1], 0)) < tol);
        }
    }
    const double lastH = double(points[n].duty) - double(points[n - 1].duty);
    QVERIFY(std::abs(s[0].slopeAt(0)) < tol);
    QVERIFY(std::abs(s[n - 1].slopeAt(lastH)) < tol);
    // The closing record carries only the end value of the second-order term.
    QCOMPARE(s[n].b, 0.0);
    QCOMPARE(s[n].d, 0.0);
    // With the points 10/1000 and 20/2000 the last piece ends at -60, so the closing c is -30.
    QVERIFY(std::abs(s[n].c - secondDerivative(s[n - 1], lastH) / 2) < tol);
}

void tst_Spline::rejectsBadInput_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<QString>("error");
    QTest::newRow("none") << Points() << "Please specify at least 2 points";
    QTest::newRow("one") << pts({{10, 1000}}) << "Please specify at least 2 points";
    QTest::newRow("equal duties") << pts({{10, 1000}, {10, 2000}}) << "Duty values must not repeat!";
    // The equal duties are not neighbours here, so comparing adjacent input points alone would
    // miss them.
    QTest::newRow("equal duties apart") << pts({{10, 1000}, {30, 1500}, {10, 2000}}) << "Duty values must not repeat!";
}

void tst_Spline::rejectsBadInput()
{
    QFETCH(Points, points);
    QFETCH(QString, error);
    // Starts true so that a rejection which leaves the flag untouched fails the test.
    bool ok = true;
    QString text;
    QVERIFY(computeSpline(points, &ok, &text).isEmpty());
    QVERIFY(!ok);
    QCOMPARE(text, error);
    // The out-parameters are optional.
    QVERIFY(computeSpline(points).isEmpty());
}

void tst_Spline::unsortedInputFitsLikeSorted()
{
    const Points sorted = pts({{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}});
    const Points shuffled = pts({{25, 1720}, {10, 1274}, {50, 6000}, {13, 1380}});
    const Segments a = computeSpline(sorted);
    const Segments b = computeSpline(shuffled);
    QCOMPARE(b.size(), a.size());
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i].a, a[i].a);
        QCOMPARE(b[i].b, a[i].b);
        QCOMPARE(b[i].c, a[i].c);
        QCOMPARE(b[i].d, a[i].d);
    }
}

void tst_Spline::errorTextUsesConsoleContext()
{
    ContextTagger tagger;
    QCoreApplication::installTranslator(&tagger);
    QString text;
    // Passes a null flag with a real text pointer, so each out-parameter has to work without the
    // other.
    computeSpline(pts({{10, 1}, {10, 2}}), nullptr, &text);
    // The text is already made, and QCOMPARE returns early on failure, so the translator is
    // removed before it.
    QCoreApplication::removeTranslator(&tagger);
    QCOMPARE(text, QStringLiteral("[NVTachRA] Duty values must not repeat!"));
}

TACHRA2_CORE_TEST_MAIN(tst_Spline)
#include "tst_spline.moc"
