/*
 * Builds four candidate boxes around the pointer, pushes each inside the bounds and returns the
 * first that passes the overlap tests.
 */
#include "readoutplacement.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Boxes that only touch at an edge do not intersect, so they count as clear.
bool clearOf(const QRectF &box, const QList<QRectF> &keep)
{
    return std::none_of(keep.begin(), keep.end(), [&](const QRectF &r) { return r.intersects(box); });
}

} // namespace

QRectF placeReadOut(const QSizeF &size, const QPointF &pointer, const QRectF &bounds, const QList<QRectF> &mustClear,
                    const QList<QRectF> &ratherClear)
{
    // Far enough from the pointer that the cursor's arrow stays off it.
    const double gap = 14;
    const QList<QPointF> corners{{gap, -gap - size.height()},
                                 {-gap - size.width(), -gap - size.height()},
                                 {gap, gap},
                                 {-gap - size.width(), gap}};
    QList<QRectF> boxes;
    for (const QPointF &corner : corners) {
        QRectF box(pointer + corner, size);
        // The inner max keeps the clamp's limits in order when the box is wider than the bounds;
        // it then sits at their left edge.
        box.moveLeft(std::clamp(box.left(), bounds.left(), std::max(bounds.left(), bounds.right() - size.width())));
        box.moveTop(std::clamp(box.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - size.height())));
        boxes << box;
    }
    // The first pass asks for both lists to be clear, the second drops the wish and keeps the
    // must.
    for (const bool rather : {true, false})
        for (const QRectF &box : boxes)
            if (clearOf(box, mustClear) && (!rather || clearOf(box, ratherClear)))
                return box;
    return boxes.first();
}
