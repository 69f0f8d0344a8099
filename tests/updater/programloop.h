#pragma once

#include "runmodes.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

// Runs the program's own run-mode loop in this process on arguments, with
// driver filtering every event of the application (it plays the user as
// the windows show up). A run that outlasts limitMs has every window closed
// and *overran set, so that a stuck pass fails the test instead of hanging it.
inline int runProgramLoop(QObject *driver, const QStringList &arguments, int limitMs, bool *overran)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, driver, [overran] {
        *overran = true;
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
    });
    watchdog.start(limitMs);
    qApp->installEventFilter(driver);
    const int status = runModeLoop([&] { return consolePass(arguments); }, [] { return updaterPass(); });
    qApp->removeEventFilter(driver);
    return status;
}
