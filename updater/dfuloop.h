#pragma once

#include <QString>
#include <QStringList>

// One updater pass: shows the updater window for the given transport and
// bootloader product strings, runs the event loop and returns the RunMode
// code of the next pass. The application object must already exist.
int runDfuLoop(const QString &transport, const QStringList &products);
