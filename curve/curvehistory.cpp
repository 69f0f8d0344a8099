/*
 * Builds undo steps by comparing the model and the options with m_snapshot, the state after the
 * last step. Model signals lead to changed, which pushes a step at once, unless a recorded step is
 * open or a restore is running. An open step is compared once, in the outermost end. Undo and redo
 * run through the stack's commands back into restoreState, which rewrites the model and moves the
 * snapshot along.
 */
#include "curvehistory.h"

#include "rpmcurvemodel.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoCommand>
#include <QUndoStack>

// Keeps two whole states instead of a difference, so putting one back does not depend on row
// numbers.
class CurveHistory::Command : public QUndoCommand
{
public:
    Command(CurveHistory *history, const QString &name, const State &before, const State &after)
        : QUndoCommand(name), m_history(history), m_before(before), m_after(after)
    {}
    void undo() override { m_history->restoreState(m_before); }
    void redo() override
    {
        // Pushed after the change was made: the first redo has nothing to do.
        if (m_done)
            m_history->restoreState(m_after);
        m_done = true;
    }

private:
    CurveHistory *m_history;
    State m_before, m_after;
    bool m_done = false;
};

// Rows already in the model form the base state, which no undo can go behind.
CurveHistory::CurveHistory(RPMCurveModel *model, QObject *parent)
    : QObject(parent), m_model(model), m_stack(new QUndoStack(this)), m_snapshot{model->points(), 0}
{
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { changed(tr("Edit Point")); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { changed(tr("Add Point")); });
    // The signal arrives after the removal, so a row count of 0 means the table was emptied.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this] { changed(m_model->rowCount() == 0 ? tr("Remove All") : tr("Remove Points")); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { changed(tr("Replace Table")); });
    connect(m_stack, &QUndoStack::indexChanged, this, &CurveHistory::stateChanged);
}

CurveHistory::~CurveHistory() = default;

void CurveHistory::begin(const QString &name)
{
    // Only the outermost call sets the name. The signal disables the menu entries, since canUndo
    // and canRedo refuse while the depth is above 0.
    if (m_depth++ == 0) {
        m_stepName = name;
        emit stateChanged();
    }
}

void CurveHistory::end()
{
    // Two nested begins take the depth to 2; the first end leaves 1 and returns, the second
    // reaches 0 and compares. An end without a begin is ignored.
    if (m_depth == 0 || --m_depth > 0)
        return;
    // The snapshot still holds the state before the step, because changed returned early while the
    // depth was above 0.
    if (current() != m_snapshot)
        push(m_stepName, m_snapshot);
    // Needed even when nothing was pushed, as undo and redo become possible again.
    emit stateChanged();
}

bool CurveHistory::canUndo() const
{
    return m_depth == 0 && !m_locked && m_stack->canUndo();
}

bool CurveHistory::canRedo() const
{
    return m_depth == 0 && !m_locked && m_stack->canRedo();
}

bool CurveHistory::undo()
{
    if (!canUndo())
        return false;
    m_stack->undo();
    return true;
}

bool CurveHistory::redo()
{
    if (!canRedo())
        return false;
    m_stack->redo();
    return true;
}

void CurveHistory::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    // The lock stops undo and redo only; changes are still recorded.
    m_locked = locked;
    emit stateChanged();
}

QAction *CurveHistory::createAction(QObject *parent, const QString &name, bool (CurveHistory::*possible)() const,
                                    bool (CurveHistory::*run)(), const std::function<QString()> &text)
{
    auto *action = new QAction(parent);
    action->setObjectName(name);
    auto update = [this, action, possible, text] {
        action->setEnabled((this->*possible)());
        action->setText(text());
    };
    // With the action as context, the connection ends when the action is deleted.
    connect(this, &CurveHistory::stateChanged, action, update);
    connect(action, &QAction::triggered, this, [this, run] { (this->*run)(); });
    update();
    return action;
}

QAction *CurveHistory::createUndoAction(QObject *parent)
{
    QAction *action =
        createAction(parent, QStringLiteral("actionUndo"), &CurveHistory::canUndo, &CurveHistory::undo,
                     [this] { return m_stack->canUndo() ? tr("&Undo %1").arg(m_stack->undoText()) : tr("&Undo"); });
    action->setShortcut(QKeySequence::Undo);
    return action;
}

QAction *CurveHistory::createRedoAction(QObject *parent)
{
    QAction *action =
        createAction(parent, QStringLiteral("actionRedo"), &CurveHistory::canRedo, &CurveHistory::redo,
                     [this] { return m_stack->canRedo() ? tr("&Redo %1").arg(m_stack->redoText()) : tr("&Redo"); });
    action->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    return action;
}

CurveHistory::State CurveHistory::current() const
{
    return {m_model->points(), m_options};
}

void CurveHistory::putOptions(quint32 options)
{
    m_options = options;
    // The snapshot moves along, or the next edit of the table would take this change into its
    // step.
    m_snapshot.options = options;
}

void CurveHistory::setOptions(quint32 options, const QString &name)
{
    if (options == m_options)
        return;
    // Set before changed, which reads the new options through current.
    m_options = options;
    changed(name);
}

void CurveHistory::changed(const QString &name)
{
    if (m_restoring || m_depth > 0)
        return;
    if (current() != m_snapshot)
        push(name, m_snapshot);
}

// before is taken by value because callers pass m_snapshot, which the first line overwrites; a
// reference would give a step with two equal states.
void CurveHistory::push(const QString &name, State before)
{
    m_snapshot = current();
    m_stack->push(new Command(this, name, before, m_snapshot));
}

void CurveHistory::restoreState(const State &state)
{
    // The table goes first and the signal last, so a listener finds both restored. If it passes
    // the same options to setOptions, that makes no step.
    restore(state.points);
    if (state.options == m_options)
        return;
    m_options = state.options;
    m_snapshot.options = m_options;
    emit optionsRestored(m_options);
}

void CurveHistory::restore(const QList<CurvePoint> &points)
{
    // Keeps the model signals sent below from being recorded as new steps.
    m_restoring = true;
    // Same length: change the rows in place, so the views keep their
    // selection and current row.
    if (m_model->rowCount() != points.size()) {
        // A different length rebuilds the table: going from 5 rows to 3 removes all 5, adds 3
        // default rows and then fills them.
        if (m_model->rowCount() > 0)
            m_model->removeRows(0, m_model->rowCount());
        if (!points.isEmpty())
            m_model->insertRows(0, points.size());
    }
    // Only rows that differ are written, so the others send no signal.
    for (int i = 0; i < points.size(); ++i)
        if (m_model->points().at(i) != points.at(i))
            m_model->setPoint(i, points.at(i));
    m_restoring = false;
    // Read back from the model, so the next comparison starts from what the table really holds.
    m_snapshot = current();
}
