#include "spline.h"
#include "splinegraph.h"
#include "testmain.h"

#include <QImage>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)

// The preview drawn into an image: where its dots and grid lines land.
class TestSplineGraph : public QObject
{
    Q_OBJECT

    struct Plot
    {
        QImage image;
        PlotFrame frame;
        // Widget pixel of a duty/rpm position.
        QPoint at(double duty, double rpm) const { return frame.toPixel(duty, rpm).toPoint(); }
        QRect area() const { return frame.plotArea().toRect(); }
        // Darkest grey level in a small square around p.
        int darkest(QPoint p, int radius = 1) const
        {
            int best = 255;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    best = qMin(best, qGray(image.pixel(p.x() + dx, p.y() + dy)));
            return best;
        }
    };
    static Plot draw(SplineGraph &g)
    {
        QImage img(g.size(), QImage::Format_RGB32);
        img.fill(Qt::red);
        g.render(&img);
        return {img, g.frame()};
    }
    static void fit(SplineGraph &g, const Points &points) { g.setCurve(points, computeSpline(points)); }

private slots:
    void rpmTop_data()
    {
        QTest::addColumn<quint32>("largest");
        QTest::addColumn<int>("top");
        QTest::newRow("6000") << 6000u << 7000;
        QTest::newRow("6499") << 6499u << 7000;
        QTest::newRow("6500") << 6500u << 8000;
        QTest::newRow("0") << 0u << 1000;
        QTest::newRow("20000") << 20000u << 21000;
        QTest::newRow("100000") << 100000u << 101000;
    }
    void rpmTop()
    {
        QFETCH(quint32, largest);
        QFETCH(int, top);
        SplineGraph g(nullptr, Qt::Window);
        fit(g, {{10, largest / 2}, {60, largest}});
        QCOMPARE(g.rpmTop(), top);
        QVERIFY(g.isVisible());
    }

    void horizontalGrid_data()
    {
        QTest::addColumn<quint32>("largest");
        QTest::addColumn<int>("step");
        QTest::newRow("up to 7000: every 1000") << 6000u << 1000;
        QTest::newRow("up to 21000: every 2000") << 20000u << 2000;
    }
    void horizontalGrid()
    {
        QFETCH(quint32, largest);
        QFETCH(int, step);
        SplineGraph g(nullptr, Qt::Window);
        g.resize(400, 300);
        // Flat curve far from the rows checked, at the right edge.
        fit(g, {{99, largest}, {100, largest}});
        const Plot plot = draw(g);
        const int plotGrey = qGray(g.plotColor().rgb());
        auto lineAt = [&](double rpm) {
            const int y = plot.at(0, rpm).y();
            int best = 255;
            // Between the 0 % and 10 % vertical lines.
            for (int x = plot.at(1.5, 0).x(); x < plot.at(8.5, 0).x(); ++x)
                for (int dy = -1; dy <= 0; ++dy)
                    best = qMin(best, qGray(plot.image.pixel(x, y + dy)));
            return best < plotGrey - 40;
        };
        QCOMPARE(g.frame().rpmStep(), step);
        for (int v = step; v < g.rpmTop(); v += step)
            QVERIFY2(lineAt(v), qPrintable(QString::number(v)));
        QVERIFY(!lineAt(step / 2.0));
        QVERIFY(!lineAt(step * 1.5));
    }

    void dots()
    {
        SplineGraph g(nullptr, Qt::Window);
        g.resize(400, 300);
        fit(g, {{10, 1000}, {50, 3000}});
        QCOMPARE(g.valueAt(30), 2000.0);
        QCOMPARE(g.valueAt(0), 1000.0);
        QCOMPARE(g.valueAt(100), 3000.0);
        const Plot plot = draw(g);
        // Margins in the background colour, plot area in its own.
        QCOMPARE(plot.image.pixel(3, 150), g.backgroundColor().rgb());
        QCOMPARE(plot.image.pixel(396, 296), g.backgroundColor().rgb());
        QCOMPARE(plot.image.pixel(plot.at(15, 3500)), g.plotColor().rgb());
        // Dots are solid foreground; the translucent grid never gets this dark.
        const int dark = 40;
        // Halfway at duty 30, flat below 10 and above 50.
        QVERIFY(plot.darkest(plot.at(30, 2000)) < dark);
        QVERIFY(plot.darkest(plot.at(30, 1500), 2) > dark);
        QVERIFY(plot.darkest(plot.at(30, 2500), 2) > dark);
        QVERIFY(plot.darkest(plot.at(5, 1000)) < dark);
        QVERIFY(plot.darkest(plot.at(5, 1500), 2) > dark);
        QVERIFY(plot.darkest(plot.at(75, 3000)) < dark);
        QVERIFY(plot.darkest(plot.at(75, 2500), 2) > dark);
    }

