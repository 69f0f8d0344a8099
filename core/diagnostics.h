#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The file a user hands to support: what runs, how it is set up, and what it
// last logged.
namespace diagnostics {

struct Facts
{
    QList<QPair<QString, QString>> versions; // what, version
    QString settingsPath;
    QByteArray settings; // the settings file as it is on disk
    bool settingsRead = false;
    QStringList trace;    // oldest first
    bool tracing = false; // the trace categories log their debug lines
};

// Settings files beyond this are cut: a report stays readable.
constexpr int MaxSettingsBytes = 64 * 1024;

// The report as UTF-8 text.
QByteArray report(const Facts &facts);

} // namespace diagnostics
