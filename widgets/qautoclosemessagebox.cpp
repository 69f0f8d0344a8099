/*
 * Shows a message box that counts down on its default button and clicks that button when the time
 * is up. exec() and show() start the countdown, so the timeout and the default button must be set
 * before them. A one-second timer then drives d_timeout(), and d_finished() stops it when the box
 * closes. buttonText keeps the plain label and shownText the one with the seconds, so a box shown
 * again does not collect suffixes. The static functions go through showBox(), which builds the box
 * and turns the click into a StandardButton.
 */
#include "qautoclosemessagebox.h"

#include <QPushButton>

QAutoCloseMessageBox::QAutoCloseMessageBox(QWidget *parent) : QMessageBox(parent), timer(this)
{
    init();
}

QAutoCloseMessageBox::QAutoCloseMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons, QWidget *parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags), timer(this)
{
    init();
}

void QAutoCloseMessageBox::init()
{
    timer.setInterval(1000);
    timer.setSingleShot(false);
    connect(&timer, &QTimer::timeout, this, &QAutoCloseMessageBox::d_timeout);
    connect(this, &QDialog::finished, this, &QAutoCloseMessageBox::d_finished);
}

// Does not start the timer; a countdown already running goes on from the new value at its next
// tick.
void QAutoCloseMessageBox::setTimeout(int value)
{
    if (value == m_timeout)
        return;
    m_timeout = value;
    m_remaining = value;
    emit timeoutChanged(value);
}

int QAutoCloseMessageBox::exec()
{
    startCountdown();
    return QMessageBox::exec();
}

// QWidget::show() is not virtual: called through a base class pointer, the box opens without a
// countdown.
void QAutoCloseMessageBox::show()
{
    startCountdown();
    QMessageBox::show();
}

void QAutoCloseMessageBox::startCountdown()
{
    // Without a default button there is nothing to count down on, and the box waits for the user.
    QPushButton *button = defaultButton();
    if (!button)
        return;
    // Shown again: the suffix of the last countdown is still on the button
    // and must not become part of its text.
    if (shownText.isEmpty() || button->text() != shownText)
        buttonText = button->text();
    if (m_timeout <= 0)
        return;
    // Refilled on each start, since the last countdown has used it up.
    m_remaining = m_timeout;
    showRemaining(m_timeout);
    timer.start();
}

void QAutoCloseMessageBox::showRemaining(int seconds)
{
    if (QPushButton *button = defaultButton()) {
        shownText = buttonText + QStringLiteral(" (%1)").arg(seconds);
        button->setText(shownText);
    }
}

void QAutoCloseMessageBox::d_timeout()
{
    if (m_timeout <= 0)
        return;
    // With a timeout of 3 the button shows 3, 2 and 1, and the third tick clicks it.
    const int left = --m_remaining;
    // A click, not a plain close, so the box reports this button as if the user had pressed it.
    // The finished signal that follows stops the timer.
    if (left <= 0) {
        if (QPushButton *button = defaultButton())
            button->animateClick(1);
        else
            timer.stop();
    } else {
        showRemaining(left);
    }
}

void QAutoCloseMessageBox::d_finished(int)
{
    timer.stop();
}

QMessageBox::StandardButton QAutoCloseMessageBox::showBox(Icon icon, int timeout, QWidget *parent, const QString &title,
                                                          const QString &text, StandardButtons buttons,
                                                          StandardButton defaultButton)
{
    // Starts with no buttons, so that the loop can add them one by one and look at the role of
    // each.
    QAutoCloseMessageBox box(icon, title, text, NoButton, parent);
    // Standard buttons are single bits, tried from the lowest up. For Yes and No with no default
    // named, Yes comes first and takes the countdown. With Close alone nothing accepts, so no
    // default is set here and no countdown runs.
    for (uint mask = Ok; mask <= RestoreDefaults; mask <<= 1) {
        if (!(buttons & mask))
            continue;
        QPushButton *button = box.addButton(StandardButton(mask));
        // The first match stays the default; later buttons are still added.
        if (box.defaultButton())
            continue;
        // Yes accepts the box just as Ok does, so a Yes/No question counts
        // down to Yes as well.
        const ButtonRole role = box.buttonRole(button);
        const bool accepts = role == AcceptRole || role == YesRole;
        if ((defaultButton == NoButton && accepts) || defaultButton == StandardButton(mask))
            box.setDefaultButton(button);
    }
    box.setTimeout(timeout);
    const int r = box.exec();
    // No button stands behind this result; the caller gets Cancel even if the box offered none.
    if (r == -1)
        return Cancel;
    return box.standardButton(box.clickedButton());
}

// Defines three overloads for one icon, which differ in the order of their arguments and so in
// which may be left to defaults. The last one alone replaces an empty title with the window title
// of the parent, if there is one. A change to a signature here must be matched in the class
// declaration for all four kinds below.
#define TACHRA2_AUTOCLOSE_STATICS(kind, iconValue)                                                                     \
    QMessageBox::StandardButton QAutoCloseMessageBox::kind(int timeout, QWidget *parent, const QString &title,         \
                                                           const QString &text, StandardButtons buttons,               \
                                                           StandardButton defaultButton)                               \
    {                                                                                                                  \
        return showBox(iconValue, timeout, parent, title, text, buttons, defaultButton);                               \
    }                                                                                                                  \
    QMessageBox::StandardButton QAutoCloseMessageBox::kind(QWidget *parent, const QString &title, const QString &text, \
                                                           StandardButtons buttons, StandardButton defaultButton,      \
                                                           int timeout)                                                \
    {                                                                                                                  \
        return showBox(iconValue, timeout, parent, title, text, buttons, defaultButton);                               \
    }                                                                                                                  \
    QMessageBox::StandardButton QAutoCloseMessageBox::kind(QWidget *parent, const QString &text, int timeout,          \
                                                           const QString &title, StandardButtons buttons,              \
                                                           StandardButton defaultButton)                               \
    {                                                                                                                  \
        const QString shown = title.isEmpty() && parent ? parent->windowTitle() : title;                               \
        return showBox(iconValue, timeout, parent, shown, text, buttons, defaultButton);                               \
    }
TACHRA2_AUTOCLOSE_STATICS(critical, Critical)
TACHRA2_AUTOCLOSE_STATICS(information, Information)
TACHRA2_AUTOCLOSE_STATICS(question, Question)
TACHRA2_AUTOCLOSE_STATICS(warning, Warning)
#undef TACHRA2_AUTOCLOSE_STATICS
