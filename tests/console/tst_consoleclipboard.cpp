#include "consolerig.h"

#include "curveediting.h"
#include "curveplot.h"
#include "presetfile.h"

#include <QClipboard>
#include <QTableView>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)

// The curve as text on the clipboard, through the Config page's keys
// against the simulated fan emulator.
class TestConsoleClipboard : public QObject
{
    Q_OBJECT
    std::unique_ptr<ConsoleRig> rig;
    const Points factory{{20, 1200}, {100, 4800}}; // the simulator's curve

    Points table() const { return rig->win->curveModel()->points(); }
    QTableView *view() const { return rig->child<QTableView>("curveTable"); }
    QWidget *plot() const { return rig->child<CurvePlot>("curvePlot"); }
    static QClipboard *clipboard() { return QGuiApplication::clipboard(); }
    // The key, pressed where the focus is, as a user would.
    void keyOn(QWidget *w, QKeySequence::StandardKey key)
    {
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        const QKeySequence seq(key);
        QTest::keySequence(rig->win->windowHandle(), seq);
    }

private slots:
    void init()
    {
        tachra2test::freshSettings();
        rig.reset(new ConsoleRig);
        QVERIFY(rig->startOnConfigPage());
        QCOMPARE(table(), factory);
        rig->win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig->win.get()));
    }
    void cleanup() { rig.reset(); }

    // Ctrl+C on the table or the plot copies the whole curve as preset lines,
    // in the table's order.
    void copy_data()
    {
        QTest::addColumn<bool>("onPlot");
        QTest::newRow("table") << false;
        QTest::newRow("plot") << true;
    }
    void copy()
    {
        QFETCH(bool, onPlot);
        const Points curve{{50, 6000}, {10, 1274}, {25, 1720}};
        rig->win->applyPoints(curve);
        clipboard()->setText("something else");
        view()->setCurrentIndex(rig->win->curveModel()->index(1, 1));
        keyOn(onPlot ? plot() : view(), QKeySequence::Copy);
        const QString text = clipboard()->text();
        QVERIFY2(text.startsWith("# Fan Preset ("), qPrintable(text));
        QVERIFY2(text.endsWith("\n50,6000\n10,1274\n25,1720\n"), qPrintable(text));
        const PresetFile::ReadResult read = PresetFile::parse(text.toUtf8());
        QVERIFY(read.ok);
        QCOMPARE(read.points, curve);
        // Copying changes nothing.
        QCOMPARE(table(), curve);
        QVERIFY(!rig->action("actionUndo")->text().contains("Paste"));
    }

    // Ctrl+V of preset lines replaces the table as one step; text that is no
    // curve is refused with the reader's words and leaves the table alone.
    void paste_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Points>("points"); // empty: refused
        QTest::addColumn<QString>("refusal");
        QTest::newRow("preset lines") << "# Fan Preset (2026.12.19 12:00)\n10,1274\n13,1380\n50,6000\n"
                                      << Points{{10, 1274}, {13, 1380}, {50, 6000}} << "";
        QTest::newRow("separators and comments")
            << "# mine\n\n10;100\n20 200\n30\t\t300" << Points{{10, 100}, {20, 200}, {30, 300}} << "";
        QTest::newRow("CR LF lines") << "10,100\r\n90,900\r\n" << Points{{10, 100}, {90, 900}} << "";
        QTest::newRow("invalid line") << "10,100\n10,,1274\n90,900\n" << Points() << "Invalid line 10,,1274";
        QTest::newRow("markup in a line") << "10,100\n<b>x</b>\n" << Points() << "Invalid line <b>x</b>";
        QTest::newRow("a sentence") << "hello" << Points() << "Invalid line hello";
        QTest::newRow("nothing") << "" << Points() << "The clipboard holds no curve.";
        QTest::newRow("comments only") << "# nothing here\n" << Points() << "The clipboard holds no curve.";
        QTest::newRow("too large") << QString(PresetFile::maxFileBytes + 1, QLatin1Char('1')) << Points()
                                   << "The text on the clipboard is too large to be a curve.";
    }
    void paste()
    {
        QFETCH(QString, text);
        QFETCH(Points, points);
        QFETCH(QString, refusal);
        clipboard()->setText(text);
        rig->boxes.press(QMessageBox::Ok);
        keyOn(view(), QKeySequence::Paste);
        if (points.isEmpty()) {
            QVERIFY(rig->boxes.waitForBoxes(1));
            QCOMPARE(rig->boxes.last().title, QString("Paste"));
            QCOMPARE(rig->boxes.last().text, refusal);
            QCOMPARE(rig->boxes.last().textFormat, Qt::PlainText);
            QCOMPARE(table(), factory);
            QCOMPARE(rig->action("actionUndo")->text(), QString("&Undo Read from Device"));
            return;
        }
        QCOMPARE(rig->boxes.count(), 0);
        rig->boxes.clear();
        QCOMPARE(table(), points);
        QCOMPARE(rig->action("actionUndo")->text(), QString("&Undo Paste"));
        QVERIFY(rig->child<QLabel>("unwrittenLabel")->isVisible());
        rig->action("actionUndo")->trigger();
        QCOMPARE(table(), factory);
    }

    // A paste in the middle of a drag would pull the points from under the
    // pointer: the drag goes on, the paste is dropped.
    void pasteDuringADrag()
    {
        auto *curvePlot = rig->child<CurvePlot>("curvePlot");
        clipboard()->setText("10,100\n90,900\n");
        const QPoint from = curvePlot->mapTo(rig->win.get(), curvePlot->pointPixel(0).toPoint());
        QWindow *window = rig->win->windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(15, -10));
        QTest::keySequence(window, QKeySequence(QKeySequence::Paste));
        QTest::mouseMove(window, from + QPoint(20, -15));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(20, -15));
        QCOMPARE(rig->boxes.count(), 0);
        QCOMPARE(table().size(), 2);
        QVERIFY(table() != factory);
        QVERIFY(table().at(0).duty > 20);
        QCOMPARE(rig->action("actionUndo")->text(), QString("&Undo Move Point"));
    }

    // On the plot as on the table; and never while the device is busy with
    // the curve.
    void pasteOnThePlotAndWhileBusy()
    {
        clipboard()->setText("10,100\n90,900\n");
        keyOn(plot(), QKeySequence::Paste);
        QCOMPARE(table(), (Points{{10, 100}, {90, 900}}));

        rig->dev.setReplyDelay(60);
        clipboard()->setText("30,300\n70,700\n");
        rig->boxes.press(QMessageBox::Yes); // read over the pasted table
        rig->boxes.press(QMessageBox::Ok);  // busy
        rig->button("cfgReadButton")->click();
        QCOMPARE(rig->win->state(), NVTachRA::S_ReadConfig);
        rig->win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig->win.get()));
        keyOn(view(), QKeySequence::Paste);
        QVERIFY(rig->boxes.waitForBoxes(2));
        QCOMPARE(rig->boxes.last().title, QString("Paste"));
        QCOMPARE(rig->boxes.last().text, QString("The device is busy. Please wait"));
        QTRY_COMPARE_WITH_TIMEOUT(rig->statusMessage(), QString("Config read"), 8000);
        QCOMPARE(table(), factory);
    }
};

TACHRA2_TEST_MAIN(TestConsoleClipboard)
#include "tst_consoleclipboard.moc"
