// What the window makes of the engine's reports: the numbered slots hand
// them on typed, and each typed report has one handler that decides by the
// state the update cycle is in.
#include "hiddfu.h"
#include "ui_hiddfu.h"

#include "barpacer.h"
#include "bootloadersearch.h"
#include "dfuerrortext.h"
#include "dfutypes.h"
#include "flashrate.h"
#include "hiddfu_runner.h"
#include "outsidetext.h"
#include "qautoclosemessagebox.h"
#include "showntext.h"
#include "updaterlog.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

using showntext::boundedLines;
using showntext::kShownChars;

namespace {
// How long a restarting or launching device is given before the cycle ends.
const int kRebootDelay = 2000;
} // namespace

void HIDDfu::thread_done(int cmd, bool success)
{
    handleFinished(dfu::Command(cmd), success);
}

void HIDDfu::thread_info(int typ, QVariant data)
{
    switch (dfu::Info(typ)) {
    case dfu::Info::ISerial:
        handleDeviceName(data.toString());
        break;
    case dfu::Info::INotify:
        handleNotice(data.toString());
        break;
    case dfu::Info::IStatus:
        // The numbered face carries a stage text and a status read alike.
        if (data.userType() == qMetaTypeId<DFUStatus>())
            handleStatus(data.value<DFUStatus>());
        else if (data.canConvert<QString>())
            handleStage(data.toString());
        break;
    case dfu::Info::IDescr:
        handleDeviceDescription(data.toString());
        break;
    case dfu::Info::IDfuDescr:
        handlePackageDescription(data.toString());
        break;
    }
}

void HIDDfu::thread_error(int code, QVariant param)
{
    handleFailure(dfu::Error(code), param.toString());
}

void HIDDfu::thread_progress(int prog)
{
    handleProgress(prog);
}

void HIDDfu::handleFinished(dfu::Command cmd, bool success)
{
    // Told at once: the user elsewhere learns it while a box still waits here.
    notifyOutcome(cmd, success);
    if (m_openBoxes > 0)
        m_heldResults.append(qMakePair(cmd, success));
    else
        takeResult(cmd, success);
}

void HIDDfu::takeResult(dfu::Command cmd, bool success)
{
    // Each command's end means something only in the state that ran it.
    switch (cmd) {
    case dfu::Command::Setup:
        if (m_state != S_Searching)
            break;
        if (success) {
            stopSearch();
            m_runner->readStatus();
            break;
        }
        ++m_searchAttempts;
        if (m_searchDialog)
            m_searchDialog->setValue(m_searchAttempts);
        if (m_searchAttempts >= dfu::kSearchAttempts || (m_searchDialog && m_searchDialog->wasCanceled()))
            noDeviceFound();
        else
            m_searchTimer.start();
        break;
    case dfu::Command::Status:
        if (m_state != S_Searching)
            break;
        if (!success) {
            noDeviceFound();
            break;
        }
        m_runner->readInfo();
        if (m_searchDialog)
            m_searchDialog->setValue(dfu::kSearchAttempts);
        enterState(S_Connected);
        break;
    case dfu::Command::Info:
        // A package named before the search is taken once connected.
        if (m_state == S_Connected && !m_file.isEmpty()) {
            const QString file = m_file;
            QMetaObject::invokeMethod(
                this, [this, file] { on_dfuDropArea_changed(file); }, Qt::QueuedConnection);
            m_file.clear();
            m_packageDescription.clear();
        }
        break;
    case dfu::Command::CheckFW:
        if (m_state != S_Checking)
            break;
        if (success)
            askToFlash();
        else
            resetToDropPage();
        break;
    case dfu::Command::Flash:
        if (m_state != S_Flashing)
            break;
        // The last value shows before the bar goes.
        m_barPacer->setPacing(false);
        if (success)
            appendLog(tr("Firmware has been written") + QLatin1Char('\n') +
                      tr("Press 'Launch' to reboot the device with the new firmware."));
        ui->progressBar->hide();
        flashFinished(success);
        break;
    case dfu::Command::EraseEEPROM:
        if (m_state != S_Erasing)
            break;
        if (success) {
            const QString text = tr("The device configuration storage has been erased.");
            appendLog(text);
            // The log goes with the drop page: the confirmation must be seen.
            QAutoCloseMessageBox box(QMessageBox::Information, tr("EEPROM Tool"), text, QMessageBox::NoButton, this);
            box.setDefaultButton(box.addButton(QMessageBox::Ok));
            box.setTimeout(5);
            QPointer<HIDDfu> alive(this);
            runBox(box);
            if (!alive)
                return;
        }
        // The erase disabled the tools; hand the window back either way.
        resetToDropPage();
        break;
    case dfu::Command::Reboot:
        if (m_state != S_Rebooting)
            break;
        if (!success) {
            enterState(m_stateBeforeReboot);
            break;
        }
        m_nextMode = m_rebootKind == dfu::RebootKind::RestartBootloader ? Updater : Console;
        QTimer::singleShot(kRebootDelay, this, &HIDDfu::endCycle);
        break;
    default:
        break;
    }
}

