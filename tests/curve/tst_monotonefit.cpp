/*
 * Tests computeMonotoneFit by the properties its result must have rather than by stored
 * coefficients. Fixed and random tables both go through checkFit, which looks at the end
 * conditions, the joints between pieces, the range of each piece and the verdict of analyzeCurve.
 * The other tests cover input order, failures, the choice of fit in fitCurvePoints, and the
 * clamped spline's known numbers.
 */
#include "curvefit.h"
#include "curveshape.h"
#include "monotonefit.h"
#include "pointcheck.h"
#include "spline.h"
#include "testmain.h"

#include <QRandomGenerator>

using Points = QList<CurvePoint>;
// Needed so that a list of points can be a column of a data-driven test.
Q_DECLARE_METATYPE(Points)

// The shape-preserving fit: through every point, never past its neighbours.
class TestMonotoneFit : public QObject
{
    Q_OBJECT

    // Samples a piece densely and returns its range.
    static QPair<double, double> sampledRange(const SplineSegment &s, double h)
    {
        // Starts from the left end; the last step, k = 200, lands on h itself, so both ends of the
        // piece are part of the range.
        double lo = s.valueAt(0), hi = lo;
        for (int k = 1; k <= 200; ++k) {
            const double v = s.valueAt(h * k / 200);
            lo = qMin(lo, v);
            hi = qMax(hi, v);
        }
        return {lo, hi};
    }

    // Takes points already in duty order, because it pairs sorted.at(i) with piece i of the fit. A
    // failed check returns from this function only, so a caller that loops has to ask for the
    // failure itself.
    static void checkFit(const Points &sorted)
    {
        bool ok = false;
        const QList<SplineSegment> fit = computeMonotoneFit(sorted, &ok);
        QVERIFY(ok);
        // One segment per point, not per gap: the last one starts at the last point and carries
        // its rpm with zero slope and no cubic term.
        QCOMPARE(fit.size(), sorted.size());
        const int n = sorted.size() - 1;
        QCOMPARE(fit.last().a, double(sorted.last().rpm));
        QCOMPARE(fit.last().b, 0.0);
        QCOMPARE(fit.last().d, 0.0);
        QCOMPARE(fit.first().b, 0.0); // flat at the first point
        for (int i = 0; i < n; ++i) {
            const double h = double(sorted.at(i + 1).duty) - sorted.at(i).duty;
            const SplineSegment &s = fit.at(i);
            const double y0 = sorted.at(i).rpm, y1 = sorted.at(i + 1).rpm;
            QCOMPARE(s.a, y0);
            // Pieces are evaluated by the distance from their own left point, so valueAt(h) is the
            // right end. For duties 13 and 25, h is 12.
            QVERIFY2(qAbs(s.valueAt(h) - y1) < 1e-6, qPrintable(QString::number(i)));
            // C1: each piece ends with the slope the next one starts with.
            if (i + 1 < n)
                QVERIFY(qAbs(s.slopeAt(h) - fit.at(i + 1).b) < 1e-6 * qMax(1.0, qAbs(fit.at(i + 1).b)));
            // A cubic can meet both end values and still bulge between them, so the inside is
            // sampled too. The 1e-6 allows for rounding.
            const auto range = sampledRange(s, h);
            QVERIFY2(range.first >= qMin(y0, y1) - 1e-6 && range.second <= qMax(y0, y1) + 1e-6,
                     qPrintable(QStringLiteral("piece %1: %2..%3").arg(i).arg(range.first).arg(range.second)));
        }
        // The shape check used on curves has to agree that nothing is wrong with this one.
        QVERIFY(!analyzeCurve(sorted, fit).isFlagged());
    }

    // A random sorted table: distinct duties, rpm rising (or anything).
    static Points randomTable(QRandomGenerator &rng, bool monotone)
    {
        // Gives 2 to 27 points, as bounded(26) yields 0 to 25: from the fewest that can be fitted
        // to the most the device holds.
        const int n = 2 + int(rng.bounded(26));
        QList<quint32> duties;
        // Draws again on a repeated duty. It ends because at most 27 of the 101 possible duties
        // are needed.
        while (duties.size() < n) {
            const quint32 d = rng.bounded(101u);
            if (!duties.contains(d))
                duties << d;
        }
        std::sort(duties.begin(), duties.end());
        Points p;
        quint32 rpm = rng.bounded(5000u);
        for (quint32 d : duties) {
            p << CurvePoint{d, rpm};
            // Level runs are part of monotone data too.
            const quint32 step = rng.bounded(4u) == 0 ? 0 : rng.bounded(8000u);
            // Rising tables are capped at maxRpm, so a long one may finish in a level run. The
            // others take an unrelated rpm from 0 to maxRpm for each point.
            rpm = monotone ? qMin(rpm + step, maxRpm) : rng.bounded(maxRpm + 1);
        }
        return p;
    }

private slots:
    void fixedTables_data()
    {
        QTest::addColumn<Points>("points");
        QTest::newRow("template") << Points{{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}};
        // The corners at 10 and 20 next to level stretches are where a smooth curve tends to
        // overshoot. checksFollowTheFit uses the same points to show that the clamped spline is
        // flagged for them.
        QTest::newRow("step with long tail") << Points{{0, 0}, {10, 0}, {20, 5000}, {100, 5000}};
        QTest::newRow("two points") << Points{{10, 1000}, {20, 2000}};
        QTest::newRow("flat") << Points{{0, 3000}, {50, 3000}, {100, 3000}};
        QTest::newRow("up and down") << Points{{0, 1000}, {30, 9000}, {31, 200}, {60, 5000}, {100, 0}};
        // The whole rpm range within one duty step, the steepest rise a table can hold.
        QTest::newRow("full range") << Points{{0, 0}, {1, 100000}, {100, 100000}};
    }
    void fixedTables()
    {
        QFETCH(Points, points);
        checkFit(points);
    }

