#pragma once

#include "curvepoint.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The curves devices held before a write or a factory reset replaced them,
// kept as presets in a folder of the user's data, the newest ones only.
// A backup's file name carries its time and a sanitised device name; the
// device's own text is kept (bounded) in a comment line of the file.
class CurveBackups
{
public:
    static constexpr int kept = 50;

    struct Entry
    {
        QString path;
        QDateTime when;
        QString device; // as the device described itself, bounded
    };

    // The user's data folder + "/backups" unless a folder is given.
    explicit CurveBackups(const QString &folder = QString());
    QString folder() const { return m_folder; }

    // Writes the backup and drops the oldest beyond kept. The path written,
    // or an empty string when the folder or the file cannot be written
    // (errorString() then says why, when the system does).
    QString save(const QList<CurvePoint> &points, const QString &device,
                 const QDateTime &when = QDateTime::currentDateTime());
    QString errorString() const { return m_error; }
    // Newest first.
    QList<Entry> list() const;

    // A device text made safe for a file name: no path separators or other
    // specials, at most 40 characters, never empty.
    static QString fileNamePart(const QString &device);

private:
    void prune() const;
    QString m_folder;
    QString m_error;
};
