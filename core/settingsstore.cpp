#include "settingsstore.h"

#include "savefile.h"
#include "tracelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>

namespace settingsstore {

namespace {

struct State
{
    Reporter reporter;
    bool reported = false;
};

State &state()
{
    static State s;
    return s;
}

void report(const Failure &failure)
{
    if (state().reported)
        return;
    state().reported = true;
    if (state().reporter) {
        state().reporter(failure);
        return;
    }
    // Named as the command line's other errors are: by the program's file.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(text(failure)));
}

// A settings file is a few kilobytes; anything far larger is not ours.
constexpr qint64 maxSettingsBytes = 4 * 1024 * 1024;

QByteArray readBounded(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    const QByteArray bytes = f.read(maxSettingsBytes + 1);
    *ok = bytes.size() <= maxSettingsBytes;
    return bytes;
}

// A file QSettings would take: there, not empty, readable and well formed.
bool usable(const QString &path, QByteArray *bytes = nullptr)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return false;
    bool ok = false;
    const QByteArray read = readBounded(path, &ok);
    if (!ok || read.isEmpty())
        return false;
    if (QSettings(path, QSettings::IniFormat).status() != QSettings::NoError)
        return false;
    if (bytes)
        *bytes = read;
    return true;
}

// QSettings gives no reason for a failed write; a trial write in the same
// folder meets the same one ("No space left on device", "Permission denied").
QString systemReason(const QString &settingsPath, bool emptied)
{
    const QString folder = QFileInfo(settingsPath).absolutePath();
    if (!QDir().mkpath(folder))
        return QCoreApplication::translate("SettingsStore", "the folder %1 cannot be made").arg(folder);
    const QString probe = folder + QStringLiteral("/.tachra2-write-check");
    QString error;
    if (savefile::write(probe, QByteArrayLiteral("check\n"), &error)) {
        QFile::remove(probe);
        return emptied ? QCoreApplication::translate("SettingsStore", "the file came out empty; the disk may be full")
                       : QCoreApplication::translate("SettingsStore", "the file could not be written");
    }
    return error;
}

Failure notSaved(const QString &path, bool emptied)
{
    return {Failure::NotSaved, path, systemReason(path, emptied)};
}

void refreshBackup(const QString &path, bool cleared)
{
    const QString bak = backupPath(path);
    // Settings emptied on purpose (a reset) are the good state now: a copy
    // of the old ones would come back at the next start.
    if (cleared) {
        if (QFile::exists(bak) && QFile::remove(bak))
            qCDebug(lcSettings) << "settings cleared; removed the copy" << bak;
        return;
    }
    QByteArray bytes;
    if (!usable(path, &bytes))
        return;
    bool ok = false;
    if (readBounded(bak, &ok) == bytes && ok)
        return;
    QString error;
    // A copy that cannot be written leaves the older copy, still good.
    if (savefile::write(bak, bytes, &error))
        qCDebug(lcSettings) << "stored a copy of the settings in" << bak;
    else
        qCDebug(lcSettings) << "no copy of the settings in" << bak << ":" << error;
}

} // namespace

QString text(const Failure &failure)
{
    if (failure.kind == Failure::NotRestored)
        return QCoreApplication::translate("SettingsStore",
                                           "The settings file %1 is damaged and could not be restored from its "
                                           "copy: %2")
            .arg(failure.path, failure.reason);
    return QCoreApplication::translate("SettingsStore", "The settings could not be saved to %1: %2\nChanges made "
                                                        "now will be lost when the program ends.")
        .arg(failure.path, failure.reason);
}

void setReporter(Reporter reporter)
{
    state().reporter = std::move(reporter);
}

void resetReported()
{
    state().reported = false;
}

QString backupPath(const QString &settingsPath)
{
    return settingsPath + QStringLiteral(".bak");
}

bool restoreAtStart()
{
    const QString path = QSettings().fileName();
    // No file is a first start or a reset: nothing to restore.
    if (!QFileInfo::exists(path) || usable(path))
        return true;
    const QString bak = backupPath(path);
    QByteArray bytes;
    if (!usable(bak, &bytes)) {
        qCDebug(lcSettings) << "settings file" << path << "is empty or unreadable, and there is no good copy";
        return true;
    }
    QString error;
    if (!savefile::write(path, bytes, &error)) {
        qCDebug(lcSettings) << "could not restore" << path << "from" << bak << ":" << error;
        report({Failure::NotRestored, path, error});
        return false;
    }
    qCDebug(lcSettings) << "restored" << path << "from" << bak;
    return true;
}

bool sync(QSettings &settings)
{
    settings.sync();
    const QString path = settings.fileName();
    if (settings.status() != QSettings::NoError) {
        qCDebug(lcSettings) << "settings not stored in" << path << "status" << settings.status();
        report(notSaved(path, false));
        return false;
    }
    // Success reported over an emptied file: the disk was full when the
    // buffered text was flushed. The last good copy goes back in its place.
    if (!settings.allKeys().isEmpty() && !usable(path)) {
        qCDebug(lcSettings) << "settings file" << path << "came out empty or unreadable";
        QByteArray bytes;
        QString error;
        if (usable(backupPath(path), &bytes) && savefile::write(path, bytes, &error))
            qCDebug(lcSettings) << "restored" << path << "from its copy";
        report(notSaved(path, true));
        return false;
    }
    qCDebug(lcSettings) << "settings stored in" << path;
    refreshBackup(path, settings.allKeys().isEmpty());
    return true;
}

bool store(const QString &key, const QVariant &value)
{
    QSettings settings;
    settings.setValue(key, value);
    return sync(settings);
}

} // namespace settingsstore
