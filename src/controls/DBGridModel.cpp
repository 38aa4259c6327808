/*
 * Serves a table view straight from the grid's dataset and columns. reset() and refreshRows()
 * cache the row and column counts; the view's requests then go through columnField() to find a
 * field and cellText() to read it, from the live field for the current row and from storage for
 * the others. A record being inserted has no stored row, so the count grows by one and the rows
 * below it are shifted back when read. Edits go through the field, which limits them to the
 * current row. After a dataset or column change, a refresh must come before the next request.
 */
#include "DBGridModel.h"

#include "controls/TarvikDBgrid.h"
#include "platform/core/Application.h"

#include <QFont>

namespace tarvik {

namespace {

// Reads a stored row of any dataset without moving its cursor: the storage hook
// that the dataset's own navigation uses, reached through a derived class.
class StoredRows : public TDataSet {
public:
    static QVariant value(const TDataSet& dataSet, int index, const TField* field) {
        const int column = fieldColumn(field);
        if (column < 0) {
            return {};
        }
        // Naming the member through StoredRows satisfies the access rule for a protected member,
        // and the resulting pointer can be applied to a dataset of another class.
        return (dataSet.*(&StoredRows::InternalReadValue))(index, column);
    }
};

Qt::Alignment fieldAlignment(const TField* field) {
    switch (field->Alignment()) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

TDBGridModel::TDBGridModel(TTarvikDBgrid& grid) : m_grid(grid) {}

TDataSet* TDBGridModel::dataSet() const {
    // An inactive link counts as no dataset; the readers below turn that null into no rows, no
    // field or empty text.
    return m_grid.m_link.Active() ? m_grid.m_link.DataSet() : nullptr;
}

int TDBGridModel::rowCount(const QModelIndex& parent) const {
    // Qt expects the count to change only between the begin and end calls of a reset, so the
    // cached number is returned rather than the dataset's live one.
    return parent.isValid() ? 0 : m_rowCount;
}

int TDBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columnCount;
}

int TDBGridModel::currentRow() const {
    const TDataSet* ds = dataSet();
    if (!ds || ds->IsEmpty()) {
        return -1;
    }
    // RecNo() counts from 1 and model rows from 0.
    return ds->RecNo() - 1;
}

TField* TDBGridModel::columnField(int column) const {
    const TDataSet* ds = dataSet();
    if (!ds || column < 0 || column >= m_grid.m_columns.Count()) {
        return nullptr;
    }
    return ds->FindField(m_grid.m_columns[column].FieldName());
}

QString TDBGridModel::cellText(int row, int column) const {
    const TDataSet* ds = dataSet();
    const TField* field = columnField(column);
    if (!ds || !field || row < 0 || row >= m_rowCount) {
        return {};
    }
    const int current = currentRow();
    // The current record may hold edits that are not stored yet, so its text comes from the field.
    if (row == current) {
        return field->DisplayText();
    }
    int stored = row;
    // With three stored records and an insert at row 1, rows 0 to 3 are shown: row 0 reads stored
    // 0, row 1 is the new record, and rows 2 and 3 read stored 1 and 2.
    if (ds->State() == TDataSetState::dsInsert && row > current) {
        --stored;
    }
    // m_rowCount dates from the last refresh, so the dataset may hold fewer records by now.
    if (stored >= ds->RecordCount()) {
        return {};
    }
    return fieldValueText(field->DataType(), StoredRows::value(*ds, stored, field));
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columnCount) {
        return {};
    }
    // The bound checked above is the cached count, while Items() throws past the live list, so
    // removing a column calls for a refresh before the next paint.
    const TColumn& column = m_grid.m_columns[index.column()];
    const bool focused = index.row() == currentRow();
    const bool reserved = TTarvikDBgrid::isReservedColor(column.Color());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(index.row(), index.column());
    case Qt::BackgroundRole: {
        TColor color = column.Color();
        // A reserved column colour replaces both the stripes and the highlight of the current row,
        // which is why the text below keeps its normal colour there.
        if (!reserved) {
            // Record numbers count from 1, so the first row is odd.
            const bool odd = (index.row() + 1) % 2 != 0;
            color = focused ? m_grid.m_colorF : (odd ? m_grid.m_colorA : m_grid.m_colorB);
        }
        return toQColor(color);
    }
    case Qt::ForegroundRole:
        if (focused) {
            return toQColor(reserved ? clWindowText : clHighlightText);
        }
        return toQColor(clWindowText);
    case Qt::TextAlignmentRole:
        if (const TField* field = columnField(index.column())) {
            return int(fieldAlignment(field));
        }
        return {};
    default:
        return {};
    }
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole) {
            return {};
        }
        const TDataSet* ds = dataSet();
        if (ds && section == currentRow()) {
            const TDataSetState state = ds->State();
            return state == TDataSetState::dsInsert ? QStringLiteral("*")
                   : state == TDataSetState::dsEdit ? QStringLiteral("I")
                                                    : QStringLiteral("\u25B6");
        }
        // The base class would number the rows; an empty string keeps the other row headers blank.
        return QString();
    }
    if (section < 0 || section >= m_grid.m_columns.Count()) {
        return {};
    }
    const TColumnTitle& title = m_grid.m_columns[section].Title();
    switch (role) {
    case Qt::DisplayRole:
        if (title.Caption().isEmpty()) {
            if (const TField* field = columnField(section)) {
                return field->DisplayLabel();
            }
        }
        return title.Caption();
    case Qt::FontRole:
        return title.Font();
    case Qt::ForegroundRole:
        return toQColor(title.FontColor());
    default:
        return {};
    }
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TDataSet* ds = dataSet();
    const TField* field = columnField(index.column());
    if (ds && field && ds->CanModify() && !field->ReadOnly() &&
        !m_grid.m_columns[index.column()].ReadOnly() && !m_grid.m_link.ReadOnly()) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool TDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // A field stands for the current record, so a value for another row would land in the wrong
    // one.
    if (role != Qt::EditRole || index.row() != currentRow()) {
        return false;
    }
    TField* field = columnField(index.column());
    // Closing an editor without a change must not put the dataset into edit mode.
    if (!field || value.toString() == field->Text()) {
        return false;
    }
    bool written = false;
    Application::instance().guarded(
        [&] {
            if (m_grid.m_link.Edit()) {
                field->setText(value.toString());
                // Set only once setText() has returned, so neither a refused Edit() nor an
                // exception is reported as a successful write.
                written = true;
            }
        },
        &m_grid);
    return written;
}

void TDBGridModel::reset() {
    beginResetModel();
    const TDataSet* ds = dataSet();
    m_rowCount = ds ? ds->RecordCount() + (ds->State() == TDataSetState::dsInsert ? 1 : 0) : 0;
    m_columnCount = m_grid.m_columns.Count();
    endResetModel();
}

void TDBGridModel::refreshRows() {
    const TDataSet* ds = dataSet();
    const int rows = ds ? ds->RecordCount() + (ds->State() == TDataSetState::dsInsert ? 1 : 0) : 0;
    // dataChanged cannot announce a new row or column count. Starting an insert on three records
    // makes four rows, which takes the full reset.
    if (rows != m_rowCount || m_columnCount != m_grid.m_columns.Count()) {
        reset();
        return;
    }
    if (m_rowCount > 0 && m_columnCount > 0) {
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, m_columnCount - 1));
        // The marker of the current row sits in the vertical header and may have moved even when
        // no cell changed.
        Q_EMIT headerDataChanged(Qt::Vertical, 0, m_rowCount - 1);
    }
}

void TDBGridModel::refreshHeaders() {
    if (m_columnCount > 0) {
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
    }
}

} // namespace tarvik
