#include "fansim_main.h"

#include "fandevice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTextStream>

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
    const QCommandLineOption ack(QStringLiteral("ack"),
                                 QStringLiteral("Acknowledge a curve point with \"K\" and its index (index, the "
                                                "default), with \"Kok\" (ok) or by echoing the line (echo)."),
                                 QStringLiteral("STYLE"), QStringLiteral("index"));
    parser.addOptions(
        {version, silent, slow, garbage, invalid, duty, describe, relaunch, relaunchVersion, log, silentAfter, ack});
    parser.process(QStringList{QStringLiteral("tachra2-sim fan")} + args);

    const QHash<QString, FanDevice::AckStyle> ackStyles{{QStringLiteral("index"), FanDevice::AckIndex},
                                                        {QStringLiteral("ok"), FanDevice::AckOk},
                                                        {QStringLiteral("echo"), FanDevice::AckEcho}};
    if (!ackStyles.contains(parser.value(ack))) {
        QTextStream(stderr) << "tachra2-sim: --ack takes index, ok or echo\n";
        return 2;
    }

    FanDevice device;
    device.setAckStyle(ackStyles.value(parser.value(ack)));
    device.setVersion(parser.value(version));
    device.setSilent(parser.isSet(silent));
    device.setReplyDelay(parser.value(slow).toInt());
    device.setGarbage(parser.isSet(garbage));
    device.setInvalidPointReply(parser.isSet(invalid));
    if (parser.isSet(duty))
        device.setDuty(parser.value(duty).toDouble());
    if (parser.isSet(describe))
        device.setDescription(parser.value(describe));
    device.setRelaunch(parser.value(relaunch).toInt(), parser.value(relaunchVersion));
    QFile logFile(parser.value(log));
    if (parser.isSet(log)) {
        if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QTextStream(stderr) << "tachra2-sim: cannot write " << logFile.fileName() << '\n';
            return 1;
        }
        QObject::connect(&device, &FanDevice::commandReceived, &logFile, [&logFile](const QString &line) {
            logFile.write(line.toLatin1() + '\n');
            logFile.flush();
        });
    }
    if (parser.isSet(silentAfter)) {
        const int limit = parser.value(silentAfter).toInt();
        // Connected first, so that it acts before the line is answered.
        QObject::connect(&device, &FanDevice::commandReceived, &device, [&device, limit] {
            if (device.commands().size() > limit)
                device.setSilent(true);
        });
    }
    if (!device.start()) {
        QTextStream(stderr) << "tachra2-sim: cannot open a pseudo-terminal\n";
        return 1;
    }
    QTextStream out(stdout);
    out << device.portPath() << '\n';
    out.flush();

    // Runs until killed; the kernel hangs the line up when the process ends.
    return QCoreApplication::exec();
}
