#include "hiddfu.h"
#include "ui_hiddfu.h"

#include "barpacer.h"
#include "bootloadersearch.h"
#include "closedbootloaders.h"
#include "desktopnotifier.h"
#include "dfupackage.h"
#include "dfutypes.h"
#include "hiddfu_runner.h"
#include "hidrawaccess.h"
#include "hidrawadvice.h"
#include "outsidetext.h"
#include "portaccess.h"
#include "portadvice.h"
#include "qautoclosemessagebox.h"
#include "qmaterialicon.h"
#include "regularfile.h"
#include "showntext.h"
#include "theme.h"
#include "updaterlog.h"
#include "windowicon.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>

using showntext::kShownChars;

namespace {
// The report path sends some 500 progress reports a second; a person reads
// the bar just as well at ten frames a second, and each frame of the bar
// costs more than all the reports in between.
const int kBarFrameMs = 100;

// Every label of a box shows its text as it is, the informative text too
// (QMessageBox::setTextFormat() leaves that one guessing at markup).
void plainBox(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
}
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
    // Not in the form: uic would decode every frame of the .ico.
    setWindowIcon(updaterWindowIcon());
    QMaterialIcon::setIcon(ui->restartTool, QStringLiteral("autorenew"), QColor(), QString());
    QMaterialIcon::setIcon(ui->sdfuTool, QStringLiteral("system_update_alt"), QColor(), QString());
    QMaterialIcon::setIcon(ui->eStorTool, QStringLiteral("sd_storage"), QColor(), QString());
    QMaterialIcon::setIcon(ui->eepromTool, QStringLiteral("memory"), QColor(), QString());
    QMaterialIcon::setIcon(ui->launchTool, QStringLiteral("launch"), QColor(), QString());
    // The glyph is all a sighted user sees; a screen reader needs a name.
    ui->launchTool->setAccessibleName(tr("Launch"));
    ui->restartTool->setAccessibleName(tr("Restart"));
    ui->eepromTool->setAccessibleName(tr("Erase configuration"));
    ui->eStorTool->hide();
    ui->eepromTool->hide();
    ui->sdfuTool->hide();
    ui->progressBar->setRange(0, 100);
    ui->progressBar->hide();
    m_barPacer = new BarPacer(ui->progressBar, kBarFrameMs, this);
    ui->stackedWidget->setCurrentIndex(0);
    m_log = new UpdaterLog(ui->dfuLog);
    m_notifier = new DesktopNotifier(this);
    ui->statusBar->setTextFormat(Qt::PlainText);
    ui->infoLabel->setTextFormat(Qt::PlainText);
    setStyleSheet(isDarkTheme() ? QStringLiteral("HIDDfu{background:black;}")
                                : QStringLiteral("HIDDfu{background:white;}"));
    ui->controlWidget->setEnabled(false);
    ui->stackedWidget->setEnabled(false);

    m_searchTimer.setInterval(dfu::kSearchInterval);
    m_searchTimer.setSingleShot(true);
    connect(&m_searchTimer, &QTimer::timeout, this, &HIDDfu::connectDfu);
}

HIDDfu::~HIDDfu()
{
    dropRunner();
    delete m_searchDialog;
    delete ui;
}

void HIDDfu::setNotifier(DesktopNotifier *notifier)
{
    if (notifier == m_notifier)
        return;
    if (m_notifier && m_notifier->parent() == this)
        delete m_notifier;
    m_notifier = notifier;
}

void HIDDfu::dropRunner()
{
    if (!m_runner)
        return;
    disconnect(m_runner, nullptr, this, nullptr);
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
    connect(m_runner, &hiddfu_runner::commandFinished, this, &HIDDfu::handleFinished);
    connect(m_runner, &hiddfu_runner::failed, this, &HIDDfu::handleFailure);
    connect(m_runner, &hiddfu_runner::deviceFound, this, &HIDDfu::handleDeviceName);
    connect(m_runner, &hiddfu_runner::notice, this, &HIDDfu::handleNotice);
    connect(m_runner, &hiddfu_runner::stageChanged, this, &HIDDfu::handleStage);
    connect(m_runner, &hiddfu_runner::statusRead, this, &HIDDfu::handleStatus);
    connect(m_runner, &hiddfu_runner::deviceDescription, this, &HIDDfu::handleDeviceDescription);
    connect(m_runner, &hiddfu_runner::packageDescription, this, &HIDDfu::handlePackageDescription);
    connect(m_runner, &hiddfu_runner::progress, this, &HIDDfu::handleProgress);

    enterState(S_Searching);
    return true;
}

