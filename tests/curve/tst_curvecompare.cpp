// The one comparison of a curve read back with the one written, that the
// console's verify and tachra2-cli's share: what a device keeping 32-bit
// floats reports passes, a real difference is caught and named.
#include "curvecompare.h"
#include "testmain.h"

#include <cmath>

using Segments = QList<SplineSegment>;
// Needed for the list to travel as a data column and come back through QFETCH.
Q_DECLARE_METATYPE(Segments)

namespace {

// A coefficient as the six-decimal text on the wire turns it back into.
double onWire(double v)
{
    // Formatting rounds to six decimals, so 1.2345678 becomes 1.234568. Any comparison has to
    // accept that loss.
    return QString::number(v, 'f', 6).toDouble();
}

// What a device that stores the wire's value as a float reports.
double asFloat(double v)
{
    // Goes over the wire twice, with the narrowing to float in between. Near 21.6 neighbouring
    // floats lie about 0.0000019 apart, enough to change the sixth decimal; near 6000 the gap is
    // about 0.0005.
    return onWire(double(float(onWire(v))));
}

const QList<CurvePoint> points{{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}};
// One segment per point in the same order, with a equal to the speed of its point.
const Segments segments{{1274, 0, 21.637389, -3.286537},
                        {1380, 41.087832, -7.941445, 0.573214},
                        {1720, 98.121678, 12.694266, -0.390845},
                        {6000, 0, -16.619133, 0}};

} // namespace

class TestCurveCompare : public QObject
{
    Q_OBJECT

private slots:
    void compare_data()
    {
        QTest::addColumn<QList<CurvePoint>>("readPoints");
        QTest::addColumn<Segments>("readSegments");
        // The kind is carried as a plain int, so the enum needs no metatype of its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        Segments floats;
        for (const SplineSegment &s : segments)
            floats.append({asFloat(s.a), asFloat(s.b), asFloat(s.c), asFloat(s.d)});
        QTest::newRow("as written") << points << segments << int(CurveDifference::None) << -1 << QString();
        QTest::newRow("kept as 32-bit floats") << points << floats << int(CurveDifference::None) << -1 << QString();
        Segments offC = segments;
        // Turns -7.941445 into -7.931445. The index stays 1, while the message counts from one and
        // says point 2.
        offC[1].c += 0.01;
        QTest::newRow("0.01 in one coefficient")
            << points << offC << int(CurveDifference::C) << 1
            << "Point 2 (duty 13 %): coefficient c was written as -7.941445, the device reads back -7.931445.";
        // Starts from the float values and shifts a of the last segment, so a real error must
        // stand out from float rounding. 6000 is exact as a float, and 0.01 is some twenty times
        // the spacing there.
        Segments offD = floats;
        offD[3].a += 0.01;
        QTest::newRow("0.01 in the largest one, from floats")
            << points << offD << int(CurveDifference::A) << 3
            << "Point 4 (duty 50 %): coefficient a was written as 6000.000000, the device reads back 6000.010000.";
        QList<CurvePoint> duty = points;
        duty[2].duty = 26;
        QTest::newRow("a duty") << duty << segments << int(CurveDifference::Duty) << 2
                                << "Point 3: duty 25 % was written, the device reads back 26 %.";
        // Index 3 is the first written point with no counterpart, so the message can still give
        // its duty, 50, from the written side.
        QTest::newRow("a point missing") << points.mid(0, 3) << segments.mid(0, 3) << int(CurveDifference::Missing) << 3
                                         << "Point 4 (duty 50 %) was written, the device does not report it.";
        // Here the index equals the number of points written, and the duty in the message has to
        // come from the device's list.
        QTest::newRow("an extra point") << (points + QList<CurvePoint>{{90, 7000}})
                                        << (segments + Segments{{7000, 0, 0, 0}}) << int(CurveDifference::Extra) << 4
                                        << "The device reports a point 5 (duty 90 %) that was not written.";
        // Not a number must count as a difference although no subtraction yields a usable gap. The
        // text prints it as nan.
        Segments nan = segments;
        nan[0].b = qQNaN();
        QTest::newRow("not a number") << points << nan << int(CurveDifference::B) << 0
                                      << "Point 1 (duty 10 %): coefficient b was written as 0.000000, the device "
                                         "reads back nan.";
    }
    void compare()
    {
        QFETCH(QList<CurvePoint>, readPoints);
        QFETCH(Segments, readSegments);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, text);
        const CurveDifference d = compareCurves(points, segments, readPoints, readSegments);
        QCOMPARE(int(d.kind), kind);
        QCOMPARE(d.index, index);
        QCOMPARE(d.text(), text);
        // The short form must agree with the full comparison on the index, including -1 for no
        // difference.
        QCOMPARE(firstCurveDifference(points, segments, readPoints, readSegments), index);
    }

    // The very case of a device on the bench.
    void floatReadBack()
    {
        // QCOMPARE allows doubles a relative error of only about 1e-12, so it does tell these
        // neighbouring sixth decimals apart.
        QCOMPARE(asFloat(21.637389), 21.637388);
        // A gap of 0.000001 passes as rounding, while the 0.01 on the next line does not.
        QVERIFY(sameCoefficient(21.637389, 21.637388));
        QVERIFY(!sameCoefficient(21.637389, 21.647389));
    }
};

TACHRA2_CORE_TEST_MAIN(TestCurveCompare)
#include "tst_curvecompare.moc"
