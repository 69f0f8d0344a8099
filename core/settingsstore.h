#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QSettings;

// The settings file of both programs (Tachra2.conf) and its copy of the last
// good state (Tachra2.conf.bak). QSettings reports a failed write only in
// status(), and on a nearly full disk it may even empty the file while
// reporting success; every write of the programs goes through here so that
// neither passes unnoticed.
namespace settingsstore {

// What went wrong, kept apart from its words so that a window can say it
// in the interface language, which may be loaded only later.
struct Failure
{
    enum Kind { NotSaved, NotRestored } kind = NotSaved;
    QString path;   // the settings file
    QString reason; // the system's words
};
// The failure as a sentence for the user, in the current language.
QString text(const Failure &failure);

// Where a failure is told, once per process. Without one, a line goes to
// stderr: the command line's way.
using Reporter = std::function<void(const Failure &failure)>;
void setReporter(Reporter reporter);

// At start, before the first read: a settings file that is empty or cannot
// be read is replaced by the copy of the last good one, when there is one.
// False when the copy was needed and could not be put back (reported).
bool restoreAtStart();

// Writes what `settings` holds and checks that it reached the disk. On
// success the copy of the last good file is brought up to date; on failure
// the user is told (the first time) and false is returned.
bool sync(QSettings &settings);

// One value stored and synced at once.
bool store(const QString &key, const QVariant &value);

// The copy's name beside the settings file.
QString backupPath(const QString &settingsPath);

// Forgets that a failure was told already (for tests of a second process
// life in one process).
void resetReported();

} // namespace settingsstore
