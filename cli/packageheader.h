#pragma once

#include "dfupackage.h"

#include <QString>

// The header of the firmware package at path. False when the file cannot be
// read or is no valid package; the updater's words have then been printed.
bool readPackageHeader(const QString &path, dfupkg::FirmwareHeader *header);
