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
        int W, H, top;
        // Widget pixel of a duty/rpm position.
        QPoint at(double duty, double rpm) const
        {
            return QPoint(qRound(10 + duty * W / 100.0), qRound(10 + H - rpm * H / top));
        }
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
        return {img, g.width() - 20, g.height() - 20, g.rpmTop()};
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
        QTest::newRow("up to 21000: every 2100") << 20000u << 2100;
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
            for (int x = 15; x < 40; ++x) // between the 0 % and 10 % vertical lines
                for (int dy = -1; dy <= 0; ++dy)
                    best = qMin(best, qGray(plot.image.pixel(x, y + dy)));
            return best < plotGrey - 40;
        };
        for (int v = step; v < plot.top; v += step)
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
        QCOMPARE(plot.image.pixel(60, 30), g.plotColor().rgb());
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
        QCOMPARE(plot.image.pixel(60, 30), g.plotColor().rgb());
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
