#pragma once

#include "curvepoint.h"

class CurveHistory;
class QWidget;
class RPMCurveModel;

// Adds a point to the table as one "Add Point" step of history (which may
// be null): in duty order when the table is in duty order, at its end
// otherwise. Refused with a warning box over parent when the table holds as
// many points as the device does, or has a point at that duty. Returns the
// new point's row, or -1.
int addPoint(RPMCurveModel *model, CurveHistory *history, const CurvePoint &point, QWidget *parent);
