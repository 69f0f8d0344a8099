#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a read-out of the given size goes beside the pointer: the first of
// the four corners around it (above right, above left, below right, below
// left), moved inside bounds, that covers none of mustClear and, if one
// can, none of ratherClear either. With no such corner, the first one.
QRectF placeReadOut(const QSizeF &size, const QPointF &pointer, const QRectF &bounds, const QList<QRectF> &mustClear,
                    const QList<QRectF> &ratherClear);
