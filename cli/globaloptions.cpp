/*
 * Scans the raw arguments for the options shared by the commands, picks the language and routes
 * Qt's messages to standard error. read() touches nothing but the struct it returns and leaves a
 * usage error there for the caller to print. enableTrace() acts on the whole process, because Qt
 * has a single message handler.
 */
#include "globaloptions.h"

#include "clicore.h"
#include "settingskeys.h"
#include "tracelog.h"

#include <QLocale>
#include <QSettings>

#include <cstdio>

GlobalOptions GlobalOptions::read(const QStringList &arguments)
{
    GlobalOptions o;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // What follows is an operand, so a file named --quiet sets nothing.
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("--verbose"))
            o.verbose = true;
        else if (a == QLatin1String("--quiet"))
            o.quiet = true;
        else if (a.startsWith(QLatin1String("--lang=")))
            o.language = a.mid(7);
        else if (a == QLatin1String("--lang")) {
            if (i + 1 >= arguments.size()) {
                o.error = TachraCli::tr("--lang needs a language code");
                break;
            }
            // Stepping over the value keeps it from being read as an option itself.
            o.language = arguments.at(++i);
        }
    }
    // Checked after the loop, so the order of the two does not matter.
    if (o.verbose && o.quiet)
        o.error = TachraCli::tr("--verbose and --quiet exclude each other");
    return o;
}

QString cliLanguage(const QString &option)
{
    if (!option.isEmpty())
        return option;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty())
            continue;
        // Cuts encoding and modifier: "de_DE.UTF-8" and "de_DE@euro" both give "de_DE", and
        // "C.UTF-8" gives "C".
        const QString code = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        // Ends the search: LC_ALL=C hides a LANG=de_DE, and the stored setting decides.
        if (code == QLatin1String("C") || code == QLatin1String("POSIX"))
            break;
        return code;
    }
    const QString stored = QSettings().value(settingskeys::Language).toString();
    return stored.isEmpty() ? QLocale::system().name() : stored;
}

namespace {

void traceHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Local time with its offset: a trace is read beside logs of other machines.
    const QString line =
        QStringLiteral("%1 %2 %3\n")
            .arg(cli::timeStamp(), QLatin1String(context.category ? context.category : "default"), message);
    const QByteArray bytes = line.toLocal8Bit();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    fflush(stderr);
    if (type == QtFatalMsg)
        abort();
}

} // namespace

void enableTrace()
{
    // The handler comes first, so that no trace line goes to Qt's default output.
    qInstallMessageHandler(traceHandler);
    tracelog::enableAll();
}
