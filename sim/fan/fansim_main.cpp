/*
 * Builds a FanDevice from command line options and serves it from the Qt event loop. The device is
 * configured first, then the handlers for logging, hanging and unplugging are hooked to
 * commandReceived, and only then is the terminal opened and its path printed. From there on the
 * work happens in the device's own slots and in these handlers. A bad --ack value returns 2, a log
 * file or terminal that cannot be opened returns 1.
 */
#include "fansim_main.h"

#include "fandevice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <QTimer>

int runFanSim(const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Norvane fan emulator on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Firmware version (default 3.2)."),
                                     QStringLiteral("X.Y"), QStringLiteral("3.2"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Never answer."));
    const QCommandLineOption slow(QStringLiteral("slow"), QStringLiteral("Delay every reply by MS milliseconds."),
                                  QStringLiteral("MS"));
    const QCommandLineOption garbage(QStringLiteral("garbage"), QStringLiteral("Mix noise lines into the replies."));
    const QCommandLineOption invalid(QStringLiteral("invalid-point"),
                                     QStringLiteral("Answer curve point requests with broken records."));
    const QCommandLineOption duty(QStringLiteral("duty"), QStringLiteral("Simulated PWM duty in percent (default 35)."),
                                  QStringLiteral("PERCENT"));
    const QCommandLineOption describe(QStringLiteral("description"),
                                      QStringLiteral("Whole identification text instead of the usual one."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption relaunch(QStringLiteral("relaunch"),
                                      QStringLiteral("After the firmware upgrade command, run again after MS "
                                                     "milliseconds (as a device the updater has flashed)."),
                                      QStringLiteral("MS"));
    const QCommandLineOption relaunchVersion(QStringLiteral("relaunch-version"),
                                             QStringLiteral("Firmware version reported after the relaunch."),
                                             QStringLiteral("X.Y"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Append every command line received to FILE, as it arrives."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption silentAfter(QStringLiteral("silent-after"),
                                         QStringLiteral("Stop answering after N command lines, as a device that "
                                                        "hangs."),
                                         QStringLiteral("N"));
    const QCommandLineOption tty(QStringLiteral("tty"),
                                 QStringLiteral("Serve the existing terminal PATH (such as a USB gadget's "
                                                "/dev/ttyGS0) instead of a new pseudo-terminal."),
                                 QStringLiteral("PATH"));
    const QCommandLineOption unplugAfter(QStringLiteral("unplug-after"),
                                         QStringLiteral("Hang the line up once N command lines are answered, "
                                                        "as a device pulled from its socket."),
                                         QStringLiteral("N"));
    const QCommandLineOption replyWith(QStringLiteral("reply"),
                                       QStringLiteral("Answer every command that starts with letter C by TEXT "
                                                      "(\"E=Eerr\": a refused factory reset). Repeatable."),
                                       QStringLiteral("C=TEXT"));
    const QCommandLineOption misstore(QStringLiteral("misstore-point"),
                                      QStringLiteral("Store point N of each write with its third coefficient off "
                                                     "by 0.01."),
                                      QStringLiteral("N"));
    const QCommandLineOption single(QStringLiteral("single-precision"),
                                    QStringLiteral("Keep the coefficients as 32-bit floats."));
    const QCommandLineOption ack(QStringLiteral("ack"),
                                 QStringLiteral("Acknowledge a curve point with \"K\" and its index (index, the "
                                                "default), with \"Kok\" (ok) or by echoing the line (echo)."),
                                 QStringLiteral("STYLE"), QStringLiteral("index"));
    parser.addOptions({version, silent, slow, garbage, invalid, duty, describe, relaunch, relaunchVersion, log,
                       silentAfter, unplugAfter, replyWith, misstore, single, tty, ack});
    // process() takes the first entry as the program name and skips it, so a name is put before
    // args; without it the first option would be lost. On an unknown option or --help it ends the
    // program itself.
    parser.process(QStringList{QStringLiteral("tachra2-sim fan")} + args);

    const QHash<QString, FanDevice::AckStyle> ackStyles{{QStringLiteral("index"), FanDevice::AckIndex},
                                                        {QStringLiteral("ok"), FanDevice::AckOk},
                                                        {QStringLiteral("echo"), FanDevice::AckEcho}};
    // Checked up front because QHash::value() gives a default value for an unknown key, so a
    // mistyped style would quietly act as index.
    if (!ackStyles.contains(parser.value(ack))) {
        QTextStream(stderr) << "tachra2-sim: --ack takes index, ok or echo\n";
        return 2;
    }

    FanDevice device;
    device.setAckStyle(ackStyles.value(parser.value(ack)));
    device.setVersion(parser.value(version));
    device.setSilent(parser.isSet(silent));
    // Without --slow the text is empty and toInt() gives 0, which means that replies are written
    // at once.
    device.setReplyDelay(parser.value(slow).toInt());
    device.setGarbage(parser.isSet(garbage));
    device.setInvalidPointReply(parser.isSet(invalid));
    // Guarded because an absent option would convert to 0 and replace the device's own default of
    // 35.
    if (parser.isSet(duty))
        device.setDuty(parser.value(duty).toDouble());
    if (parser.isSet(describe))
        device.setDescription(parser.value(describe));
    // Without --relaunch the time is 0 and the device stays in the bootloader after D. Without
    // --relaunch-version the text is empty and the old version is kept.
    device.setRelaunch(parser.value(relaunch).toInt(), parser.value(relaunchVersion));
    for (const QString &r : parser.values(replyWith)) {
        // "E=Eerr" splits into the command E and the reply Eerr. An entry with no text after the
        // equals sign, such as "E=", is skipped, as is one without the equals sign in second
        // place.
        if (r.size() >= 3 && r.at(1) == QLatin1Char('='))
            device.setReplyOverride(r.at(0).toLatin1(), r.mid(2).toLatin1());
    }
    // Needs the guard too: an absent option would convert to 0 and pick the first point, while the
    // device's default of -1 picks none.
    if (parser.isSet(misstore))
        device.setMisstoredPoint(parser.value(misstore).toInt());
    device.setSinglePrecision(parser.isSet(single));
    // Lives on this function's stack, which lasts as long as the event loop runs below, so the
    // handler may hold a reference to it.
    QFile logFile(parser.value(log));
    if (parser.isSet(log)) {
        // Append keeps the lines of earlier runs in the same file.
        if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QTextStream(stderr) << "tachra2-sim: cannot write " << logFile.fileName() << '\n';
            return 1;
        }
        // The signal comes before the answer, so a command is in the log by the time its reply
        // goes out. Commands that a silent device ignores are logged as well.
        QObject::connect(&device, &FanDevice::commandReceived, &logFile, [&logFile](const QString &line) {
            logFile.write(line.toLatin1() + '\n');
            // The process normally ends by being killed, which would lose lines still in the
            // buffer; flushing also lets another process follow the log.
            logFile.flush();
        });
    }
    if (parser.isSet(silentAfter)) {
        const int limit = parser.value(silentAfter).toInt();
        // Connected first, so that it acts before the line is answered.
        QObject::connect(&device, &FanDevice::commandReceived, &device, [&device, limit] {
            // The current line is already in commands() here. With a limit of 2, lines one and two
            // are answered, and the third makes the count 3 and silences the device before its
            // answer. A limit of 0 means no answer at all.
            if (device.commands().size() > limit)
                device.setSilent(true);
        });
    }
    if (parser.isSet(unplugAfter)) {
        const int limit = parser.value(unplugAfter).toInt();
        // The equality test starts the timer on line N alone; a test for "at least N" would start
        // another one for each later line.
        QObject::connect(&device, &FanDevice::commandReceived, &device, [&device, limit] {
            // Once the answer has been read: the line goes away between two exchanges.
            if (device.commands().size() == limit)
                QTimer::singleShot(200, &device, [&device] { device.unplug(); });
        });
    }
    if (parser.isSet(tty)) {
        if (!device.startOn(parser.value(tty))) {
            QTextStream(stderr) << "tachra2-sim: cannot open " << parser.value(tty) << '\n';
            return 1;
        }
    } else if (!device.start()) {
        QTextStream(stderr) << "tachra2-sim: cannot open a pseudo-terminal\n";
        return 1;
    }
    // The path is printed only once the terminal is open, so a caller that waits for this line can
    // connect right away.
    QTextStream out(stdout);
    out << device.portPath() << '\n';
    // The event loop below keeps the stream alive, so without this flush the path would sit in its
    // buffer and a waiting caller would see nothing.
    out.flush();

    // Runs until killed; the kernel hangs the line up when the process ends.
    return QCoreApplication::exec();
}
