#pragma once

#include <QCoreApplication>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Translation context of every text that tachra2-cli says of its own.
class TachraCli
{
    Q_DECLARE_TR_FUNCTIONS(TachraCli)
};

namespace cli {

// Exit statuses, the same for every command.
enum Exit {
    Success = 0,
    Failed = 1, // the device or the operation failed
    Usage = 2,  // bad usage or a bad file
    // flash: the old firmware is erased and the new one incomplete; the unit
    // stays in its bootloader and needs a new flash.
    BootloaderIncomplete = 3,
};

// One line on standard output.
void out(const QString &line);
// One line on standard output that tells what was done ("Config written");
// nothing with --quiet, unlike the data a command prints with out().
void info(const QString &line);
// --quiet: info() and note() say nothing; errors are still told.
void setQuiet(bool quiet);
bool isQuiet();
// Now, local time with milliseconds and the offset from UTC
// ("2026-12-19T19:10:02.125+01:00").
QString timeStamp();
// One line on standard error, after the program's name.
void err(const QString &line);
// One line on standard error as it is, for what is under way.
void note(const QString &line);
// Reports what failed on standard error and hands back the status to exit with.
int fail(int status, const QString &what);
// Bytes on standard output as they are.
void raw(const QByteArray &bytes);
// False once anything meant for standard output could not be written (a
// full disk, /dev/full, a closed terminal); *why is the system's reason.
bool outputWritten(QString *why);
// One JSON document on one line of standard output.
void printJson(const QJsonValue &value);
// A text from a device, a file or a package as it may reach a terminal,
// in plain text and in JSON alike: one bounded line without control
// characters.
QString shown(const QString &outside);

} // namespace cli
