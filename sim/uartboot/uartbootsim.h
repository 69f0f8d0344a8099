#pragma once

#include <QStringList>

// tachra2-sim uart-boot [options]: simulated UART bootloaders on one
// pseudo-terminal; prints the line's path and runs until killed. Needs a
// QCoreApplication.
int runUartBootSim(const QStringList &args);
