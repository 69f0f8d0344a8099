// The reply side of the console's state machine: one reply line at a time,
// dispatched by its first letter.
#include "nvtachra.h"
#include "ui_nvtachra.h"

#include "fanprotocol.h"

#include <QLabel>
#include <QMessageBox>

using namespace FanProtocol;

void NVTachRA::handleReply(const QByteArray &line)
{
    const char c = replyKind(line);
    if (c == 0)
        return;
    if (m_state == S_Connecting) {
        if (!QByteArray("EILRrt").contains(c))
            return;
    } else if (c == lastCommand) {
        m_noResponseTimer.stop();
    }

    switch (c) {
    case 'A':
        if (m_state == S_WriteConfig) {
            m_state = S_Idle;
            ui->statusbar->showMessage(tr("Config written"));
        }
        break;
    case 'E':
        m_noResponseTimer.setInterval(NoResponseShortMs);
        if (isFactoryResetEcho(line)) {
            ui->statusbar->showMessage(tr("Factory reset has been performed."));
            m_state = S_Idle;
            QMetaObject::invokeMethod(this, &NVTachRA::on_cfgReadButton_clicked, Qt::QueuedConnection);
        }
        break;
    case 'I':
        handleIdentification(line);
        break;
    case 'K':
        if (m_state == S_WriteConfig)
            sendNextPoint();
        break;
    case 'L':
        handleFlags(line);
        break;
    case 'R':
        ui->maxRPMIndicator->display(int(parseNumberReply(line)));
        updateGauge();
        break;
    case 'W':
        if (m_state == S_WriteConfig) {
            m_noResponseTimer.setInterval(NoResponseShortMs);
            pointIndex = -1;
            sendNextPoint();
        }
        break;
    case 'k':
        if (m_state == S_ReadConfig)
            handlePoint(line);
        break;
    case 'r':
        ui->currentRPMIndicator->display(int(parseNumberReply(line)));
        updateGauge();
        if (m_state == S_ReadStatus)
            m_state = S_Idle;
        break;
    case 't': {
        StatusReading reading;
        if (parseStatusReply(line, &reading))
            statusLabel->setText(tr("%1℃, %2V").arg(reading.temperature).arg(formatVoltage(reading.millivolts)));
        break;
    }
    default:
        break;
    }
}

void NVTachRA::updateGauge()
{
    const double maximum = ui->maxRPMIndicator->value();
    const double current = ui->currentRPMIndicator->value();
    ui->rpmProgress->setValue(maximum == 0 ? 0 : qRound(current * 100 / maximum));
}

void NVTachRA::handleIdentification(const QByteArray &line)
{
    ui->devinfoLabel->setText(replyText(line));
    const FirmwareInfo fw = classifyFirmware(ui->devinfoLabel->text());
    if (fw.versionClass != FirmwareInfo::NoVersion) {
        m_noResponseTimer.stop();
        m_firmwareVersion = fw.version;
        if (fw.versionClass == FirmwareInfo::TooOld) {
            const QString text =
                tr("The device firmware %1 is too old, this utility cannot work with it!").arg(fw.text) +
                QStringLiteral("<br>") + tr("Please update the device firmware.") + QStringLiteral("<br>") +
                tr("Launch the firmware upgrade utility now?");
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
    if (m_state == S_Connecting) {
        m_noResponseTimer.stop();
        m_state = S_Idle;
        m_noResponseTimer.setInterval(NoResponseShortMs);
        on_actionStatus_triggered();
    }
}

void NVTachRA::handleFlags(const QByteArray &line)
{
    const quint32 flags = parseNumberReply(line);
    ui->cfgPolCheck->setChecked(flags & ReversePolarity);
    ui->cfgManualCheck->setChecked(flags & ManualOverride);
    if (m_state == S_WriteConfig) {
        m_noResponseTimer.setInterval(NoResponseLongMs);
        sendCommand(beginCurveWriteCommand());
    } else if (m_state == S_ReadConfig) {
        pointIndex = -1;
        // The table is replaced only once the whole curve has arrived: a
        // device that vanishes or answers garbage half-way must not cost
        // the user the rows they had.
        readPoints.clear();
        requestNextPoint();
    }
}

void NVTachRA::handlePoint(const QByteArray &line)
{
    const PointReply reply = parsePointReply(line, pointIndex);
    switch (reply.kind) {
    case PointReply::EndOfCurve:
        applyPoints(readPoints);
        readPoints.clear();
        ui->statusbar->showMessage(tr("Config read"));
        m_state = S_Idle;
        break;
    case PointReply::Valid:
        readPoints << reply.point;
        requestNextPoint();
        break;
    case PointReply::Invalid:
        ui->cfgWriteButton->setEnabled(false);
        QMessageBox::warning(this, tr("Read Config"), tr("Device does not respond - invalid data received"));
        break;
    }
}

void NVTachRA::requestNextPoint()
{
    ++pointIndex;
    sendCommand(readPointCommand(pointIndex));
}

void NVTachRA::sendNextPoint()
{
    ++pointIndex;
    if (pointIndex < curveSegments.size())
        sendCommand(writePointCommand(pointIndex, curvePoints.at(pointIndex).duty, curveSegments.at(pointIndex)));
    else
        sendCommand(endCurveWriteCommand());
}
