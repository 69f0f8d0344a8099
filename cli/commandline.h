#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The options of one command. Help goes to standard output and ends the
// command with status 0; an unknown option or a missing value ends it with
// the usage status, unlike QCommandLineParser::process, which exits with 1.
class CommandLine
{
public:
    // name is the command as typed ("curve set"), syntax what follows the
    // options in the usage line.
    CommandLine(const QString &name, const QString &description, const QString &syntax = QString());

    QCommandLineParser &parser() { return m_parser; }
    void add(const QCommandLineOption &option) { m_parser.addOption(option); }
    // Adds --port as an option the command cannot do without.
    QCommandLineOption requirePort();

    // False when the command ends here; *status is then its exit status.
    // positionals is how many positional arguments the command takes at
    // least and at most.
    bool parse(const QStringList &arguments, int minPositionals, int maxPositionals, int *status);

    bool isSet(const QCommandLineOption &option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption &option) const { return m_parser.value(option); }
    QStringList positionals() const { return m_parser.positionalArguments(); }

    // Usage error: prints it with a pointer to --help and hands back the usage status.
    int usageError(const QString &text) const;

    // Options several commands share.
    static QCommandLineOption portOption();
    static QCommandLineOption jsonOption();
    static QCommandLineOption yesOption();

    // For a driver that only checks command lines (a fuzzer): from now on a
    // parse that succeeds ends its command there, with status 0, before it
    // reaches any device or file.
    static void setParseOnly(bool on);

    // "on" / "off" for the flag switches; false for anything else.
    static bool parseSwitch(const QString &text, bool *on);

private:
    QString m_name;
    QString m_syntax;
    bool m_needsPort = false;
    QCommandLineParser m_parser;
};
