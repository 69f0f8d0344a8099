#pragma once

#include <QString>
#include <QStringList>

// The options every command takes, read before the command runs: the
// language, the trace and the silence.
struct GlobalOptions
{
    bool verbose = false; // --verbose: the trace of every line and request on standard error
    bool quiet = false;   // --quiet: nothing but errors
    QString language;     // --lang CODE; empty: the environment, then the console's setting
    QString error;        // a usage error in them ("--lang needs a language code")

    // Reads them wherever they stand among arguments; the command's own
    // parser accepts them too (see CommandLine).
    static GlobalOptions read(const QStringList &arguments);
};

// The language the command line speaks: --lang, else LC_ALL, LC_MESSAGES
// or LANG (the first one set; "C" and "POSIX" choose none), else the
// console's setting, else the system's.
QString cliLanguage(const QString &option);

// Sends the trace categories to standard error, each line with its time
// stamp, and turns them on.
void enableTrace();
