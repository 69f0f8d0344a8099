// curve get / curve set: the device's curve and flags, as the console's
// Config page reads and writes them.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "curvefiles.h"
#include "fanlink.h"
#include "pointcheck.h"
#include "presetfile.h"
#include "savefile.h"
#include "writeverifier.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool reversePolarity(quint32 flags)
{
    return flags & FanProtocol::ReversePolarity;
}
bool manualOverride(quint32 flags)
{
    return flags & FanProtocol::ManualOverride;
}

// The device is read completely before any output is made, so a failed read leaves an existing
// FILE as it was.
int curveGet(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("curve get"),
                   TachraCli::tr("Reads the curve and the flags: a .fancfg preset, or JSON with --json."));
    const QCommandLineOption port = cl.requirePort();
    const QCommandLineOption json = CommandLine::jsonOption();
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    TachraCli::tr("Write to FILE instead of standard output."), QStringLiteral("FILE"));
    for (const QCommandLineOption &o : {json, output})
        cl.add(o);
    int status = cli::Success;
    // When parse() returns false the command is over, and status already holds what to exit with.
    // The two numbers bound the positional arguments, none here.
    if (!cl.parse(arguments, 0, 0, &status))
        return status;

    FanLink fan;
    QList<CurvePoint> points;
    quint32 flags = 0;
    // The curve is read only if the port opened; fan.error() serves both failures.
    if (!fan.open(cl.value(port)) || !fan.readCurve(&points, &flags))
        return cli::fail(cli::Failed, fan.error());

    QByteArray bytes;
    if (cl.isSet(json)) {
        QJsonArray list;
        for (const CurvePoint &p : points)
            list.append(QJsonObject{{QStringLiteral("duty"), double(p.duty)}, {QStringLiteral("rpm"), double(p.rpm)}});
        bytes = QJsonDocument(QJsonObject{{QStringLiteral("points"), list},
                                          {QStringLiteral("manualOverride"), manualOverride(flags)},
                                          {QStringLiteral("reversePolarity"), reversePolarity(flags)}})
                    .toJson(QJsonDocument::Compact) +
                '\n';
    } else {
        // The preset is built from the points and the current time alone. The flags are not handed
        // over, so they reach the output only with --json.
        bytes = PresetFile::serialize(points, QDateTime::currentDateTime());
    }
    if (!cl.isSet(output)) {
        // raw() returns nothing, so Success here does not vouch for standard output; a failed
        // write is kept for outputWritten().
        cli::raw(bytes);
        return cli::Success;
    }
    // The file named is replaced whole or not at all, a full disk included.
    QString error;
    if (!savefile::write(cl.value(output), bytes, &error))
        return cli::fail(cli::Failed, TachraCli::tr("Cannot write %1: %2").arg(cli::shown(cl.value(output)), error));
    return cli::Success;
}

