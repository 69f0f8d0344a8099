#include "hiddfu.h"
#include "ui_hiddfu.h"

#include "barpacer.h"
#include "bootloadersearch.h"
#include "closedbootloaders.h"
#include "desktopnotifier.h"
#include "dfuerrortext.h"
#include "dfupackage.h"
#include "dfutypes.h"
#include "flashrate.h"
#include "hiddfu_runner.h"
#include "hiddfu_worker.h"
#include "hidrawaccess.h"
#include "hidrawadvice.h"
#include "outsidetext.h"
#include "portaccess.h"
#include "portadvice.h"
#include "qautoclosemessagebox.h"
#include "qmaterialicon.h"
#include "regularfile.h"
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

namespace {
const int kRebootDelay = 2000;
// A package description or a device text is shown on one line of at most
// this many characters.
const int kShownChars = 300;
// A worker message may name files on lines of its own; it keeps at most
// this many lines.
const int kShownLines = 6;
// The report path sends some 500 progress reports a second; a person reads
// the bar just as well at ten frames a second, and each frame of the bar
// costs more than all the reports in between.
const int kBarFrameMs = 100;

// A message of the engine, which may carry file names and device texts:
// each line bounded, and only so many of them.
QString boundedLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    const bool cut = lines.size() > kShownLines;
    lines = lines.mid(0, kShownLines);
    for (QString &line : lines)
        line = outsideText(line, kShownChars);
    if (cut)
        lines.last() += QChar(0x2026);
    return lines.join(QLatin1Char('\n'));
}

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
    // The engine's typed face, fed into the window's handlers.
    connect(m_runner, &hiddfu_runner::commandFinished, this,
            [this](dfu::Command cmd, bool success) { thread_done(cmd, success); });
    connect(m_runner, &hiddfu_runner::failed, this,
            [this](dfu::Error code, const QString &text) { thread_error(int(code), text); });
    connect(m_runner, &hiddfu_runner::deviceFound, this,
            [this](const QString &name) { thread_info(hiddfu_worker::ISerial, name); });
    connect(m_runner, &hiddfu_runner::notice, this,
            [this](const QString &text) { thread_info(hiddfu_worker::INotify, text); });
    connect(m_runner, &hiddfu_runner::stageChanged, this,
            [this](const QString &text) { thread_info(hiddfu_worker::IStatus, text); });
    connect(m_runner, &hiddfu_runner::statusRead, this,
            [this](const DFUStatus &st) { thread_info(hiddfu_worker::IStatus, QVariant::fromValue(st)); });
    connect(m_runner, &hiddfu_runner::deviceDescription, this,
            [this](const QString &text) { thread_info(hiddfu_worker::IDescr, text); });
    connect(m_runner, &hiddfu_runner::packageDescription, this,
            [this](const QString &text) { thread_info(hiddfu_worker::IDfuDescr, text); });
    connect(m_runner, &hiddfu_runner::progress, this, &HIDDfu::thread_progress);

    m_searchTimer.stop();
    if (m_searchDialog) {
        m_searchDialog->close();
        delete m_searchDialog;
    }
    m_searchAttempts = 0;
    m_searchError.clear();
    m_state = S_Searching;
    m_searchDialog = new QProgressDialog(tr("Search DFU Devices"), tr("Cancel"), 0, dfu::kSearchAttempts, this);
    m_searchDialog->setWindowModality(Qt::WindowModal);
    // A silent line holds an attempt for seconds; Cancel ends it now.
    connect(m_searchDialog, &QProgressDialog::canceled, this, [this] {
        if (m_runner)
            m_runner->cancel();
    });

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
    m_runner->connectDevice(m_runner->mode() == hiddfu_runner::USB
                                ? dfu::Target::usb(m_products)
                                : dfu::Target::uart(m_medium, m_baudrate, m_address));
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
    if (m_searchDialog) {
        m_searchDialog->deleteLater();
        m_searchDialog = nullptr;
    }
    m_nextMode = Exit;
    m_state = S_Ended;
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
    m_state = S_Connected;
}

void HIDDfu::flashFinished(bool success)
{
    m_barPacer->setPacing(false);
    ui->progressBar->setFormat(QStringLiteral("%p%"));
    ui->controlWidget->setEnabled(true);
    ui->dfuDropArea->clear();
    m_state = success ? S_Flashed : S_Connected;
    if (!success) {
        if (m_presentation == Window) {
            // The next updater pass searches for the device again.
            m_nextMode = Updater;
            m_state = S_Ended;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        } else if (m_presentation == Dialog) {
            m_state = S_Ended;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    }
    emit finished();
}

void HIDDfu::endCycle()
{
    m_state = S_Ended;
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
        const QPair<int, bool> held = m_heldResults.takeFirst();
        handleResult(held.first, held.second);
    }
    return answer;
}

void HIDDfu::appendLog(const QString &plainText)
{
    m_log->append(plainText);
}

