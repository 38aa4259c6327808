#pragma once

#include "platform/db/DataPacket.h"

#include <QList>
#include <vector>

namespace tarvik {

class TDataSet;
class TField;

// Reads the values of some data fields of a dataset's records as its storage keeps
// them, for writers of many records (exports) that need no QVariant per value: one
// record at a time, by position in cursor order, without moving the cursor. A date-time
// is the wall-clock date and time as stored, also one the local zone skips (which the
// field's own value cannot hold). Available only when the dataset is open and browsing,
// keeps its rows in a row store and every field is one of its data fields with its
// column's type; otherwise read through the fields.
class StoredFieldReader {
public:
    StoredFieldReader(const TDataSet& dataSet, std::vector<TField*> fields);

    bool available() const;
    // Reads record `index`; false when the reader is no longer available or the record
    // is gone. Text and bytes stay valid until the dataset changes.
    bool read(int index);
    const StoredValue& value(std::size_t field) const { return m_row[m_columns[field]]; }

private:
    const RowStore* rows() const;

    const TDataSet& m_dataSet;
    QList<TFieldType> m_types;
    std::vector<std::size_t> m_columns; // the store column of each field
    std::vector<StoredValue> m_row;
};

} // namespace tarvik