void HIDDfu::enterState(State next)
{
    const State before = m_state;
    m_state = next;
    switch (next) {
    case S_Idle:
        break;
    case S_Searching:
        ui->controlWidget->setEnabled(false);
        ui->stackedWidget->setEnabled(false);
        startSearch();
        break;
    case S_Connected:
        stopSearch();
        ui->controlWidget->setEnabled(true);
        ui->stackedWidget->setEnabled(true);
        ui->dfuDropArea->clear();
        break;
    case S_Checking:
        ui->stackedWidget->setCurrentIndex(1);
        ui->controlWidget->setEnabled(false);
        ui->progressBar->show();
        break;
    case S_Erasing:
        ui->stackedWidget->setCurrentIndex(1);
        ui->controlWidget->setEnabled(false);
        break;
    case S_Flashing:
        ui->stackedWidget->setCurrentIndex(1);
        ui->controlWidget->setEnabled(false);
        ui->progressBar->setValue(0);
        ui->progressBar->show();
        m_flashClock.invalidate();
        m_barPacer->setPacing(true);
        break;
    case S_Flashed:
        ui->controlWidget->setEnabled(true);
        ui->dfuDropArea->clear();
        break;
    case S_Rebooting:
        // A failed restart or launch goes back to where it was asked for.
        m_stateBeforeReboot = before;
        ui->controlWidget->setEnabled(false);
        break;
    case S_Ended:
        stopSearch();
        // A window of its own ends the updater pass; a dialog goes away.
        if (m_presentation == Window)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        else if (m_presentation == Dialog)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        break;
    }
}

void HIDDfu::startSearch()
{
    m_searchTimer.stop();
    if (m_searchDialog) {
        m_searchDialog->close();
        delete m_searchDialog;
    }
    m_searchAttempts = 0;
    m_searchError.clear();
    m_searchDialog = new QProgressDialog(tr("Search DFU Devices"), tr("Cancel"), 0, dfu::kSearchAttempts, this);
    m_searchDialog->setWindowModality(Qt::WindowModal);
    // A silent line holds an attempt for seconds; Cancel ends it now.
    connect(m_searchDialog, &QProgressDialog::canceled, this, [this] {
        if (m_runner && m_state == S_Searching)
            m_runner->cancel();
    });

    // The first attempt runs one interval after the event loop has started.
    QMetaObject::invokeMethod(&m_searchTimer, QOverload<>::of(&QTimer::start), Qt::QueuedConnection);
}

