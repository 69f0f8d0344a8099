// Backups of the device's curve before a write or a factory reset replaces
// it, the check of a write against what the device stored, and restoring a
// backup into the table.
#include "nvtachra.h"
#include "ui_nvtachra.h"

#include "curvebackups.h"
#include "curveediting.h"
#include "outsidetext.h"

#include <QComboBox>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSet>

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

QStringList NVTachRA::backupLabels(const QList<CurveBackups::Entry> &entries)
{
    // Down to the second, and never two alike: the choice comes back as
    // text. The count of each label so far keeps this linear.
    QStringList items;
    items.reserve(entries.size());
    QHash<QString, int> repeats; // per label, the count its last repeat got
    QSet<QString> taken;
    repeats.reserve(entries.size());
    taken.reserve(entries.size());
    for (const CurveBackups::Entry &e : entries) {
        QString device = e.namedAfter;
        device.replace(QLatin1Char('_'), QLatin1Char(' '));
        const QDate d = e.when.date();
        const QTime t = e.when.time();
        const QString when = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                                               t.minute(), t.second());
        const QString plain = tr("%1 — %2").arg(when, device.trimmed());
        QString item = plain;
        int &n = repeats[plain];
        while (taken.contains(item))
            item = QStringLiteral("%1 (%2)").arg(plain).arg(++n + 1);
        taken.insert(item);
        items << item;
    }
    return items;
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
    const QStringList items = backupLabels(entries);
    QHash<QString, int> index;
    index.reserve(items.size());
    for (int i = 0; i < items.size(); ++i)
        index.insert(items.at(i), i);

    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Restore Backup"));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // Only the backup shown is opened, for the device's own words: a folder
    // of thousands lists at once.
    auto describe = [&](const QString &item) {
        const int at = index.value(item, -1);
        const QString device = at < 0 ? QString() : CurveBackups::deviceOf(entries.at(at).path);
        dialog.setLabelText(tr("Backup:") + QLatin1Char('\n') +
                            tr("Device: %1").arg(device.isEmpty() ? tr("unknown device") : outsideText(device, 80)));
    };
    // Sized for one label, not by measuring thousands of them.
    if (auto *combo = dialog.findChild<QComboBox *>()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(items.first().size() + 4);
    }
    describe(items.first());
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    connect(&dialog, &QInputDialog::textValueChanged, &dialog, describe);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int at = index.value(dialog.textValue(), -1);
    if (at < 0)
        return;
    // The list was modal: an exchange may have begun meanwhile.
    if (refusedWhileBusy(tr("Restore Backup")))
        return;
    loadPresetFile(entries.at(at).path, tr("Restore Backup"));
}
