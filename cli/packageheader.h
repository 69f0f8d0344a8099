#pragma once

#include "dfupackage.h"

#include <QString>

// The header of the firmware package at path. False when the file cannot be
// read, is no valid package or holds no image; the updater's words have
// then been printed.
bool readPackageHeader(const QString &path, dfupkg::FirmwareHeader *header);
