#pragma once

#include "serialports.h"

#include <QStringList>

// Names of the ports the console offers: the maker's own USB ports and those
// whose manufacturer is unknown (adapters, pseudo-terminals), in list order.
QStringList consolePortNames(const QList<SerialPortEntry> &ports);

// The port the console preselects among those it offers: the one stored as
// last connected when it is there; otherwise the first one the user named in
// TACHRA2_EXTRA_PORTS (named for this run: a simulator, a bridge), then the
// first of the maker's own, then the first offered. Empty when none is.
QString preferredConsolePort(const QList<SerialPortEntry> &ports, const QString &stored);