void HIDDfu::handleDeviceName(const QString &name)
{
    ui->infoLabel->setText(outsideText(name, kShownChars));
}

void HIDDfu::handleNotice(const QString &text)
{
    appendLog(boundedLines(text));
}

void HIDDfu::handleStage(const QString &text)
{
    appendLog(boundedLines(text));
}

void HIDDfu::handleStatus(const DFUStatus &status)
{
    // Kept for the question before a flash.
    m_deviceCapacity = status.capacity;
}

void HIDDfu::handleDeviceDescription(const QString &description)
{
    QString text = description;
    if (text.endsWith(QLatin1String(" E"))) {
        text.chop(2);
    } else if (text.endsWith(QLatin1String(" S"))) {
        text.chop(2);
        ui->eepromTool->show();
    }
    ui->statusBar->setText(outsideText(text, kShownChars));
}

void HIDDfu::handlePackageDescription(const QString &description)
{
    // Only ever shown, and on one line: a package may carry megabytes.
    m_packageDescription = outsideText(description, kShownChars);
    const QString name = m_packageDescription.isEmpty() ? outsideText(QFileInfo(m_file).completeBaseName(), kShownChars)
                                                        : m_packageDescription;
    // The check and the flash each read the package: one choice, one line.
    if (m_state == S_Checking)
        appendLog(tr("Opened firmware file %1").arg(name));
}

void HIDDfu::handleFailure(dfu::Error code, const QString &param)
{
    // A flash goes on after a non-fatal event: a line of the log like any
    // other notice, never a box.
    if (code == dfu::Error::NonFatal) {
        handleNotice(dfuErrorText(int(code), param));
        return;
    }
    const QString text = boundedLines(param);
    if (m_state == S_Searching && code == dfu::Error::Communication) {
        // Every attempt of a search meets the same cause: the log keeps it
        // once and the box at the end of the search names it.
        if (text != m_searchError)
            appendLog(dfuErrorText(int(code), text));
        m_searchError = text;
        return;
    }
    warning(dfuErrorText(int(code), text));
}

void HIDDfu::handleProgress(int prog)
{
    if (prog == -1) {
        m_barPacer->setValue(0);
        m_log->appendDot();
        return;
    }
    if (m_state == S_Flashing) {
        // The erase reports no percentages; the clock starts with the write.
        if (prog == 0 || !m_flashClock.isValid()) {
            m_flashClock.start();
            m_rateTextClock.invalidate();
        }
        // Computing the speed text costs more than the bar's value; it is
        // read by a person, who needs a few refreshes a second.
        // The start, the first speed and the end show at once.
        constexpr qint64 rateTextRefreshMs = 50;
        const bool rated = ui->progressBar->format() != QLatin1String("%p%");
        if (prog == 0 || prog >= 100 || !rated || !m_rateTextClock.isValid() ||
            m_rateTextClock.elapsed() >= rateTextRefreshMs) {
            const QString format = flashrate::progressFormat(prog, m_imageBytes, m_flashClock.elapsed());
            m_barPacer->setFormat(format);
            if (format != QLatin1String("%p%"))
                m_rateTextClock.start();
        }
    }
    m_barPacer->setValue(prog);
}
