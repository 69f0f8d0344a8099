/*
 * Converts one poll's readings and a firmware's version class to JSON values, without shared state
 * or a way to fail.
 */
#include "fanstatusjson.h"

QJsonObject fanStatusJson(const FanStatus &status)
{
    // QJsonValue keeps these numbers as doubles; the casts choose that constructor whatever the
    // field's own type is.
    return QJsonObject{{QStringLiteral("temperature"), double(status.temperature)},
                       {QStringLiteral("millivolts"), double(status.millivolts)},
                       {QStringLiteral("maxRpm"), double(status.maxRpm)},
                       {QStringLiteral("rpm"), double(status.currentRpm)}};
}

QJsonValue firmwareClassName(const FanProtocol::FirmwareInfo &firmware)
{
    switch (firmware.versionClass) {
    case FanProtocol::FirmwareInfo::NoVersion:
        return QJsonValue();
    case FanProtocol::FirmwareInfo::TooOld:
        return QStringLiteral("too-old");
    case FanProtocol::FirmwareInfo::Supported:
        return QStringLiteral("supported");
    case FanProtocol::FirmwareInfo::UpdateRecommended:
        return QStringLiteral("update-recommended");
    case FanProtocol::FirmwareInfo::Full:
        return QStringLiteral("current");
    }
    // Reached only by a value outside the enumerators above, which then reads as null too.
    return QJsonValue();
}