    void valueAtOnSegments_data()
    {
        QTest::addColumn<double>("duty");
        QTest::addColumn<double>("rpm");
        // The default preset's fit; between points the segment of the point below.
        QTest::newRow("first point") << 10.0 << 1274.0;
        QTest::newRow("inner point") << 25.0 << 1720.0;
        QTest::newRow("last point") << 50.0 << 6000.0;
        QTest::newRow("between 13 and 25") << 19.0 << 1380 + 41.087832 * 6 - 7.941445 * 36 + 0.573214 * 216;
        QTest::newRow("below") << 2.5 << 1274.0;
        QTest::newRow("above") << 80.0 << 6000.0;
    }
    void valueAtOnSegments()
    {
        QFETCH(double, duty);
        QFETCH(double, rpm);
        SplineGraph g(nullptr, Qt::Window);
        fit(g, {{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}});
        QVERIFY(qAbs(g.valueAt(duty) - rpm) < 1e-3);
    }

    void emptyCurve()
    {
        SplineGraph g(nullptr, Qt::Window);
        g.resize(400, 300);
        g.setCurve({}, {});
        QCOMPARE(g.valueAt(50), 0.0);
        QCOMPARE(g.rpmTop(), 1000);
        const Plot plot = draw(g);
        QCOMPARE(plot.image.pixel(plot.at(15, 900)), g.plotColor().rgb());
    }

