#pragma once

#include "serialports.h"

#include <QStringList>

// Names of the ports the console offers: the maker's own USB ports and those
// whose manufacturer is unknown (adapters, pseudo-terminals), in list order.
QStringList consolePortNames(const QList<SerialPortEntry> &ports);
