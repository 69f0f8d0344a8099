#include "curvefit.h"
#include "curveshape.h"
#include "spline.h"
#include "testmain.h"

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)

// Overshoot detection over the clamped spline's pieces.
class TestCurveShape : public QObject
{
    Q_OBJECT

    static Points spread(int n)
    {
        Points p;
        for (int i = 0; i < n; ++i)
            p << CurvePoint{quint32(i * 100 / (n - 1)), quint32(800 + i * 180)};
        return p;
    }

private slots:
    void flags_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<double>("lowest");  // of the whole curve, NaN: not checked
        QTest::addColumn<double>("highest"); // of the whole curve
        QTest::addColumn<double>("extreme"); // the worst flagged value
        QTest::addColumn<double>("from");    // its segment
        QTest::addColumn<double>("to");
        const double any = qQNaN();
        QTest::newRow("template") << Points{{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}} << false << 1274.0 << 6000.0
                                  << any << any << any;
        QTest::newRow("step with long tail") << Points{{0, 0}, {10, 0}, {20, 5000}, {100, 5000}} << true << -347.0
                                             << 11670.0 << 11670.0 << 20.0 << 100.0;
        QTest::newRow("flat") << Points{{0, 3000}, {40, 3000}, {100, 3000}} << false << 3000.0 << 3000.0 << any << any
                              << any;
        QTest::newRow("two points") << Points{{10, 1000}, {90, 9000}} << false << 1000.0 << 9000.0 << any << any << any;
        QTest::newRow("27 points, rising") << spread(27) << false << 800.0 << 800.0 + 26 * 180 << any << any << any;
        QTest::newRow("near the top") << Points{{0, 0}, {10, 0}, {20, 99000}, {100, 99000}} << true << any << any << any
                                      << 20.0 << 100.0;
    }
    void flags()
    {
        QFETCH(Points, points);
        QFETCH(bool, flagged);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        QFETCH(double, extreme);
        QFETCH(double, from);
        QFETCH(double, to);
        const CurveShape shape = analyzeCurve(points, computeSpline(points));
        QCOMPARE(shape.isFlagged(), flagged);
        QCOMPARE(shape.segments.size(), points.size() - 1);
        // Rounded as the warning shows them.
        // "About" these values: within ten rpm.
        if (!qIsNaN(lowest))
            QVERIFY2(qAbs(shape.lowest - lowest) < 10, qPrintable(QString::number(shape.lowest)));
        if (!qIsNaN(highest))
            QVERIFY2(qAbs(shape.highest - highest) < 10, qPrintable(QString::number(shape.highest)));
        if (!flagged)
            return;
        const SegmentReach &worst = shape.segments.at(shape.worst);
        QVERIFY(worst.flagged);
        if (!qIsNaN(extreme))
            QVERIFY2(qAbs(worst.extreme - extreme) < 10, qPrintable(QString::number(worst.extreme)));
        QCOMPARE(worst.fromDuty, from);
        QCOMPARE(worst.toDuty, to);
        QVERIFY(worst.extremeAt > from && worst.extremeAt < to);
    }

    // Rounding in a fit's coefficients is no overshoot: a piece whose
    // extreme is its own end point, or that passes a limit by a hair, is
    // not flagged; a real swing past the limit still is.
    void roundingIsNoOvershoot_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("fit");
        QTest::addColumn<bool>("flagged");
        const int monotone = int(CurveFit::Monotone), clamped = int(CurveFit::Clamped);
        QTest::newRow("monotone up to the limit") << Points{{20, 900}, {40, 2000}, {100, 100000}} << monotone << false;
        QTest::newRow("monotone, steep to the limit")
            << Points{{0, 0}, {1, 99999}, {3, 100000}, {100, 100000}} << monotone << false;
        QTest::newRow("monotone down to zero") << Points{{0, 100000}, {37, 1313}, {91, 0}} << monotone << false;
        QTest::newRow("clamped up to the limit") << Points{{20, 900}, {40, 2000}, {100, 100000}} << clamped << true;
    }
    void roundingIsNoOvershoot()
    {
        QFETCH(Points, points);
        QFETCH(int, fit);
        QFETCH(bool, flagged);
        bool ok = false;
        const QList<SplineSegment> segments = fitSegments(points, CurveFit(fit), &ok);
        QVERIFY(ok);
        const CurveShape shape = analyzeCurve(points, segments);
        QCOMPARE(shape.isFlagged(), flagged);
    }

    // A piece given its end exactly one hair above the limit: noise, not a swing.
    void hairAboveTheLimit()
    {
        const Points points{{0, 1000}, {10, 100000}};
        const double rise = (100000.0 - 1000) / 10;
        QList<SplineSegment> segments{{1000, rise + 3e-12, 0, 0}, {100000, 0, 0, 0}};
        QVERIFY(segments.at(0).valueAt(10) > 100000);
        QVERIFY(!analyzeCurve(points, segments).isFlagged());
        // A bump inside the piece that passes the limit is flagged.
        const double k = 4 * 50.0 / 100;
        segments = {{1000, rise, 0, 0}, {100000, 10 * k, -k, 0}, {100000, 0, 0, 0}};
        QVERIFY(analyzeCurve(Points{{0, 1000}, {10, 100000}, {20, 100000}}, segments).isFlagged());
    }

    // The step case dips below zero before the rise as well: both pieces are
    // flagged, each with its own extreme.
    void everyStrayingPieceFlagged()
    {
        const Points points{{0, 0}, {10, 0}, {20, 5000}, {100, 5000}};
        const CurveShape shape = analyzeCurve(points, computeSpline(points));
        QVERIFY(shape.segments.at(0).flagged);
        QVERIFY(qAbs(shape.segments.at(0).extreme + 347) < 10);
        QVERIFY(!shape.segments.at(1).flagged);
        QVERIFY(shape.segments.at(2).flagged);
    }

    // 1 % of the range is allowed beyond a piece's points, never beyond
    // 0 or maxRpm.
    void tolerance_data()
    {
        QTest::addColumn<quint32>("first"); // rpm at 0 %
        QTest::addColumn<quint32>("level"); // rpm at 10 % and 20 %
        QTest::addColumn<double>("bulge");  // the bump between 10 % and 20 %
        QTest::addColumn<bool>("flagged");
        QTest::newRow("0.9 %") << 1000u << 2000u << 9.0 << false;
        QTest::newRow("1.1 %") << 1000u << 2000u << 11.0 << true;
        QTest::newRow("below, 1.1 %") << 1000u << 2000u << -11.0 << true;
        QTest::newRow("0.5 % under the top") << 0u << 99000u << 450.0 << false;
        QTest::newRow("0.5 % over the top") << 0u << 100000u << 500.0 << true;
        QTest::newRow("0.5 % above zero") << 100000u << 1000u << -500.0 << false;
        QTest::newRow("0.5 % below zero") << 100000u << 0u << -500.0 << true;
    }
    void tolerance()
    {
        QFETCH(quint32, first);
        QFETCH(quint32, level);
        QFETCH(double, bulge);
        QFETCH(bool, flagged);
        // Hand-made pieces: a straight line to the level, then a level
        // stretch with a bump of the given height at its middle.
        const Points points{{0, first}, {10, level}, {20, level}};
        const double k = 4 * bulge / 100; // k*t*(10-t) peaks at bulge
        const double rise = (double(level) - first) / 10;
        const QList<SplineSegment> segments{
            {double(first), rise, 0, 0}, {double(level), 10 * k, -k, 0}, {double(level), 0, 0, 0}};
        const CurveShape shape = analyzeCurve(points, segments);
        QCOMPARE(shape.isFlagged(), flagged);
        QVERIFY(!shape.segments.at(0).flagged);
        QCOMPARE(shape.segments.at(1).flagged, flagged);
        if (flagged) {
            QCOMPARE(shape.worst, 1);
            QCOMPARE(shape.segments.at(1).extremeAt, 15.0);
            QVERIFY(qAbs(shape.segments.at(1).extreme - (level + bulge)) < 1e-9);
        }
    }
};

TACHRA2_CORE_TEST_MAIN(TestCurveShape)
#include "tst_curveshape.moc"