void HIDDfu::notifyOutcome(int cmd, bool success)
{
    QString text;
    if (cmd == hiddfu_worker::Flash)
        text = success ? tr("Firmware has been written") : tr("The firmware update failed.");
    else if (cmd == hiddfu_worker::EraseEEPROM)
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
    ui->stackedWidget->setCurrentIndex(1);
    ui->controlWidget->setEnabled(false);
    m_log->clear();
    ui->progressBar->setValue(0);
    if (!runnerReady())
        return;
    ui->progressBar->show();
    m_state = S_Checking;
    m_file = file;
    m_packageAnnounced = false;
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
    if (runBox(box) == QMessageBox::Yes)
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
    m_imageBytes = regularfile::openForReading(package, nullptr) ? dfupkg::parseFirmwareHeader(package).imageLength : 0;
    m_state = S_Flashing;
    m_flashClock.invalidate();
    ui->progressBar->show();
    m_barPacer->setPacing(true);
    m_runner->flashPackage(m_file);
}

void HIDDfu::on_launchTool_clicked()
{
    if (!m_runner)
        return;
    m_rebootKind = dfu::RebootKind::LaunchFirmware;
    m_stateBeforeReboot = m_state;
    m_state = S_Rebooting;
    m_runner->reboot(dfu::RebootKind::LaunchFirmware);
}

void HIDDfu::on_restartTool_clicked()
{
    if (!m_runner)
        return;
    m_rebootKind = dfu::RebootKind::RestartBootloader;
    m_stateBeforeReboot = m_state;
    m_state = S_Rebooting;
    m_runner->reboot(dfu::RebootKind::RestartBootloader);
}

void HIDDfu::on_sdfuTool_clicked() {}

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
    ui->stackedWidget->setCurrentIndex(1);
    ui->controlWidget->setEnabled(false);
    m_state = S_Erasing;
    m_runner->eraseConfigStorage();
}

void HIDDfu::thread_done(int cmd, bool success)
{
    // Told at once: the user elsewhere learns it while a box still waits here.
    notifyOutcome(cmd, success);
    if (m_openBoxes > 0)
        m_heldResults.append(qMakePair(cmd, success));
    else
        handleResult(cmd, success);
}

void HIDDfu::handleResult(int cmd, bool success)
{
    switch (cmd) {
    case hiddfu_worker::Setup:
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
    case hiddfu_worker::Status:
        if (!success) {
            noDeviceFound();
            break;
        }
        m_runner->readInfo();
        m_searchTimer.stop();
        if (m_searchDialog) {
            m_searchDialog->setValue(dfu::kSearchAttempts);
            m_searchDialog->deleteLater();
            m_searchDialog = nullptr;
        }
        ui->controlWidget->setEnabled(true);
        ui->stackedWidget->setEnabled(true);
        m_state = S_Connected;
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
        // The last value shows before the bar goes.
        m_barPacer->setPacing(false);
        if (success)
            appendLog(tr("Firmware has been written") + QLatin1Char('\n') +
                      tr("Press 'Launch' to reboot the device with the new firmware."));
        ui->progressBar->hide();
        flashFinished(success);
        break;
    case hiddfu_worker::EraseEEPROM:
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
    case hiddfu_worker::Reboot:
        if (!success) {
            m_state = m_stateBeforeReboot;
            break;
        }
        m_nextMode = m_rebootKind == dfu::RebootKind::RestartBootloader ? Updater : Console;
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
        ui->infoLabel->setText(outsideText(data.toString(), kShownChars));
        break;
    case hiddfu_worker::INotify:
    case hiddfu_worker::IStatus:
        if (data.canConvert<DFUStatus>()) {
            // Kept for the question before a flash.
            const DFUStatus st = data.value<DFUStatus>();
            m_deviceCapacity = st.capacity;
        } else if (data.canConvert<QString>()) {
            appendLog(boundedLines(data.toString()));
        }
        break;
    case hiddfu_worker::IDescr: {
        QString text = data.toString();
        if (text.endsWith(QLatin1String(" E"))) {
            text.chop(2);
        } else if (text.endsWith(QLatin1String(" S"))) {
            text.chop(2);
            ui->eepromTool->show();
        }
        ui->statusBar->setText(outsideText(text, kShownChars));
        break;
    }
    case hiddfu_worker::IDfuDescr: {
        // Only ever shown, and on one line: a package may carry megabytes.
        m_packageDescription = outsideText(data.toString(), kShownChars);
        const QString name = m_packageDescription.isEmpty()
                                 ? outsideText(QFileInfo(m_file).completeBaseName(), kShownChars)
                                 : m_packageDescription;
        // The check and the flash each read the package: one choice, one line.
        if (!m_packageAnnounced)
            appendLog(tr("Opened firmware file %1").arg(name));
        m_packageAnnounced = true;
        break;
    }
    default:
        break;
    }
}

void HIDDfu::thread_error(int code, QVariant param)
{
    const QString text = boundedLines(param.toString());
    if (m_state == S_Searching && code == hiddfu_worker::ERR_COMM) {
        // Every attempt of a search meets the same cause: the log keeps it
        // once and the box at the end of the search names it.
        if (text != m_searchError)
            appendLog(dfuErrorText(code, text));
        m_searchError = text;
        return;
    }
    const QString message = dfuErrorText(code, text);
    if (code == hiddfu_worker::ERR_COMM_NONF)
        appendLog(message);
    else
        warning(message);
}

void HIDDfu::thread_progress(int prog)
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
