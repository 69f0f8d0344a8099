#include "fanstatusjson.h"

QJsonObject fanStatusJson(const FanStatus &status)
{
    return QJsonObject{{QStringLiteral("temperature"), double(status.temperature)},
                       {QStringLiteral("millivolts"), double(status.millivolts)},
                       {QStringLiteral("maxRpm"), double(status.maxRpm)},
                       {QStringLiteral("rpm"), double(status.currentRpm)}};
}
