#include "hiddfu.h"
#include "ui_hiddfu.h"

#include "dfuerrortext.h"
#include "dfupackage.h"
#include "flashrate.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"
#include "hidrawaccess.h"
#include "hidrawadvice.h"
#include "portaccess.h"
#include "portadvice.h"
#include "qautoclosemessagebox.h"
#include "qmaterialicon.h"
#include "theme.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTextCursor>

namespace {
const int kSearchInterval = 500;
const int kSearchAttempts = 10;
const int kRebootDelay = 2000;
const int kRestartBootloader = 4;
const int kLaunchFirmware = 5;
} // namespace

HIDDfu::HIDDfu(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags), ui(new Ui::HIDDfu)
{
    if ((flags & Qt::Dialog) == Qt::Dialog)
        m_presentation = Dialog;
    else if (flags & Qt::Window)
        m_presentation = Window;
    else
        m_presentation = Embedded;
    if (m_presentation == Dialog) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowModality(Qt::WindowModal);
    }

    ui->setupUi(this);
    QMaterialIcon::setIcon(ui->restartTool, QStringLiteral("autorenew"), QColor(), QString());
    QMaterialIcon::setIcon(ui->sdfuTool, QStringLiteral("system_update_alt"), QColor(), QString());
    QMaterialIcon::setIcon(ui->eStorTool, QStringLiteral("sd_storage"), QColor(), QString());
    QMaterialIcon::setIcon(ui->eepromTool, QStringLiteral("memory"), QColor(), QString());
    QMaterialIcon::setIcon(ui->launchTool, QStringLiteral("launch"), QColor(), QString());
    ui->eStorTool->hide();
    ui->eepromTool->hide();
    ui->sdfuTool->hide();
    ui->progressBar->setRange(0, 100);
    ui->progressBar->hide();
    ui->stackedWidget->setCurrentIndex(0);
    // Everything shown in the log that came from a device or a package is
    // escaped, and the log must never navigate anywhere on a click.
    ui->dfuLog->setOpenLinks(false);
    ui->dfuLog->setOpenExternalLinks(false);
    ui->statusBar->setTextFormat(Qt::PlainText);
    ui->infoLabel->setTextFormat(Qt::PlainText);
    setStyleSheet(isDarkTheme() ? QStringLiteral("HIDDfu{background:black;}")
                                : QStringLiteral("HIDDfu{background:white;}"));
    ui->controlWidget->setEnabled(false);
    ui->stackedWidget->setEnabled(false);

    m_searchTimer.setInterval(kSearchInterval);
    m_searchTimer.setSingleShot(true);
    connect(&m_searchTimer, &QTimer::timeout, this, &HIDDfu::connectDfu);
}

HIDDfu::~HIDDfu()
{
    dropRunner();
    delete m_searchDialog;
    delete ui;
}

void HIDDfu::dropRunner()
{
    if (!m_runner)
        return;
    disconnect(m_runner, nullptr, this, nullptr);
    disconnect(this, nullptr, m_runner, nullptr);
    m_runner->abort();
    delete m_runner;
    m_runner = nullptr;
}

