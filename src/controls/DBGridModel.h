#pragma once

#include "platform/db/DataSource.h"

#include <QAbstractTableModel>

namespace tarvik {

class TTarvikDBgrid;

// The rows of the grid's dataset as a table model. Cells are read from the dataset's
// storage when the view asks for them; the model copies no row and keeps nothing per
// row, so a dataset of any size costs the view only the rows it paints. The current
// record is read through its fields (it may be being edited); a record being inserted
// is shown as an extra row at its place.
class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TDBGridModel(TTarvikDBgrid& grid);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The row of the dataset's current record, -1 when there is none.
    int currentRow() const;
    // The text of a cell as the grid shows it.
    QString cellText(int row, int column) const;
    TField* columnField(int column) const;

    // The dataset changed: rows, layout, or only what the visible rows show.
    void reset();
    void refreshRows();
    void refreshHeaders();

private:
    TDataSet* dataSet() const;
    int m_rowCount = 0;
    int m_columnCount = 0;
    TTarvikDBgrid& m_grid;
};

} // namespace tarvik
