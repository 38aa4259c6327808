#pragma once

#include "platform/db/DataPacket.h"

#include <QList>
#include <QVariant>
#include <unordered_map>
#include <vector>

namespace tarvik {

enum class TUpdateStatus : quint8 { usUnmodified, usModified, usInserted, usDeleted };

// The pending changes of a client dataset, one entry per changed row, keyed by the
// row's stable id: the operation and the values the row had when it was read (kept
// compactly). The row's new values are its current values in the dataset's own
// store. An inserted row that is deleted again leaves no entry.
class ChangeLog {
public:
    struct Entry {
        quint32 rowId = 0;
        TUpdateStatus status = TUpdateStatus::usUnmodified;
        int original = -1;    // row of the originals store, -1 for an insert
        int position = -1;    // where a deleted row stood
        quint64 sequence = 0; // when the row was first changed: the order of the delta
        quint64 lastMove = 0; // when the row was last inserted or deleted: undo runs backwards
    };

    void reset(const QList<TFieldType>& types);
    void clear();
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    const Entry* find(quint32 rowId) const;
    TUpdateStatus status(quint32 rowId) const;
    QVariantList originalValues(const Entry& entry) const;

    // Called before a stored row changes, with its values as stored; a row that
    // already has an entry keeps it.
    void noteModify(quint32 rowId, const QVariantList& stored);
    void noteInsert(quint32 rowId);
    void noteDelete(quint32 rowId, const QVariantList& stored, int position);
    void replaceOriginal(quint32 rowId, const QVariantList& values);
    void forget(quint32 rowId);

    // The entries in the order their rows were first changed.
    std::vector<Entry> entries() const;
    // The entries newest insert or delete first, the order that puts every row back
    // in its place when they are undone one by one.
    std::vector<Entry> undoOrder() const;
    std::size_t memoryUsage() const;

private:
    RowStore m_originals;
    std::unordered_map<quint32, Entry> m_entries;
    quint64 m_sequence = 0;
};

} // namespace tarvik
