#pragma once

#include <QStringList>

// "tachra2-sim fan [options]": serves a simulated fan emulator on a
// pseudo-terminal, prints its path and runs until killed. args are the
// options after the subcommand. Needs a running QCoreApplication.
int runFanSim(const QStringList &args);
