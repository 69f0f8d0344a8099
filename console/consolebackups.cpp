// Backups of the device's curve before a write or a factory reset replaces
// it, the check of a write against what the device stored, and restoring a
// backup into the table.
#include "nvtachra.h"
#include "ui_nvtachra.h"

#include "curvebackups.h"
#include "curveediting.h"
#include "outsidetext.h"

#include <QInputDialog>
#include <QMessageBox>

bool NVTachRA::backupDeviceCurve(const QString &title, const QString &goOn)
{
    // Only a curve that was read (or written and read back) is known; the
    // device's description names the backup.
    if (!m_editing->hasDeviceCurve())
        return true;
    CurveBackups backups;
    if (!backups.save(m_editing->deviceCurve(), m_session->description()).isEmpty())
        return true;
    // The backup is the way back from the write or the reset: without it
    // the user decides, knowing.
    QString why = tr("The device's curve could not be saved as a backup in %1.").arg(outsideText(backups.folder()));
    if (!backups.errorString().isEmpty())
        why += QLatin1Char('\n') + outsideText(backups.errorString());
    return askWithoutBackup(title, why, goOn);
}

bool NVTachRA::askWithoutBackup(const QString &title, const QString &why, const QString &goOn)
{
    QMessageBox box(QMessageBox::Warning, title, why, QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(goOn);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void NVTachRA::factoryResetNow(bool withBackup)
{
    if (withBackup && !backupDeviceCurve(tr("Factory Reset"), tr("Reset the device without a backup?")))
        return;
    if (!m_session->factoryReset())
        busyWarning(tr("Factory Reset"));
}

void NVTachRA::resetWithoutCurve()
{
    if (askWithoutBackup(tr("Factory Reset"),
                         tr("The device's curve could not be read, so no backup of it can be kept."),
                         tr("Reset the device without a backup?")))
        factoryResetNow(false);
}

void NVTachRA::verifyMismatch(int index, quint32 duty, const QList<CurvePoint> &readBack)
{
    // What the device holds now is the read-back, not what was sent.
    CurveEditing::DeviceConfig stored = m_sent;
    stored.points = readBack;
    m_editing->setDeviceConfig(stored);
    QMessageBox::warning(
        this, tr("Write Config"),
        tr("The device stored point %1 (duty %2 %) differently from what was written.").arg(index + 1).arg(duty));
}

void NVTachRA::restoreBackup()
{
    // A read's end would put the device's curve over the restored one; a
    // write or a reset is about to replace the curve the table is compared with.
    if (refusedWhileBusy(tr("Restore Backup")))
        return;
    const QList<CurveBackups::Entry> entries = CurveBackups().list();
    if (entries.isEmpty()) {
        QMessageBox::information(this, tr("Restore Backup"), tr("There are no backups yet."));
        return;
    }
    // Down to the second, and never two alike: the choice comes back as text.
    QStringList items;
    for (const CurveBackups::Entry &e : entries) {
        QString item = tr("%1 — %2").arg(e.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                         e.device.isEmpty() ? tr("unknown device") : outsideText(e.device, 80));
        const QString plain = item;
        for (int n = 2; items.contains(item); ++n)
            item = QStringLiteral("%1 (%2)").arg(plain).arg(n);
        items << item;
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, tr("Restore Backup"), tr("Backup:"), items, 0, false, &ok);
    const int at = items.indexOf(chosen);
    if (!ok || at < 0)
        return;
    // The list was modal: an exchange may have begun meanwhile.
    if (refusedWhileBusy(tr("Restore Backup")))
        return;
    loadPresetFile(entries.at(at).path, tr("Restore Backup"));
}
