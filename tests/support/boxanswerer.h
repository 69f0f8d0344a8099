#pragma once

#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringList>

#include <functional>

class QDialog;

// Answers the modal boxes that the code under test opens, and records what
// they showed, so that tests can assert exact titles, texts and buttons
// without anyone at the keyboard.
//
// Answers are taken in the order boxes appear. A box that finds no queued
// answer is rejected (as if Escape were pressed) and still recorded.
// Progress dialogs are not touched: the code under test drives them. Other
// dialogs of the program are answered only by a queued fill(), which gets
// the dialog to fill in and to accept or reject as a user would.
//
// Like a person, the answerer reads a box before it answers: it waits
// reactionMs() after the box appears. A box that the program hides or
// deletes before then was never answered by anyone; it is recorded with
// closedByProgram set (its queued answer is used up all the same), so that
// a test can tell "the user dismissed the error" from "the error vanished".
class BoxAnswerer : public QObject
{
    Q_OBJECT
public:
    enum Kind { Message, Input, File, Dialog };

    struct Box
    {
        Kind kind = Message;
        QString className;
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat textFormat = Qt::AutoText;            // message box: how the text is read
        Qt::TextFormat informativeTextFormat = Qt::AutoText; // and the informative text
        QStringList buttons;                                 // button texts as shown
        QString defaultButton;                               // text of the default button, if any
        QStringList items;                                   // input dialog: the items offered
        QString preselected;                                 // input dialog: the item shown first
        bool editable = false;                               // input dialog: the combo box is editable
        QString directory;                                   // file dialog: the folder it opened in
        QString selectedFile;                                // file dialog: the file preselected
        QStringList nameFilters;                             // file dialog
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        QString answeredWith; // what the answerer did
        // Hidden or deleted by the program before the answer could be given.
        bool closedByProgram = false;
        // Answered (a button, an item, a file or Escape) while it was on screen.
        bool answeredByUser() const { return !closedByProgram && answeredWith != QLatin1String("<left open>"); }
    };

    explicit BoxAnswerer(QObject *parent = nullptr);
    ~BoxAnswerer() override;

    void press(QMessageBox::StandardButton button);
    void pickItem(const QString &item);
    void chooseFile(const QString &path);
    void cancel();
    // The next box, a dialog of the program's own, is handed to fill.
    void fill(const std::function<void(QDialog *)> &fill);
    // Leaves the next box open; the test closes it (for countdown tests).
    void leaveOpen();

    const QList<Box> &boxes() const { return m_boxes; }
    int count() const { return m_boxes.size(); }
    Box last() const { return m_boxes.isEmpty() ? Box() : m_boxes.last(); }
    bool waitForBoxes(int n, int timeoutMs = 5000);
    void clear();
    // Every recorded box whose text starts with the given text.
    QList<Box> boxesStartingWith(const QString &text) const;

    static int reactionMs() { return 100; }

signals:
    void boxShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Answer
    {
        enum Type { Press, Item, FileName, Cancel, Leave, Fill } type;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        QString value;
        std::function<void(QDialog *)> fill = {};
    };
    struct Pending
    {
        QPointer<QWidget> dialog;
        Box seen; // as the box looked when it appeared
    };
    static Box describe(QWidget *dialog);
    Answer nextAnswer();
    void closedEarly(QObject *dialog);
    void handle(QWidget *dialog, Answer answer);
    QQueue<Answer> m_answers;
    QList<Box> m_boxes;
    QList<Pending> m_pending;
};
