// The window's side of the session: what each outcome shows on the form.
#include "nvtachra.h"
#include "ui_nvtachra.h"

#include "curveediting.h"
#include "curvehistory.h"
#include "outsidetext.h"
#include "writeverifier.h"

#include <QLabel>
#include <QMessageBox>

#include <utility>

using namespace FanProtocol;

void NVTachRA::showStatus(const FanStatus &status)
{
    ui->maxRPMIndicator->display(int(status.maxRpm));
    ui->currentRPMIndicator->display(int(status.currentRpm));
    updateGauge();
    if (status.hasReading)
        statusLabel->setText(tr("%1℃, %2V").arg(status.temperature).arg(formatVoltage(status.millivolts)));
}

void NVTachRA::updateGauge()
{
    // The session bounds both speeds; the share is bounded as well, since a
    // device may well report a current speed above its maximum.
    const FanStatus status = m_session->status();
    const double share = status.maxRpm == 0 ? 0 : double(status.currentRpm) * 100 / double(status.maxRpm);
    ui->rpmProgress->setValue(qRound(qBound(0.0, share, 100.0)));
}

void NVTachRA::showIdentification(const QString &description, const FirmwareInfo &fw)
{
    ui->devinfoLabel->setText(outsideText(description));
    if (fw.versionClass == FirmwareInfo::NoVersion)
        return;
    m_firmwareVersion = fw.version;
    if (fw.versionClass == FirmwareInfo::TooOld) {
        // Rich text for the line breaks; the one piece from the device is
        // the matched version, digits and "Z" only.
        const QString text = tr("The device firmware %1 is too old, this utility cannot work with it!").arg(fw.text) +
                             QStringLiteral("<br>") + tr("Please update the device firmware.") +
                             QStringLiteral("<br>") + tr("Launch the firmware upgrade utility now?");
        if (QMessageBox::question(this, tr("Device Firmware"), text, QMessageBox::Yes | QMessageBox::No) ==
            QMessageBox::Yes) {
            on_actionFirmware_Upgrade_triggered();
        } else {
            nextMode = Exit;
            endEventLoop();
        }
        return;
    }
    if (fw.versionClass == FirmwareInfo::UpdateRecommended) {
        if (QMessageBox::question(this, tr("Device Firmware"),
                                  tr("A firmware update is available. It is strongly recommended to apply the "
                                     "firmware update. Update the firmware now?"),
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            on_actionFirmware_Upgrade_triggered();
    } else if (fw.versionClass == FirmwareInfo::Full) {
        ui->actionFactory_Reset->setVisible(true);
    }
}

void NVTachRA::curveArrived(const QList<CurvePoint> &points, quint32 flags)
{
    // The read-back after a write is the verifier's.
    if (m_verifier->isVerifying())
        return;
    {
        // The flags come with the curve, and go back with it on undo.
        CurveHistory::Step step(m_editing->history(), tr("Read from Device"));
        m_editing->showDeviceFlags(flags);
        applyPoints(points, tr("Read from Device"));
    }
    // What the table shows of it: a point the table cannot hold (a duty
    // beyond 100) is its 0, 0 row, and not a change of the user's. The
    // device's segments are not compared with a fit: the fit shown is
    // taken as the one it was written with.
    m_editing->setDeviceConfig(m_editing->shownConfig());
    // A complete, valid read: whatever a broken one before had blocked is over.
    ui->cfgWriteButton->setEnabled(true);
    ui->statusbar->showMessage(tr("Config read"));
    if (!m_startupPreset.isEmpty()) {
        const QString path = m_startupPreset;
        m_startupPreset.clear();
        loadPresetFile(path, tr("Load Preset"));
    }
    // Queued: the session finishes the read before the reset is sent.
    if (std::exchange(m_resetAwaitsRead, false))
        QMetaObject::invokeMethod(
            this, [this] { factoryResetNow(true); }, Qt::QueuedConnection);
}

void NVTachRA::writeEnded(bool ok, FanSession::Failure failure)
{
    m_editing->setConfigInFlight({});
    if (!ok) {
        // Whatever the device held may be gone (after "W" it is erased);
        // nothing is known of it until the next complete read.
        m_editing->deviceCurveLost();
        m_editing->showLastingMessage(tr("Config not written: %1").arg(FanSession::failureText(failure)));
        return;
    }
    m_editing->setDeviceConfig(m_sent);
    ui->statusbar->showMessage(tr("Config written"));
}

void NVTachRA::factoryResetEnded(bool ok)
{
    if (!ok) {
        ui->statusbar->showMessage(tr("Factory reset failed"));
        return;
    }
    ui->statusbar->showMessage(tr("Factory reset has been performed."));
    QMetaObject::invokeMethod(this, &NVTachRA::on_cfgReadButton_clicked, Qt::QueuedConnection);
}

void NVTachRA::sessionFailed(FanSession::Failure failure)
{
    // Whatever ended the read for a reset's backup ends the reset as well,
    // unless the user wants it without one.
    if (std::exchange(m_resetAwaitsRead, false) && failure == FanSession::InvalidData) {
        ui->cfgWriteButton->setEnabled(false);
        QMetaObject::invokeMethod(this, &NVTachRA::resetWithoutCurve, Qt::QueuedConnection);
        return;
    }
    switch (failure) {
    case FanSession::OpenFailed:
        ui->statusbar->showMessage(tr("Connection failed"));
        break;
    case FanSession::PermissionDenied:
        ui->statusbar->showMessage(tr("Connection failed"));
        explainPortPermission(m_session->portName());
        break;
    case FanSession::NotResponding:
        noResponse();
        break;
    case FanSession::PortLost:
        ui->stackedWidget->setCurrentIndex(P_Init);
        break;
    case FanSession::InvalidData:
        // No write based on a curve that arrived broken, until a read
        // completes or the table is loaded from a preset.
        ui->cfgWriteButton->setEnabled(false);
        warnPlain(tr("Read Config"), tr("Device does not respond - invalid data received"));
        break;
    default:
        break;
    }
}
