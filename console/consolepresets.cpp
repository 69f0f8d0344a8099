// Preset files, the template preset and the curve preview of the console.
#include "nvtachra.h"
#include "settingskeys.h"
#include "ui_nvtachra.h"

#include "curvecheck.h"
#include "curveediting.h"
#include "curvehistory.h"
#include "outsidetext.h"
#include "presetfile.h"
#include "savefile.h"
#include "settingsstore.h"
#include "splinegraph.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

static QString presetDir()
{
    const QStringList docs = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    return QSettings().value(settingskeys::PresetFolder, docs.isEmpty() ? QString() : docs.first()).toString();
}

static void storePresetDir(const QString &file)
{
    settingsstore::store(settingskeys::PresetFolder, QFileInfo(file).absolutePath());
}

bool NVTachRA::prepareCurve()
{
    return ::prepareCurve(m_model, this, &curvePoints, &curveSegments, m_editing->fit());
}

void NVTachRA::on_previewButton_clicked()
{
    if (!prepareCurve())
        return;
    if (m_graph) {
        m_graph->setCurve(curvePoints, curveSegments);
        m_graph->update();
        return;
    }
    m_graph = new SplineGraph(this, Qt::Window);
    m_graph->resize(400, 300);
    m_graph->setCurve(curvePoints, curveSegments);
}

void NVTachRA::on_tableExportTool_clicked()
{
    const QString chosen =
        QFileDialog::getSaveFileName(this, tr("Save Preset"), presetDir(), tr("Fan Presets (*.fancfg)"));
    if (chosen.isEmpty())
        return;
    storePresetDir(chosen);
    const QString name = PresetFile::withPresetSuffix(chosen);
    // The dialog asked about the name it was given, not about the one with
    // the suffix appended ("mycurve" saved as "mycurve.fancfg"). A folder
    // of that name is no file to replace: the write below reports it.
    if (name != chosen && QFileInfo(name).isFile()) {
        QMessageBox box(
            QMessageBox::Warning, tr("Save Preset"),
            tr("%1 already exists.\nDo you want to replace it?").arg(outsideText(QFileInfo(name).fileName())),
            QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        if (box.exec() != QMessageBox::Yes)
            return;
    }

    // A failed save (a full disk too) leaves the old preset as it was.
    QString error;
    if (savefile::write(name, PresetFile::serialize(m_model.points(), QDateTime::currentDateTime()), &error))
        return;
    warnPlain(tr("Save Preset"), tr("File %1 is not writable: %2").arg(outsideText(name), outsideText(error)));
}

void NVTachRA::table_loadPreset()
{
    const QString name =
        QFileDialog::getOpenFileName(this, tr("Load Preset"), presetDir(), tr("Fan Presets (*.fancfg)"));
    if (name.isEmpty())
        return;
    storePresetDir(name);
    loadPresetFile(name);
}

void NVTachRA::table_loadDefalts()
{
    loadPresetFile(QStringLiteral(":/data/default.fancfg"), tr("Template"));
}

bool NVTachRA::loadPresetFile(const QString &path, const QString &stepName)
{
    const PresetFile::FileResult file = PresetFile::readFile(path);
    if (file.problem == PresetFile::FileResult::InvalidLine) {
        // A binary file's "line" can be long; the box shows its start, and
        // never as markup.
        warnPlain(tr("Load Preset"), tr("Invalid line %1").arg(outsideText(file.read.invalidLine, 80)));
        return false;
    }
    if (file.problem != PresetFile::FileResult::NoProblem) {
        warnPlain(tr("Load Preset"), presetProblem(outsideText(path), file));
        return false;
    }
    applyPoints(file.read.points, stepName);
    // The table no longer holds anything a broken read left behind.
    ui->cfgWriteButton->setEnabled(true);
    return true;
}

QString NVTachRA::presetProblem(const QString &shownName, const PresetFile::FileResult &file)
{
    QString why;
    switch (file.problem) {
    case PresetFile::FileResult::NoProblem:
        return QString();
    case PresetFile::FileResult::NotReadable:
        why = outsideText(file.errorString);
        break;
    case PresetFile::FileResult::Folder:
        why = tr("it is a folder");
        break;
    case PresetFile::FileResult::TooLarge:
        why = tr("the file is too large");
        break;
    case PresetFile::FileResult::InvalidLine:
        why = tr("Invalid line %1").arg(outsideText(file.read.invalidLine, 80));
        break;
    }
    return tr("Preset %1 is not readable: %2").arg(shownName, why);
}

void NVTachRA::loadPresetWhenConnected(const QString &path)
{
    m_startupPreset = path;
    if (path.isEmpty())
        return;
    // Queued: the session's ready() shows the Status page first.
    connect(
        m_session, &FanSession::ready, this,
        [this] {
            if (!m_startupPreset.isEmpty())
                on_actionConfig_triggered();
        },
        Qt::QueuedConnection);
}

void NVTachRA::presetDropped(const QString &path)
{
    // The table is on the Config page; a read in progress would replace
    // the dropped preset the moment it ends, and one dropped during a write
    // would look like the curve on its way to the device.
    if (!isPage(P_Config) || refusedWhileBusy(tr("Load Preset")))
        return;
    loadPresetFile(path, tr("Load Preset"));
}

void NVTachRA::applyPoints(const QList<CurvePoint> &points, const QString &stepName)
{
    CurveHistory::Step step(m_editing->history(), stepName.isEmpty() ? tr("Load Preset") : stepName);
    if (m_model.rowCount() > 0)
        m_model.removeRows(0, m_model.rowCount());
    if (!points.isEmpty())
        m_model.insertRows(0, points.size());
    for (int i = 0; i < points.size(); ++i)
        m_model.setPoint(i, points.at(i));
}
