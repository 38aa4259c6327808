/*
 * Holds the rows in memory and identifies each by a stable id, since positions shift with every
 * insert and delete. m_rows and m_ids run in parallel, so whatever inserts or removes a row must
 * change both. Posts and deletes are noted in the change log under the id, delta turns the log
 * into the message for the provider, and ApplyUpdates either merges the log or lets the reconcile
 * handler settle the refused rows one by one. CancelUpdates and RevertRecord undo entries through
 * the same revertEntry and finish with a resync.
 */
#include "ClientDataSet.h"

#include <algorithm>

namespace tarvik {

namespace {
QList<TFieldType> typesOf(const QList<FieldInfo>& columns) {
    QList<TFieldType> types;
    types.reserve(columns.size());
    for (const FieldInfo& info : columns) {
        types.append(info.type);
    }
    return types;
}

// Restores a flag on every exit path.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;
    // Leaves the flag false, not at its earlier value, so two guards on one flag must not be
    // nested.
    ~FlagGuard() { m_flag = false; }

private:
    bool& m_flag;
};
} // namespace

TClientDataSet::TClientDataSet(QObject* owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::setProviderName(const QString& name) {
    checkInactive();
    m_providerName = name;
}

void TClientDataSet::setRemoteServer(TCustomRemoteServer* server) {
    checkInactive();
    m_remoteServer = server;
}

// Allowed while the dataset is open: the new text is first used by the next InternalOpen.
void TClientDataSet::SetCommandText(const QString& text) {
    if (text == m_commandText) {
        return;
    }
    m_commandText = text;
    m_params.ParseSQL(text, true);
}

IAppServer* TClientDataSet::appServer() const {
    if (m_providerName.isEmpty()) {
        throw EDatabaseError(QStringLiteral("Falta el proveedor de datos"));
    }
    // The QPointer turns null when the server object is destroyed, so this also catches a server
    // that was assigned and has since gone.
    if (!m_remoteServer) {
        throw EDatabaseError(QStringLiteral("No se ha asignado el servidor remoto"));
    }
    IAppServer* server = m_remoteServer->GetServer();
    if (!server) {
        throw EDatabaseError(QStringLiteral("No hay conexión con el servidor de aplicaciones"));
    }
    return server;
}

// --- opening ---

QList<FieldInfo> TClientDataSet::memoryColumns() const {
    // FieldDefs take precedence; the persistent fields are looked at only when there are none, and
    // those without data of their own get no column.
    if (FieldDefs().Count() > 0) {
        return FieldDefs().toFieldInfos();
    }
    QList<FieldInfo> columns;
    for (const TField* field : Fields()) {
        if (field->isDataField()) {
            FieldInfo info;
            info.name = field->FieldName();
            info.type = field->DataType();
            info.size = field->Size();
            info.required = field->Required();
            columns.append(info);
        }
    }
    return columns;
}

void TClientDataSet::CreateDataSet() {
    checkInactive();
    // InternalOpen reads the flag while Open runs. The guard clears it even when Open throws, so a
    // later Open uses the provider again.
    FlagGuard creating(m_createMode);
    Open();
}

void TClientDataSet::openRows(QList<FieldInfo> columns, RowStore rows) {
    const QList<TFieldType> types = typesOf(columns);
    // An empty store may arrive without columns and is rebuilt from the field list. With rows
    // present a mismatch throws, before any member is assigned.
    if (rows.columnCount() != columns.size()) {
        if (!rows.isEmpty()) {
            throw EDatabaseError(QStringLiteral(
                "El paquete de datos no tiene tantas columnas como campos describe"));
        }
        rows = RowStore(types);
    }
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    // Ids restart at 0 in row order: three rows get 0, 1 and 2, and the next insert gets 3.
    m_ids.resize(std::size_t(m_rows.rowCount()));
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        m_ids[i] = quint32(i);
    }
    m_nextId = quint32(m_ids.size());
    m_log.reset(m_rows.columnTypes());
    m_rewrites = 0;
}

