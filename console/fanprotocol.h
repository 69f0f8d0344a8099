#pragma once

#include <QString>

// Four digits that the firmware wants after "E" before it restores its
// factory configuration; it echoes the whole line once done.
inline QString factoryResetCode()
{
    return QStringLiteral("7319");
}
