/*
 * Copies records straight from a dataset's row store into one reused buffer. The constructor
 * settles the column of each field, and every read checks again that the dataset is browsing and
 * its column types are unchanged.
 */
#include "StoredFieldReader.h"

#include "DataSet.h"

namespace tarvik {

StoredFieldReader::StoredFieldReader(const TDataSet& dataSet, std::vector<TField*> fields)
    : m_dataSet(dataSet) {
    const RowStore* store = rows();
    if (!store) {
        return;
    }
    for (const TField* field : fields) {
        const int column = TDataSet::fieldColumn(field);
        if (field->DataSet() != &dataSet || column < 0 || column >= store->columnCount() ||
            store->columnTypes()[column] != field->DataType()) {
            // One unsuitable field rules out the whole reader: the empty column list is what makes
            // available() return false.
            m_columns.clear();
            return;
        }
        m_columns.push_back(std::size_t(column));
    }
    m_types = store->columnTypes();
    m_row.resize(std::size_t(m_types.size()));
}

const RowStore* StoredFieldReader::rows() const {
    if (m_dataSet.State() != TDataSetState::dsBrowse) {
        return nullptr;
    }
    return m_dataSet.InternalRows();
}

bool StoredFieldReader::available() const {
    const RowStore* store = rows();
    return store && !m_columns.empty() && store->columnTypes() == m_types;
}

bool StoredFieldReader::read(int index) {
    if (!available() || index < 0 || index >= rows()->rowCount()) {
        return false;
    }
    rows()->readRow(index, m_row);
    return true;
}

} // namespace tarvik
