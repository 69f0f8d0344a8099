/*
 * Drives CurveHistory, which turns changes of an RPMCurveModel into steps on an undo stack, and
 * checks the table, the step names and the menu actions. Most cases are lists of short commands
 * that act() carries out on the model, so the history has to notice the changes by itself. Several
 * changes become one step when they happen inside a CurveHistory::Step or between begin() and
 * end(). The last test covers the option bits, which are recorded along with the table and given
 * back through optionsRestored.
 */
#include "curvehistory.h"
#include "rpmcurvemodel.h"
#include "testmain.h"

#include <QAction>
#include <QUndoStack>

using Points = QList<CurvePoint>;
Q_DECLARE_METATYPE(Points)

// Undo and redo over sequences of table changes, written as action lists.
class TestCurveHistory : public QObject
{
    Q_OBJECT

    // Runs one action on the model: "duty ROW VALUE", "rpm ROW VALUE",
    // "add", "remove ROW", "clear", "load D/R D/R..." (one named step, as a
    // preset load does), "undo", "redo".
    static void act(RPMCurveModel &model, CurveHistory &history, const QString &action)
    {
        // The verb is word 0 and its arguments follow: "rpm 1 3500" writes 3500 into the RPM
        // column of row 1. The arguments are read with at(), so an action must have all of them.
        const QStringList w = action.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = w.value(0);
        if (verb == QLatin1String("duty") || verb == QLatin1String("rpm")) {
            const int column = verb == QLatin1String("duty") ? RPMCurveModel::DutyColumn : RPMCurveModel::RpmColumn;
            // The result is left unchecked on purpose of the table: one sequence enters a value
            // the model refuses and expects that nothing is recorded.
            model.setData(model.index(w.at(1).toInt(), column), w.at(2).toInt());
        } else if (verb == QLatin1String("add")) {
            model.insertRows(model.rowCount(), 1);
        } else if (verb == QLatin1String("remove")) {
            model.removeRows(w.at(1).toInt(), 1);
        } else if (verb == QLatin1String("clear")) {
            model.removeRows(0, model.rowCount());
        } else if (verb == QLatin1String("load")) {
            // The step stays open until the end of this branch, so removing, inserting and filling
            // the rows are undone together under this one name.
            CurveHistory::Step step(&history, QStringLiteral("Load Preset"));
            model.removeRows(0, model.rowCount());
            // The verb takes up one word, so "load 5/5 6/6" has three words and makes two rows;
            // below, word i fills row i - 1.
            model.insertRows(0, w.size() - 1);
            for (int i = 1; i < w.size(); ++i) {
                const QStringList dr = w.at(i).split(QLatin1Char('/'));
                model.setPoint(i - 1, {dr.at(0).toUInt(), dr.at(1).toUInt()});
            }
        } else if (verb == QLatin1String("undo")) {
            // A failure here returns only from act(), which is why the caller looks at
            // currentTestFailed() after each action.
            QVERIFY(history.undo());
        } else if (verb == QLatin1String("redo")) {
            QVERIFY(history.redo());
        } else {
            QFAIL(qPrintable(action));
        }
    }

private slots:
    void sequences_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<Points>("table");
        // An empty text also means that nothing can be undone, and likewise for redo in the next
        // column.
        QTest::addColumn<QString>("undoText");
        QTest::addColumn<QString>("redoText");
        // Every table starts as 10/1000, 50/3000.
        QTest::newRow("cell edit") << QStringList{"rpm 1 3500"} << Points{{10, 1000}, {50, 3500}} << "Edit Point"
                                   << "";
        QTest::newRow("cell edit undone") << QStringList{"rpm 1 3500", "undo"} << Points{{10, 1000}, {50, 3000}} << ""
                                          << "Edit Point";
        // Two edits are two steps. After both are undone, one redo brings back duty 20 but not the
        // 1500, and leaves a step on either side.
        QTest::newRow("undone and redone") << QStringList{"duty 0 20", "rpm 0 1500", "undo", "undo", "redo"}
                                           << Points{{20, 1000}, {50, 3000}} << "Edit Point"
                                           << "Edit Point";
        QTest::newRow("add, then edit the new row") << QStringList{"add", "duty 2 90", "rpm 2 6000"}
                                                    << Points{{10, 1000}, {50, 3000}, {90, 6000}} << "Edit Point"
                                                    << "";
        QTest::newRow("add undone") << QStringList{"add", "undo"} << Points{{10, 1000}, {50, 3000}} << ""
                                    << "Add Point";
        QTest::newRow("remove") << QStringList{"remove 0"} << Points{{50, 3000}} << "Remove Points"
                                << "";
        QTest::newRow("remove undone") << QStringList{"remove 0", "undo"} << Points{{10, 1000}, {50, 3000}} << ""
                                       << "Remove Points";
        // Taking out all rows in one call gets a step name of its own, unlike removing some of
        // them.
        QTest::newRow("remove all undone") << QStringList{"clear", "undo"} << Points{{10, 1000}, {50, 3000}} << ""
                                           << "Remove All";
        QTest::newRow("load is one step")
            << QStringList{"load 1/1 2/2 3/3"} << Points{{1, 1}, {2, 2}, {3, 3}} << "Load Preset"
            << "";
        QTest::newRow("load undone") << QStringList{"load 1/1 2/2 3/3", "undo"} << Points{{10, 1000}, {50, 3000}} << ""
                                     << "Load Preset";
        // The undone edit could be redone until the add makes a new step. The added row is blank,
        // 0/0.
        QTest::newRow("new step drops the redo")
            << QStringList{"rpm 0 1100", "undo", "add"} << Points{{10, 1000}, {50, 3000}, {0, 0}} << "Add Point"
            << "";
        // Five actions need exactly five undos, so adding a row and then editing it are not
        // merged. The table goes from 5/5, 7/0 back to the two starting points, and the next redo
        // is the very first step.
        QTest::newRow("undo back through everything")
            << QStringList{"clear", "load 5/5 6/6", "remove 1", "add",  "duty 1 7",
                           "undo",  "undo",         "undo",     "undo", "undo"}
            << Points{{10, 1000}, {50, 3000}} << ""
            << "Remove All";
        // Three steps are undone and redone in order. Removing row 1 of 5/5, 6/6 comes last and
        // leaves 5/5.
        QTest::newRow("and forward again")
            << QStringList{"clear", "load 5/5 6/6", "remove 1", "undo", "undo", "undo", "redo", "redo", "redo"}
            << Points{{5, 5}} << "Remove Points"
            << "";
        // The model turns down this speed, so the table stays as it was and there is nothing to
        // undo.
        QTest::newRow("refused edit is no step") << QStringList{"rpm 0 100001"} << Points{{10, 1000}, {50, 3000}} << ""
                                                 << "";
    }
    void sequences()
    {
        QFETCH(QStringList, actions);
        QFETCH(Points, table);
        QFETCH(QString, undoText);
        QFETCH(QString, redoText);
        RPMCurveModel model;
        model.insertRows(0, 2);
        model.setPoint(0, {10, 1000});
        model.setPoint(1, {50, 3000});
        // Made only after the starting rows are in, so they are not steps and undo cannot go back
        // past them.
        CurveHistory history(&model);
        for (const QString &a : actions) {
            act(model, history, a);
            // Stops at the first failed action, since the later ones would run on a table in the
            // wrong state.
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(model.points(), table);
        QCOMPARE(history.canUndo(), !undoText.isEmpty());
        QCOMPARE(history.canRedo(), !redoText.isEmpty());
        QCOMPARE(history.stack()->undoText(), undoText);
        QCOMPARE(history.stack()->redoText(), redoText);
    }

    // The menu entries name the step and follow the lock and open steps.
    void actions()
    {
        RPMCurveModel model;
        CurveHistory history(&model);
        QObject owner;
        QAction *undo = history.createUndoAction(&owner);
        QAction *redo = history.createRedoAction(&owner);
        QCOMPARE(undo->text(), QString("&Undo"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
        // Both redo shortcuts are fixed, and in this order; the undo shortcut is the platform's
        // standard one.
        QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
        // The history was made first this time, so the new row is recorded as a step.
        model.insertRows(0, 1);
        QCOMPARE(undo->text(), QString("&Undo Add Point"));
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(redo->text(), QString("&Redo Add Point"));
        QVERIFY(redo->isEnabled());

        // Locked (a write takes the curve): neither works.
        history.setLocked(true);
        QVERIFY(!redo->isEnabled());
        // Triggering a disabled action does nothing, so the row must stay away.
        redo->trigger();
        QCOMPARE(model.rowCount(), 0);
        history.setLocked(false);
        QVERIFY(redo->isEnabled());

        // An open step (a drag): neither works until it ends.
        history.begin(QStringLiteral("Move Point"));
        QVERIFY(!redo->isEnabled());
        QVERIFY(!history.redo());
        history.end();
        QVERIFY(history.redo());
        QCOMPARE(model.rowCount(), 1);
    }

    // Undo keeps rows in place when the length does not change, so a view's
    // current row survives it.
    void undoKeepsRows()
    {
        RPMCurveModel model;
        // The three blank rows are in place before the history starts, so the edit below is its
        // only step.
        model.insertRows(0, 3);
        CurveHistory history(&model);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setPoint(1, {40, 400});
        history.undo();
        // Undo has to write the old values into the existing rows. Rebuilding the table would give
        // the same points but emit rowsRemoved, and a view would lose its current row.
        QCOMPARE(removed.count(), 0);
        QCOMPARE(model.points().at(1), CurvePoint());
    }

    // The options beside the table: a change is a step of its own, or part
    // of the step being recorded; undo and redo hand them back.
    void options()
    {
        RPMCurveModel model;
        CurveHistory history(&model);
        QSignalSpy restored(&history, &CurveHistory::optionsRestored);
        // Sets the starting value without making a step, unlike setOptions.
        history.putOptions(0x100);
        QCOMPARE(history.stack()->count(), 0);
        history.setOptions(0x101, "Reverse Polarity");
        history.setOptions(0x101, "again"); // no change, no step
        QCOMPARE(history.stack()->count(), 1);
        QCOMPARE(history.stack()->undoText(), QString("Reverse Polarity"));
        {
            CurveHistory::Step step(&history, "Read from Device");
            // Inside an open step the option change and the new row go under the outer name, and
            // the text given here does not show on the stack.
            history.setOptions(0x102, "Manual Override");
            model.insertRows(0, 1);
        }
        QCOMPARE(history.stack()->count(), 2);
        QCOMPARE(history.stack()->undoText(), QString("Read from Device"));
        // One undo takes back both halves of the step: the row goes and the options return from
        // 0x102 to 0x101.
        QVERIFY(history.undo());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(history.options(), quint32(0x101));
        QVERIFY(history.undo());
        QCOMPARE(history.options(), quint32(0x100));
        QVERIFY(history.redo());
        // Two undos and one redo changed the options, and each sent the signal once.
        QCOMPARE(restored.count(), 3);
        QCOMPARE(restored.last().first().toUInt(), quint32(0x101));
        // A table change after an undo keeps the options it was made with.
        model.insertRows(0, 1);
        // The step holds only a table change, so undoing it leaves the options at 0x101 and sends
        // no signal: the count stays at 3.
        QVERIFY(history.undo());
        QCOMPARE(history.options(), quint32(0x101));
        QCOMPARE(restored.count(), 3);
    }
};

TACHRA2_TEST_MAIN(TestCurveHistory)
#include "tst_curvehistory.moc"
