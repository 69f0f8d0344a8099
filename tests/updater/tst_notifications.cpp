// Desktop notifications of the updater window, against a stand-in for the
// freedesktop notification service on a private session bus started by the
// test.
#include "boxanswerer.h"
#include "desktopnotifier.h"
#include "hiddfu_worker.h"
#include "testmain.h"
#include "updaterfixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

using namespace updaterfixture;

namespace {

const char *const kService = "org.freedesktop.Notifications";

// What a notification daemon would be asked to show.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        QString app, summary, body;
    };
    QList<Shown> shown;

public slots:
    // The parameter types make up the D-Bus signature susssasa{sv}i of a Notify call. Changing one
    // of them, even an unused one, would keep the call from reaching this slot.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(replaces)
        Q_UNUSED(icon)
        Q_UNUSED(actions)
        Q_UNUSED(hints)
        Q_UNUSED(timeout)
        shown << Shown{app, summary, body};
        // The new length serves as the notification's id, so the first one gets 1 and 0 is not
        // handed out.
        return uint(shown.size());
    }
};

} // namespace

class TestNotifications : public EmbeddedWindowCase
{
    Q_OBJECT

    QProcess daemon;
    QString address;
    FakeNotifications service;
    // The window that takes the activation away from the updater; it stays null in the cases where
    // the user is watching.
    QScopedPointer<QWidget> other;

private slots:
    void initTestCase()
    {
        // With --nofork the daemon stays the process that QProcess started, so terminate() reaches
        // it at the end.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY2(daemon.waitForStarted(5000), "dbus-daemon (package dbus) is needed");
        // Waits for a whole line, since readLine() could otherwise return part of the address.
        QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 5000);
        address = QString::fromLocal8Bit(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        // Before the first use of the session bus, which reads it once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
        // A named connection of its own, apart from sessionBus(): it can be dropped by name to
        // make the service vanish while the window's connection lives on.
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-notifications"));
        QVERIFY(bus.isConnected());
        // The object is exported before the name is claimed, so whoever sees the name finds the
        // object behind it.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QLatin1String(kService)));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
        daemon.terminate();
        daemon.waitForFinished(3000);
    }

    void init()
    {
        startCase();
        service.shown.clear();
    }

    void cleanup()
    {
        other.reset();
        endCase();
    }

    void outcomeIsNotifiedWhenTheWindowIsNotActive_data()
    {
        QTest::addColumn<bool>("elsewhere"); // the user works in another window
        QTest::addColumn<bool>("fails");
        // An empty body means that no notification at all is expected.
        QTest::addColumn<QString>("body");
        QTest::newRow("written, user elsewhere") << true << false << tr("Firmware has been written");
        QTest::newRow("failed, user elsewhere")
            << true << true << QCoreApplication::translate("HIDDfu", "The firmware update failed.");
        QTest::newRow("written, user watching") << false << false << QString();
        QTest::newRow("failed, user reading the error") << false << true << QString();
    }

    void outcomeIsNotifiedWhenTheWindowIsNotActive()
    {
        QFETCH(bool, elsewhere);
        QFETCH(bool, fails);
        QFETCH(QString, body);
        if (fails)
            fakeusb::configure(0, [](FakeUsbDeviceConfig &c) { c.failAt = 0; });
        const QString path = writePackage(dir, "fw.dfu", sampleImage(), board, "Fan 3.2");
        makeWindow();
        connectWindow();
        // A check that fails inside a helper returns from that helper only, so the test has to ask
        // before it goes on.
        if (QTest::currentTestFailed())
            return;
        QSignalSpy results(dfu->runner(), &hiddfu_runner::result);
        // How many notifications had gone out when the user answered the
        // first error box.
        int sentBeforeAnswer = -1;
        // The test for a negative value keeps the count seen at the first warning box; later boxes
        // leave it alone.
        connect(boxes, &BoxAnswerer::boxShown, this, [&] {
            if (sentBeforeAnswer < 0 && boxes->last().icon == QMessageBox::Warning)
                sentBeforeAnswer = dfu->notifier()->sent();
        });
        // Answers are queued in order: Yes for the question about updating, Ok for up to two boxes
        // after it.
        boxes->press(QMessageBox::Yes);
        boxes->press(QMessageBox::Ok);
        boxes->press(QMessageBox::Ok);
        drop(path);
        QVERIFY(boxes->waitForBoxes(1));
        // The active window is settled after the question and before the wait for the flash
        // result, so the outcome meets the window in the state the row asks for.
        if (elsewhere) {
            other.reset(new QWidget);
            other->show();
            other->activateWindow();
            QTRY_VERIFY(other->isActiveWindow());
        } else {
            host->activateWindow();
            QTRY_VERIFY(dfu->isActiveWindow());
        }
        // Only the command is compared, not its success, so the wait ends for written and failed
        // rows alike.
        QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty() && results.last().at(0).toInt() == int(hiddfu_worker::Flash),
                                 10000);
        // A marker sent after the end on the same bus connection arrives after
        // anything the window sent.
        DesktopNotifier marker;
        marker.notify(QStringLiteral("marker"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!service.shown.isEmpty() && service.shown.last().summary == "marker", 5000);
        // Without the marker the list holds just what the window sent.
        service.shown.removeLast();
        if (body.isEmpty()) {
            QCOMPARE(service.shown.size(), 0);
            return;
        }
        QCOMPARE(service.shown.size(), 1);
        // Someone elsewhere learns of a failure while its box still waits.
        if (fails)
            QCOMPARE(sentBeforeAnswer, 1);
        QCOMPARE(service.shown.first().summary, QCoreApplication::translate("HIDDfu", "Firmware Updater"));
        QCOMPARE(service.shown.first().body, body);
        QCOMPARE(service.shown.first().app, QCoreApplication::applicationName());
    }

    void withoutServiceNothingHappens()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("no-service"));
        QVERIFY(bus.isConnected());
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
        // The daemon frees the name when the connection closes, which takes a moment, hence the
        // wait.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(QLatin1String(kService)));
        DesktopNotifier notifier(bus, nullptr);
        notifier.notify(QStringLiteral("Firmware Updater"), QStringLiteral("Firmware has been written"));
        // Neither a box nor a wait: the call went out and its error is dropped.
        QCOMPARE(notifier.sent(), 1);
        QCOMPARE(boxes->count(), 0);
        // No connection was ever made under this name, so the object is a disconnected one and
        // sent() stays at 0: it counts calls that went out.
        DesktopNotifier offline(QDBusConnection(QStringLiteral("never-connected")), nullptr);
        offline.notify(QStringLiteral("Firmware Updater"), QStringLiteral("Firmware has been written"));
        QCOMPARE(offline.sent(), 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("no-service"));
    }
};

TACHRA2_TEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
