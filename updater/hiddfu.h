#pragma once

#include "dfutypes.h"
#include "runmode.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>

class BarPacer;
class QMessageBox;
class QProgressDialog;
class DesktopNotifier;
class UpdaterLog;
class hiddfu_runner;
namespace dfu {
enum class RebootKind;
}

namespace Ui {
class HIDDfu;
}

// The firmware updater window. One window serves one update cycle: it finds
// a bootloader, takes a package from the drop area, flashes it and finally
// restarts or launches the device, leaving the next run mode in nextMode().
class HIDDfu : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString transport READ transport WRITE setTransport)
    Q_PROPERTY(QString medium READ medium WRITE setMedium)
    Q_PROPERTY(uint baudrate READ baudrate WRITE setBaudrate)
    Q_PROPERTY(int address READ address WRITE setAddress)
    Q_PROPERTY(QString file READ file WRITE setFile)

public:
    enum Presentation { Window = 0, Dialog = 1, Embedded = 2 };
    // Where the update cycle stands.
    enum State {
        S_Idle,      // not started
        S_Searching, // looking for a bootloader
        S_Connected, // the drop area waits for a package
        S_Checking,  // a package is being checked, then the user is asked
        S_Flashing,  // a package is being written
        S_Flashed,   // written; the user restarts or launches
        S_Erasing,   // the configuration storage is being erased
        S_Rebooting, // a restart or launch was asked for
        S_Ended      // the cycle is over; nextMode() says what comes next
    };
    Q_ENUM(State)

    explicit HIDDfu(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HIDDfu() override;

    bool startDfu();

    QString transport() const { return m_transport; }
    void setTransport(const QString &value) { m_transport = value; }
    QString medium() const { return m_medium; }
    void setMedium(const QString &value) { m_medium = value; }
    uint baudrate() const { return m_baudrate; }
    void setBaudrate(uint value) { m_baudrate = value; }
    int address() const { return m_address; }
    void setAddress(int value) { m_address = value; }
    QString file() const { return m_file; }
    void setFile(const QString &value);

    QStringList products() const { return m_products; }
    void setProducts(const QStringList &value) { m_products = value; }
    RunMode nextMode() const { return m_nextMode; }
    int presentation() const { return m_presentation; }
    State state() const { return m_state; }
    // Where flash and erase outcomes go while the window is not active.
    DesktopNotifier *notifier() const { return m_notifier; }
    void setNotifier(DesktopNotifier *notifier);
    hiddfu_runner *runner() const { return m_runner; }

    // Where the hidraw permission check looks (sysfs and /dev below it);
    // the live system unless a test builds a tree of its own.
    static QString hidrawRoot;

signals:
    void finished();

private slots:
    void connectDfu();
    void on_dfuDropArea_changed(const QString &file);
    void on_launchTool_clicked();
    void on_restartTool_clicked();
    void on_eepromTool_clicked();
    void thread_done(int cmd, bool success);
    void thread_info(int typ, QVariant data);
    void thread_error(int code, QVariant param);
    void thread_progress(int prog);

private:
    // The engine's typed signals, one handler each; the thread_* slots hand
    // the numbered ones on to them.
    void handleFinished(dfu::Command cmd, bool success);
    void handleFailure(dfu::Error code, const QString &text);
    void handleNotice(const QString &text);
    void handleStage(const QString &text);
    void handleStatus(const DFUStatus &status);
    void handleDeviceName(const QString &name);
    void handleDeviceDescription(const QString &text);
    void handlePackageDescription(const QString &text);
    void handleProgress(int prog);

    QWidget *messageParent();
    void timedWarning(const QString &text);
    void warning(const QString &text);
    int runBox(QMessageBox &box);
    void appendLog(const QString &plainText);
    void notifyOutcome(dfu::Command cmd, bool success);
    bool userIsHere() const;
    void takeResult(dfu::Command cmd, bool success);
    QString confirmationDetails() const;
    // Sets up what the window shows and allows in a state, and enters it.
    void enterState(State next);
    void startSearch();
    void stopSearch();
    void noDeviceFound();
    void resetToDropPage();
    void flashFinished(bool success);
    void startFlash();
    void eraseEeprom();
    void requestReboot(dfu::RebootKind kind);
    void askToFlash();
    void endCycle();
    bool runnerReady();
    void dropRunner();

    Ui::HIDDfu *ui;
    QString m_transport;
    QString m_medium;
    uint m_baudrate = 115200;
    int m_address = -1;
    QString m_file;
    int m_presentation = Window;
    RunMode m_nextMode = Exit;
    State m_state = S_Idle;
    // Where a failed restart or launch goes back to.
    State m_stateBeforeReboot = S_Idle;
    QStringList m_products;
    hiddfu_runner *m_runner = nullptr;
    QString m_packageDescription;
    dfu::RebootKind m_rebootKind{}; // none until a reboot is asked for
    QTimer m_searchTimer;
    QPointer<QProgressDialog> m_searchDialog;
    int m_searchAttempts = 0;
    // Why the last attempt of the search failed, when the engine said so:
    // told once, with the end of the search, not a box per attempt.
    QString m_searchError;
    QElapsedTimer m_flashClock;
    // Since the speed text was last recomputed; invalid until the first.
    QElapsedTimer m_rateTextClock;
    qint64 m_imageBytes = 0;
    // Image space the device reported; -1: not known yet.
    qint64 m_deviceCapacity = -1;
    // Boxes of this window on screen, and the results that came in while
    // one was: a result may end the cycle, which would take the box away
    // before the user has read it, so they wait until the last box closes.
    int m_openBoxes = 0;
    QList<QPair<dfu::Command, bool>> m_heldResults;
    bool m_watchedAtBox = false;
    UpdaterLog *m_log = nullptr;
    // Redraws the progress bar at a pace a person can follow while a flash
    // reports.
    BarPacer *m_barPacer = nullptr;
    DesktopNotifier *m_notifier = nullptr;
};
