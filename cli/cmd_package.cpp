// package info FILE: what a firmware package holds, or why it is unusable.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "packageheader.h"

#include <QJsonObject>

// Works on the file alone and opens no device. The subcommand "info" is an ordinary positional
// argument, which is why exactly two are required.
int runPackage(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("package"),
                   TachraCli::tr("Shows the board, description and image size of a .dfu package."),
                   QStringLiteral("info FILE"));
    const QCommandLineOption json = CommandLine::jsonOption();
    cl.add(json);
    int status = cli::Success;
    if (!cl.parse(arguments, 2, 2, &status))
        return status;
    if (cl.positionals().first() != QLatin1String("info"))
        return cl.usageError(TachraCli::tr("package: unknown subcommand %1").arg(cli::shown(cl.positionals().first())));

    // Certain to exist, as parse() has let through exactly two positionals.
    const QString path = cl.positionals().at(1);
    dfupkg::FirmwareHeader h;
    // An unusable package gives the same Usage status as in the flash command.
    if (!readPackageHeader(path, &h))
        return cli::Usage;

    // Eight hex digits with leading zeros, the same form as in the flash report: 0x1a2b becomes
    // 0x00001a2b.
    const QString board = QStringLiteral("0x%1").arg(h.boardId, 8, 16, QLatin1Char('0'));
    if (cl.isSet(json)) {
        // "file" is the path as it was given, whereas flash reports only the file name. The sizes
        // are bytes, stored as doubles because QJsonValue has no unsigned type.
        cli::printJson(QJsonObject{{QStringLiteral("file"), path},
                                   {QStringLiteral("board"), board},
                                   {QStringLiteral("description"), cli::shown(h.description)},
                                   {QStringLiteral("imageOffset"), double(h.imageOffset)},
                                   {QStringLiteral("imageSize"), double(h.imageLength)}});
        return cli::Success;
    }
    cli::out(TachraCli::tr("Board: %1").arg(board));
    cli::out(TachraCli::tr("Description: %1").arg(cli::shown(h.description)));
    cli::out(TachraCli::tr("Image size: %1 bytes").arg(h.imageLength));
    return cli::Success;
}
