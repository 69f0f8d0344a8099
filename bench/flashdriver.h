#pragma once

#include "benchutil.h"
#include "hiddfu_runner.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace bench {

// One flash driven through the runner from the GUI thread, as the updater
// window drives it, with the GUI thread's tick gaps and the process's CPU
// time recorded over the Flash command.
struct FlashResult
{
    bool ok = false;
    QStringList errors;
    double seconds = 0;       // Flash command: queued call to its result
    double flashingFrom = -1; // progress(0): the erase is over
    double flashingTo = -1;   // progress(100)
    double longestGapMs = 0;
    CpuUse cpu;
    double workerCpuSeconds = 0; // the worker thread alone
    ProgressTrace trace;
};

// `beforeFlash` runs between Setup and Flash.
FlashResult runFlash(hiddfu_runner::Mode mode, const QVariantMap &setup, const QString &package,
                     const std::function<void()> &beforeFlash = {});

// Writes a firmware package holding `image` for board 0x1234; empty on failure.
QString writePackage(const QString &path, const QByteArray &image);
QByteArray patternImage(int size);

} // namespace bench
