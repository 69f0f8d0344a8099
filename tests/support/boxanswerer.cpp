/*
 * Records the dialogs that a program shows and answers them from a queue of scripted answers. An
 * event filter on the application notes a dialog as pending when it is shown, with a snapshot of
 * its contents, and starts a timer. If the dialog is still pending when the timer fires, the next
 * answer is taken and carried out; if it was hidden or deleted first, it is recorded from the
 * snapshot and its answer is dropped. Both ways emit boxShown(), which waitForBoxes() waits for.
 */
#include "boxanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

BoxAnswerer::BoxAnswerer(QObject *parent) : QObject(parent)
{
    // The application object must exist by now. A filter on it sees the events of every widget, so
    // dialogs need no registration.
    qApp->installEventFilter(this);
}

BoxAnswerer::~BoxAnswerer()
{
    qApp->removeEventFilter(this);
}

void BoxAnswerer::press(QMessageBox::StandardButton button)
{
    m_answers.enqueue({Answer::Press, button, QString()});
}

void BoxAnswerer::pickItem(const QString &item)
{
    m_answers.enqueue({Answer::Item, QMessageBox::NoButton, item});
}

void BoxAnswerer::chooseFile(const QString &path)
{
    m_answers.enqueue({Answer::FileName, QMessageBox::NoButton, path});
}

void BoxAnswerer::cancel()
{
    m_answers.enqueue({Answer::Cancel, QMessageBox::NoButton, QString()});
}

void BoxAnswerer::fill(const std::function<void(QDialog *)> &fill)
{
    m_answers.enqueue({Answer::Fill, QMessageBox::NoButton, QString(), fill});
}

void BoxAnswerer::leaveOpen()
{
    m_answers.enqueue({Answer::Leave, QMessageBox::NoButton, QString()});
}

// Counts all boxes recorded since the last clear(), not n further ones. The wait runs the event
// loop, without which the answer timers would not fire.
bool BoxAnswerer::waitForBoxes(int n, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (m_boxes.size() < n && timer.elapsed() < timeoutMs) {
        QSignalSpy spy(this, &BoxAnswerer::boxShown);
        // Waits at most 100 ms at a time and no longer than what is left: with a limit of 5000 and
        // 4970 gone, 30 ms. The lower bound of 1 covers a limit that passes between the two
        // elapsed() calls.
        spy.wait(qMax<qint64>(1, qMin<qint64>(100, timeoutMs - timer.elapsed())));
    }
    return m_boxes.size() >= n;
}

// Pending boxes are kept: one already on screen is still answered when its timer fires, from
// whatever the queue holds by then.
void BoxAnswerer::clear()
{
    m_boxes.clear();
    m_answers.clear();
}

QList<BoxAnswerer::Box> BoxAnswerer::boxesStartingWith(const QString &text) const
{
    QList<Box> found;
    for (const Box &b : m_boxes)
        if (b.text.startsWith(text))
            found << b;
    return found;
}

BoxAnswerer::Answer BoxAnswerer::nextAnswer()
{
    return m_answers.isEmpty() ? Answer{Answer::Cancel, QMessageBox::NoButton, QString()} : m_answers.dequeue();
}

// Runs when a dialog appears and again just before it is answered, so the record of an answered
// box includes changes made in between.
BoxAnswerer::Box BoxAnswerer::describe(QWidget *dialog)
{
    Box box;
    box.className = QString::fromLatin1(dialog->metaObject()->className());
    box.title = dialog->windowTitle();
    if (auto *mb = qobject_cast<QMessageBox *>(dialog)) {
        box.kind = Message;
        box.text = mb->text();
        box.informativeText = mb->informativeText();
        box.icon = mb->icon();
        box.textFormat = mb->textFormat();
        // Qt's own label is found by its object name; without one, the format stays at AutoText.
        if (auto *informative = mb->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            box.informativeTextFormat = informative->textFormat();
        for (QAbstractButton *b : mb->buttons())
            box.buttons << b->text();
        if (mb->defaultButton())
            box.defaultButton = mb->defaultButton()->text();
    } else if (auto *id = qobject_cast<QInputDialog *>(dialog)) {
        box.kind = Input;
        box.text = id->labelText();
        box.items = id->comboBoxItems();
        box.preselected = id->textValue();
        box.editable = id->isComboBoxEditable();
    } else if (auto *fd = qobject_cast<QFileDialog *>(dialog)) {
        box.kind = File;
        box.directory = fd->directory().absolutePath();
        const QStringList selected = fd->selectedFiles();
        box.selectedFile = selected.isEmpty() ? QString() : selected.first();
        box.nameFilters = fd->nameFilters();
        box.acceptMode = fd->acceptMode();
    } else {
        box.kind = Dialog;
    }
    return box;
}

bool BoxAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto *w = static_cast<QWidget *>(watched);
    const bool standard =
        qobject_cast<QMessageBox *>(w) || qobject_cast<QInputDialog *>(w) || qobject_cast<QFileDialog *>(w);
    // The queue is looked at when the dialog is shown, so fill() must be called before the dialog
    // opens and be next in line by then.
    const bool own = !standard && qobject_cast<QDialog *>(w) && !qobject_cast<QProgressDialog *>(w) &&
                     !m_answers.isEmpty() && m_answers.head().type == Answer::Fill;
    if (event->type() == QEvent::Show && (standard || own)) {
        // A second show event for a box that is still pending must not add another entry, or one
        // box would use up two answers.
        for (const Pending &p : qAsConst(m_pending))
            if (p.dialog == w)
                return QObject::eventFilter(watched, event);
        m_pending << Pending{QPointer<QWidget>(w), describe(w)};
        // A dialog object can be shown many times; the unique connection keeps it from being
        // connected again each time.
        connect(w, &QObject::destroyed, this, &BoxAnswerer::closedEarly, Qt::UniqueConnection);
        QPointer<QWidget> guard(w);
        // Answer from the dialog's own event loop, after the time a reader
        // needs to take the box in.
        QTimer::singleShot(reactionMs(), this, [this, guard] {
            for (int i = 0; i < m_pending.size(); ++i) {
                // The check of guard itself matters: a deleted dialog makes both pointers null,
                // and they would compare equal.
                if (m_pending.at(i).dialog == guard && guard) {
                    // Must come before handle(): answering hides the dialog, and the hide event
                    // would otherwise find it still pending, record it as closed by the program
                    // and use up a second answer.
                    m_pending.removeAt(i);
                    handle(guard, nextAnswer());
                    return;
                }
            }
        });
    } else if (event->type() == QEvent::Hide) {
        // Any widget that hides comes this way; closedEarly() looks it up among the pending boxes.
        closedEarly(w);
    }
    return QObject::eventFilter(watched, event);
}

