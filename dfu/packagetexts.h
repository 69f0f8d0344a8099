#pragma once

#include "dfupackage.h"

#include <QString>

// The updater's words for a package it cannot use, translated; name is the
// file name without its folder. The workers and tachra2-cli say the same.
namespace dfupkg {

// Empty for HeaderError::None.
QString headerErrorText(HeaderError error, const QString &name);
// The same, with the system's reason for a read error.
QString headerErrorText(const FirmwareHeader &header, const QString &name);
// A package whose layout is broken or that holds no image.
QString invalidPackageText(const QString &name);
QString wrongBoardText(const QString &name);
QString cannotReadText(const QString &path, const QString &reason);

} // namespace dfupkg
