#pragma once

#include "curvebackups.h"
#include "curveediting.h"
#include "curvepoint.h"
#include "fansession.h"
#include "presetfile.h"
#include "rpmcurvemodel.h"
#include "runmode.h"
#include "serialports.h"

#include <QMainWindow>
#include <QVersionNumber>

namespace Ui {
class NVTachRA;
}
class WriteVerifier;
class QLabel;
class SplineGraph;

// The fan emulator console: finds the device on a serial port, shows its
// live status, reads, edits and writes its curve, and hands over to the
// firmware updater when the device needs new firmware. The conversation
// with the device is the session's; the window wires it to its form.
class NVTachRA : public QMainWindow
{
    Q_OBJECT
public:
    enum Pages { P_Init = 0, P_Status = 1, P_Config = 2 };
    Q_ENUM(Pages)
    // The session's states under the window's names.
    enum State {
        S_NotConnected = FanSession::NotConnected,
        S_Connecting = FanSession::Connecting,
        S_Idle = FanSession::Idle,
        S_ReadStatus = FanSession::ReadingStatus,
        S_ReadConfig = FanSession::ReadingCurve,
        S_WriteConfig = FanSession::WritingCurve,
        S_FactRst = FanSession::FactoryResetting,
    };
    Q_ENUM(State)

    explicit NVTachRA(QWidget *parent = nullptr);
    ~NVTachRA() override;

    // The pass that follows this window's event loop (read by the run-mode loop).
    RunMode nextMode = Exit;
    // The line on which that pass looks for a bootloader when it is the updater.
    QString nextTransport = QString::fromLatin1(transport::usb);

    State state() const { return State(m_session->state()); }
    QVersionNumber firmwareVersion() const { return m_firmwareVersion; }
    RPMCurveModel *curveModel() { return &m_model; }
    SplineGraph *graphWindow() const { return m_graph; }
    FanSession *session() const { return m_session; }
    bool isPortOpen() const { return m_session->isOpen(); }
    int noResponseInterval() const { return m_session->noResponseInterval(); }
    bool isAwaitingReply() const { return m_session->isAwaitingReply(); }
    // Bytes of an incomplete reply line held back.
    int pendingReplyBytes() const { return m_session->pendingReplyBytes(); }

    // Where the port list comes from; the system's catalogue unless a test
    // hands in a list of its own.
    using PortLister = QList<SerialPortEntry> (*)();
    static PortLister portLister;

    // Asks for the RS485 line of the updater and stores it; true when the
    // user accepted. The updater provides it (the console does not know the
    // updater); without one the Tools menu has no RS485 entry.
    using LineChooser = bool (*)(QWidget *parent);
    static LineChooser rs485LineChooser;

    void sendCommand(const QByteArray &bytes);
    void handleReply(const QByteArray &line);
    // Both replace the table as one step of its history, named stepName
    // ("Load Preset" when empty).
    bool loadPresetFile(const QString &path, const QString &stepName = QString());
    void applyPoints(const QList<CurvePoint> &points, const QString &stepName = QString());
    CurveEditing *editing() const { return m_editing; }
    // Once a device is connected: the Config page, the device's curve read,
    // then this preset over it as one step (nothing for an empty path). For
    // a preset named on the command line.
    void loadPresetWhenConnected(const QString &path);
    // Connects to port as soon as the system lists it, unless the user has
    // connected or left the connection page first; gives up after ten
    // seconds. For the console that comes back from the updater.
    void reconnectWhenListed(const QString &port);
    QString startupPreset() const { return m_startupPreset; }
    // Why a preset file cannot be loaded, in the user's words ("Preset
    // <shownName> is not readable: ..."); empty when it can.
    static QString presetProblem(const QString &shownName, const PresetFile::FileResult &file);
    // What Restore Backup… lists for each backup: its time and device, told
    // apart by a count where two are alike.
    static QStringList backupLabels(const QList<CurveBackups::Entry> &entries);

protected:
    // Ends the pass's event loop; the run-mode loop then reads nextMode().
    virtual void endEventLoop();
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_rescanTool_clicked();
    void on_connectButton_clicked();
    void on_actionAbout_triggered();
    void on_actionStatus_triggered();
    void on_actionConfig_triggered();
    void on_actionFirmware_Upgrade_triggered();
    void on_actionFirmware_Upgrade_RS485_triggered();
    void on_actionFactory_Reset_triggered();
    void on_actionChange_Language_triggered();
    void on_actionSave_Diagnostics_triggered();
    void on_previewButton_clicked();
    void on_cfgReadButton_clicked();
    void on_cfgWriteButton_clicked();
    void on_tableAddTool_clicked();
    void on_tableRemoveTool_clicked();
    void on_tableClearTool_clicked();
    void on_tableExportTool_clicked();
    void table_loadDefalts();
    void table_loadPreset();

private:
    void explainPortPermission(const QString &portName);
    void setupIcons();
    void retranslate();
    void noResponse();
    void showIdentification(const QString &description, const FanProtocol::FirmwareInfo &fw);
    void showStatus(const FanStatus &status);
    void curveArrived(const QList<CurvePoint> &points, quint32 flags);
    void writeEnded(bool ok, FanSession::Failure failure);
    void factoryResetEnded(bool ok);
    void sessionFailed(FanSession::Failure failure);
    void updateGauge();
    bool prepareCurve();
    void busyWarning(const QString &title);
    // True, after the busy notice, while a curve read or write or a factory
    // reset is under way: what the table gets then is lost or misleads.
    bool refusedWhileBusy(const QString &title);
    // A warning whose text is never read as markup (it may hold a file name,
    // a file's line or a device's words).
    void warnPlain(const QString &title, const QString &text);
    bool isPage(Pages page) const;
    void presetDropped(const QString &path);
    // The device's curve as last read, kept before a write or a reset
    // replaces it. True when it is kept (or nothing was read to keep), or
    // when the user answers goOn (a question) with Yes.
    bool backupDeviceCurve(const QString &title, const QString &goOn);
    bool askWithoutBackup(const QString &title, const QString &why, const QString &goOn);
    // The reset itself, after the backup unless the user went on without one.
    void factoryResetNow(bool withBackup);
    // A read for the backup failed: the user decides on a reset without one.
    void resetWithoutCurve();
    void restoreBackup();
    void verifyMismatch(int index, quint32 duty, const QList<CurvePoint> &readBack);

    Ui::NVTachRA *ui;
    RPMCurveModel m_model;
    SplineGraph *m_graph = nullptr; // child window, made on the first preview
    CurveEditing *m_editing = nullptr;
    WriteVerifier *m_verifier = nullptr;
    CurveEditing::DeviceConfig m_sent; // what the write in progress puts on the device
    QString m_startupPreset;           // loaded after the first read
    QLabel *statusLabel = nullptr;
    FanSession *m_session = nullptr;
    QVersionNumber m_firmwareVersion;
    QList<CurvePoint> curvePoints;
    QList<SplineSegment> curveSegments;
    bool m_silentNoticeOpen = false;
    bool m_resetAwaitsRead = false; // a factory reset waits for the read of its backup
};
