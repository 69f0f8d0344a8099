#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Sends desktop notifications through the freedesktop notification service
// on a D-Bus bus (the session bus unless told otherwise). Without a bus or a
// service nothing happens: the call is sent without waiting and its error
// reply is dropped, so the caller is never held up or bothered.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject *parent = nullptr);
    DesktopNotifier(const QDBusConnection &bus, QObject *parent);

    // Texts are shown as the service likes; the body should be plain text
    // (services may read markup in it, so callers escape what is not theirs).
    void notify(const QString &summary, const QString &body);

    // Notifications sent so far, answered or not.
    int sent() const { return m_sent; }

private:
    QDBusConnection m_bus;
    int m_sent = 0;
};
