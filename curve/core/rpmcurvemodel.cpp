/*
 * Serves a flat two-column table from one list of points. Edits enter through setData for a single
 * cell or setPoint for a whole row, and both refuse values out of range before storing anything.
 * insertRows appends default points without that check, and data marks an out-of-range cell with
 * the error colour. Changes are announced through the usual model signals, which views and the
 * undo history rely on.
 */
#include "rpmcurvemodel.h"

#include <limits>

namespace {

quint32 cellValue(const CurvePoint &p, int column)
{
    return column == RPMCurveModel::DutyColumn ? p.duty : p.rpm;
}

bool inRange(quint32 value, int column)
{
    return column == RPMCurveModel::DutyColumn ? isValidDuty(value) : isValidRpm(value);
}

} // namespace

RPMCurveModel::RPMCurveModel(QObject *parent) : QAbstractTableModel(parent) {}

bool RPMCurveModel::hasCell(const QModelIndex &index) const
{
    // An index of another model, such as a proxy, may carry a fitting row and column yet mean a
    // different cell, so the model is compared too.
    return index.isValid() && index.model() == this && index.row() >= 0 && index.row() < m_points.size() &&
           index.column() >= 0 && index.column() < 2;
}

int RPMCurveModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children; a count here would make the table look
    // like a tree.
    return parent.isValid() ? 0 : m_points.size();
}

int RPMCurveModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant RPMCurveModel::data(const QModelIndex &index, int role) const
{
    if (!hasCell(index))
        return {};
    const CurvePoint &p = m_points.at(index.row());
    const quint32 value = cellValue(p, index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Every accepted value fits an int, which gives the editor a plain
        // spin box; anything larger can only come from outside the model.
        return value <= quint32(std::numeric_limits<int>::max()) ? QVariant(int(value)) : QVariant(value);
    case Qt::DecorationRole:
        if (inRange(value, index.column()))
            return {};
        return m_errorColor;
    case Qt::StatusTipRole:
        return tr("%1% -> %2rpm").arg(p.duty).arg(p.rpm);
    default:
        return {};
    }
}

bool RPMCurveModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !hasCell(index))
        return false;
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    // The bounds are tested in 64 bits before the cast, which would wrap: 4294967297 would become
    // 1 and could pass as a valid value.
    if (!ok || v < 0 || v > std::numeric_limits<quint32>::max() || !inRange(quint32(v), index.column()))
        return false;
    CurvePoint &p = m_points[index.row()];
    quint32 &cell = index.column() == DutyColumn ? p.duty : p.rpm;
    // An unchanged value counts as not set and sends no signal, so closing an editor without a
    // change leaves no trace.
    if (cell == quint32(v))
        return false;
    cell = quint32(v);
    emit dataChanged(index, index, {Qt::EditRole});
    return true;
}

QVariant RPMCurveModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DutyColumn:
        return tr("Duty, %");
    case RpmColumn:
        return tr("Speed, rpm");
    default:
        return {};
    }
}

bool RPMCurveModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // Rows are always added at the end, whatever row asks for; announcing
    // anything else would make views show them in the wrong place.
    Q_UNUSED(row)
    if (parent.isValid() || count < 1)
        return false;
    const int first = m_points.size();
    // The range is inclusive: with 3 rows and a count of 2 it announces 3 to 4. It must come
    // before the list grows, and endInsertRows after.
    beginInsertRows(QModelIndex(), first, first + count - 1);
    for (int i = 0; i < count; ++i)
        m_points.append(CurvePoint());
    endInsertRows();
    return true;
}

bool RPMCurveModel::insertColumns(int, int, const QModelIndex &)
{
    return false;
}

bool RPMCurveModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Only rows that exist are announced and removed.
    if (parent.isValid() || count < 1 || row < 0 || row >= m_points.size())
        return false;
    // Cuts the range at the end of the table: with 5 rows, row 3 and count 10, last is 4 and two
    // rows go.
    const int last = qMin(row + count, m_points.size()) - 1;
    beginRemoveRows(QModelIndex(), row, last);
    m_points.erase(m_points.begin() + row, m_points.begin() + last + 1);
    endRemoveRows();
    return true;
}

bool RPMCurveModel::removeColumns(int, int, const QModelIndex &)
{
    return false;
}

Qt::ItemFlags RPMCurveModel::flags(const QModelIndex &index) const
{
    if (!hasCell(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

bool RPMCurveModel::setPoint(int row, const CurvePoint &point)
{
    // Both values are tested before the row is touched, so a refusal never leaves it half
    // replaced.
    if (row < 0 || row >= m_points.size() || !isValidDuty(point.duty) || !isValidRpm(point.rpm))
        return false;
    m_points[row] = point;
    // One signal covers both columns, so a listener sees the new pair at once. Unlike setData,
    // this signals even when the point is equal to the old one.
    emit dataChanged(index(row, DutyColumn), index(row, RpmColumn), {Qt::DisplayRole});
    return true;
}

void RPMCurveModel::setErrorColor(const QColor &color)
{
    if (color == m_errorColor)
        return;
    m_errorColor = color;
    // With no rows the last index would be row -1, and there is no cell to repaint.
    if (!m_points.isEmpty())
        emit dataChanged(index(0, DutyColumn), index(m_points.size() - 1, RpmColumn), {Qt::DecorationRole});
}
