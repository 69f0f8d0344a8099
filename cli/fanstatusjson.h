#pragma once

#include "fanprotocol.h"
#include "fansession.h"

#include <QJsonObject>

// The readings of one poll as the JSON fields status and monitor share:
// temperature (°C), millivolts, maxRpm, rpm.
QJsonObject fanStatusJson(const FanStatus &status);

// The firmware class as scripts read it: "too-old", "supported",
// "update-recommended", "current", or null when the text names no version.
QJsonValue firmwareClassName(const FanProtocol::FirmwareInfo &firmware);
