#pragma once

#include "curvepoint.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The curves devices held before a write or a factory reset replaced them,
// kept as presets in a folder of the user's data, the newest ones only.
// A backup's file name carries its time and a sanitised device name; the
// device's own text is kept (bounded) in a comment line of the file. Only
// files named so are this program's: anything else in the folder is left
// alone and not counted.
class CurveBackups
{
public:
    static constexpr int kept = 50;

    struct Entry
    {
        QString path;
        QDateTime when;     // as recorded in the name when it was written
        QString namedAfter; // the device as its file name has it (sanitised)
        qint64 stamp = 0;   // the recorded time's digits as one number, for sorting
    };

    // The user's data folder + "/backups" unless a folder is given.
    explicit CurveBackups(const QString &folder = QString());
    QString folder() const { return m_folder; }

    // Writes the backup and drops the oldest beyond kept, by the time each
    // name records (a time later than the new backup's counts as older than
    // all others); the one just written always stays. The path written, or
    // an empty string when the folder or the file cannot be written
    // (errorString() then says why, when the system does).
    QString save(const QList<CurvePoint> &points, const QString &device,
                 const QDateTime &when = QDateTime::currentDateTime());
    QString errorString() const { return m_error; }
    // Newest first, from the names alone: no file is opened.
    QList<Entry> list() const;
    // The device's text a backup file holds, bounded and plain; empty when
    // the file has none or cannot be read.
    static QString deviceOf(const QString &path);
    // The time and device of a backup's file name, or an invalid time when
    // the name is not one this program gives.
    static Entry parseName(const QString &fileName);

    // A device text made safe for a file name: no path separators or other
    // specials, at most 40 characters, never empty.
    static QString fileNamePart(const QString &device);

private:
    void prune(const QString &keep) const;
    QString m_folder;
    QString m_error;
};
