/*
 * Wraps QCommandLineParser so that the commands share their common options, help text, usage
 * errors and argument checks. A command constructs the object, adds its options, and only then
 * calls parse(), which either lets it go on or hands it the exit status to return. Values are read
 * after that. A process-wide switch makes parse() stop after its checks, so that a command line
 * can be tested without running the command.
 */
#include "commandline.h"

#include "clicore.h"

namespace {
// Shared by all CommandLine objects, so it has to be set before the command calls parse().
bool parseOnly = false;
} // namespace

void CommandLine::setParseOnly(bool on)
{
    parseOnly = on;
}

// The syntax text, such as "FILE", serves only the usage line; the number of positionals is
// enforced by parse().
CommandLine::CommandLine(const QString &name, const QString &description, const QString &syntax)
    : m_name(name), m_syntax(syntax)
{
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
    // Read by main before the command runs; accepted here wherever they stand.
    m_parser.addOption(QCommandLineOption(QStringLiteral("verbose"),
                                          TachraCli::tr("Trace every line and USB request on standard error.")));
    m_parser.addOption(QCommandLineOption(QStringLiteral("quiet"), TachraCli::tr("Print nothing but errors.")));
    m_parser.addOption(QCommandLineOption(QStringLiteral("lang"),
                                          TachraCli::tr("Language of the messages (en, ru; default: the "
                                                        "environment's, then the console's)."),
                                          QStringLiteral("CODE")));
}

// True means that the command may go on. False means that it must return *status at once, which is
// Success after help or in parse-only mode and Usage otherwise. On true the status is left as it
// was.
bool CommandLine::parse(const QStringList &arguments, int minPositionals, int maxPositionals, int *status)
{
    // The toolkit's parser takes the first entry for the program's name and skips it, so one is
    // put in front; without it the first real argument would be lost.
    if (!m_parser.parse(QStringList{QStringLiteral("tachra2-cli")} + arguments)) {
        *status = usageError(m_parser.errorText());
        return false;
    }
    // --help-all is the toolkit's too; here it is the same help, as a
    // command must never run when help was asked for.
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all"))) {
        // The toolkit's usage line names the program's path and knows
        // nothing of commands; the rest of its text stands.
        QString help = m_parser.helpText().trimmed();
        // Cuts off the first line but keeps its line break, so the rest follows directly on the
        // usage line put in its place.
        help = help.mid(help.indexOf(QLatin1Char('\n')));
        cli::out(TachraCli::tr("Usage: tachra2-cli %1 [options]").arg(m_name) +
                 (m_syntax.isEmpty() ? QString() : QLatin1Char(' ') + m_syntax) + help);
        *status = cli::Success;
        return false;
    }
    // Comes after the help check, so that --help works without a port.
    if (m_needsPort && !m_parser.isSet(QStringLiteral("port"))) {
        *status = usageError(TachraCli::tr("%1 needs --port").arg(m_name));
        return false;
    }
    const int n = m_parser.positionalArguments().size();
    if (n < minPositionals) {
        *status = usageError(TachraCli::tr("%1: missing argument").arg(m_name));
        return false;
    }
    // Positions count from 0, so the entry at maxPositionals is the first one too many: with a
    // limit of 1 and "a b", the message names b.
    if (n > maxPositionals) {
        *status = usageError(TachraCli::tr("%1: unexpected argument %2")
                                 .arg(m_name, cli::shown(m_parser.positionalArguments().at(maxPositionals))));
        return false;
    }
    // Reached only by a command line that passed the checks above. Returning false keeps the
    // command's own code from running, including the checks it makes on option values.
    if (parseOnly) {
        *status = cli::Success;
        return false;
    }
    return true;
}

// Returns the Usage status, so that a command can report its own errors with a plain return.
int CommandLine::usageError(const QString &text) const
{
    cli::err(text);
    cli::err(TachraCli::tr("Try \"tachra2-cli %1 --help\".").arg(m_name));
    return cli::Usage;
}

// Must be called before parse(), which reads the flag set here. The returned option is what the
// command later passes to value().
QCommandLineOption CommandLine::requirePort()
{
    const QCommandLineOption port = portOption();
    add(port);
    m_needsPort = true;
    return port;
}

QCommandLineOption CommandLine::portOption()
{
    return QCommandLineOption(QStringLiteral("port"), TachraCli::tr("Serial port of the device."), QStringLiteral("P"));
}

QCommandLineOption CommandLine::jsonOption()
{
    return QCommandLineOption(QStringLiteral("json"), TachraCli::tr("Print JSON on standard output."));
}

QCommandLineOption CommandLine::yesOption()
{
    return QCommandLineOption(QStringLiteral("yes"), TachraCli::tr("Do not ask for confirmation."));
}

// Accepts exactly "on" and "off" in lower case. For other text *on keeps its value, so the caller
// has to test the result first.
bool CommandLine::parseSwitch(const QString &text, bool *on)
{
    if (text == QLatin1String("on"))
        *on = true;
    else if (text == QLatin1String("off"))
        *on = false;
    else
        return false;
    return true;
}
