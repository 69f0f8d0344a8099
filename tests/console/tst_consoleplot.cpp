#include "consolerig.h"

#include "curveediting.h"
#include "curvehistory.h"
#include "curveplot.h"

#include <QCheckBox>
#include <QTimer>
#include <QUndoStack>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)

// The plot on the Config page of the console window, used as a user uses
// it: real mouse and key events through the window, against the simulated
// fan emulator.
class TestConsolePlot : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;
    const Points issueCurve{{20, 900}, {40, 2000}, {80, 4200}};

    Points table() const { return rig->win->curveModel()->points(); }
    CurvePlot *plot() const { return rig->child<CurvePlot>("curvePlot"); }
    QAction *undo() const { return rig->action("actionUndo"); }
    QWindow *handle() const { return rig->win->windowHandle(); }
    QPoint inWindow(QPointF p) const { return plot()->mapTo(rig->win.get(), p.toPoint()); }
    void press(QPointF p) { QTest::mousePress(handle(), Qt::LeftButton, {}, inWindow(p)); }
    void moveTo(QPointF p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseEvent(QTest::MouseMove, handle(), Qt::NoButton, mods, inWindow(p));
    }
    void release(QPointF p) { QTest::mouseRelease(handle(), Qt::LeftButton, {}, inWindow(p)); }
    // The rpm one pixel of the frame stands for.
    static double rpmPerPixel(const PlotFrame &f) { return (f.rpmTop() - f.rpmBottom()) / f.plotArea().height(); }
    static bool sameFrame(const PlotFrame &a, const PlotFrame &b)
    {
        return a.rpmTop() == b.rpmTop() && a.rpmBottom() == b.rpmBottom() && a.plotArea() == b.plotArea();
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        rig.reset(new ConsoleRig);
        QVERIFY(rig->startOnConfigPage());
        rig->win->applyPoints(issueCurve);
        QCOMPARE(table(), issueCurve);
    }
    void cleanup() { rig.reset(); }

    // Moving right at one height keeps the rpm under the pointer, although
    // the fit (and the curve's top) change on the way: the frame stays as it
    // was at the press and takes in the new curve after the release.
    void dragAlongKeepsTheHeight()
    {
        CurvePlot *p = plot();
        const PlotFrame atPress = p->frame();
        const QPointF from = p->pointPixel(1);
        press(from);
        QVERIFY(p->isDragging());
        const double tolerance = rpmPerPixel(atPress) + 1;
        for (double duty = 41; duty <= 79; duty += 1) {
            const QPointF at(atPress.toPixel(duty, 0).x(), from.y());
            moveTo(at);
            const CurvePoint got = table().at(1);
            // Short of the neighbour at 80 %.
            QCOMPARE(got.duty, quint32(std::min(79L, std::lround(atPress.dutyAt(at.toPoint().x())))));
            QVERIFY2(qAbs(double(got.rpm) - atPress.rpmAt(from.toPoint().y())) <= tolerance,
                     qPrintable(QString("%1 rpm at %2 %").arg(got.rpm).arg(got.duty)));
            QVERIFY(sameFrame(p->frame(), atPress));
        }
        // Past the neighbour the duty stops short of it.
        moveTo(QPointF(atPress.toPixel(90, 0).x(), from.y()));
        QCOMPARE(table().at(1).duty, 79u);
        release(QPointF(atPress.toPixel(90, 0).x(), from.y()));
        QVERIFY(!p->isDragging());
        QCOMPARE(undo()->text(), QString("&Undo Move Point"));
    }

    // The 80 % point dragged up with x fixed: the duty never changes, the
    // rpm follows the pointer, and above the plot it stops at the top edge
    // however the pointer jiggles there.
    void dragUpStopsAtTheEdge()
    {
        CurvePlot *p = plot();
        const PlotFrame atPress = p->frame();
        const QPointF from = p->pointPixel(2);
        press(from);
        QVERIFY(p->isDragging());
        const double tolerance = rpmPerPixel(atPress) + 1;
        QPointF at = from;
        while (at.y() > atPress.plotArea().top() + 3) {
            at.ry() -= 3;
            moveTo(at);
            const CurvePoint got = table().at(2);
            QCOMPARE(got.duty, 80u);
            QVERIFY2(qAbs(double(got.rpm) - atPress.rpmAt(at.toPoint().y())) <= tolerance,
                     qPrintable(QString("%1 rpm at y %2").arg(got.rpm).arg(at.y())));
            QVERIFY(sameFrame(p->frame(), atPress));
        }
        for (int jiggle = 0; jiggle < 20; ++jiggle) {
            moveTo(QPointF(from.x(), atPress.plotArea().top() - 20 - jiggle % 2));
            QCOMPARE(table().at(2), (CurvePoint{80, quint32(atPress.rpmTop())}));
        }
        moveTo(QPointF(from.x(), atPress.plotArea().bottom() + 40));
        QCOMPARE(table().at(2), (CurvePoint{80, quint32(std::max(0, atPress.rpmBottom()))}));
        moveTo(QPointF(from.x(), -200));
        release(QPointF(from.x(), -200));
        QCOMPARE(table().at(2), (CurvePoint{80, quint32(atPress.rpmTop())}));
        // Released, the axis takes in the new curve.
        QVERIFY(p->frame().rpmTop() > atPress.rpmTop());
        QCOMPARE(rig->win->editing()->history()->stack()->undoText(), QString("Move Point"));
    }

    // A box that opens while the button is held swallows the release: the
    // drag ends with it, moving without a button afterwards moves nothing,
    // and the drag is one step that undo takes back.
    void boxDuringADrag()
    {
        CurvePlot *p = plot();
        const QPointF from = p->pointPixel(1);
        press(from);
        const QPointF to = from + QPointF(0, -30);
        moveTo(to);
        QVERIFY(p->isDragging());
        const Points dragged = table();
        QVERIFY(dragged != issueCurve);
        // The release arrives while the box is up, so the window never sees it.
        QTimer::singleShot(0, rig->win.get(), [this, to] {
            QTimer::singleShot(20, rig->win.get(), [this, to] { release(to); });
            QMessageBox::warning(rig->win.get(), "Device Error", "The device did not answer");
        });
        rig->boxes.press(QMessageBox::Ok);
        QVERIFY(rig->boxes.waitForBoxes(1));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(!p->isDragging());
        moveTo(to + QPointF(0, 40));
        moveTo(to + QPointF(25, 60));
        QCOMPARE(table(), dragged);
        QVERIFY(undo()->isEnabled());
        QCOMPARE(undo()->text(), QString("&Undo Move Point"));
        undo()->trigger();
        QCOMPARE(table(), issueCurve);
    }

    // Escape during a drag puts the point back and leaves no step; the
    // plot losing focus ends the drag where the point is.
    void dragEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("focus lost") << "focus";
    }
    void dragEnds()
    {
        QFETCH(QString, how);
        CurvePlot *p = plot();
        auto *history = rig->win->editing()->history();
        const int steps = history->stack()->count();
        const QPointF from = p->pointPixel(1);
        press(from);
        const QPointF to = from + QPointF(10, -25);
        moveTo(to);
        const Points dragged = table();
        QVERIFY(dragged != issueCurve);
        if (how == "escape") {
            QTest::keyClick(handle(), Qt::Key_Escape);
        } else {
            rig->child<QCheckBox>("cfgMonotoneCheck")->setFocus();
        }
        QVERIFY(!p->isDragging());
        release(to + QPointF(5, 5));
        moveTo(to + QPointF(20, 30));
        if (how == "escape") {
            QCOMPARE(table(), issueCurve);
            QCOMPARE(history->stack()->count(), steps);
        } else {
            QCOMPARE(table(), dragged);
            QCOMPARE(history->stack()->count(), steps + 1);
            QCOMPARE(history->stack()->undoText(), QString("Move Point"));
        }
    }

    // The monotone fit reaches the limit exactly at its last point; rounding
    // there is no overshoot: nothing asked, nothing shaded.
    void monotoneAtTheLimit()
    {
        rig->child<QCheckBox>("cfgMonotoneCheck")->click();
        QCOMPARE(plot()->fit(), CurveFit::Monotone);
        rig->win->applyPoints({{20, 900}, {40, 2000}, {100, 100000}});
        QVERIFY(!plot()->shape().isFlagged());
        for (const SegmentReach &r : plot()->shape().segments)
            QVERIFY(!r.flagged);
        QSignalSpy written(&rig->dev, &FanDevice::curveWritten);
        rig->button("cfgWriteButton")->click();
        QVERIFY(written.wait(3000));
        QCOMPARE(rig->boxes.count(), 0);
        QTRY_VERIFY(rig->messages.contains("Config written"));
    }
};

TACHRA2_TEST_MAIN(TestConsolePlot)
#include "tst_consoleplot.moc"
