#pragma once

#include <QString>
#include <QStringList>

// Runs the firmware updater for the given transport ("usb" or a serial
// transport), looking for bootloaders whose USB product string is one of
// products; returns the RunMode of the next pass.
int runDfuLoop(const QString &transport, const QStringList &products);