void TClientDataSet::InternalOpen() {
    // LoadFromFile has already filled the rows, ids and log. Going through openRows again would
    // discard them, so only the fields are bound.
    if (m_loadMode) {
        bindFields(m_columns);
        return;
    }
    if (m_createMode || m_providerName.isEmpty()) {
        const QList<FieldInfo> columns = memoryColumns();
        if (columns.isEmpty()) {
            throw EDatabaseError(
                QStringLiteral("Falta el proveedor de datos o el paquete de datos"));
        }
        openRows(columns, RowStore(typesOf(columns)));
        // Columns taken from the persistent fields are recorded here, where the next memoryColumns
        // finds them first.
        if (FieldDefs().Count() == 0) {
            FieldDefs().assign(columns);
        }
        bindFields(m_columns);
        return;
    }
    DataPacket packet =
        appServer()->AS_GetRecords(m_providerName, m_commandText, m_params.toParamList());
    FieldDefs().assign(packet.fields);
    IndexDefs().Clear();
    if (!packet.keyFields.isEmpty()) {
        IndexDefs().Add(QStringLiteral("PRIMARY"), packet.keyFields.join(u';'),
                        TIndexOption::ixPrimary | TIndexOption::ixUnique);
    }
    // Moves the fields and rows out of the packet, so FieldDefs had to be filled from it
    // beforehand.
    openRows(std::move(packet.fields), std::move(packet.rows));
    m_tableName = packet.tableName;
    m_keyFields = packet.keyFields;
    bindFields(m_columns);
}

void TClientDataSet::InternalClose() {
    m_rows.clear();
    m_ids.clear();
    m_ids.shrink_to_fit();
    // Pending changes go with the rows; closing does not send them.
    m_log.reset({});
    m_columns.clear();
    m_tableName.clear();
    m_keyFields.clear();
    m_rewrites = 0;
}

// --- rows and ids ---