void HIDDfu::connectDfu()
{
    if (!m_runner || m_state != S_Searching) {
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
    m_runner->connectDevice(m_runner->mode() == hiddfu_runner::USB
                                ? dfu::Target::usb(m_products)
                                : dfu::Target::uart(m_medium, m_baudrate, m_address));
}

void HIDDfu::stopSearch()
{
    m_searchTimer.stop();
    if (m_searchDialog) {
        // Gone from the screen now, without a word to the engine: what
        // runs then is no longer the search.
        disconnect(m_searchDialog, &QProgressDialog::canceled, this, nullptr);
        m_searchDialog->cancel();
        m_searchDialog->deleteLater();
        m_searchDialog = nullptr;
    }
}

QString HIDDfu::hidrawRoot = QStringLiteral("/");

void HIDDfu::noDeviceFound()
{
    m_searchTimer.stop();
    const bool serialLine = m_runner && m_runner->mode() == hiddfu_runner::UART;
    const QString text =
        serialLine ? tr("No DFU capable device answered on the serial port %1").arg(outsideText(m_medium, kShownChars))
                   : tr("No DFU capable USB device available");
    QMessageBox box(QMessageBox::Warning, tr("Firmware Update"), text, QMessageBox::Ok, messageParent());
    box.setInformativeText(m_searchError);
    // hidapi lists a bootloader it may not open as no device at all; say
    // so when the node is there but closed to this user.
    const bool usb = m_runner && m_runner->mode() == hiddfu_runner::USB;
    QStringList locked = usb ? hidraw::lockedBootloaderNodes(hidrawRoot) : QStringList();
    // Listed devices that cannot be opened are named, each marked.
    QStringList marks;
    for (const HIDDeviceInfo &info : usb ? hidraw::closedBootloaders(m_products) : QList<HIDDeviceInfo>()) {
        marks << hidraw::noPermissionMark(outsideText(info.product, kShownChars),
                                          outsideText(info.serial, kShownChars));
        if (!locked.contains(info.node))
            locked << info.node;
    }
    if (!locked.isEmpty()) {
        marks << hidraw::permissionAdvice({outsideText(locked.join(QStringLiteral(", ")), kShownChars)});
        box.setInformativeText(marks.join(QLatin1Char('\n')));
    }
    // The serial line: a port closed to the user fails every attempt alike.
    if (serialLine && !m_medium.isEmpty() && portaccess::closedToUser(m_medium))
        box.setInformativeText(portaccess::permissionAdvice(m_medium, outsideText(m_medium, kShownChars)));
    QPointer<HIDDfu> alive(this);
    runBox(box);
    if (!alive)
        return;
    m_nextMode = Exit;
    enterState(S_Ended);
    emit finished();
}

void HIDDfu::resetToDropPage()
{
    m_file.clear();
    m_packageDescription.clear();
    ui->stackedWidget->setCurrentIndex(0);
    enterState(S_Connected);
}

void HIDDfu::flashFinished(bool success)
{
    m_barPacer->setPacing(false);
    ui->progressBar->setFormat(QStringLiteral("%p%"));
    if (success) {
        enterState(S_Flashed);
    } else if (m_presentation == Embedded) {
        // The log of the failure stays on screen; the next package may come.
        enterState(S_Connected);
    } else {
        // The next updater pass searches for the device again.
        if (m_presentation == Window)
            m_nextMode = Updater;
        enterState(S_Ended);
    }
    emit finished();
}

void HIDDfu::endCycle()
{
    // Only the restart or launch that was asked for ends the cycle here.
    if (m_state != S_Rebooting)
        return;
    enterState(S_Ended);
    if (m_presentation != Window)
        emit finished();
}

QWidget *HIDDfu::messageParent()
{
    return m_presentation == Embedded ? parentWidget() : this;
}

void HIDDfu::timedWarning(const QString &text)
{
    // The box the static function would build, with its text taken as is.
    QAutoCloseMessageBox box(QMessageBox::Warning, tr("Firmware Update"), text, QMessageBox::NoButton, this);
    box.setDefaultButton(box.addButton(QMessageBox::Ok));
    box.setTimeout(5);
    runBox(box);
}

void HIDDfu::warning(const QString &text)
{
    // Error details come from the device or the package: never as markup.
    // The log keeps them once the box is gone.
    appendLog(text);
    QMessageBox box(QMessageBox::Warning, tr("Firmware Update"), text, QMessageBox::Ok, messageParent());
    runBox(box);
}

int HIDDfu::runBox(QMessageBox &box)
{
    plainBox(box);
    QPointer<HIDDfu> alive(this);
    if (m_openBoxes++ == 0)
        m_watchedAtBox = userIsHere();
    const int answer = box.exec();
    if (!alive)
        return answer;
    if (--m_openBoxes > 0)
        return answer;
    // The user has read every box: what happened meanwhile takes effect now.
    while (!m_heldResults.isEmpty() && m_openBoxes == 0 && alive) {
        const QPair<dfu::Command, bool> held = m_heldResults.takeFirst();
        takeResult(held.first, held.second);
    }
    return answer;
}

void HIDDfu::appendLog(const QString &plainText)
{
    m_log->append(plainText);
}

void HIDDfu::notifyOutcome(dfu::Command cmd, bool success)
{
    QString text;
    if (cmd == dfu::Command::Flash)
        text = success ? tr("Firmware has been written") : tr("The firmware update failed.");
    else if (cmd == dfu::Command::EraseEEPROM)
        text = success ? tr("The device configuration storage has been erased.")
                       : tr("The configuration storage was not erased.");
    // A box of this window takes the focus when it opens; whether the user
    // was here is what counts then.
    const bool here = m_openBoxes > 0 ? m_watchedAtBox : userIsHere();
    if (!text.isEmpty() && m_notifier && !here)
        m_notifier->notify(tr("Firmware Updater"), text);
}

bool HIDDfu::userIsHere() const
{
    for (QWidget *w = QApplication::activeWindow(); w; w = w->parentWidget())
        if (w == window())
            return true;
    return false;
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
    // Once a restart or launch has been accepted, the bootloader is going
    // away and the cycle ends: no package is checked against it any more.
    if (m_state == S_Rebooting || m_state == S_Ended) {
        const QString text = tr("The device is not connected");
        timedWarning(text);
        appendLog(text);
        return;
    }
    ui->stackedWidget->setCurrentIndex(1);
    ui->controlWidget->setEnabled(false);
    m_log->clear();
    ui->progressBar->setValue(0);
    if (!runnerReady())
        return;
    m_file = file;
    enterState(S_Checking);
    m_runner->checkPackage(m_file);
}

QString HIDDfu::confirmationDetails() const
{
    QFile package(m_file);
    if (!regularfile::openForReading(package, nullptr))
        return QString();
    const dfupkg::FirmwareHeader header = dfupkg::parseFirmwareHeader(package);
    if (header.error != dfupkg::HeaderError::None)
        return QString();
    const QString board = QStringLiteral("0x%1").arg(header.boardId, 8, 16, QLatin1Char('0'));
    QString details = tr("Board: %1").arg(board) + QLatin1Char('\n') +
                      tr("Image size: %1 bytes").arg(QLocale().toString(header.imageLength));
    if (m_deviceCapacity >= 0)
        details +=
            QLatin1Char('\n') + tr("Free space on the device: %1 bytes").arg(QLocale().toString(m_deviceCapacity));
    return details;
}

void HIDDfu::askToFlash()
{
    const QString what = m_packageDescription.isEmpty() ? QStringLiteral("<no info>") : m_packageDescription;
    QMessageBox box(QMessageBox::Question, tr("Firmware Update"), tr("Update firmware to %1?").arg(what),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setInformativeText(confirmationDetails());
    QPointer<HIDDfu> alive(this);
    const int answer = runBox(box);
    if (!alive)
        return;
    if (answer == QMessageBox::Yes)
        startFlash();
    else
        resetToDropPage();
}

void HIDDfu::startFlash()
{
    QFile package(m_file);
    m_imageBytes = regularfile::openForReading(package, nullptr) ? dfupkg::parseFirmwareHeader(package).imageLength : 0;
    enterState(S_Flashing);
    m_runner->flashPackage(m_file);
}

void HIDDfu::on_launchTool_clicked()
{
    requestReboot(dfu::RebootKind::LaunchFirmware);
}

void HIDDfu::on_restartTool_clicked()
{
    requestReboot(dfu::RebootKind::RestartBootloader);
}

void HIDDfu::requestReboot(dfu::RebootKind kind)
{
    // One restart or launch at a time: the kind of the one the device got
    // decides what comes after it.
    if (!m_runner || m_state == S_Rebooting)
        return;
    // Refused (the engine still busy, say): the window stays where it is.
    if (!m_runner->reboot(kind))
        return;
    m_rebootKind = kind;
    enterState(S_Rebooting);
}

void HIDDfu::on_eepromTool_clicked()
{
    QMessageBox box(QMessageBox::Question, tr("EEPROM Tool"), tr("Erase EEPROM?"), QMessageBox::Yes | QMessageBox::No,
                    this);
    if (runBox(box) == QMessageBox::Yes)
        eraseEeprom();
}

void HIDDfu::eraseEeprom()
{
    if (!runnerReady())
        return;
    enterState(S_Erasing);
    m_runner->eraseConfigStorage();
}
