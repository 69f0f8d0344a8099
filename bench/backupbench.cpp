// Restore Backup… on a folder of 5000 backups made in one second: how long
// from the menu entry until the list is on screen?

#include "benches.h"
#include "benchutil.h"
#include "curvebackups.h"
#include "nvtachra.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace bench {

namespace {

// Notes when the first input dialog shows, and closes it.
class DialogWatch : public QObject
{
public:
    QElapsedTimer clock;
    // Below zero until a dialog has shown, so that later dialogs leave the first figures alone.
    double shownMs = -1;
    int items = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QInputDialog *>(watched);
        if (dialog && event->type() == QEvent::Show && shownMs < 0) {
            shownMs = clock.nsecsElapsed() / 1e6;
            items = dialog->comboBoxItems().size();
            // Queued, not called from inside the Show event: it runs once the event loop turns
            // again, and closing the dialog lets the trigger() below return.
            QTimer::singleShot(0, dialog, &QDialog::reject);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Fills a temporary folder with backups, times listing and labelling alone, then the whole way
// through the window. Returns 1 when the measurement could not be made; a missed limit still
// returns 0 and shows in the row.
int backupBench(int count)
{
    const QString figure = QStringLiteral("Restore Backup… until the list shows, %1 backups in one second").arg(count);
    QTemporaryDir data;
    // Set before CurveBackups is asked for its folder, so that a path taken from XDG_DATA_HOME
    // lies in the temporary directory.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString folder = CurveBackups().folder();
    QDir().mkpath(folder);
    const QDateTime second(QDate(2026, 12, 19), QTime(12, 0, 0));
    const QByteArray contents = "# Fan Preset (2026.12.19 12:00)\n10,1274\n13,1380\n25,1720\n50,6000\n"
                                "# Device: Norvane Tachra2 fan emulator 3.2Z\n";
    for (int i = 0; i < count; ++i) {
        // Names stay distinct within one second: 0 to 999 differ in the milliseconds, and from
        // 1000 on a suffix is added. i = 1000 gives 20261219-120000-000 again but ends in -2; i =
        // 4999 has 999 and ends in -5.
        QString name = second.addMSecs(i % 1000).toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
                       QStringLiteral("_Norvane_Tachra2_fan_emulator_3.2Z");
        if (i >= 1000)
            name += QStringLiteral("-%1").arg(i / 1000 + 1);
        QFile f(QDir(folder).filePath(name + QStringLiteral(".fancfg")));
        if (!f.open(QIODevice::WriteOnly) || f.write(contents) != contents.size()) {
            row(figure, 0, QString(), 0, 0, QStringLiteral("-"), false, QStringLiteral("cannot write the backups"));
            return 1;
        }
    }

    // Its parts on their own, for the note.
    QElapsedTimer part;
    part.start();
    const QList<CurveBackups::Entry> entries = CurveBackups().list();
    const double listMs = part.nsecsElapsed() / 1e6;
    part.restart();
    const QStringList labels = NVTachRA::backupLabels(entries);
    const double labelMs = part.nsecsElapsed() / 1e6;

    NVTachRA window;
    window.show();
    QCoreApplication::processEvents();
    auto *load = window.findChild<QToolButton *>(QStringLiteral("tableLoadTool"));
    // The entry is taken by position, third in the menu, so fewer than three actions would put
    // at(2) out of range.
    if (!load || !load->menu() || load->menu()->actions().size() < 3) {
        row(figure, 0, QString(), 0, 0, QStringLiteral("-"), false, QStringLiteral("no Restore Backup… entry"));
        return 1;
    }
    DialogWatch watch;
    // On the application object, since the dialog does not exist until the action runs and cannot
    // be given a filter beforehand.
    qApp->installEventFilter(&watch);
    watch.clock.start();
    load->menu()->actions().at(2)->trigger();
    qApp->removeEventFilter(&watch);
    // A dialog that never shows leaves shownMs at -1, which is under the limit; for a count above
    // zero it is the item count that fails the row then.
    const bool listed = watch.items == count;
    row(figure, watch.shownMs, QStringLiteral("ms"), 0, 0, QStringLiteral("<= 100 ms"), listed && watch.shownMs <= 100,
        listed ? QStringLiteral("%1 entries; folder listed in %2 ms, %3 labels made in %4 ms")
                     .arg(watch.items)
                     .arg(listMs, 0, 'f', 1)
                     .arg(labels.size())
                     .arg(labelMs, 0, 'f', 1)
               : QStringLiteral("the list held %1 entries").arg(watch.items));
    return 0;
}

} // namespace bench
