/*
 * Tests the measures behind the curve plot without painting anything. niceStep turns a wanted
 * spacing into a round one, PlotFrame uses such steps for its rpm grid and sets aside room for
 * values and titles, and placeReadOut finds a spot for the box beside the pointer. Pixel checks
 * use the metrics of the default font, so they compare with font sizes rather than with fixed
 * numbers.
 */
#include "nicestep.h"
#include "plotframe.h"
#include "readoutplacement.h"
#include "testmain.h"

#include <QFont>
#include <QFontMetrics>

// The plot's frame: grid steps a reader can add up, room for the values and
// the axis titles.
class TestPlotFrame : public QObject
{
    Q_OBJECT

    static bool isNice(int step)
    {
        // Strips trailing zeros, so 20000 becomes 2 and passes while 25000 becomes 25 and does
        // not. The step must not be 0, which would never leave the loop; rpmSteps compares it with
        // its expected value first.
        while (step % 10 == 0)
            step /= 10;
        return step == 1 || step == 2 || step == 5;
    }

private slots:
    void niceSteps_data()
    {
        QTest::addColumn<double>("atLeast");
        QTest::addColumn<double>("step");
        QTest::newRow("1") << 1.0 << 1.0;
        // Steps are rounded up, never to the nearest: just over 1 already needs 2, and 2.1 needs
        // 5.
        QTest::newRow("a hair above 1") << 1.0001 << 2.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2") << 2.0 << 2.0;
        QTest::newRow("2.1") << 2.1 << 5.0;
        QTest::newRow("5") << 5.0 << 5.0;
        QTest::newRow("5.5") << 5.5 << 10.0;
        QTest::newRow("9.99") << 9.99 << 10.0;
        QTest::newRow("0.3") << 0.3 << 0.5;
        QTest::newRow("0.01") << 0.01 << 0.01;
        QTest::newRow("1000") << 1000.0 << 1000.0;
        QTest::newRow("1750") << 1750.0 << 2000.0;
        QTest::newRow("2040 (was 2,040)") << 2040.0 << 5000.0;
        QTest::newRow("17000") << 17000.0 << 20000.0;
        QTest::newRow("20400 (was 20,400)") << 20400.0 << 50000.0;
        QTest::newRow("2800 (was 2,800)") << 2800.0 << 5000.0;
        // Zero, negative and undefined requests fall back to 1, and an infinite one gives a large
        // finite step, so a caller always has a step it can count with.
        QTest::newRow("zero") << 0.0 << 1.0;
        QTest::newRow("negative") << -40.0 << 1.0;
        QTest::newRow("not a number") << qQNaN() << 1.0;
        QTest::newRow("infinite") << qInf() << 1e300;
    }
    void niceSteps()
    {
        QFETCH(double, atLeast);
        QFETCH(double, step);
        const double got = niceStep(atLeast);
        // The tolerance is relative to the step, because values such as 0.01 have no exact binary
        // form.
        QVERIFY2(qAbs(got - step) <= step * 1e-9, qPrintable(QString::number(got, 'g', 17)));
    }

    // The rpm grid of the axis: nice, at least 1000, at most 12 lines, and
    // in a laid-out frame every value has room beside its line.
    void rpmSteps_data()
    {
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("height"); // of the widget; 0: not laid out
        QTest::addColumn<int>("step");
        QTest::newRow("up to 7000") << 0 << 7000 << 0 << 1000;
        // 21000 / 12 = 1750, and the next nice step is 2000. For 29000 the quotient is about 2417,
        // which needs 5000.
        QTest::newRow("up to 21000") << 0 << 21000 << 0 << 2000;
        QTest::newRow("up to 29000") << 0 << 29000 << 0 << 5000;
        QTest::newRow("-103000 to 101000") << -103000 << 101000 << 0 << 20000;
        QTest::newRow("up to 101000") << 0 << 101000 << 0 << 10000;
        QTest::newRow("up to 2000") << 0 << 2000 << 0 << 1000;
        QTest::newRow("up to 21000, 600 px") << 0 << 21000 << 600 << 2000;
        // At this height steps of 2000 would sit closer than a line of text, so the grid has to
        // get coarser.
        QTest::newRow("up to 21000, 120 px") << 0 << 21000 << 120 << 10000;
    }
    void rpmSteps()
    {
        QFETCH(int, bottom);
        QFETCH(int, top);
        QFETCH(int, height);
        QFETCH(int, step);
        PlotFrame f;
        f.setRpmAxis(bottom, top);
        // The axis is set before the layout, and the step is read after both, since the height
        // given to layout can widen it.
        const QFontMetrics fm{QFont()};
        if (height > 0)
            f.layout(QRect(0, 0, 400, height), fm);
        QCOMPARE(f.rpmStep(), step);
        QVERIFY(isNice(f.rpmStep()));
        const QList<int> ticks = f.rpmTicks();
        // Twelve steps have up to 13 ticks when both ends are counted.
        QVERIFY(ticks.size() <= 13);
        // Starts at 1 because each tick is compared with the one before. Pixel y grows downwards,
        // so the lower rpm has the larger y and the difference is the gap a value's text must fit
        // into.
        for (int i = 1; i < ticks.size(); ++i) {
            QCOMPARE(ticks.at(i) - ticks.at(i - 1), step);
            QCOMPARE(ticks.at(i) % step, 0);
            if (height > 0)
                QVERIFY(f.toPixel(0, ticks.at(i - 1)).y() - f.toPixel(0, ticks.at(i)).y() >= fm.height());
        }
    }

