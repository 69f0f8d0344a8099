#pragma once

#include <QStringList>

// One entry function per command; arguments are those after the command's
// name. Each returns the exit status (cli::Exit).
int runPorts(const QStringList &arguments);
int runStatus(const QStringList &arguments);
int runMonitor(const QStringList &arguments);
int runCurve(const QStringList &arguments);
int runFactoryReset(const QStringList &arguments);
int runDfu(const QStringList &arguments);
int runPackage(const QStringList &arguments);
int runFlash(const QStringList &arguments);
int runEepromErase(const QStringList &arguments);
int runLaunch(const QStringList &arguments);