void BoxAnswerer::closedEarly(QObject *dialog)
{
    for (int i = 0; i < m_pending.size(); ++i) {
        // A deleted box has already left its QPointer empty.
        const bool match = m_pending.at(i).dialog ? m_pending.at(i).dialog == dialog : true;
        if (!match)
            continue;
        // The snapshot is used because the dialog may be partly destroyed by now and can no longer
        // be asked.
        Box box = m_pending.takeAt(i).seen;
        box.closedByProgram = true;
        // The answer was meant for this box; the next box takes the next one.
        nextAnswer();
        box.answeredWith = QStringLiteral("<closed by the program>");
        m_boxes << box;
        emit boxShown();
        return;
    }
}

// The box is recorded and announced before it is clicked, accepted or rejected, because that step
// may run program code that opens the next box, which would then be recorded first.
void BoxAnswerer::handle(QWidget *dialog, Answer answer)
{
    Box box = describe(dialog);

    // A fill answer was next when this dialog appeared, but another box may have taken it since;
    // the dialog is then rejected, so that it does not stay open.
    if (box.kind == Dialog) {
        box.answeredWith = QStringLiteral("<filled>");
        m_boxes << box;
        emit boxShown();
        if (answer.type == Answer::Fill)
            answer.fill(static_cast<QDialog *>(dialog));
        else
            static_cast<QDialog *>(dialog)->reject();
        return;
    }

    if (auto *mb = qobject_cast<QMessageBox *>(dialog)) {
        if (answer.type == Answer::Press) {
            // Null when the box has no such button. The record then says so and the box is
            // rejected, so the test can fail on a comparison instead of hanging.
            QAbstractButton *b = mb->button(answer.button);
            box.answeredWith = b ? b->text() : QStringLiteral("<missing button>");
            m_boxes << box;
            emit boxShown();
            if (b)
                b->click();
            else
                mb->reject();
            return;
        }
        // An answer meant for another kind of box, such as an item or a file name, also ends up
        // here and counts as a rejection.
        box.answeredWith = answer.type == Answer::Leave ? QStringLiteral("<left open>") : QStringLiteral("<rejected>");
        m_boxes << box;
        emit boxShown();
        if (answer.type != Answer::Leave) {
            // A real Escape: the box clicks its (possibly detected) escape
            // button, or rejects when it has none.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(mb, &press);
        }
        return;
    }

    if (auto *id = qobject_cast<QInputDialog *>(dialog)) {
        m_boxes << box;
        if (answer.type == Answer::Item) {
            box.answeredWith = answer.value;
            m_boxes.last().answeredWith = answer.value;
            emit boxShown();
            // Selects the matching entry of a combo box; a text that a non-editable one does not
            // offer leaves its current item selected.
            id->setTextValue(answer.value);
            id->accept();
        } else {
            m_boxes.last().answeredWith = QStringLiteral("<rejected>");
            emit boxShown();
            if (answer.type != Answer::Leave)
                id->reject();
        }
        return;
    }

    if (auto *fd = qobject_cast<QFileDialog *>(dialog)) {
        if (answer.type == Answer::FileName) {
            box.answeredWith = answer.value;
            m_boxes << box;
            emit boxShown();
            fd->selectFile(answer.value);
            // A focused name field ignores selectFile(); type the name as a
            // user would.
            if (auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                if (name->hasFocus())
                    name->setText(answer.value);
            QMetaObject::invokeMethod(fd, "accept"); // protected in QFileDialog, a slot in QDialog
        } else {
            box.answeredWith = QStringLiteral("<rejected>");
            m_boxes << box;
            emit boxShown();
            if (answer.type != Answer::Leave)
                fd->reject();
        }
    }
}
