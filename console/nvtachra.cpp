#include "nvtachra.h"
#include "settingskeys.h"
#include "ui_nvtachra.h"

#include "curveclipboard.h"
#include "curveediting.h"
#include "curvehistory.h"
#include "diagnosticsreport.h"
#include "fanprotocol.h"
#include "outsidetext.h"
#include "pointremoval.h"
#include "portaccess.h"
#include "portadvice.h"
#include "portfilter.h"
#include "qautoclosemessagebox.h"
#include "qmaterialicon.h"
#include "savefile.h"
#include "serialports.h"
#include "settingsstore.h"
#include "splinegraph.h"
#include "tachra2version.h"
#include "writeverifier.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

NVTachRA::PortLister NVTachRA::portLister = availableSerialPorts;
NVTachRA::LineChooser NVTachRA::rs485LineChooser = nullptr;

NVTachRA::NVTachRA(QWidget *parent) : QMainWindow(parent), ui(new Ui::NVTachRA)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("NVTachRA"));
    ui->setupUi(this);
    setupIcons();
    // The identification text comes from the device: never let it render as markup.
    ui->devinfoLabel->setTextFormat(Qt::PlainText);

    m_model.setErrorColor(QMaterialIcon::instance()->color(QMaterialIcon::Error));
    ui->curveTable->setModel(&m_model);
    ui->curveTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->curveTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->curveTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_editing = new CurveEditing({this, &m_model, ui->curveTable, ui->horizontalLayout_3, ui->menuView->menuAction(),
                                  ui->cfgPolCheck, ui->cfgManualCheck});
    connect(m_editing, &CurveEditing::presetDropped, this, &NVTachRA::presetDropped);
    auto *clipboard = new CurveClipboard(ui->configPage, &m_model, m_editing->history());
    connect(clipboard, &CurveClipboard::pasted, this, [this](const QList<CurvePoint> &points) {
        // As for a dropped preset: a read would put the device's curve over
        // it, and during a write it would look like the curve on its way.
        if (refusedWhileBusy(tr("Paste")))
            return;
        applyPoints(points, tr("Paste"));
        ui->cfgWriteButton->setEnabled(true);
    });

    auto *loadMenu = new QMenu(this);
    loadMenu->addAction(tr("Open"), this, &NVTachRA::table_loadPreset);
    loadMenu->addAction(tr("Template"), this, &NVTachRA::table_loadDefalts);
    loadMenu->addAction(tr("Restore Backup…"), this, &NVTachRA::restoreBackup);
    ui->tableLoadTool->setMenu(loadMenu);
    ui->tableLoadTool->setPopupMode(QToolButton::InstantPopup);

    connect(ui->actionExit, &QAction::triggered, this, [this] {
        if (m_editing->confirmDiscard())
            endEventLoop();
    });
    // Linux desktops quit with Ctrl+Q whatever the platform theme reports.
    ui->actionExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ui->actionStatus->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    ui->actionConfig->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));

    m_session = new FanSession(this);
    connect(m_session, &FanSession::identified, this, &NVTachRA::showIdentification);
    connect(m_session, &FanSession::ready, this, &NVTachRA::on_actionStatus_triggered);
    connect(m_session, &FanSession::statusChanged, this, &NVTachRA::showStatus);
    connect(m_session, &FanSession::curveRead, this, &NVTachRA::curveArrived);
    connect(m_session, &FanSession::writeFinished, this, &NVTachRA::writeEnded);
    connect(m_session, &FanSession::factoryResetFinished, this, &NVTachRA::factoryResetEnded);
    connect(m_session, &FanSession::failed, this, &NVTachRA::sessionFailed);
    // After the window's own handlers, so that they see the check running.
    m_verifier = new WriteVerifier(m_session, this);
    connect(m_verifier, &WriteVerifier::verified, this,
            [this] { ui->statusbar->showMessage(tr("Config written and verified")); });
    connect(m_verifier, &WriteVerifier::mismatch, this, &NVTachRA::verifyMismatch);

    // The RS485 bootloader is another device on another line: its entry
    // works without a fan emulator, the other tools need one.
    ui->actionFirmware_Upgrade_RS485->setVisible(rs485LineChooser != nullptr);
    auto pageChanged = [this](int index) {
        ui->menuView->setEnabled(index != P_Init);
        ui->menuTool->setEnabled(index != P_Init || ui->actionFirmware_Upgrade_RS485->isVisible());
        ui->actionFirmware_Upgrade->setEnabled(index != P_Init);
        ui->actionFactory_Reset->setEnabled(index != P_Init);
        // A disabled menu does not stop its actions' shortcuts: without a
        // device the pages behind them have nothing to talk to.
        ui->actionStatus->setEnabled(index != P_Init);
        ui->actionConfig->setEnabled(index != P_Init);
        m_editing->setTableShown(index == P_Config);
    };
    connect(ui->stackedWidget, &QStackedWidget::currentChanged, this, pageChanged);
    ui->stackedWidget->setCurrentIndex(P_Init);
    pageChanged(P_Init);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setTextFormat(Qt::PlainText);
    ui->statusbar->addPermanentWidget(statusLabel);
    // The longest messages the bar shows, and the readings at their widest.
    m_editing->openAtFirstSize(
        {tr("Config read"), tr("Config written"), tr("Config written and verified"),
         tr("Factory reset has been performed."), tr("Connection failed"),
         tr("Config not written: %1").arg(FanSession::failureText(FanSession::NotResponding))},
        statusLabel->fontMetrics().horizontalAdvance(tr("%1℃, %2V").arg(-10).arg(FanProtocol::formatVoltage(12050))));

    QMetaObject::invokeMethod(this, &NVTachRA::on_rescanTool_clicked, Qt::QueuedConnection);
}