    // The titles sit outside the plot area, inside the widget: the duty
    // title under the duty values, the rpm title left of the rpm values.
    void titlesHaveRoom()
    {
        PlotFrame f;
        f.setRpmSpan(0, 6000);
        const QFontMetrics fm{QFont()};
        const QRect widget(0, 0, 400, 300);
        f.layout(widget, fm);
        const QRectF area = f.plotArea();
        QCOMPARE(PlotFrame::dutyTitle(), QString("Duty, %"));
        QCOMPARE(PlotFrame::rpmTitle(), QString("Speed, rpm"));
        QVERIFY(QRectF(widget).contains(f.dutyTitleRect()));
        QVERIFY(QRectF(widget).contains(f.rpmTitleRect()));
        // One line of text has to fit between the plot area and the title, for the duty values.
        QVERIFY(f.dutyTitleRect().top() >= area.bottom() + fm.height());
        // 7000 is measured as the locale writes it, so a group separator counts towards the width.
        QVERIFY(f.rpmTitleRect().right() + fm.horizontalAdvance(QLocale().toString(7000)) < area.left());
        QVERIFY(f.dutyTitleRect().width() >= fm.horizontalAdvance(PlotFrame::dutyTitle()));
        // The text's length is compared with the height of the rectangle, as this title runs along
        // the vertical axis.
        QVERIFY(f.rpmTitleRect().height() >= fm.horizontalAdvance(PlotFrame::rpmTitle()));
    }

    // The read-out beside the pointer: above right where there is room,
    // else the next corner that stays inside and keeps what must be seen
    // clear; every other point too if one can.
    void readOutPlacement_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QList<QRectF>>("mustClear");
        QTest::addColumn<QList<QRectF>>("ratherClear");
        QTest::addColumn<QRectF>("expected");
        const QList<QRectF> none;
        // The box is 80 by 20 and keeps 14 from the pointer: x = 100 + 14 = 114, y = 100 - 14 - 20
        // = 66.
        QTest::newRow("room above right") << QPointF(100, 100) << none << none << QRectF(114, 66, 80, 20);
        // x would be 304, so the box is pushed back to 300 - 80 = 220. It still ends at y = 86,
        // above the marked point, so the corner is kept.
        QTest::newRow("at the right edge: moved in")
            << QPointF(290, 100) << QList<QRectF>{QRectF(285, 95, 10, 10)} << none << QRectF(220, 66, 80, 20);
        QTest::newRow("at the top: moved in")
            << QPointF(100, 5) << QList<QRectF>{QRectF(95, 0, 10, 10)} << none << QRectF(114, 0, 80, 20);
        // Pushed in from both edges, the box would cover the marked point, so it goes below
        // instead: y = 5 + 14 = 19.
        QTest::newRow("in the top right corner: below")
            << QPointF(295, 5) << QList<QRectF>{QRectF(270, 0, 30, 15)} << none << QRectF(220, 19, 80, 20);
        // Above right is taken by the point, so above left is next: x = 100 - 14 - 80 = 6.
        QTest::newRow("a point above right must stay clear")
            << QPointF(100, 100) << QList<QRectF>{QRectF(120, 70, 10, 10)} << none << QRectF(6, 66, 80, 20);
        QTest::newRow("another point, kept clear too")
            << QPointF(100, 100) << none << QList<QRectF>{QRectF(150, 70, 10, 10)} << QRectF(6, 66, 80, 20);
        // With the whole area to be kept clear no corner qualifies, and the box still has to
        // appear somewhere.
        QTest::newRow("no corner clear: the first")
            << QPointF(100, 100) << QList<QRectF>{QRectF(0, 0, 300, 200)} << none << QRectF(114, 66, 80, 20);
    }
    void readOutPlacement()
    {
        QFETCH(QPointF, pointer);
        QFETCH(QList<QRectF>, mustClear);
        QFETCH(QList<QRectF>, ratherClear);
        QFETCH(QRectF, expected);
        const QRectF bounds(0, 0, 300, 200);
        const QRectF box = placeReadOut(QSizeF(80, 20), pointer, bounds, mustClear, ratherClear);
        QCOMPARE(box, expected);
        QVERIFY(bounds.contains(box));
    }
};

TACHRA2_TEST_MAIN(TestPlotFrame)
#include "tst_plotframe.moc"
