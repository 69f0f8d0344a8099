#pragma once

#include "runmode.h"

#include <QString>
#include <QStringList>

// One updater pass: shows the updater window for the given transport and
// bootloader product strings, runs the event loop and returns the run mode
// of the next pass. The application object must already exist.
RunMode runDfuLoop(const QString &transport, const QStringList &products);