    void randomMonotoneTables()
    {
        // A fixed seed gives the same tables on each run, so a failure can be repeated.
        QRandomGenerator rng(20261218);
        for (int round = 0; round < 500; ++round) {
            // Even rounds use rising tables, odd rounds arbitrary ones.
            const Points p = randomTable(rng, round % 2 == 0);
            checkFit(p);
            // A failure inside checkFit does not stop this loop. Asking here ends it at the first
            // bad table and prints that table as duty/rpm pairs.
            if (QTest::currentTestFailed()) {
                QString table;
                for (const CurvePoint &c : p)
                    table += QStringLiteral("%1/%2 ").arg(c.duty).arg(c.rpm);
                QFAIL(qPrintable(table));
            }
        }
    }

    // Unsorted input is fitted in duty order, as the clamped spline does.
    void sortsItsInput()
    {
        const Points sorted{{10, 1000}, {40, 2500}, {70, 2600}};
        const Points shuffled{{40, 2500}, {70, 2600}, {10, 1000}};
        // The results are compared exactly: once sorted, both inputs are the same numbers and go
        // through the same arithmetic.
        const QList<SplineSegment> a = computeMonotoneFit(sorted), b = computeMonotoneFit(shuffled);
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
            QVERIFY(a.at(i).a == b.at(i).a && a.at(i).b == b.at(i).b && a.at(i).c == b.at(i).c);
    }

    void failures_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<QString>("text");
        QTest::newRow("one point") << Points{{10, 1000}} << "Please specify at least 2 points";
        QTest::newRow("repeated duty") << Points{{10, 1000}, {10, 2000}} << "Duty values must not repeat!";
    }
    void failures()
    {
        QFETCH(Points, points);
        QFETCH(QString, text);
        // Starts as true so that the check below proves the function cleared it.
        bool ok = true;
        QString error;
        QVERIFY(computeMonotoneFit(points, &ok, &error).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(error, text);
    }

    // The checks before a write fit with whichever is chosen.
    void checksFollowTheFit()
    {
        // Out of order on purpose: fitCurvePoints hands back the points sorted, and those are what
        // the segments belong to.
        const Points table{{20, 5000}, {0, 0}, {100, 5000}, {10, 0}};
        const CurveCheck clamped = fitCurvePoints(table);
        const CurveCheck monotone = fitCurvePoints(table, CurveFit::Monotone);
        QVERIFY(clamped.ok() && monotone.ok());
        QCOMPARE(monotone.points, clamped.points);
        QVERIFY(analyzeCurve(clamped.points, clamped.segments).isFlagged());
        QVERIFY(!analyzeCurve(monotone.points, monotone.segments).isFlagged());
        // Fitting the sorted points directly must give the same coefficients, which shows that the
        // choice of fit reached the computation.
        const QList<SplineSegment> expected = computeMonotoneFit(clamped.points);
        QCOMPARE(monotone.segments.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY(monotone.segments.at(i).b == expected.at(i).b && monotone.segments.at(i).d == expected.at(i).d);
        // Too many points either way.
        Points many;
        // 28 distinct duties, one more than the 27 allowed, so only the count can be refused.
        for (quint32 i = 0; i < 28; ++i)
            many << CurvePoint{i, i * 10};
        QCOMPARE(fitCurvePoints(many, CurveFit::Monotone).problem, CurveProblem::TooManyPoints);
    }

    // The clamped spline is untouched by the alternative: the template still
    // gives its known coefficients.
    void defaultFitUnchanged()
    {
        const QList<SplineSegment> s = computeSpline({{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}});
        // Each text holds a, b, c and d of a + b*x + c*x^2 + d*x^3, with x counted from the
        // piece's own duty. In the first piece x = 3 gives 1274 + 194.7365 - 88.7365 = 1380, the
        // rpm of the next point. Six decimals hide rounding noise in the last digits.
        const QStringList expected{
            "1274.000000 0.000000 21.637389 -3.286537", "1380.000000 41.087832 -7.941445 0.573214",
            "1720.000000 98.121678 12.694266 -0.390845", "6000.000000 0.000000 -16.619133 0.000000"};
        QCOMPARE(s.size(), expected.size());
        for (int i = 0; i < s.size(); ++i)
            QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                         .arg(s.at(i).a, 0, 'f', 6)
                         .arg(s.at(i).b, 0, 'f', 6)
                         .arg(s.at(i).c, 0, 'f', 6)
                         .arg(s.at(i).d, 0, 'f', 6),
                     expected.at(i));
    }
};

TACHRA2_CORE_TEST_MAIN(TestMonotoneFit)
#include "tst_monotonefit.moc"
