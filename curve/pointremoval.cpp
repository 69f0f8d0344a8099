/*
 * Collects the distinct rows of a selection and removes them one by one from the model inside a
 * single history step.
 */
#include "pointremoval.h"

#include "curvehistory.h"
#include "rpmcurvemodel.h"

#include <QItemSelectionModel>

#include <algorithm>

bool removeSelectedPoints(RPMCurveModel *model, QItemSelectionModel *selection, CurveHistory *history)
{
    if (!model || !selection)
        return false;
    QList<int> rows;
    // The selection lists cells, so a row selected across several columns turns up more than once.
    for (const QModelIndex &index : selection->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    if (rows.isEmpty() && selection->currentIndex().isValid())
        rows << selection->currentIndex().row();
    // Leaves before the history step is opened.
    if (rows.isEmpty())
        return false;
    // From the bottom up, so the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    CurveHistory::Step step(history, CurveHistory::tr("Remove Points"));
    for (int row : rows)
        model->removeRows(row, 1);
    return true;
}
