/*
 * Checks the validation a curve passes before it is fitted, both as plain functions and through
 * the calls that show a message box. Each row of the table gives a set of points with the expected
 * outcome. checks() runs it through fitCurvePoints and checkCurvePoints, then puts it into an
 * RPMCurveModel for collectPoints and prepareCurve, where BoxAnswerer answers and records the
 * boxes. The windowed path must reach the same verdict and text as the plain one. A last test
 * looks at the translation of the messages.
 */
#include "boxanswerer.h"
#include "contexttagger.h"
#include "curvecheck.h"
#include "pointcheck.h"
#include "rpmcurvemodel.h"
#include "spline.h"
#include "testmain.h"

#include <QWidget>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(CurveProblem)

namespace {

// Expects an empty model: rows are added at the end, but the points are written from row 0. A
// QVERIFY that fails here leaves only this helper, and the caller carries on with the test marked
// as failed.
void fill(RPMCurveModel &model, const Points &points)
{
    model.insertRows(model.rowCount(), points.size());
    for (int i = 0; i < points.size(); ++i)
        QVERIFY(model.setPoint(i, points[i]));
}

// Gives n rows with distinct, rising duties in steps of 3. Even 28 rows end at duty 81, so the
// number of points is the only thing that can be refused.
Points ramp(int n)
{
    Points p;
    for (int i = 0; i < n; ++i)
        p.append({quint32(i * 3), quint32(1000 + i * 150)});
    return p;
}

} // namespace

class tst_CurveCheck : public QObject
{
    Q_OBJECT
private slots:
    void checks_data();
    void checks();
    void messagesUseConsoleContext();
};

void tst_CurveCheck::checks_data()
{
    QTest::addColumn<Points>("rows");
    // collects is the verdict of the basic checks, prepares that of the whole way to a fitted
    // curve. They differ only for the row with 28 points.
    QTest::addColumn<bool>("collects");
    QTest::addColumn<bool>("prepares");
    QTest::addColumn<QString>("message"); // the one warning shown, if any
    QTest::addColumn<CurveProblem>("problem");

    using P = CurveProblem;
    QTest::newRow("empty table") << Points() << false << false << "Please specify at least 2 points" << P::TooFewPoints;
    QTest::newRow("one row") << Points{{10, 1000}} << false << false << "Please specify at least 2 points"
                             << P::TooFewPoints;
    // Order is no error: the points are sorted by duty on the way out.
    QTest::newRow("unsorted pair") << Points{{50, 6000}, {10, 1274}} << true << true << "" << P::None;
    QTest::newRow("template") << Points{{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}} << true << true << ""
                              << P::None;
    QTest::newRow("duty repeats") << Points{{10, 1000}, {20, 2000}, {10, 3000}} << false << false
                                  << "Duplicate duty value 10" << P::DuplicateDuty;
    // Reading down the table, 70 repeats in the third row and 30 only in the fourth, so 70 is
    // named. A search over sorted duties would name 30.
    QTest::newRow("first repeat named") << Points{{30, 1}, {70, 2}, {70, 3}, {30, 4}} << false << false
                                        << "Duplicate duty value 70" << P::DuplicateDuty;
    QTest::newRow("zero rows repeat") << Points{{0, 0}, {0, 0}} << false << false << "Duplicate duty value 0"
                                      << P::DuplicateDuty;
    QTest::newRow("27 points") << ramp(maxPoints) << true << true << "" << P::None;
    // One point over the limit still collects, since the limit is checked only when the curve is
    // prepared for the device.
    QTest::newRow("28 points") << ramp(maxPoints + 1) << true << false << "Too many points: the device holds at most 27"
                               << P::TooManyPoints;
}

void tst_CurveCheck::checks()
{
    QFETCH(Points, rows);
    QFETCH(bool, collects);
    QFETCH(bool, prepares);
    QFETCH(QString, message);
    QFETCH(CurveProblem, problem);

    // The checks without a window: the code and the text the box shows.
    const CurveCheck pure = fitCurvePoints(rows);
    QCOMPARE(pure.problem, problem);
    QCOMPARE(pure.ok(), prepares);
    QCOMPARE(pure.text, message);
    QCOMPARE(checkCurvePoints(rows).ok(), collects);

    RPMCurveModel model;
    fill(model, rows);
    QWidget window;
    // The expected output for rows that pass, which hold no duty twice and so have just one sorted
    // order.
    Points sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CurvePoint &l, const CurvePoint &r) { return l.duty < r.duty; });

    {
        // The block ends this answerer before the next one is made, so each count covers a single
        // call.
        BoxAnswerer boxes;
        boxes.press(QMessageBox::Ok);
        // Starts as the opposite of the expected value, so the comparison fails if collectPoints
        // never writes it.
        bool ok = !collects;
        const Points got = collectPoints(model, &window, &ok);
        QCOMPARE(ok, collects);
        QCOMPARE(got, collects ? sorted : Points());
        QCOMPARE(boxes.count(), collects ? 0 : 1);
    }

    BoxAnswerer boxes;
    boxes.press(QMessageBox::Ok);
    // Both lists start with leftovers, so finding them empty after a refusal proves that
    // prepareCurve cleared them.
    Points points{{1, 1}};
    QList<SplineSegment> segments{{1, 2, 3, 4}};
    QCOMPARE(prepareCurve(model, &window, &points, &segments), prepares);
    if (prepares) {
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(points, sorted);
        // The fit must be made from the sorted points; a spline over the table's own order would
        // give other coefficients for the unsorted row.
        const QList<SplineSegment> fit = computeSpline(sorted);
        QCOMPARE(segments.size(), fit.size());
        for (int i = 0; i < fit.size(); ++i) {
            QCOMPARE(segments[i].a, fit[i].a);
            QCOMPARE(segments[i].c, fit[i].c);
        }
    } else {
        // Nothing stale is left behind for a write to pick up.
        QVERIFY(points.isEmpty());
        QVERIFY(segments.isEmpty());
        QCOMPARE(boxes.count(), 1);
        const BoxAnswerer::Box box = boxes.last();
        QCOMPARE(box.title, QStringLiteral("Invalid Data"));
        QCOMPARE(box.text, message);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QStringList{"OK"});
    }
    // Validation never touches the table.
    QCOMPARE(model.points(), rows);
    // The out-parameters are optional.
    BoxAnswerer quiet;
    // Leaving out the window and both lists must not change the verdict.
    QCOMPARE(prepareCurve(model, nullptr, nullptr, nullptr), prepares);
}

void tst_CurveCheck::messagesUseConsoleContext()
{
    RPMCurveModel model;
    // Two rows with the same duty are enough to be refused, with a message that carries a number.
    fill(model, {{10, 1}, {10, 2}});
    ContextTagger tagger;
    // The translator is in place only during the call and is taken out again before the results
    // are compared.
    QCoreApplication::installTranslator(&tagger);
    BoxAnswerer boxes;
    boxes.press(QMessageBox::Ok);
    QVERIFY(!prepareCurve(model, nullptr, nullptr, nullptr));
    QCoreApplication::removeTranslator(&tagger);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("[NVTachRA] Invalid Data"));
    // The number is filled in after the tagged text, so the message reads "[NVTachRA] Duplicate
    // duty value 10". Title and text must both have gone through the translator.
    QCOMPARE(boxes.last().text, QStringLiteral("[NVTachRA] Duplicate duty value %1").arg(10));
}

TACHRA2_TEST_MAIN(tst_CurveCheck)
#include "tst_curvecheck.moc"
