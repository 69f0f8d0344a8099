#pragma once

#include "curvepoint.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QUndoStack;
class RPMCurveModel;

// The undo history of the curve table. It watches the model, so every
// change becomes one step whoever made it (a cell editor, a tool button, the
// plot); a caller that makes several changes as one action, or wants a name
// for it, wraps them in a Step. Undo and redo put whole tables back, which
// keeps every step exact however the rows were shuffled in between.
//
// Beside the table a step holds a word of options (the fit and the flags
// the window writes with the curve): the history does not read its bits,
// it only puts them back with the table they belonged to.
class CurveHistory : public QObject
{
    Q_OBJECT
public:
    explicit CurveHistory(RPMCurveModel *model, QObject *parent = nullptr);
    ~CurveHistory() override;

    QUndoStack *stack() const { return m_stack; }
    RPMCurveModel *model() const { return m_model; }

    // Every change of the model from begin() to the matching end() is one
    // step with the name given to the outermost begin(). A stretch that
    // changes nothing leaves no step.
    void begin(const QString &name);
    void end();
    bool isRecordingStep() const { return m_depth > 0; }

    // begin() and end() for a scope.
    class Step
    {
    public:
        Step(CurveHistory *history, const QString &name) : m_history(history)
        {
            if (m_history)
                m_history->begin(name);
        }
        ~Step()
        {
            if (m_history)
                m_history->end();
        }
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        CurveHistory *m_history;
    };

    // Undo and redo are refused while a step is being recorded (a drag in
    // progress) or while the table is locked (a write is taking its curve).
    bool canUndo() const;
    bool canRedo() const;
    bool undo();
    bool redo();
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

    // Menu entries "Undo <step>" and "Redo <step>" with the usual shortcuts
    // (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y), kept up to date; owned by parent.
    QAction *createUndoAction(QObject *parent);
    QAction *createRedoAction(QObject *parent);

    // Puts a table into the model without making a step (undo and redo).
    void restore(const QList<CurvePoint> &points);

    quint32 options() const { return m_options; }
    // Puts options in without making a step (the device's, on a read).
    void putOptions(quint32 options);
    // A change of the options is a step of its own (named name), or part of
    // the step being recorded. Equal options make no step.
    void setOptions(quint32 options, const QString &name);

signals:
    // Whether undo or redo is possible, or their step names, may have changed.
    void stateChanged();
    // Undo or redo put these options back; the owner shows them.
    void optionsRestored(quint32 options);

private:
    class Command;
    struct State
    {
        QList<CurvePoint> points;
        quint32 options = 0;
        bool operator==(const State &o) const { return points == o.points && options == o.options; }
        bool operator!=(const State &o) const { return !(*this == o); }
    };
    State current() const;
    void changed(const QString &name);
    void push(const QString &name, State before);
    void restoreState(const State &state);
    // One menu entry kept up to date from the stack.
    QAction *createAction(QObject *parent, const QString &name, bool (CurveHistory::*possible)() const,
                          bool (CurveHistory::*run)(), const std::function<QString()> &text);

    RPMCurveModel *m_model;
    QUndoStack *m_stack;
    State m_snapshot; // the table and options as the last step left them
    quint32 m_options = 0;
    int m_depth = 0;
    QString m_stepName;
    bool m_restoring = false;
    bool m_locked = false;
};
