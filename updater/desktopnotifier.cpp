#include "desktopnotifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QVariantMap>

namespace {
const char *const kService = "org.freedesktop.Notifications";
const char *const kPath = "/org/freedesktop/Notifications";
const char *const kInterface = "org.freedesktop.Notifications";
// Milliseconds on screen; the service's own default with -1.
const int kExpireDefault = -1;
} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent) : DesktopNotifier(QDBusConnection::sessionBus(), parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus) {}

void DesktopNotifier::notify(const QString &summary, const QString &body)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    // Do not start a notification daemon just for this: a desktop without
    // one simply shows nothing.
    call.setAutoStartService(false);
    call << QCoreApplication::applicationName() << uint(0) << QStringLiteral("tachra2") << summary << body
         << QStringList() << QVariantMap() << kExpireDefault;
    // The reply (the notification's id, or an error without a service) is
    // of no use; sending without waiting keeps the GUI thread free.
    m_bus.send(call);
    ++m_sent;
}
