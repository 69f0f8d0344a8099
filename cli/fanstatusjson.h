#pragma once

#include "fansession.h"

#include <QJsonObject>

// The readings of one poll as the JSON fields status and monitor share:
// temperature (°C), millivolts, maxRpm, rpm.
QJsonObject fanStatusJson(const FanStatus &status);