int TClientDataSet::indexOfId(quint32 id) const {
    // A linear search, because rows inserted between others leave the ids unsorted. The cost grows
    // with the number of rows.
    const auto it = std::find(m_ids.begin(), m_ids.end(), id);
    return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

int TClientDataSet::InternalBookmarkIndex(quint64 id) const {
    // Bookmarks have 64 bits and ids 32: without the range test 0x100000001 would be cut to 1 and
    // find another row.
    return id > 0xffffffffu ? -1 : indexOfId(quint32(id));
}

// Needs a current row, as an index of -1 lies outside m_ids; UpdateStatus, InternalOldValue and
// RevertRecord test for it first.
quint32 TClientDataSet::currentId() const {
    return m_ids[std::size_t(currentIndex())];
}

void TClientDataSet::insertStoredRow(int position, quint32 id, const QVariantList& values) {
    // A position noted at delete time can lie beyond the present end: 7 in a store of 5 rows
    // becomes 5, an append.
    position = std::clamp(position, 0, int(m_rows.rowCount()));
    m_rows.insertRow(position, values);
    m_ids.insert(m_ids.begin() + position, id);
}

void TClientDataSet::removeStoredRow(int index) {
    m_rows.removeRow(index);
    m_ids.erase(m_ids.begin() + index);
}

void TClientDataSet::setStoredRow(int index, const QVariantList& values) {
    m_rows.setRow(index, values);
    ++m_rewrites;
}

void TClientDataSet::compactIfWasteful() {
    // With 10000 rows the limit is 6024, so the 6025th rewrite is the first to count as wasteful.
    // The constant keeps small datasets from being compacted after a handful of edits.
    if (m_rewrites > m_rows.rowCount() / 2 + 1024) {
        m_rows.compact();
        m_rewrites = 0;
    }
}

// --- editing ---

void TClientDataSet::InternalPost() {
    if (State() == TDataSetState::dsInsert) {
        // Counts on even after deletions, so a bookmark to a deleted row does not come to mean a
        // new one.
        const quint32 id = m_nextId++;
        insertStoredRow(insertIndex(), id, recordBuffer());
        m_log.noteInsert(id);
        return;
    }
    const int index = currentIndex();
    const quint32 id = currentId();
    const QVariantList stored = m_rows.row(index);
    // A post without changes must not make an entry, or the row would be sent to the server for
    // nothing.
    if (stored == recordBuffer()) {
        return;
    }
    m_log.noteModify(id, stored);
    setStoredRow(index, recordBuffer());
    const ChangeLog::Entry* entry = m_log.find(id);
    // entry is not null, as noteModify has just made or kept one. A row edited back to its
    // originals leaves the log: 5 to 7 makes the entry, 7 to 5 removes it. An inserted row is
    // exempt, since it still has to be sent.
    if (entry->status == TUpdateStatus::usModified &&
        m_log.originalValues(*entry) == recordBuffer()) {
        m_log.forget(id);
    }
}

void TClientDataSet::InternalDelete() {
    const int index = currentIndex();
    // Noted while the row still stands; after the removal its id, values and position could no
    // longer be read.
    m_log.noteDelete(currentId(), m_rows.row(index), index);
    removeStoredRow(index);
}

QVariant TClientDataSet::InternalOldValue(const TField* field) const {
    if (State() != TDataSetState::dsInsert && currentIndex() >= 0) {
        if (const ChangeLog::Entry* entry = m_log.find(currentId())) {
            // An inserted row has no originals (-1) and falls through to the base class.
            if (entry->original >= 0) {
                return m_log.originalValues(*entry).value(fieldColumn(field));
            }
        }
    }
    return TDataSet::InternalOldValue(field);
}

TUpdateStatus TClientDataSet::UpdateStatus() const {
    // A row being inserted gets its id only in InternalPost, so the state answers for it.
    if (State() == TDataSetState::dsInsert) {
        return TUpdateStatus::usInserted;
    }
    if (!Active() || currentIndex() < 0) {
        return TUpdateStatus::usUnmodified;
    }
    return m_log.status(currentId());
}

// --- the change log ---

tarvik::Delta TClientDataSet::delta() const {
    tarvik::Delta delta;
    delta.tableName = m_tableName;
    delta.keyFields = m_keyFields;
    delta.fields = m_columns;
    // One delta row per entry, in the order of entries(). ApplyUpdates takes the same list as
    // sent, so the row number in an ApplyError fits both.
    for (const ChangeLog::Entry& entry : m_log.entries()) {
        DeltaRow row;
        switch (entry.status) {
        case TUpdateStatus::usInserted:
            row.kind = TUpdateKind::ukInsert;
            row.newValues = m_rows.row(indexOfId(entry.rowId));
            break;
        case TUpdateStatus::usDeleted:
            row.kind = TUpdateKind::ukDelete;
            row.oldValues = m_log.originalValues(entry);
            break;
        default:
            row.kind = TUpdateKind::ukModify;
            row.oldValues = m_log.originalValues(entry);
            row.newValues = m_rows.row(indexOfId(entry.rowId));
            for (int c = 0; c < row.newValues.size(); ++c) {
                // Old values (1, "a", 5) against new (1, "b", 5) give false, true, false.
                row.changed.append(row.oldValues.value(c) != row.newValues[c]);
            }
            break;
        }
        delta.rows.append(row);
    }
    return delta;
}

void TClientDataSet::MergeChangeLog() {
    m_log.clear();
    compactIfWasteful();
}

void TClientDataSet::revertEntry(const ChangeLog::Entry& entry) {
    const int index = indexOfId(entry.rowId);
    switch (entry.status) {
    case TUpdateStatus::usInserted:
        if (index >= 0) {
            removeStoredRow(index);
        }
        break;
    case TUpdateStatus::usModified:
        if (index >= 0) {
            setStoredRow(index, m_log.originalValues(entry));
        }
        break;
    case TUpdateStatus::usDeleted:
        insertStoredRow(entry.position, entry.rowId, m_log.originalValues(entry));
        break;
    case TUpdateStatus::usUnmodified:
        break;
    }
    // Comes last: forgetting the final entry also empties the store that the originals above are
    // read from.
    m_log.forget(entry.rowId);
}

void TClientDataSet::CancelUpdates() {
    Cancel();
    if (!Active()) {
        return;
    }
    // undoOrder returns copies, so revertEntry can erase entries from the log during the loop.
    for (const ChangeLog::Entry& entry : m_log.undoOrder()) {
        revertEntry(entry);
    }
    compactIfWasteful();
    resync(currentIndex());
}

void TClientDataSet::RevertRecord() {
    Cancel();
    if (!Active() || currentIndex() < 0) {
        return;
    }
    if (const ChangeLog::Entry* entry = m_log.find(currentId())) {
        // find points into the log, where revertEntry erases the entry; the copy outlives that.
        const ChangeLog::Entry copy = *entry;
        revertEntry(copy);
        resync(currentIndex());
    }
}

void TClientDataSet::refreshEntry(const ChangeLog::Entry& entry, const QVariantList& current) {
    const int index = indexOfId(entry.rowId);
    if (current.size() != m_columns.size()) {
        // The row is no longer on the server: the client lets it go as well.
        if (index >= 0) {
            removeStoredRow(index);
        }
    } else if (index >= 0) {
        setStoredRow(index, current);
    } else {
        // A deleted row has no index: it returns at its old position and under its old id, with
        // the server's values.
        insertStoredRow(entry.position, entry.rowId, current);
    }
    m_log.forget(entry.rowId);
}

void TClientDataSet::mergeEntry(const ChangeLog::Entry& entry, const QVariantList& current,
                                bool keepServer) {
    // Without a server row, or for an insert, there is nothing to merge with and the entry stays
    // pending as it was.
    if (current.size() != m_columns.size() || entry.original < 0) {
        return;
    }
    const int index = indexOfId(entry.rowId);
    if (keepServer && index >= 0) {
        // Columns the client did not touch take the server's values.
        const QVariantList original = m_log.originalValues(entry);
        QVariantList merged = m_rows.row(index);
        for (int c = 0; c < merged.size(); ++c) {
            // With original (1, 10), client (1, 12) and server (3, 11) the row becomes (3, 12).
            // The originals then become (3, 11), so the next delta marks only the second column as
            // changed.
            if (merged[c] == original.value(c)) {
                merged[c] = current[c];
            }
        }
        setStoredRow(index, merged);
    }
    m_log.replaceOriginal(entry.rowId, current);
}

void TClientDataSet::reconcile(const std::vector<ChangeLog::Entry>& sent,
                               const tarvik::Delta& delta, const ApplyResult& result) {
    for (const ApplyError& error : result.errors) {
        if (error.row < 0 || error.row >= int(sent.size()) || !OnReconcileError) {
            continue;
        }
        const ChangeLog::Entry entry = sent[std::size_t(error.row)];
        // An earlier action, or the handler itself, may have settled this row already.
        if (!m_log.find(entry.rowId)) {
            continue;
        }
        // The handler sees the refused row, or, for a row no longer in the dataset
        // (a delete), the record now current, never a stale buffer.
        const int index = indexOfId(entry.rowId);
        if (State() == TDataSetState::dsBrowse) {
            resync(index >= 0 ? index : currentIndex());
        }
        // A handler that sets nothing leaves the row pending.
        TReconcileAction action = TReconcileAction::raSkip;
        OnReconcileError(this, EReconcileError(error, delta.rows[error.row]), error.kind, action);
        // Tested before the switch, where a break would leave only the switch and not the loop.
        if (action == TReconcileAction::raAbort) {
            break;
        }
        switch (action) {
        case TReconcileAction::raCancel:
            revertEntry(entry);
            break;
        case TReconcileAction::raRefresh:
            refreshEntry(entry, error.currentValues);
            break;
        case TReconcileAction::raMerge:
            mergeEntry(entry, error.currentValues, true);
            break;
        case TReconcileAction::raCorrect:
            mergeEntry(entry, error.currentValues, false);
            break;
        default:
            break;
        }
    }
    if (State() == TDataSetState::dsBrowse) {
        resync(currentIndex());
    }
}

int TClientDataSet::ApplyUpdates(int maxErrors) {
    if (!Active()) {
        throw EDatabaseError(
            QStringLiteral("No se puede realizar esta operación en un conjunto de datos cerrado"));
    }
    // Comes before the log is tested, so that an edit still open is posted and counted among the
    // changes.
    CheckBrowseMode();
    if (m_log.isEmpty()) {
        return 0;
    }
    IAppServer* server = appServer();
    const std::vector<ChangeLog::Entry> sent = m_log.entries();
    const tarvik::Delta pending = delta();
    const ApplyResult result = server->AS_ApplyUpdates(m_providerName, pending, maxErrors);
    if (result.ok()) {
        MergeChangeLog();
        return 0;
    }
    reconcile(sent, pending, result);
    return result.errorCount;
}

std::size_t TClientDataSet::memoryUsage() const {
    return m_rows.memoryUsage() + m_ids.capacity() * sizeof(quint32) + m_log.memoryUsage();
}

} // namespace tarvik