// Goes from the cheap checks to the ones that touch the device: arguments, curve source, fit,
// port, current flags, write, read back. Whatever is refused by this function before the port is
// opened ends with a usage status, and its failures after that with Failed, so a script can tell
// the two stages apart.
int curveSet(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("curve set"),
                   TachraCli::tr("Writes a curve (from a .fancfg preset or the built-in template) and the flags, "
                                 "then reads it back and compares."),
                   QStringLiteral("FILE|--template"));
    const QCommandLineOption port = cl.requirePort();
    const QCommandLineOption templ(QStringLiteral("template"), TachraCli::tr("Write the built-in template curve."));
    const QCommandLineOption manual(QStringLiteral("manual-override"), TachraCli::tr("Manual Override on or off."),
                                    QStringLiteral("on|off"));
    const QCommandLineOption reverse(QStringLiteral("reverse-polarity"), TachraCli::tr("Reverse Polarity on or off."),
                                     QStringLiteral("on|off"));
    const QCommandLineOption noVerify(QStringLiteral("no-verify"), TachraCli::tr("Do not read the curve back."));
    for (const QCommandLineOption &o : {templ, manual, reverse, noVerify})
        cl.add(o);
    int status = cli::Success;
    if (!cl.parse(arguments, 0, 1, &status))
        return status;
    // Equal sides mean both or neither. With --template and a FILE it compares true with true,
    // with no source at all false with false, and both are refused. Past this line, first() is
    // reached only when a FILE was given.
    if (cl.isSet(templ) == !cl.positionals().isEmpty())
        return cl.usageError(TachraCli::tr("curve set takes either a FILE or --template"));
    // These values count only when their option was given; the false they start with does not mean
    // "off" for an option left out.
    bool manualOn = false, reverseOn = false;
    if (cl.isSet(manual) && !CommandLine::parseSwitch(cl.value(manual), &manualOn))
        return cl.usageError(TachraCli::tr("--manual-override takes on or off"));
    if (cl.isSet(reverse) && !CommandLine::parseSwitch(cl.value(reverse), &reverseOn))
        return cl.usageError(TachraCli::tr("--reverse-polarity takes on or off"));

    // Every check before the port is opened: a bad curve sends nothing.
    QList<CurvePoint> rows;
    QString problem;
    // Both readers fill the same rows and problem, so everything after this line is the same for a
    // preset and the template.
    if (!(cl.isSet(templ) ? readTemplate(&rows, &problem) : readPreset(cl.positionals().first(), &rows, &problem)))
        return cli::fail(cli::Usage, problem);
    // The points and the segments sent later both come from this one result, which keeps them
    // matched to each other. Sending rows directly would skip the fit.
    const CurveCheck curve = fitCurvePoints(rows);
    if (!curve.ok())
        return cli::fail(cli::Usage, cli::shown(curve.text));

    FanLink fan;
    if (!fan.open(cl.value(port)))
        return cli::fail(cli::Failed, fan.error());
    // A flag not given keeps the device's setting.
    QList<CurvePoint> before;
    quint32 flags = 0;
    // The device is asked only when at least one flag was left out. With --manual-override on
    // alone, the Reverse Polarity bit read here is the one written back. With both options given
    // there is no read and flags starts from 0.
    if ((!cl.isSet(manual) || !cl.isSet(reverse)) && !fan.readCurve(&before, &flags))
        return cli::fail(cli::Failed, fan.error());
    // The bit is cleared before it is set, so the result does not depend on its old state. If the
    // device has both flags on and the option says off, the mask leaves Reverse Polarity and the 0
    // adds nothing.
    if (cl.isSet(manual))
        flags =
            (flags & ~quint32(FanProtocol::ManualOverride)) | (manualOn ? quint32(FanProtocol::ManualOverride) : 0u);
    if (cl.isSet(reverse))
        flags =
            (flags & ~quint32(FanProtocol::ReversePolarity)) | (reverseOn ? quint32(FanProtocol::ReversePolarity) : 0u);
    // Other bits the device may have reported are dropped here. It must come before the write,
    // because the same value is compared with the flags read back at the end.
    flags &= FanProtocol::ManualOverride | FanProtocol::ReversePolarity;

    // The verifier is filled during the exchange and questioned after readBack(), so it has to
    // live until the end of the function. Being declared after fan, it is destroyed first, while
    // the session it was given still exists.
    WriteVerifier verifier(&fan.session());
    if (!fan.writeCurve(curve.points, curve.segments, flags, cl.isSet(noVerify) ? nullptr : &verifier))
        return cli::fail(cli::Failed, TachraCli::tr("The curve write is incomplete: %1").arg(fan.error()));
    // Tested ahead of --no-verify, so an interrupted run ends as Failed even when no read back was
    // asked for.
    if (fan.interrupted())
        return cli::fail(cli::Failed, TachraCli::tr("Interrupted after the curve was written; it was not read back."));
    // Without a verifier there is nothing to compare, so this has to return before the read back
    // and the checks below.
    if (cl.isSet(noVerify)) {
        cli::info(QCoreApplication::translate("NVTachRA", "Config written"));
        return cli::Success;
    }
    // Must come before lastDifference() and readBackFlags(), which tell what this read found.
    if (!fan.readBack())
        return cli::fail(cli::Failed,
                         TachraCli::tr("The curve was written but could not be read back: %1").arg(fan.error()));
    // The console's own check: every point's duty and all four coefficients.
    const CurveDifference difference = verifier.lastDifference();
    // A differing curve is told first and ends the command; the flags are compared only once the
    // curve matches.
    if (!difference.isNone())
        return cli::fail(cli::Failed, TachraCli::tr("Verification failed: the device reads back another curve.") +
                                          QLatin1Char(' ') + difference.text());
    const quint32 readFlags = verifier.readBackFlags();
    // Compared as whole numbers, not bit by bit, so any extra bit in the value read back fails the
    // check too.
    if (readFlags != flags)
        return cli::fail(cli::Failed, TachraCli::tr("Verification failed: the device reads back flags %1 instead "
                                                    "of %2.")
                                          .arg(readFlags)
                                          .arg(flags));
    cli::info(QCoreApplication::translate("NVTachRA", "Config written"));
    return cli::Success;
}

} // namespace

// Only the first argument is looked at for the verb, and the rest is passed on without it. The two
// subcommands then parse their own options.
int runCurve(const QStringList &arguments)
{
    const QString verb = arguments.isEmpty() ? QString() : arguments.first();
    if (verb == QLatin1String("get"))
        return curveGet(arguments.mid(1));
    if (verb == QLatin1String("set"))
        return curveSet(arguments.mid(1));
    // Reached with no arguments, an unknown verb, or an option placed ahead of get or set. parse()
    // goes first, so that whatever it settles by itself ends the command before the verb is
    // complained about.
    CommandLine cl(QStringLiteral("curve"), TachraCli::tr("Reads or writes the curve and the flags."),
                   QStringLiteral("get|set ..."));
    int status = cli::Success;
    if (!cl.parse(arguments, 1, 1, &status))
        return status;
    return cl.usageError(verb.isEmpty() ? TachraCli::tr("curve: get or set?")
                                        : TachraCli::tr("curve: unknown subcommand %1").arg(cli::shown(verb)));
}
