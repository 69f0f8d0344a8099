/*
 * Tries the port again and again until a fan emulator identifies itself, the deadline passes or
 * Ctrl+C arrives, and lets the first answer decide. The expected version is taken from the
 * package's description beforehand, so a description without one fails before any waiting. Each
 * attempt has its own FanLink, and the event loop between attempts keeps the interrupt
 * deliverable.
 */
#include "flashwait.h"

#include "clicore.h"
#include "fanlink.h"
#include "interrupt.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <QVersionNumber>

bool waitForFirmware(const QString &port, const QString &packageDescription, QString *reported)
{
    // The first pair of numbers joined by a dot counts: "Fan 2.10.3" gives 2 and 10.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)\\.(\\d+)")).match(packageDescription);
    if (!m.hasMatch()) {
        cli::err(TachraCli::tr("The package names no version (%1): there is nothing to compare the device with.")
                     .arg(cli::shown(packageDescription)));
        return false;
    }
    const QVersionNumber expected(m.captured(1).toInt(), m.captured(2).toInt());
    cli::note(TachraCli::tr("Waiting for the fan emulator on %1...").arg(cli::shown(port)));
    const QDeadlineTimer deadline(flashWaitSeconds * 1000);
    while (!deadline.hasExpired() && !Interrupt::instance()->happened()) {
        FanLink fan;
        // Accepting an old firmware lets its version be compared and reported, instead of counting
        // as silence until the deadline.
        if (fan.open(port, true)) {
            *reported = cli::shown(fan.firmware().text);
            // Trailing zeros are dropped on both sides, as QVersionNumber holds 2.0 and 2.0.0 to
            // be different.
            if (fan.firmware().version.normalized() == expected.normalized())
                return true;
            cli::err(
                TachraCli::tr("The fan emulator reports firmware %1, the package is %2.")
                    .arg(reported->isEmpty() ? TachraCli::tr("without a version") : *reported, expected.toString()));
            return false;
        }
        // Still in its bootloader or not yet enumerated: try again shortly.
        QEventLoop pause;
        QTimer::singleShot(int(qMin<qint64>(500, qMax<qint64>(0, deadline.remainingTime()))), &pause,
                           &QEventLoop::quit);
        QObject::connect(Interrupt::instance(), &Interrupt::interrupted, &pause, &QEventLoop::quit);
        // An interrupt handled during open() was emitted before this connection existed; only the
        // flag still tells of it.
        if (!Interrupt::instance()->happened())
            pause.exec();
    }
    cli::err(Interrupt::instance()->happened()
                 ? TachraCli::tr("Interrupted while waiting for the fan emulator.")
                 : TachraCli::tr("The fan emulator did not come back on %1 within %2 seconds.")
                       .arg(cli::shown(port))
                       .arg(flashWaitSeconds));
    return false;
}