NVTachRA::~NVTachRA()
{
    m_editing->saveGeometry();
    delete ui;
}

void NVTachRA::setupIcons()
{
    const QList<QPair<QAbstractButton *, const char *>> glyphs = {
        {ui->rescanTool, "sync"},      {ui->previewButton, "show_chart"},  {ui->cfgReadButton, "refresh"},
        {ui->cfgWriteButton, "send"},  {ui->tableAddTool, "add"},          {ui->tableRemoveTool, "remove"},
        {ui->tableClearTool, "clear"}, {ui->tableLoadTool, "folder_open"}, {ui->tableExportTool, "save"},
    };
    for (const auto &g : glyphs)
        QMaterialIcon::setIcon(g.first, QString::fromLatin1(g.second), QColor(), QString());
}

void NVTachRA::retranslate()
{
    ui->retranslateUi(this);
    const QList<QAction *> entries = ui->tableLoadTool->menu()->actions();
    entries.at(0)->setText(tr("Open"));
    entries.at(1)->setText(tr("Template"));
    entries.at(2)->setText(tr("Restore Backup…"));
    m_editing->retranslate();
}

void NVTachRA::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void NVTachRA::closeEvent(QCloseEvent *event)
{
    if (!m_editing->confirmDiscard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void NVTachRA::endEventLoop()
{
    QCoreApplication::quit();
}

bool NVTachRA::isPage(Pages page) const
{
    return ui->stackedWidget->currentIndex() == page;
}

void NVTachRA::on_rescanTool_clicked()
{
    ui->portCombo->clear();
    const QList<SerialPortEntry> ports = portLister();
    const QStringList names = consolePortNames(ports);
    ui->portCombo->addItems(names);
    if (!names.isEmpty())
        ui->portCombo->setCurrentIndex(
            qMax(0, names.indexOf(preferredConsolePort(ports, QSettings().value(settingskeys::Port).toString()))));
    ui->connectButton->setEnabled(!names.isEmpty());
}

void NVTachRA::on_connectButton_clicked()
{
    // A failure is reported through sessionFailed.
    const QString name = ui->portCombo->currentText();
    if (!m_session->connectToPort(name))
        return;
    m_editing->forgetDeviceCurve();
    settingsstore::store(settingskeys::Port, name);
    on_actionStatus_triggered();
}

// The most common first-day failure: the port is closed to the user, for want
// of the udev rules or of the group that owns serial devices.
void NVTachRA::explainPortPermission(const QString &portName)
{
    QMessageBox box(QMessageBox::Warning, tr("Tachra2"),
                    tr("You have no permission to open %1.").arg(outsideText(portName)), QMessageBox::Ok, this);
    box.setInformativeText(portaccess::accessAdvice(portName));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void NVTachRA::sendCommand(const QByteArray &bytes)
{
    m_session->sendCommand(bytes);
}

void NVTachRA::handleReply(const QByteArray &line)
{
    m_session->handleReply(line);
}

void NVTachRA::noResponse()
{
    // Polls go on while the notice is up; a second notice on top of the
    // first would only stack boxes for the same silence.
    if (m_silentNoticeOpen)
        return;
    m_silentNoticeOpen = true;
    QAutoCloseMessageBox::warning(5, this, tr("Tachra2"), tr("The device is not responding"), QMessageBox::Ok,
                                  QMessageBox::NoButton);
    m_silentNoticeOpen = false;
    m_session->disconnectFromDevice();
    ui->stackedWidget->setCurrentIndex(P_Init);
}

void NVTachRA::on_actionStatus_triggered()
{
    if (isPage(P_Config) && !m_editing->confirmDiscard())
        return;
    ui->stackedWidget->setCurrentIndex(P_Status);
    if (m_session->state() == FanSession::Connecting || m_session->isPolling())
        return;
    m_session->startPolling();
}

void NVTachRA::on_actionConfig_triggered()
{
    if (isPage(P_Config))
        return;
    m_session->stopPolling();
    ui->stackedWidget->setCurrentIndex(P_Config);
    m_session->readCurve();
}

void NVTachRA::busyWarning(const QString &title)
{
    QAutoCloseMessageBox::warning(5, this, title, tr("The device is busy. Please wait"), QMessageBox::Ok,
                                  QMessageBox::NoButton);
}

bool NVTachRA::refusedWhileBusy(const QString &title)
{
    if (!m_session->isBusy())
        return false;
    busyWarning(title);
    return true;
}

void NVTachRA::warnPlain(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void NVTachRA::on_cfgReadButton_clicked()
{
    if (!m_session->isIdle()) {
        busyWarning(tr("Read Config"));
        return;
    }
    if (!m_editing->confirmDiscard())
        return;
    m_session->readCurve();
}

void NVTachRA::on_cfgWriteButton_clicked()
{
    // Busy first: the curve being written is the session's copy, and a
    // second press must neither touch it nor warn about the table.
    if (!m_session->isIdle()) {
        busyWarning(tr("Write Config"));
        return;
    }
    if (!prepareCurve())
        return;
    // The question is modal: the curve is taken before it, and the device
    // may have become busy while it was open.
    const QList<CurvePoint> points = curvePoints;
    const QList<SplineSegment> segments = curveSegments;
    if (!m_editing->confirmShape(points, segments))
        return;
    if (!m_session->isIdle()) {
        busyWarning(tr("Write Config"));
        return;
    }
    // Its question is modal as well; a device that became busy meanwhile
    // refuses the write below.
    if (!backupDeviceCurve(tr("Write Config"), tr("Write without a backup?")))
        return;
    // The fit and flags as shown, with the curve taken before the question.
    CurveEditing::DeviceConfig sent = m_editing->shownConfig();
    sent.points = points;
    if (!m_session->writeCurve(points, segments, sent.flags)) {
        busyWarning(tr("Write Config"));
        return;
    }
    m_sent = sent;
    m_editing->setConfigInFlight(sent);
    m_verifier->expect(points, segments);
}

void NVTachRA::on_actionFirmware_Upgrade_triggered()
{
    // The updater ends this window, and the table with it.
    if (!m_session->isBusy() && !m_editing->confirmDiscard())
        return;
    if (!m_session->enterBootloader()) {
        busyWarning(tr("Firmware Upgrade"));
        return;
    }
    nextMode = Updater;
    endEventLoop();
}

void NVTachRA::on_actionFirmware_Upgrade_RS485_triggered()
{
    // Leaving now would cut a configuration write or a factory reset short.
    if (state() == S_WriteConfig || state() == S_FactRst) {
        busyWarning(tr("Firmware Upgrade over RS485"));
        return;
    }
    if (!rs485LineChooser || !rs485LineChooser(this))
        return;
    nextMode = Updater;
    nextTransport = QString::fromLatin1(transport::rs485);
    endEventLoop();
}

void NVTachRA::on_actionFactory_Reset_triggered()
{
    if (m_session->isBusy()) {
        busyWarning(tr("Factory Reset"));
        return;
    }
    const auto answer = QMessageBox::question(
        this, tr("Factory Reset"),
        tr("Perform a factory reset?\nThis will erase all the device configuration and restore the factory defaults."),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // The question's own event loop may have let an exchange begin.
    if (m_session->isBusy()) {
        busyWarning(tr("Factory Reset"));
        return;
    }
    if (!m_editing->hasDeviceCurve()) {
        // Nothing read yet (a reset from the Status page): the curve is read
        // first, so that the backup holds what the reset erases.
        m_resetAwaitsRead = m_session->readCurve();
        if (!m_resetAwaitsRead)
            busyWarning(tr("Factory Reset"));
        return;
    }
    factoryResetNow(true);
}

void NVTachRA::on_actionAbout_triggered()
{
    const QString text = tr("Tachra2 v%1").arg(QStringLiteral(TACHRA2_VERSION)) + QStringLiteral("<br>") +
                         tr("Copyright © 2019-2026 Norvane. All rights reserved.") + QStringLiteral("<br>") +
                         QStringLiteral("<a href=\"https://www.norvane.com/support\">www.norvane.com/support</a>"
                                        "<br><br>") +
                         tr("3rd party software:") +
                         QStringLiteral("<ul><li>hidapi library (BSD-style license)</li>"
                                        "<li>Material design icons (Apache License 2.0)</li></ul>");
    QMessageBox::about(this, tr("Tachra2"), text);
}

void NVTachRA::on_actionChange_Language_triggered()
{
    // Built once per process, in the language of its first use.
    static const QStringList languages = {tr("Russian"), tr("English")};
    QSettings settings;
    const QString current = settings.value(settingskeys::Language).toString();
    // The language in use: the one translation is Russian, taken for every
    // code whose language is ru (ru, ru_RU); any other code (en, de_DE, C)
    // leaves the interface in English.
    const bool russian = current.section(QLatin1Char('_'), 0, 0) == QLatin1String("ru");
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, tr("Change Language"), tr("Language") + QLatin1Char(':'),
                                                 languages, russian ? 0 : 1, false, &ok);
    if (!ok)
        return;
    const bool toRussian = languages.indexOf(chosen) != 1;
    const QString code = toRussian ? QStringLiteral("ru") : QStringLiteral("en");
    if (code == current)
        return;
    settings.setValue(settingskeys::Language, code);
    settingsstore::sync(settings);
    // Only a change of the interface's language has anything to wait for.
    if (toRussian != russian)
        QMessageBox::warning(this, tr("Change Language"),
                             tr("The application's language will be changed at the next launch"), QMessageBox::Ok);
}

void NVTachRA::on_actionSave_Diagnostics_triggered()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save Diagnostics"),
                                                      QDir::home().filePath(QStringLiteral("tachra2-diagnostics.txt")),
                                                      tr("Text files (*.txt)"));
    if (path.isEmpty())
        return;
    QString error;
    if (savefile::write(path, consoleDiagnostics(), &error)) {
        statusBar()->showMessage(tr("Diagnostics saved to %1").arg(outsideText(path, 300)));
        return;
    }
    QMessageBox box(QMessageBox::Warning, tr("Save Diagnostics"),
                    tr("The diagnostics could not be saved to %1: %2").arg(outsideText(path, 300), outsideText(error)),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void NVTachRA::on_tableAddTool_clicked()
{
    m_model.insertRows(m_model.rowCount(), 1);
}

void NVTachRA::on_tableRemoveTool_clicked()
{
    // The selected rows (chosen in the table or on the plot), else the current one.
    removeSelectedPoints(&m_model, ui->curveTable->selectionModel(), m_editing->history());
}

void NVTachRA::on_tableClearTool_clicked()
{
    if (m_model.rowCount() > 0)
        m_model.removeRows(0, m_model.rowCount());
}
