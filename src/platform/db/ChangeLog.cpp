/*
 * Keeps the entries in a hash map and the earlier values in a side store, to which an entry points
 * by row number. One counter feeds two orders: sequence marks the first change of a row, lastMove
 * its latest insert or delete. Forgetting an entry leaves its values in the store until the log is
 * empty, so the row numbers in other entries stay valid.
 */
#include "ChangeLog.h"

#include <algorithm>

namespace tarvik {

void ChangeLog::reset(const QList<TFieldType>& types) {
    m_originals = RowStore(types);
    m_entries.clear();
    m_sequence = 0;
}

void ChangeLog::clear() {
    reset(m_originals.columnTypes());
}

const ChangeLog::Entry* ChangeLog::find(quint32 rowId) const {
    const auto it = m_entries.find(rowId);
    return it == m_entries.end() ? nullptr : &it->second;
}

TUpdateStatus ChangeLog::status(quint32 rowId) const {
    const Entry* entry = find(rowId);
    return entry ? entry->status : TUpdateStatus::usUnmodified;
}

QVariantList ChangeLog::originalValues(const Entry& entry) const {
    return entry.original < 0 ? QVariantList() : m_originals.row(entry.original);
}

void ChangeLog::noteModify(quint32 rowId, const QVariantList& stored) {
    if (m_entries.count(rowId) != 0) {
        return;
    }
    m_originals.appendRow(stored);
    // lastMove stays 0, so undoOrder places plain modifications after the inserts and deletes.
    m_entries[rowId] =
        Entry{rowId, TUpdateStatus::usModified, int(m_originals.rowCount() - 1), -1, ++m_sequence};
}

void ChangeLog::noteInsert(quint32 rowId) {
    ++m_sequence;
    m_entries[rowId] = Entry{rowId, TUpdateStatus::usInserted, -1, -1, m_sequence, m_sequence};
}

void ChangeLog::noteDelete(quint32 rowId, const QVariantList& stored, int position) {
    const auto it = m_entries.find(rowId);
    // Every delete is a move of its own: undo puts the newest back first.
    const quint64 sequence = ++m_sequence;
    if (it == m_entries.end()) {
        m_originals.appendRow(stored);
        m_entries[rowId] = Entry{
            rowId,   TUpdateStatus::usDeleted, int(m_originals.rowCount() - 1), position, sequence,
            sequence};
        return;
    }
    if (it->second.status == TUpdateStatus::usInserted) {
        m_entries.erase(it);
        return;
    }
    // A modified row keeps its first originals and its sequence; stored holds edited values here
    // and is not used.
    it->second.status = TUpdateStatus::usDeleted;
    it->second.position = position;
    it->second.lastMove = sequence;
}

void ChangeLog::replaceOriginal(quint32 rowId, const QVariantList& values) {
    const auto it = m_entries.find(rowId);
    if (it == m_entries.end() || it->second.original < 0) {
        return;
    }
    m_originals.setRow(it->second.original, values);
}

void ChangeLog::forget(quint32 rowId) {
    m_entries.erase(rowId);
    // With no entry left nothing refers to the originals, so their store can be emptied.
    if (m_entries.empty()) {
        clear();
    }
}

std::vector<ChangeLog::Entry> ChangeLog::entries() const {
    std::vector<Entry> list;
    list.reserve(m_entries.size());
    for (const auto& [id, entry] : m_entries) {
        list.push_back(entry);
    }
    std::sort(list.begin(), list.end(),
              [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
    return list;
}

std::vector<ChangeLog::Entry> ChangeLog::undoOrder() const {
    std::vector<Entry> list = entries();
    // Deleting the row at 5 and then the one that moved up to 5 gives lastMove 1 and 2. Undo
    // inserts the second at 5, then the first at 5, which pushes the second back to 6.
    std::sort(list.begin(), list.end(),
              [](const Entry& a, const Entry& b) { return a.lastMove > b.lastMove; });
    return list;
}

std::size_t ChangeLog::memoryUsage() const {
    return m_originals.memoryUsage() + m_entries.size() * (sizeof(Entry) + 2 * sizeof(void*));
}

} // namespace tarvik
