#include "boxanswerer.h"
#include "curvehistory.h"
#include "curveplot.h"
#include "plotpainter.h"
#include "rpmcurvemodel.h"
#include "testmain.h"

#include <QAccessible>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)

// The editable plot with real mouse and key events, through the window
// system interface as a user's would arrive.
class TestCurvePlot : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    RPMCurveModel *model = nullptr;
    CurveHistory *history = nullptr;
    CurvePlot *plot = nullptr;
    QTableView *table = nullptr;

    void fill(const Points &points)
    {
        model->removeRows(0, model->rowCount());
        model->insertRows(0, points.size());
        for (int i = 0; i < points.size(); ++i)
            model->setPoint(i, points.at(i));
        history->stack()->clear();
    }
    QWindow *handle() const { return window->windowHandle(); }
    QPoint inWindow(QPointF p) const { return plot->mapTo(window.get(), p.toPoint()); }
    QPoint pixelOf(double duty, double rpm) const { return plot->frame().toPixel(duty, rpm).toPoint(); }
    void press(QPointF p) { QTest::mousePress(handle(), Qt::LeftButton, {}, inWindow(p)); }
    void moveTo(QPointF p) { QTest::mouseMove(handle(), inWindow(p)); }
    void release(QPointF p) { QTest::mouseRelease(handle(), Qt::LeftButton, {}, inWindow(p)); }
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(handle(), Qt::Key(k), mods); }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        window.reset(new QWidget);
        auto *layout = new QVBoxLayout(window.get());
        model = new RPMCurveModel(window.get());
        history = new CurveHistory(model, window.get());
        table = new QTableView;
        table->setModel(model);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        plot = new CurvePlot;
        plot->setModel(model, table->selectionModel());
        plot->setHistory(history);
        layout->addWidget(table);
        layout->addWidget(plot);
        window->resize(500, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        fill({{10, 1000}, {50, 3000}, {80, 4000}});
    }
    void cleanup() { window.reset(); }

    // A drag moves the point in whole numbers, kept between its neighbours'
    // duties and inside 0..100000 rpm; the whole drag is one step.
    void drag_data()
    {
        QTest::addColumn<double>("toDuty");
        QTest::addColumn<double>("toRpm");
        QTest::addColumn<CurvePoint>("expected");
        QTest::newRow("free") << 30.2 << 2000.0 << CurvePoint{30, 2000};
        QTest::newRow("past the left neighbour") << 2.0 << 2500.0 << CurvePoint{11, 2500};
        QTest::newRow("past the right neighbour") << 95.0 << 2500.0 << CurvePoint{79, 2500};
        QTest::newRow("below zero rpm") << 40.0 << -300.0 << CurvePoint{40, 0};
    }
    void drag()
    {
        QFETCH(double, toDuty);
        QFETCH(double, toRpm);
        QFETCH(CurvePoint, expected);
        const QPoint from = plot->pointPixel(1).toPoint();
        press(from);
        QVERIFY(plot->isDragging());
        QCOMPARE(plot->currentRow(), 1);
        const int top = plot->frame().rpmTop();
        moveTo(pixelOf(45, 2800)); // a first step, then the target
        const QPoint to = plot->frame().toPixel(toDuty, toRpm).toPoint();
        moveTo(to);
        // The frame stays as it was at the press while dragging.
        QCOMPARE(plot->frame().rpmTop(), top);
        QCOMPARE(plot->frame().rpmBottom(), 0);
        release(to);
        QVERIFY(!plot->isDragging());
        // Whole numbers: within a pixel's worth of rpm of the pointer.
        const CurvePoint got = model->points().at(1);
        QCOMPARE(got.duty, expected.duty);
        const double rpmPerPixel =
            (plot->frame().rpmTop() - plot->frame().rpmBottom()) / plot->frame().plotArea().height();
        QVERIFY2(qAbs(double(got.rpm) - expected.rpm) <= 2 * rpmPerPixel + 1, qPrintable(QString::number(got.rpm)));
        QCOMPARE(history->stack()->count(), 1);
        QCOMPARE(history->stack()->undoText(), QString("Move Point"));
        QVERIFY(history->undo());
        QCOMPARE(model->points(), (Points{{10, 1000}, {50, 3000}, {80, 4000}}));
    }

    // Far above the plot the rpm stops at the plot's top edge; released,
    // the axis takes in the new curve, and the next drag goes higher, up to
    // the device's limit.
    void dragToTheLimit()
    {
        int top = plot->frame().rpmTop();
        for (int drag = 0; drag < 3; ++drag) {
            press(plot->pointPixel(2));
            QPointF far = plot->pointPixel(2);
            far.setY(-100000);
            moveTo(far);
            release(far);
            QCOMPARE(model->points().at(2).rpm, quint32(top));
            QVERIFY(plot->frame().rpmTop() > top);
            top = plot->frame().rpmTop();
        }
        QCOMPARE(history->stack()->count(), 3);
        model->setPoint(2, {80, maxRpm - 10});
        press(plot->pointPixel(2));
        QPointF far = plot->pointPixel(2);
        far.setY(-100000);
        moveTo(far);
        release(far);
        QCOMPARE(model->points().at(2).rpm, maxRpm);
    }

    void pressBesidePointsDragsNothing()
    {
        press(pixelOf(30, 3500));
        QVERIFY(!plot->isDragging());
        moveTo(pixelOf(35, 4000));
        release(pixelOf(35, 4000));
        QCOMPARE(model->points(), (Points{{10, 1000}, {50, 3000}, {80, 4000}}));
        QCOMPARE(history->stack()->count(), 0);
    }

    void hover()
    {
        QCOMPARE(plot->hoverText(), QString());
        // The duty under the pointer, to a tenth, and the curve's rpm there.
        QPoint at = pixelOf(30, 0);
        moveTo(at);
        const double duty = plot->frame().dutyAt(at.x());
        QCOMPARE(plot->hoverText(), QString("%1 %, %2 rpm")
                                        .arg(QLocale().toString(duty, 'f', 1))
                                        .arg(QLocale().toString(qRound(plot->valueAt(duty)))));
        QVERIFY(qAbs(duty - 30) < 0.5);
        // Below the first point the curve is flat at its rpm.
        at = pixelOf(2, 4000);
        moveTo(at);
        QVERIFY2(plot->hoverText().endsWith(", 1,000 rpm"), qPrintable(plot->hoverText()));
        moveTo(QPoint(20, -40)); // over the table above
        QCOMPARE(plot->hoverText(), QString());
    }

    // The read-out sits beside the pointer, inside the plot, whole, and
    // hides neither the pointer nor the point under it.
    void hoverReadOutBesideThePointer_data()
    {
        QTest::addColumn<double>("duty");
        QTest::addColumn<double>("rpm");
        QTest::addColumn<int>("row"); // the point under the pointer, or -1
        QTest::newRow("middle") << 30.0 << 2500.0 << -1;
        QTest::newRow("top left") << 1.0 << 4900.0 << -1;
        QTest::newRow("top right") << 99.0 << 4900.0 << -1;
        QTest::newRow("bottom right") << 99.0 << 50.0 << -1;
        QTest::newRow("on the first point") << 10.0 << 1000.0 << 0;
        QTest::newRow("on the last point") << 80.0 << 4000.0 << 2;
    }
    void hoverReadOutBesideThePointer()
    {
        QFETCH(double, duty);
        QFETCH(double, rpm);
        QFETCH(int, row);
        table->selectionModel()->clear();
        const QPoint at = row >= 0 ? plot->pointPixel(row).toPoint() : pixelOf(duty, rpm);
        moveTo(at);
        QVERIFY(!plot->hoverText().isEmpty());
        const QRect area = plot->frame().plotArea().toRect();
        const QImage image = plot->grab().toImage();
        const QRgb background = PlotColors::forTheme().background.rgb();
        // The read-out's box is the only thing in the background colour
        // inside the plot, apart from the small ring on the curve.
        const QPointF marker =
            plot->frame().toPixel(plot->frame().dutyAt(at.x()), plot->valueAt(plot->frame().dutyAt(at.x())));
        QRect box;
        for (int y = area.top() + 2; y < area.bottom() - 1; ++y)
            for (int x = area.left() + 2; x < area.right() - 1; ++x)
                if (image.pixel(x, y) == background && QLineF(QPointF(x, y), marker).length() > 4)
                    box |= QRect(x, y, 1, 1);
        QVERIFY(!box.isEmpty());
        const QRect near = at.x() > box.center().x() ? QRect(box.right(), box.top(), at.x() - box.right(), 1)
                                                     : QRect(at.x(), box.top(), box.left() - at.x(), 1);
        QVERIFY2(near.width() < 40 && qAbs(box.center().y() - at.y()) < 50,
                 qPrintable(QString("box %1,%2 %3x%4, pointer %5,%6")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())
                                .arg(at.x())
                                .arg(at.y())));
        QVERIFY(!box.contains(at));
        if (row >= 0) {
            // The point's own fill still shows.
            QCOMPARE(image.pixel(plot->pointPixel(row).toPoint()), PlotColors::forTheme().plot.rgb());
            QVERIFY(!box.intersects(QRectF(plot->pointPixel(row) - QPointF(5, 5), QSizeF(10, 10)).toRect()));
        }
        // The whole text fits in the box it is drawn in, inside the plot.
        const QRectF drawn = plot->hoverBox();
        QVERIFY(plot->frame().plotArea().contains(drawn));
        QVERIFY(drawn.width() >= QFontMetricsF(plot->font()).horizontalAdvance(plot->hoverText()) + 4);
        QVERIFY(drawn.contains(QRectF(box).adjusted(1, 1, -1, -1)));
    }

    // Arrow keys move the current point by 1, Shift by 10, within the
    // same limits as a drag; each press is a step.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("presses");
        QTest::addColumn<CurvePoint>("expected");
        QTest::newRow("right") << int(Qt::Key_Right) << false << 1 << CurvePoint{51, 3000};
        QTest::newRow("left, shift") << int(Qt::Key_Left) << true << 2 << CurvePoint{30, 3000};
        QTest::newRow("left, stops at neighbour") << int(Qt::Key_Left) << true << 5 << CurvePoint{11, 3000};
        QTest::newRow("up") << int(Qt::Key_Up) << false << 3 << CurvePoint{50, 3003};
        QTest::newRow("down, shift") << int(Qt::Key_Down) << true << 1 << CurvePoint{50, 2990};
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, presses);
        QFETCH(CurvePoint, expected);
        plot->setFocus();
        QTRY_VERIFY(plot->hasFocus());
        // Tab walks the points in duty order: the first Tab takes the first.
        table->selectionModel()->clear();
        this->key(Qt::Key_Tab);
        QCOMPARE(plot->currentRow(), 0);
        this->key(Qt::Key_Tab);
        QCOMPARE(plot->currentRow(), 1);
        for (int i = 0; i < presses; ++i)
            this->key(key, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(model->points().at(1), expected);
        QCOMPARE(model->points().at(0), CurvePoint({10, 1000}));
        // The left neighbour stops the point: presses that change nothing
        // leave no step.
        QVERIFY(history->stack()->count() <= presses);
        while (history->undo()) {
        }
        QCOMPARE(model->points().at(1), CurvePoint({50, 3000}));
    }

    // Tab follows duty, not table order, and leaves the plot after the last
    // point, Shift+Tab before the first.
    void tabOrder()
    {
        fill({{80, 4000}, {10, 1000}, {50, 3000}});
        plot->setFocus();
        QTRY_VERIFY(plot->hasFocus());
        table->selectionModel()->clear();
        QList<int> visited;
        for (int i = 0; i < 3; ++i) {
            key(Qt::Key_Tab);
            visited << plot->currentRow();
        }
        QCOMPARE(visited, (QList<int>{1, 2, 0}));
        QVERIFY(plot->hasFocus());
        key(Qt::Key_Tab);
        QVERIFY(!plot->hasFocus());
        plot->setFocus();
        QTRY_VERIFY(plot->hasFocus());
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(plot->currentRow(), 2);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(plot->currentRow(), 1);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!plot->hasFocus());
    }

    // Delete removes every selected point, chosen in the table or on the plot.
    void deleteSelected()
    {
        table->selectionModel()->select(model->index(0, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        plot->setFocus();
        QTRY_VERIFY(plot->hasFocus());
        key(Qt::Key_Delete);
        QCOMPARE(model->points(), (Points{{50, 3000}}));
        QCOMPARE(history->stack()->count(), 1);
        QCOMPARE(history->stack()->undoText(), QString("Remove Points"));
        // A click picks the point on the plot, Delete removes it.
        history->undo();
        press(plot->pointPixel(2));
        release(plot->pointPixel(2));
        key(Qt::Key_Delete);
        QCOMPARE(model->points(), (Points{{10, 1000}, {50, 3000}}));
    }

    // The plot follows every change of the model, whoever makes it.
    void followsTheModel()
    {
        QVERIFY(plot->hasCurve());
        const int before = plot->frame().rpmTop();
        model->setPoint(2, {80, 40000});
        QVERIFY(plot->frame().rpmTop() > before);
        QCOMPARE(qRound(plot->valueAt(80)), 40000);
        model->setPoint(1, {10, 3000}); // duties repeat: points, no curve
        QVERIFY(!plot->hasCurve());
        model->setPoint(1, {50, 3000});
        QVERIFY(plot->hasCurve());
        // The step case strays, as the preview shows; the monotone fit does not.
        fill({{0, 0}, {10, 0}, {20, 5000}, {100, 5000}});
        QVERIFY(plot->shape().isFlagged());
        QVERIFY(plot->frame().rpmBottom() < 0);
        plot->setFit(CurveFit::Monotone);
        QVERIFY(!plot->shape().isFlagged());
        QCOMPARE(plot->frame().rpmBottom(), 0);
    }

    // Rows removed under a drag end it, and the step still records them.
    void rowRemovedDuringDrag()
    {
        press(plot->pointPixel(2));
        QVERIFY(plot->isDragging());
        model->removeRows(2, 1);
        QVERIFY(!plot->isDragging());
        moveTo(pixelOf(60, 1000));
        release(pixelOf(60, 1000));
        QCOMPARE(model->points(), (Points{{10, 1000}, {50, 3000}}));
        QCOMPARE(history->stack()->count(), 1);
    }

    // Undo is refused while a drag is recording its step.
    void undoDuringDrag()
    {
        model->setPoint(0, {5, 900});
        QCOMPARE(history->stack()->count(), 1);
        press(plot->pointPixel(1));
        moveTo(pixelOf(30, 2000));
        QVERIFY(!history->canUndo());
        QVERIFY(!history->undo());
        release(pixelOf(30, 2000));
        QVERIFY(history->undo());
        QCOMPARE(model->points().at(1), CurvePoint({50, 3000}));
        QCOMPARE(model->points().at(0), CurvePoint({5, 900}));
    }

    // A double-click on an empty spot adds the point under the pointer, in
    // duty order, as one named step; the device's limit and a duty that is
    // taken refuse it with a box.
    void doubleClickAdds_data()
    {
        QTest::addColumn<Points>("start");
        QTest::addColumn<double>("duty");
        QTest::addColumn<double>("rpm");
        QTest::addColumn<int>("row");     // where the point lands, -1: refused
        QTest::addColumn<QString>("box"); // the refusal
        const Points three{{10, 1000}, {50, 3000}, {80, 4000}};
        Points full;
        for (int i = 0; i < maxPoints; ++i)
            full << CurvePoint{quint32(i * 3 + 1), 2000};
        Points unsorted{{80, 4000}, {10, 1000}, {50, 3000}};
        QTest::newRow("between two points") << three << 30.0 << 2500.0 << 1 << QString();
        QTest::newRow("past the last point") << three << 95.0 << 4500.0 << 3 << QString();
        QTest::newRow("table out of order: at its end") << unsorted << 30.0 << 2500.0 << 3 << QString();
        QTest::newRow("27 points already")
            << full << 99.0 << 500.0 << -1 << "Too many points: the device holds at most 27";
        QTest::newRow("a duty taken") << three << 50.0 << 500.0 << -1 << "Duplicate duty value 50";
    }
    void doubleClickAdds()
    {
        QFETCH(Points, start);
        QFETCH(double, duty);
        QFETCH(double, rpm);
        QFETCH(int, row);
        QFETCH(QString, box);
        fill(start);
        BoxAnswerer boxes;
        const QPoint at = pixelOf(duty, rpm);
        const double rpmThere = plot->frame().rpmAt(at.y());
        QTest::mouseDClick(handle(), Qt::LeftButton, {}, inWindow(at));
        QVERIFY(!plot->isDragging());
        if (row < 0) {
            QCOMPARE(boxes.count(), 1);
            QCOMPARE(boxes.last().title, QString("Invalid Data"));
            QCOMPARE(boxes.last().text, box);
            QCOMPARE(model->points(), start);
            QCOMPARE(history->stack()->count(), 0);
            return;
        }
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(model->rowCount(), start.size() + 1);
        const CurvePoint added = model->points().at(row);
        QCOMPARE(added.duty, quint32(qRound(plot->frame().dutyAt(at.x()))));
        QVERIFY(qAbs(added.rpm - rpmThere) <= 1);
        QCOMPARE(plot->currentRow(), row);
        QCOMPARE(history->stack()->count(), 1);
        QCOMPARE(history->stack()->undoText(), QString("Add Point"));
        QVERIFY(history->undo());
        QCOMPARE(model->points(), start);
    }

    // A double-click on a point picks it up; it adds nothing.
    void doubleClickOnAPoint()
    {
        QTest::mouseDClick(handle(), Qt::LeftButton, {}, inWindow(plot->pointPixel(1)));
        QCOMPARE(model->points(), (Points{{10, 1000}, {50, 3000}, {80, 4000}}));
        QCOMPARE(history->stack()->count(), 0);
    }

    // A right-click on a point offers Delete, which removes it as one step;
    // beside the points no menu opens.
    void rightClickDeletes()
    {
        QStringList offered;
        bool opened = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            for (QAction *a : menu->actions())
                offered << a->text();
            menu->setActiveAction(menu->actions().value(0));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        poll.start(10);
        table->selectionModel()->clear();
        QTest::mouseClick(handle(), Qt::RightButton, {}, inWindow(plot->pointPixel(2)));
        QVERIFY(opened);
        QCOMPARE(offered, QStringList{"Delete"});
        QTRY_COMPARE(model->points(), (Points{{10, 1000}, {50, 3000}}));
        QCOMPARE(history->stack()->undoText(), QString("Remove Points"));
        opened = false;
        QTest::mouseClick(handle(), Qt::RightButton, {}, inWindow(pixelOf(30, 4500)));
        // A menu runs its own loop inside the click, where the poll closes it.
        QVERIFY(!opened);
        QCOMPARE(model->rowCount(), 2);
    }

    // Shift while dragging keeps the duty, Ctrl keeps the rpm.
    void dragWithALock_data()
    {
        QTest::addColumn<int>("modifier");
        QTest::addColumn<bool>("dutyKept");
        QTest::addColumn<bool>("rpmKept");
        QTest::newRow("Shift: only rpm") << int(Qt::ShiftModifier) << true << false;
        QTest::newRow("Ctrl: only duty") << int(Qt::ControlModifier) << false << true;
        QTest::newRow("neither") << 0 << false << false;
    }
    void dragWithALock()
    {
        QFETCH(int, modifier);
        QFETCH(bool, dutyKept);
        QFETCH(bool, rpmKept);
        press(plot->pointPixel(1));
        const QPoint to = pixelOf(35, 2000);
        QTest::mouseEvent(QTest::MouseMove, handle(), Qt::NoButton, Qt::KeyboardModifiers(modifier), inWindow(to));
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::KeyboardModifiers(modifier), inWindow(to));
        const CurvePoint got = model->points().at(1);
        QCOMPARE(got.duty == 50, dutyKept);
        QCOMPARE(got.rpm == 3000, rpmKept);
        if (!dutyKept)
            QVERIFY(qAbs(int(got.duty) - 35) <= 1);
        if (!rpmKept)
            QVERIFY(qAbs(int(got.rpm) - 2000) <= 40);
        QCOMPARE(history->stack()->count(), 1);
        QCOMPARE(history->stack()->undoText(), QString("Move Point"));
    }

    // The device's curve is drawn faintly behind the table's while the two
    // differ, in points or in fit; the axis takes in both.
    void deviceCurveBehind_data()
    {
        QTest::addColumn<Points>("device");
        QTest::addColumn<int>("deviceFit");
        QTest::addColumn<int>("tableFit");
        QTest::addColumn<bool>("shown");
        const int clamped = int(CurveFit::Clamped), monotone = int(CurveFit::Monotone);
        QTest::newRow("none") << Points() << clamped << clamped << false;
        QTest::newRow("the table's, in another order")
            << Points{{80, 4000}, {10, 1000}, {50, 3000}} << clamped << clamped << false;
        QTest::newRow("other points") << Points{{10, 1000}, {50, 1500}, {80, 2000}} << clamped << clamped << true;
        QTest::newRow("same points, other fit")
            << Points{{0, 0}, {10, 0}, {20, 4100}, {100, 4100}} << monotone << clamped << true;
        QTest::newRow("cannot be fitted") << Points{{10, 1000}} << clamped << clamped << false;
        QTest::newRow("a duty twice") << Points{{10, 1000}, {10, 2000}, {50, 3000}} << clamped << clamped << false;
        QTest::newRow("rpm out of range") << Points{{10, 1000}, {50, 4000000000u}} << clamped << clamped << false;
        QTest::newRow("duty out of range") << Points{{10, 1000}, {150, 2000}} << clamped << clamped << false;
    }
    void deviceCurveBehind()
    {
        QFETCH(Points, device);
        QFETCH(int, deviceFit);
        QFETCH(int, tableFit);
        QFETCH(bool, shown);
        if (device.size() == 4)
            fill(device);
        plot->setFit(CurveFit(tableFit));
        plot->setDeviceCurve(device, CurveFit(deviceFit));
        QCOMPARE(plot->showsDeviceCurve(), shown);
        const QImage image = plot->grab().toImage();
        const int plotGrey = qGray(PlotColors::forTheme().plot.rgb());
        // Where the device's curve runs far from the table's, off the
        // vertical grid lines: a faint line (darker than the plot, lighter
        // than the curve's dots), or nothing at all. A horizontal grid line
        // may cross at one of them.
        QList<double> duties;
        for (double d = 1.5; shown && d < 99 && duties.size() < 5; d += 1)
            if (qAbs(plot->deviceValueAt(d) - plot->valueAt(d)) > 600)
                duties << d;
        if (!shown)
            return;
        QVERIFY(!duties.isEmpty());
        int faint = 0;
        QStringList seen;
        for (double d : duties) {
            const QPoint p = plot->frame().toPixel(d, plot->deviceValueAt(d)).toPoint();
            int darkest = 255;
            for (int dy = -1; dy <= 1; ++dy)
                darkest = qMin(darkest, qGray(image.pixel(p.x(), p.y() + dy)));
            faint += darkest < plotGrey - 30 && darkest > 60;
            seen << QString::number(darkest);
        }
        QVERIFY2(faint >= qMin(3, duties.size()), qPrintable(seen.join(' ')));
        // Once the table is the device's curve again, only one is drawn.
        fill(device);
        plot->setFit(CurveFit(deviceFit));
        QVERIFY(!plot->showsDeviceCurve());
    }

    // A device curve far above the table's is in view.
    void deviceCurveInView()
    {
        const int top = plot->frame().rpmTop();
        plot->setDeviceCurve({{10, 1000}, {90, 20000}}, CurveFit::Clamped);
        QVERIFY(plot->frame().rpmTop() > 20000);
        plot->setDeviceCurve({}, CurveFit::Clamped);
        QVERIFY(!plot->showsDeviceCurve());
        QCOMPARE(plot->frame().rpmTop(), top);
    }

    // The editable plot carries the same axis titles as the preview.
    void axisTitles()
    {
        const QImage image = plot->grab().toImage();
        const QColor ink = PlotColors::forTheme().foreground;
        auto inked = [&](const QRectF &r) {
            for (int y = qFloor(r.top()); y <= r.bottom(); ++y)
                for (int x = qFloor(r.left()); x <= r.right(); ++x)
                    if (qAbs(qGray(image.pixel(x, y)) - qGray(ink.rgb())) < 80)
                        return true;
            return false;
        };
        QVERIFY(inked(plot->frame().dutyTitleRect()));
        QVERIFY(inked(plot->frame().rpmTitleRect()));
        QVERIFY(QRectF(plot->rect()).contains(plot->frame().dutyTitleRect()));
        QVERIFY(QRectF(plot->rect()).contains(plot->frame().rpmTitleRect()));
    }

    void accessibleName() { QCOMPARE(plot->accessibleName(), QString("Curve plot")); }

    // A screen reader finds every point, in duty order, named by its duty
    // and rpm as the table shows them, the current one focused.
    void accessiblePoints()
    {
        fill({{80, 4000}, {10, 1000}, {50, 3000}});
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(plot);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->text(QAccessible::Name), QString("Curve plot"));
        QCOMPARE(iface->childCount(), 3);
        QStringList names;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface *item = iface->child(i);
            QVERIFY(item && item->isValid());
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->parent(), iface);
            QCOMPARE(iface->indexOfChild(item), i);
            names << item->text(QAccessible::Name);
        }
        const QLocale locale;
        QCOMPARE(names,
                 (QStringList{"10 %, " + locale.toString(1000) + " rpm", "50 %, " + locale.toString(3000) + " rpm",
                              "80 %, " + locale.toString(4000) + " rpm"}));
        // The table's text for the same row, as its delegate draws it.
        QCOMPARE(locale.toString(model->index(2, 1).data().toInt()), locale.toString(3000));
        // The current point is the focused child while the plot has focus.
        plot->setFocus();
        QTRY_VERIFY(plot->hasFocus());
        table->selectionModel()->clear();
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        QCOMPARE(plot->currentRow(), 2);
        QVERIFY(iface->focusChild());
        QCOMPARE(iface->focusChild()->text(QAccessible::Name), names.at(1));
        QVERIFY(iface->focusChild()->state().focused);
        QVERIFY(iface->focusChild()->state().selected);
        QVERIFY(!iface->child(0)->state().focused);
        QCOMPARE(iface->text(QAccessible::Value), names.at(1));
        // A point's item is where the point is drawn.
        const QPoint global = plot->mapToGlobal(plot->pointPixel(1).toPoint());
        QCOMPARE(iface->childAt(global.x(), global.y()), iface->child(0));
        // Rows removed: fewer items.
        model->removeRows(0, 1);
        QCOMPARE(iface->childCount(), 2);
        QVERIFY(!iface->child(2));
    }

    // Tab and the arrow keys tell the screen reader which point is current
    // and what it is now; a drag too.
    void accessibleEvents()
    {
        struct Event
        {
            QAccessible::Event type;
            int child;
            QString text; // the item's name or the value
        };
        static QList<Event> *events = nullptr;
        QList<Event> seen;
        events = &seen;
        // No screen reader switches it on here; the test does, as one would.
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent *e) {
            if (!events || e->object() == nullptr || e->object()->objectName() != QLatin1String("plotUnderTest"))
                return;
            QString text;
            if (e->type() == QAccessible::ValueChanged)
                text = static_cast<QAccessibleValueChangeEvent *>(e)->value().toString();
            else if (QAccessibleInterface *iface = e->accessibleInterface())
                text = iface->text(QAccessible::Name);
            events->append({e->type(), e->child(), text});
        });
        plot->setObjectName("plotUnderTest");
        auto has = [&](QAccessible::Event type, int child, const QString &text) {
            for (const Event &e : seen)
                if (e.type == type && e.child == child && e.text == text)
                    return true;
            return false;
        };
        const QLocale locale;
        plot->setFocus();
        QTRY_VERIFY(plot->hasFocus());
        table->selectionModel()->clear();
        seen.clear();
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        const QString second = "50 %, " + locale.toString(3000) + " rpm";
        QVERIFY(has(QAccessible::Focus, 1, second));
        QVERIFY(has(QAccessible::Selection, 1, second));
        seen.clear();
        key(Qt::Key_Up);
        const QString moved = "50 %, " + locale.toString(3001) + " rpm";
        QVERIFY(has(QAccessible::NameChanged, 1, moved));
        QVERIFY(has(QAccessible::ValueChanged, -1, moved));
        seen.clear();
        press(plot->pointPixel(1));
        moveTo(pixelOf(40, 2000));
        release(pixelOf(40, 2000));
        const CurvePoint p = model->points().at(1);
        QVERIFY(has(QAccessible::NameChanged, 1,
                    QString("%1 %, %2 rpm").arg(locale.toString(p.duty), locale.toString(p.rpm))));
        QAccessible::installUpdateHandler(previous);
        platform->setActive(false);
        events = nullptr;
    }
};

TACHRA2_TEST_MAIN(TestCurvePlot)
#include "tst_curveplot.moc"
