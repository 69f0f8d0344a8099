#pragma once

#include <QByteArray>

// The console's support report: program, toolkit, USB library and kernel
// versions, the settings file and the trace kept in memory.
QByteArray consoleDiagnostics();
