// monitor --port P: one line per poll until Ctrl+C or --count lines.
#include "clicore.h"
#include "commandline.h"
#include "commands.h"
#include "fanlink.h"
#include "fanstatusjson.h"
#include "interrupt.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

namespace {

enum class Format { Text, Csv, Json };

// Text is for reading and shows volts through formatVoltage(); CSV keeps the raw millivolts.
void printReading(Format format, const FanStatus &st, const QString &port)
{
    // With its offset from UTC: a log is read beside logs of other machines.
    const QString time = cli::timeStamp();
    switch (format) {
    case Format::Text:
        // The three strings go into one arg() call, which replaces %1 to %3 together; the two
        // numbers then fill %4 and %5.
        cli::out(TachraCli::tr("%1  %2 °C  %3 V  max %4 rpm  %5 rpm")
                     .arg(time, QString::number(st.temperature), FanProtocol::formatVoltage(st.millivolts))
                     .arg(st.maxRpm)
                     .arg(st.currentRpm));
        break;
    case Format::Csv:
        // The order of the fields must stay that of the header line printed by runMonitor().
        cli::out(QStringLiteral("%1,%2,%3,%4,%5")
                     .arg(time)
                     .arg(st.temperature)
                     .arg(st.millivolts)
                     .arg(st.maxRpm)
                     .arg(st.currentRpm));
        break;
    case Format::Json: {
        // Adds the time and port to the same object that the status command builds on, so both
        // share the names of the readings.
        QJsonObject o = fanStatusJson(st);
        o.insert(QStringLiteral("time"), time);
        o.insert(QStringLiteral("port"), port);
        cli::printJson(o);
        break;
    }
    }
}

} // namespace

// All options are checked before the port is opened, so a wrong one never reaches the device. One
// FanLink then serves the whole run: the loop pauses, polls and prints, and ends on the line
// count, Ctrl+C or a failed poll.
int runMonitor(const QStringList &arguments)
{
    CommandLine cl(QStringLiteral("monitor"),
                   TachraCli::tr("Polls the fan emulator and prints one line per poll with a time stamp, until "
                                 "Ctrl+C or --count lines. A device that stops answering ends it with an error."));
    const QCommandLineOption port = cl.requirePort();
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      TachraCli::tr("Seconds between polls (default 2, at least 0.1)."),
                                      QStringLiteral("S"), QStringLiteral("2"));
    const QCommandLineOption count(QStringLiteral("count"), TachraCli::tr("Stop after N lines."), QStringLiteral("N"));
    const QCommandLineOption format(QStringLiteral("format"), TachraCli::tr("text (the default), csv or json."),
                                    QStringLiteral("F"), QStringLiteral("text"));
    for (const QCommandLineOption &o : {interval, count, format})
        cl.add(o);
    int status = cli::Success;
    if (!cl.parse(arguments, 0, 0, &status))
        return status;
    bool ok = false;
    const double seconds = cl.value(interval).toDouble(&ok);
    // The upper limit of one day is 86400000 ms, which still fits the int that qRound() returns.
    if (!ok || seconds < 0.1 || seconds > 86400)
        return cl.usageError(TachraCli::tr("--interval takes seconds from 0.1 to 86400"));
    // A negative number stands for no limit; --count itself accepts nothing below 1.
    qint64 lines = -1;
    if (cl.isSet(count)) {
        lines = cl.value(count).toLongLong(&ok);
        if (!ok || lines < 1)
            return cl.usageError(TachraCli::tr("--count takes a positive number"));
    }
    Format fmt = Format::Text;
    if (cl.value(format) == QLatin1String("csv"))
        fmt = Format::Csv;
    else if (cl.value(format) == QLatin1String("json"))
        fmt = Format::Json;
    else if (cl.value(format) != QLatin1String("text"))
        return cl.usageError(TachraCli::tr("unknown format %1").arg(cli::shown(cl.value(format))));

    FanLink fan;
    if (!fan.open(cl.value(port)))
        return cli::fail(cli::Failed, fan.error());
    // Printed once, and only after the device has been opened, so a failed open leaves no header
    // behind.
    if (fmt == Format::Csv)
        cli::out(QStringLiteral("time,temperature,millivolts,maxRpm,rpm"));
    for (qint64 n = 0; lines < 0 || n < lines; ++n) {
        // The first poll comes at once and there is no pause after the last. With --count 3 and 2
        // seconds there are two pauses, about 4 seconds plus the polls.
        if (n > 0) {
            // A local loop for each pause: its connections and the timer's end with it, so a late
            // timer cannot cut the next pause short.
            QEventLoop pause;
            QTimer::singleShot(qRound(seconds * 1000), &pause, &QEventLoop::quit);
            QObject::connect(Interrupt::instance(), &Interrupt::interrupted, &pause, &QEventLoop::quit);
            // A device pulled out meanwhile ends the monitor now, not at the next poll.
            QObject::connect(&fan.session(), &FanSession::failed, &pause, &QEventLoop::quit);
            // An interruption that came before the connection was made would not quit the loop, so
            // it is looked for before waiting.
            if (!Interrupt::instance()->happened())
                pause.exec();
        }
        // Ctrl+C is how a monitor is meant to end.
        if (Interrupt::instance()->happened())
            return cli::Success;
        // Ctrl+C can also arrive during the poll and make it fail; that is still a normal end, not
        // a device error.
        if (!fan.poll())
            return Interrupt::instance()->happened() ? cli::Success : cli::fail(cli::Failed, fan.error());
        printReading(fmt, fan.status(), cl.value(port));
    }
    return cli::Success;
}
