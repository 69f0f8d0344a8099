#pragma once

#include "runmode.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// One updater pass: shows the updater window for the given transport and
// bootloader product strings, runs the event loop and returns the run mode
// of the next pass. The application object must already exist. properties
// are set on the window before it starts (the serial line of an RS485
// transport: medium, baudrate, address). started, when given, tells whether
// the window started at all: a window that cannot start is reported by a
// box and the pass returns Console.
RunMode runDfuLoop(const QString &transport, const QStringList &products, const QVariantMap &properties = {},
                   bool *started = nullptr);
