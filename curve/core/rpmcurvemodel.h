#pragma once

#include "curvepoint.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

// The duty -> rpm table behind the console's curve table. Rows stay in the
// order they were added; sorting is left to the fit, so the user's table
// never reorders under the cursor. Edits outside the accepted ranges are
// refused, which makes the editor fall back to the stored value.
class RPMCurveModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { DutyColumn = 0, RpmColumn = 1 };

    explicit RPMCurveModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Replaces both values of an existing row; refuses a row that does not
    // exist and values outside the accepted ranges.
    bool setPoint(int row, const CurvePoint &point);

    // The rows in table order.
    const QList<CurvePoint> &points() const { return m_points; }

    // The decoration of a cell whose value is out of range. The window sets
    // its theme's error colour; the model itself knows no theme.
    QColor errorColor() const { return m_errorColor; }
    void setErrorColor(const QColor &color);

protected:
    bool hasCell(const QModelIndex &index) const;

    QList<CurvePoint> m_points;

private:
    QColor m_errorColor = QColor(Qt::red);
};