    // The axis spans the whole fitted curve, not only the table, so the
    // swing of the step case stays in view.
    void axisCoversWholeCurve_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("template") << Points{{10, 1274}, {13, 1380}, {25, 1720}, {50, 6000}} << 0 << 7000 << false;
        QTest::newRow("step with long tail")
            << Points{{0, 0}, {10, 0}, {20, 5000}, {100, 5000}} << -1000 << 13000 << true;
        QTest::newRow("flat at zero") << Points{{0, 0}, {100, 0}} << 0 << 1000 << false;
    }
    void axisCoversWholeCurve()
    {
        QFETCH(Points, points);
        QFETCH(int, bottom);
        QFETCH(int, top);
        QFETCH(bool, flagged);
        SplineGraph g(nullptr, Qt::Window);
        g.resize(400, 300);
        fit(g, points);
        QCOMPARE(g.rpmBottom(), bottom);
        QCOMPARE(g.rpmTop(), top);
        QCOMPARE(g.shape().isFlagged(), flagged);
        const Plot plot = draw(g);
        // Every dot of the curve lands inside the plot area.
        for (double x = 0; x <= 100; x += 0.5)
            QVERIFY2(plot.frame.plotArea().adjusted(-0.5, -0.5, 0.5, 0.5).contains(plot.frame.toPixel(x, g.valueAt(x))),
                     qPrintable(QString::number(x)));
        if (!flagged)
            return;
        // The highest dot of the swing is drawn, in the warning colour.
        const SegmentReach &worst = g.shape().segments.at(g.shape().worst);
        const QPoint peak = plot.at(qRound(worst.extremeAt * 2) / 2.0, g.valueAt(qRound(worst.extremeAt * 2) / 2.0));
        QVERIFY(qGray(plot.image.pixel(peak)) < qGray(g.plotColor().rgb()) - 40);
        const QColor hit = plot.image.pixel(peak);
        QVERIFY2(hit.red() > hit.green() + 60, qPrintable(hit.name()));
    }

    // Straying pieces get a band behind them; the rest of the area does not.
    void warningBand()
    {
        SplineGraph g(nullptr, Qt::Window);
        g.resize(400, 300);
        fit(g, {{0, 0}, {10, 0}, {20, 5000}, {100, 5000}});
        const Plot plot = draw(g);
        const QColor plain = g.plotColor();
        auto tinted = [&](double duty) {
            const QColor c = plot.image.pixel(plot.at(duty, 2500));
            return c.red() > c.green() + 10;
        };
        QVERIFY(tinted(5));   // dips below 0
        QVERIFY(!tinted(15)); // the rise itself stays between its points
        QCOMPARE(QColor(plot.image.pixel(plot.at(15, 2500))), plain);
        QVERIFY(tinted(55)); // swings above 5000
    }

    // The table's points are marked with rings on the curve.
    void pointsMarked()
    {
        SplineGraph g(nullptr, Qt::Window);
        g.resize(400, 300);
        fit(g, {{10, 1000}, {50, 3000}});
        const Plot plot = draw(g);
        for (const QPoint c : {plot.at(10, 1000), plot.at(50, 3000)}) {
            // The ring passes 4 to 5 pixels from the point, off the grid
            // lines through it and away from the curve, which is flat there.
            QVERIFY(plot.darkest(c + QPoint(3, -3), 1) < 100);
            QVERIFY(plot.darkest(c + QPoint(7, -7), 1) > 150);
        }
    }

    // Values beside the rpm grid lines and below the duty grid lines, and
    // nothing in between.
    void axisValues()
    {
        SplineGraph g(nullptr, Qt::Window);
        // Wide and tall enough for every value with any font.
        g.resize(640, 480);
        fit(g, {{10, 1000}, {50, 6000}});
        const Plot plot = draw(g);
        const QRect area = plot.area();
        auto inkIn = [&](const QRect &r) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (qGray(plot.image.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        const int step = g.frame().rpmStep();
        for (int v = 0; v <= g.rpmTop(); v += step) {
            const int y = plot.at(0, v).y();
            // Right of the rpm title, which runs along the left edge.
            const int left = qCeil(g.frame().rpmTitleRect().right()) + 2;
            QVERIFY2(inkIn(QRect(QPoint(left, y - 3), QPoint(area.left() - 3, y + 3))), qPrintable(QString::number(v)));
            const int between = plot.at(0, v + step / 2.0).y();
            if (v + step <= g.rpmTop())
                QVERIFY(!inkIn(QRect(QPoint(left, between - 2), QPoint(area.left() - 3, between + 2))));
        }
        // Above the duty title, which runs under the values.
        const int valuesEnd = qFloor(g.frame().dutyTitleRect().top()) - 1;
        for (int d = 0; d <= 100; d += 10) {
            const int x = plot.at(d, 0).x();
            QVERIFY2(inkIn(QRect(QPoint(x - 2, area.bottom() + 3), QPoint(x + 2, valuesEnd))),
                     qPrintable(QString::number(d)));
            if (d < 100) {
                const int between = plot.at(d + 5, 0).x();
                QVERIFY(!inkIn(QRect(QPoint(between - 1, area.bottom() + 3), QPoint(between + 1, valuesEnd))));
            }
        }
        // Both titles are drawn where the frame keeps room for them.
        QVERIFY(inkIn(g.frame().dutyTitleRect().toRect()));
        QVERIFY(inkIn(g.frame().rpmTitleRect().toRect()));
    }

    // A small plot thins its values out rather than letting them collide.
    void crowdedValuesThinOut()
    {
        SplineGraph g(nullptr, Qt::Window);
        g.resize(180, 120);
        fit(g, {{10, 1000}, {50, 6000}});
        const Plot plot = draw(g);
        const QRect area = plot.area();
        // Columns with ink below the axis: the gaps between labels.
        QList<bool> ink;
        for (int x = 0; x < g.width(); ++x) {
            bool any = false;
            for (int y = area.bottom() + 3; y < g.frame().dutyTitleRect().top(); ++y)
                any |= qGray(plot.image.pixel(x, y)) < 128;
            ink << any;
        }
        int runs = 0;
        for (int x = 1; x < ink.size(); ++x)
            runs += ink.at(x) && !ink.at(x - 1);
        QVERIFY2(runs < 11, qPrintable(QString::number(runs)));
        QVERIFY(runs >= 2); // 0 and 100 at least
    }

    void escapeAndCloseOnlyHide()
    {
        QWidget owner;
        auto *g = new SplineGraph(&owner, Qt::Window);
        QPointer<SplineGraph> guard(g);
        fit(*g, {{10, 1000}, {50, 3000}});
        QVERIFY(g->isVisible());
        QTest::keyClick(g, Qt::Key_Escape);
        QVERIFY(!g->isVisible());
        fit(*g, {{10, 1000}, {50, 3000}});
        QVERIFY(g->isVisible());
        QVERIFY(!g->close());
        QVERIFY(!g->isVisible());
        QVERIFY(guard);
        fit(*g, {{10, 1000}, {50, 3000}});
        QTest::keyClick(g, Qt::Key_A);
        QVERIFY(g->isVisible());
    }
};

TACHRA2_TEST_MAIN(TestSplineGraph)
#include "tst_splinegraph.moc"