void HIDDfu::setFile(const QString &value)
{
    QString path = value;
    if (path.startsWith(QLatin1Char('~')))
        path = QDir::homePath() + path.mid(1);
    m_file = path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

bool HIDDfu::startDfu()
{
    dropRunner();

    hiddfu_runner::Mode mode;
    const QString transport = m_transport.toLower();
    if (transport == QLatin1String("usb")) {
        mode = hiddfu_runner::USB;
    } else if (transport == QLatin1String("rs485")) {
        if (m_medium.isEmpty())
            return false;
        if (m_baudrate == 0)
            m_baudrate = 115200;
        mode = hiddfu_runner::UART;
    } else {
        return false;
    }

    m_runner = new hiddfu_runner(mode, this);
    connect(this, &HIDDfu::thread_exec, m_runner, QOverload<int, QVariantMap>::of(&hiddfu_runner::exec));
    connect(m_runner, &hiddfu_runner::result, this, &HIDDfu::thread_done);
    connect(m_runner, &hiddfu_runner::info, this, &HIDDfu::thread_info);
    connect(m_runner, &hiddfu_runner::error, this, &HIDDfu::thread_error);
    connect(m_runner, &hiddfu_runner::progress, this, &HIDDfu::thread_progress);

    m_searchTimer.stop();
    if (m_searchDialog) {
        m_searchDialog->close();
        delete m_searchDialog;
    }
    m_searchAttempts = 0;
    m_searchDialog = new QProgressDialog(tr("Search DFU Devices"), tr("Cancel"), 0, kSearchAttempts, this);
    m_searchDialog->setWindowModality(Qt::WindowModal);

    // The first attempt runs one interval after the event loop has started.
    QMetaObject::invokeMethod(&m_searchTimer, QOverload<>::of(&QTimer::start), Qt::QueuedConnection);
    return true;
}

void HIDDfu::connectDfu()
{
    if (!m_runner) {
        m_searchTimer.stop();
        return;
    }
    if (m_runner->isConnected()) {
        stopSearch();
        return;
    }
    if (m_searchDialog && m_searchDialog->wasCanceled()) {
        noDeviceFound();
        return;
    }
    QVariantMap params;
    if (m_runner->mode() == hiddfu_runner::USB) {
        params.insert(QStringLiteral("products"), m_products);
    } else {
        params.insert(QStringLiteral("port"), m_medium);
        params.insert(QStringLiteral("baudrate"), m_baudrate);
        params.insert(QStringLiteral("address"), m_address);
    }
    emit thread_exec(hiddfu_worker::Setup, params);
}

void HIDDfu::stopSearch()
{
    m_searchTimer.stop();
    if (m_searchDialog) {
        m_searchDialog->cancel();
        m_searchDialog->deleteLater();
        m_searchDialog = nullptr;
    }
}

QString HIDDfu::hidrawRoot = QStringLiteral("/");

void HIDDfu::noDeviceFound()
{
    m_searchTimer.stop();
    QMessageBox box(QMessageBox::Warning, tr("Firmware Update"), tr("No DFU capable USB device available"),
                    QMessageBox::Ok, messageParent());
    // hidapi lists a bootloader it may not open as no device at all; say
    // so when the node is there but closed to this user.
    const QStringList locked = (m_runner && m_runner->mode() == hiddfu_runner::USB)
                                   ? hidraw::lockedBootloaderNodes(hidrawRoot)
                                   : QStringList();
    if (!locked.isEmpty())
        box.setInformativeText(hidraw::permissionAdvice(locked));
    // The serial line: a port closed to the user fails every attempt alike.
    if (m_runner && m_runner->mode() == hiddfu_runner::UART && !m_medium.isEmpty() &&
        portaccess::closedToUser(m_medium))
        box.setInformativeText(portaccess::permissionAdvice(m_medium));
    box.exec();
    if (m_searchDialog) {
        m_searchDialog->deleteLater();
        m_searchDialog = nullptr;
    }
    m_nextMode = 0;
    emit finished();
    if (m_presentation == Window)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    else if (m_presentation == Dialog)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void HIDDfu::resetToDropPage()
{
    m_file.clear();
    m_packageDescription.clear();
    ui->controlWidget->setEnabled(true);
    ui->dfuDropArea->clear();
    ui->stackedWidget->setCurrentIndex(0);
}

void HIDDfu::flashFinished(bool success)
{
    m_flashing = false;
    ui->progressBar->setFormat(QStringLiteral("%p%"));
    ui->controlWidget->setEnabled(true);
    ui->dfuDropArea->clear();
    if (!success) {
        if (m_presentation == Window) {
            // The next updater pass searches for the device again.
            m_nextMode = 2;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        } else if (m_presentation == Dialog) {
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    }
    emit finished();
}

void HIDDfu::endCycle()
{
    switch (m_presentation) {
    case Window:
        qApp->quit();
        break;
    case Dialog:
        emit finished();
        close();
        break;
    default:
        emit finished();
        break;
    }
}

QWidget *HIDDfu::messageParent()
{
    return m_presentation == Embedded ? parentWidget() : this;
}

void HIDDfu::timedWarning(const QString &text)
{
    QAutoCloseMessageBox::warning(5, this, tr("Firmware Update"), text, QMessageBox::Ok, QMessageBox::NoButton);
}

void HIDDfu::warning(const QString &text)
{
    // Error details come from the device or the package: never as markup.
    QMessageBox box(QMessageBox::Warning, tr("Firmware Update"), text, QMessageBox::Ok, messageParent());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void HIDDfu::appendLog(const QString &plainText)
{
    QTextCursor cursor = ui->dfuLog->textCursor();
    cursor.movePosition(QTextCursor::End);
    if (!ui->dfuLog->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertHtml(plainText.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
    ui->dfuLog->setTextCursor(cursor);
    ui->dfuLog->ensureCursorVisible();
}

bool HIDDfu::runnerReady()
{
    if (!m_runner || !m_runner->isConnected()) {
        const QString text = tr("The device is not connected");
        timedWarning(text);
        appendLog(text);
        return false;
    }
    if (m_runner->isBusy()) {
        const QString text = tr("Busy flashing. Please wait");
        timedWarning(text);
        appendLog(text);
        return false;
    }
    return true;
}

void HIDDfu::on_dfuDropArea_changed(const QString &file)
{
    // A package dropped while a command runs must not wipe that command's
    // log or progress: only the warning is added.
    if (m_runner && m_runner->isConnected() && m_runner->isBusy()) {
        runnerReady();
        return;
    }
    ui->stackedWidget->setCurrentIndex(1);
    ui->controlWidget->setEnabled(false);
    ui->dfuLog->clear();
    ui->progressBar->setValue(0);
    if (!runnerReady())
        return;
    ui->progressBar->show();
    m_file = file;
    m_runner->exec(hiddfu_worker::CheckFW, {{QStringLiteral("file"), m_file}});
}

void HIDDfu::askToFlash()
{
    const QString what = m_packageDescription.isEmpty() ? QStringLiteral("<no info>") : m_packageDescription;
    QMessageBox box(QMessageBox::Question, tr("Firmware Update"), tr("Update firmware to %1?").arg(what),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    if (box.exec() == QMessageBox::Yes)
        startFlash();
    else
        resetToDropPage();
}

void HIDDfu::startFlash()
{
    ui->stackedWidget->setCurrentIndex(1);
    ui->controlWidget->setEnabled(false);
    ui->progressBar->setValue(0);
    QFile package(m_file);
    m_imageBytes = package.open(QIODevice::ReadOnly) ? dfupkg::parseFirmwareHeader(package).imageLength : 0;
    m_flashing = true;
    m_flashClock.invalidate();
    ui->progressBar->show();
    m_runner->exec(hiddfu_worker::Flash, {{QStringLiteral("file"), m_file}});
}

void HIDDfu::on_launchTool_clicked()
{
    if (!m_runner)
        return;
    m_rebootKind = kLaunchFirmware;
    m_runner->exec(hiddfu_worker::Reboot, {{QStringLiteral("mode"), kLaunchFirmware}});
}

void HIDDfu::on_restartTool_clicked()
{
    if (!m_runner)
        return;
    m_rebootKind = kRestartBootloader;
    m_runner->exec(hiddfu_worker::Reboot, {{QStringLiteral("mode"), kRestartBootloader}});
}

void HIDDfu::on_sdfuTool_clicked() {}

void HIDDfu::on_eepromTool_clicked()
{
    if (QMessageBox::question(this, tr("EEPROM Tool"), tr("Erase EEPROM?"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::NoButton) == QMessageBox::Yes)
        eraseEeprom();
}

void HIDDfu::eraseEeprom()
{
    if (!runnerReady())
        return;
    ui->stackedWidget->setCurrentIndex(1);
    ui->controlWidget->setEnabled(false);
    m_runner->exec(hiddfu_worker::EraseEEPROM);
}

void HIDDfu::thread_done(int cmd, bool success)
{
    switch (cmd) {
    case hiddfu_worker::Setup:
        if (success) {
            stopSearch();
            m_runner->exec(hiddfu_worker::Status);
            break;
        }
        ++m_searchAttempts;
        if (m_searchDialog)
            m_searchDialog->setValue(m_searchAttempts);
        if (m_searchAttempts >= kSearchAttempts || (m_searchDialog && m_searchDialog->wasCanceled()))
            noDeviceFound();
        else
            m_searchTimer.start();
        break;
    case hiddfu_worker::Status:
        if (!success) {
            noDeviceFound();
            break;
        }
        m_runner->exec(hiddfu_worker::Info);
        m_searchTimer.stop();
        if (m_searchDialog) {
            m_searchDialog->setValue(kSearchAttempts);
            m_searchDialog->deleteLater();
            m_searchDialog = nullptr;
        }
        ui->controlWidget->setEnabled(true);
        ui->stackedWidget->setEnabled(true);
        break;
    case hiddfu_worker::Info:
        if (!m_file.isEmpty()) {
            const QString file = m_file;
            QMetaObject::invokeMethod(
                this, [this, file] { on_dfuDropArea_changed(file); }, Qt::QueuedConnection);
            m_file.clear();
            m_packageDescription.clear();
        }
        break;
    case hiddfu_worker::CheckFW:
        if (success)
            askToFlash();
        else
            resetToDropPage();
        break;
    case hiddfu_worker::Flash:
        if (success) {
            QTextCursor cursor = ui->dfuLog->textCursor();
            cursor.movePosition(QTextCursor::End);
            if (!ui->dfuLog->document()->isEmpty())
                cursor.insertBlock();
            cursor.insertHtml(tr("Firmware has been written").toHtmlEscaped() + QStringLiteral("<br>") +
                              tr("Press 'Launch' to reboot the device with the new firmware.").toHtmlEscaped());
            ui->dfuLog->setTextCursor(cursor);
        }
        ui->progressBar->hide();
        flashFinished(success);
        break;
    case hiddfu_worker::EraseEEPROM:
        if (success)
            appendLog(tr("The device configuration storage has been erased."));
        // The erase disabled the tools; hand the window back either way.
        resetToDropPage();
        break;
    case hiddfu_worker::Reboot:
        if (!success)
            break;
        m_nextMode = m_rebootKind == kRestartBootloader ? 2 : 1;
        ui->controlWidget->setEnabled(false);
        QTimer::singleShot(kRebootDelay, this, &HIDDfu::endCycle);
        break;
    default:
        break;
    }
}

void HIDDfu::thread_info(int typ, QVariant data)
{
    switch (typ) {
    case hiddfu_worker::ISerial:
        ui->infoLabel->setText(data.toString());
        break;
    case hiddfu_worker::INotify:
    case hiddfu_worker::IStatus:
        // A status record (rather than a stage text) has nothing to print.
        if (data.canConvert<QString>())
            appendLog(data.toString());
        break;
    case hiddfu_worker::IDescr: {
        QString text = data.toString();
        if (text.endsWith(QLatin1String(" E"))) {
            text.chop(2);
        } else if (text.endsWith(QLatin1String(" S"))) {
            text.chop(2);
            ui->eepromTool->show();
        }
        ui->statusBar->setText(text);
        break;
    }
    case hiddfu_worker::IDfuDescr: {
        m_packageDescription = data.toString();
        const QString name =
            m_packageDescription.isEmpty() ? QFileInfo(m_file).completeBaseName() : m_packageDescription;
        appendLog(tr("Opened firmware file %1").arg(name));
        break;
    }
    default:
        break;
    }
}

void HIDDfu::thread_error(int code, QVariant param)
{
    const QString message = dfuErrorText(code, param);
    switch (code) {
    case hiddfu_worker::ERR_COMM_NONF:
        appendLog(message);
        break;
    case hiddfu_worker::ERR_COMM:
        appendLog(message);
        warning(message);
        break;
    default:
        warning(message);
        break;
    }
}

void HIDDfu::thread_progress(int prog)
{
    if (prog == -1) {
        ui->progressBar->setValue(0);
        QTextCursor cursor = ui->dfuLog->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("."));
        ui->dfuLog->setTextCursor(cursor);
        return;
    }
    if (m_flashing) {
        // The erase reports no percentages; the clock starts with the write.
        if (prog == 0 || !m_flashClock.isValid())
            m_flashClock.start();
        ui->progressBar->setFormat(flashrate::progressFormat(prog, m_imageBytes, m_flashClock.elapsed()));
    }
    ui->progressBar->setValue(prog);
}
