#pragma once

#include <QIcon>
#include <QString>

// Window icons from frames decoded at build time (see iconframes.h).

// Every frame of a frames resource as one icon, or a null icon when the
// resource is missing, compressed or malformed. The pixmaps share the
// resource's memory, which therefore must stay registered.
QIcon iconFromFrames(const QString &framesResource);

// The icon of the frames, or else the .ico they were made from, so that a
// window never shows without an icon.
QIcon windowIcon(const QString &framesResource, const QString &icoResource);

// The console's and the updater's window icons.
QIcon consoleWindowIcon();
QIcon updaterWindowIcon();
