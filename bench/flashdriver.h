#pragma once

#include "benchutil.h"

#include <QStringList>

#include <functional>

namespace bench {

// Where the updater window looks for the bootloader.
struct FlashTarget
{
    QString transport = QStringLiteral("usb"); // or "rs485"
    QStringList products;                      // USB product strings
    QString port;                              // the serial line
    int baudrate = 115200;
    int address = -1;
};

// One flash through the real updater window, driven as a user drives it:
// the window finds the bootloader, takes the package from its drop area and
// asks whether to update, which is answered Yes. The GUI thread's tick gaps
// and the CPU time are recorded from that answer until the window reports
// the flash finished.
struct FlashResult
{
    bool ok = false;
    QStringList errors;
    double seconds = 0; // the Yes answer to the window's end of the flash
    double longestGapMs = 0;
    CpuUse cpu;
    double workerCpuSeconds = 0; // the runner's thread alone
    ProgressTrace trace;         // the progress bar's values
};

// `beforeFlash` runs just before the question is answered.
FlashResult runFlash(const FlashTarget &target, const QString &package, const std::function<void()> &beforeFlash = {});

// Writes a firmware package holding `image` for board 0x1234; empty on failure.
QString writePackage(const QString &path, const QByteArray &image);
QByteArray patternImage(int size);

} // namespace bench
