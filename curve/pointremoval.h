#pragma once

class CurveHistory;
class QItemSelectionModel;
class RPMCurveModel;

// Removes the rows selected in selection (the current row when none is
// selected) as one step of history (which may be null). Returns whether
// anything was removed.
bool removeSelectedPoints(RPMCurveModel *model, QItemSelectionModel *selection, CurveHistory *history);
