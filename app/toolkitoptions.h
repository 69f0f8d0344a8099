#pragma once

#include <QStringList>

// The toolkit's own command-line options (-platform xcb, -style=fusion,
// -reverse, ...), which the widget application takes out of the arguments
// itself. The command line is checked before that application exists.
QStringList withoutToolkitOptions(const QStringList &arguments);

// Whether a window can be shown: a platform named (QT_QPA_PLATFORM or
// -platform) or an X or Wayland display to reach. Without one the platform
// plugin would abort the process.
bool displayAvailable(const QStringList &arguments);
