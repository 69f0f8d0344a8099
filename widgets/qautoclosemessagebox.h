#pragma once

#include <QMessageBox>
#include <QTimer>

// A message box that presses its default button by itself after a number of
// seconds, showing the seconds left after the button's text: "OK (5)", ...
class QAutoCloseMessageBox : public QMessageBox
{
    Q_OBJECT
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
public:
    explicit QAutoCloseMessageBox(QWidget *parent = nullptr);
    QAutoCloseMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons = NoButton, QWidget *parent = nullptr,
                         Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    int timeout() const { return m_timeout; }
    void setTimeout(int value);
    int remaining() const { return m_remaining; }

#define TACHRA2_AUTOCLOSE_STATICS(kind)                                                                                \
    static StandardButton kind(int timeout, QWidget *parent, const QString &title, const QString &text,                \
                               StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);                 \
    static StandardButton kind(QWidget *parent, const QString &title, const QString &text, StandardButtons buttons,    \
                               StandardButton defaultButton, int timeout);                                             \
    static StandardButton kind(QWidget *parent, const QString &text, int timeout, const QString &title = QString(),    \
                               StandardButtons buttons = Ok, StandardButton defaultButton = NoButton);
    TACHRA2_AUTOCLOSE_STATICS(critical)
    TACHRA2_AUTOCLOSE_STATICS(information)
    TACHRA2_AUTOCLOSE_STATICS(question)
    TACHRA2_AUTOCLOSE_STATICS(warning)
#undef TACHRA2_AUTOCLOSE_STATICS

    // Runs a box of the given kind the way every static function does.
    static StandardButton showBox(Icon icon, int timeout, QWidget *parent, const QString &title, const QString &text,
                                  StandardButtons buttons, StandardButton defaultButton);

signals:
    void timeoutChanged(int value);

public slots:
    int exec() override;
    // Hides QWidget::show(): only a call through this class starts the
    // countdown.
    virtual void show();

protected slots:
    virtual void d_timeout();
    virtual void d_finished(int result);

private:
    void init();
    void startCountdown();
    void showRemaining(int seconds);

    QTimer timer;
    int m_timeout = 0;
    int m_remaining = 0;
    QString buttonText;
    QString shownText;
};
