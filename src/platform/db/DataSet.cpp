/*
 * Implements a cursor over stored records as a state machine, leaving storage itself to the
 * Internal hooks of a subclass. Field reads and writes go to one in-memory buffer for the current
 * record, with separate lists for data columns and calculated values, and a field's slot is its
 * index into one of them. Operations that move the cursor first settle a pending edit through
 * CheckBrowseMode, then reload the buffer and notify the data sources through dataEvent. Opening
 * must bind the fields before a record can be loaded, because the buffers are sized from the
 * counts bindFields sets.
 */
#include "DataSet.h"

#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"

#include <utility>

namespace tarvik {

namespace {
const QString kNotEditing =
    QStringLiteral("El conjunto de datos no está en modo de edición o inserción");

bool isTextType(TFieldType type) {
    return type == TFieldType::ftString || type == TFieldType::ftFixedChar ||
           type == TFieldType::ftMemo;
}

QVariantList nulls(int count) {
    // The parentheses matter: QVariantList(3) is three null values, whereas braces would build a
    // one-element list holding the number 3.
    return QVariantList(count);
}

// Restores a value on every exit path.
template <typename T>
class Restore {
public:
    // The exchange stores the old value and installs the new one in a single step, so the target
    // is already changed once construction ends.
    Restore(T& target, T value) : m_target(target), m_saved(std::exchange(target, value)) {}
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
    ~Restore() { m_target = m_saved; }

private:
    T& m_target;
    T m_saved;
};
} // namespace

TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

TDataSet::~TDataSet() {
    // The list is emptied before the loop, so nothing that refreshLinks triggers can find a source
    // still registered here. Each source loses its pointer first and therefore refreshes as
    // unconnected.
    for (TDataSource* source : std::exchange(m_dataSources, {})) {
        source->m_dataSet = nullptr;
        source->refreshLinks();
    }
    for (TField* field : std::exchange(m_fields, {})) {
        // The back pointer is cleared before the delete so that the field no longer refers to a
        // dataset that is being destroyed.
        field->m_dataSet = nullptr;
        delete field;
    }
}

void TDataSet::checkActive() const {
    if (!Active()) {
        throw EDatabaseError(
            QStringLiteral("No se puede realizar esta operación en un conjunto de datos cerrado"));
    }
}

void TDataSet::checkInactive() const {
    if (Active()) {
        throw EDatabaseError(
            QStringLiteral("No se puede realizar esta operación en un conjunto de datos abierto"));
    }
}

void TDataSet::checkCanModify() const {
    if (!CanModify()) {
        throw EDatabaseError(
            QStringLiteral("No se puede modificar un conjunto de datos de solo lectura"));
    }
}

// Notifies on a real change only. Code that must change the state silently assigns m_state
// directly, as openCursor and calculateFields do.
void TDataSet::setState(TDataSetState state) {
    if (m_state == state) {
        return;
    }
    m_state = state;
    dataEvent(TDataEvent::deUpdateState);
}

void TDataSet::dataEvent(TDataEvent event, TField* field) {
    // While controls are disabled, events are reduced to two flags. Ten field changes and a
    // scroll, for example, end up as a single deDataSetChange when controls are enabled again.
    if (ControlsDisabled()) {
        if (event == TDataEvent::deUpdateState) {
            m_pendingStateChange = true;
        } else {
            m_pendingDataChange = true;
        }
        return;
    }
    // A source may be added or removed by a handler during the loop. The copy keeps the iteration
    // valid, and the contains check skips a source that was removed after the copy was made.
    const QList<TDataSource*> sources = m_dataSources;
    for (TDataSource* source : sources) {
        if (m_dataSources.contains(source)) {
            source->dataEvent(event, field);
        }
    }
}

void TDataSet::DisableControls() {
    ++m_disableCount;
}

void TDataSet::EnableControls() {
    // A surplus call is ignored, so the counter cannot go below zero and cancel out a later
    // DisableControls.
    if (m_disableCount == 0) {
        return;
    }
    if (--m_disableCount > 0) {
        return;
    }
    // Both flags are cleared before anything is sent, so an event raised by a listener that
    // disables controls again is recorded afresh and not lost.
    const bool state = std::exchange(m_pendingStateChange, false);
    const bool data = std::exchange(m_pendingDataChange, false);
    if (state) {
        dataEvent(TDataEvent::deUpdateState);
    }
    if (data) {
        dataEvent(TDataEvent::deDataSetChange);
    }
}

void TDataSet::addDataSource(TDataSource* source) {
    if (!m_dataSources.contains(source)) {
        m_dataSources.append(source);
    }
}

void TDataSet::removeDataSource(TDataSource* source) {
    m_dataSources.removeAll(source);
}

// --- opening and closing ---

void TDataSet::setActive(bool active) {
    // dsOpening already counts as active, so a nested Open during InternalOpen returns here and
    // does not start a second one.
    if (active == Active()) {
        return;
    }
    if (active) {
        BeforeOpen(this);
        openCursor();
        AfterOpen(this);
        // An empty dataset has no record to arrive at, so opening it does not fire AfterScroll.
        if (!IsEmpty()) {
            AfterScroll(this);
        }
        return;
    }
    BeforeClose(this);
    closeCursor();
    AfterClose(this);
}

void TDataSet::openCursor() {
    // This state tells closeCursor, when InternalOpen fails, that the data sources were never told
    // of an open dataset.
    m_state = TDataSetState::dsOpening;
    try {
        InternalOpen();
    } catch (...) {
        closeCursor();
        throw;
    }
    m_modified = false;
    m_index = InternalRecordCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_index < 0;
    m_state = TDataSetState::dsBrowse;
    loadCurrent();
    // The state steps back so that setState sees a change and sends deUpdateState. This happens
    // after loadCurrent, so listeners that react by reading fields find the first record in the
    // buffer.
    m_state = TDataSetState::dsInactive;
    setState(TDataSetState::dsBrowse);
    dataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::closeCursor() {
    // After a failed open the state goes back to dsInactive without an event. After a normal close
    // the listeners are told.
    const bool wasOpen = m_state != TDataSetState::dsOpening;
    InternalClose();
    // Loops over a copy because deleting a field can change m_fields. Persistent fields survive
    // the close but lose their slot, which makes fieldValue return null for them until the next
    // bindFields.
    for (TField* field : QList<TField*>(m_fields)) {
        field->m_slot = -1;
        if (!field->isPersistent()) {
            delete field;
        }
    }
    m_buffer = {};
    m_saved = {};
    m_columnCount = 0;
    m_calcCount = 0;
    m_index = -1;
    m_insertIndex = -1;
    m_bof = m_eof = true;
    m_modified = false;
    if (wasOpen) {
        setState(TDataSetState::dsInactive);
    } else {
        m_state = TDataSetState::dsInactive;
    }
}

void TDataSet::bindFields(const QList<FieldInfo>& columns) {
    m_columnCount = int(columns.size());
    const auto columnOf = [&](const QString& name) {
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    };
    // One persistent data field is enough to switch off automatic creation: columns without a
    // field then stay unshown. Persistent calculated or lookup fields alone do not have this
    // effect.
    bool persistentData = false;
    for (TField* field : m_fields) {
        persistentData = persistentData || (field->isPersistent() && field->isDataField());
    }
    if (persistentData) {
        for (TField* field : m_fields) {
            if (!field->isDataField()) {
                continue;
            }
            field->m_slot = columnOf(field->FieldName());
            if (field->m_slot < 0) {
                throw EDatabaseError(
                    QStringLiteral("Campo '%1' no encontrado").arg(field->FieldName()));
            }
        }
    } else {
        int position = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const FieldInfo& info = columns[i];
            // A name already taken, for instance by a persistent calculated field, gets no second
            // field, since FindField could only return one of them.
            if (FindField(info.name)) {
                continue;
            }
            auto* field = new TField(this, info.name, info.type, info.size, TField::Dynamic{});
            field->setRequired(info.required);
            field->setReadOnly(info.readOnly);
            field->setVisible((info.providerFlags & pfHidden) == 0);
            field->m_slot = i;
            // Places new fields at the front in column order, ahead of persistent calculated ones.
            // With a calculated field C and columns A and B, the list becomes A, B, C.
            moveField(field, position++);
        }
    }
    // Calculated and lookup fields are numbered separately from 0, because their slots index the
    // calc list. Slot 0 of a data field and slot 0 of a calculated field are different values.
    m_calcCount = 0;
    for (TField* field : m_fields) {
        if (!field->isDataField()) {
            field->m_slot = m_calcCount++;
        }
    }
    dataEvent(TDataEvent::deLayoutChange);
}

void TDataSet::ClearFields() {
    checkInactive();
    for (TField* field : std::exchange(m_fields, {})) {
        field->m_dataSet = nullptr;
        delete field;
    }
}

// --- fields ---

void TDataSet::addField(TField* field) {
    m_fields.append(field);
}

void TDataSet::removeField(TField* field) {
    m_fields.removeAll(field);
}

void TDataSet::moveField(TField* field, int index) {
    const qsizetype from = m_fields.indexOf(field);
    if (from < 0) {
        return;
    }
    // The field was found, so the list has at least one entry and the clamp range is valid. An
    // index past the end means the last position.
    const qsizetype to = std::clamp<qsizetype>(index, 0, m_fields.size() - 1);
    m_fields.move(from, to);
}

TField* TDataSet::FindField(const QString& name) const {
    for (TField* field : m_fields) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            return field;
        }
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
    TField* field = FindField(name);
    if (!field) {
        throw EDatabaseError(QStringLiteral("Campo '%1' no encontrado").arg(name));
    }
    return field;
}

QVariant TDataSet::fieldValue(const TField* field) const {
    if (!Active() || field->m_slot < 0) {
        return {};
    }
    // value() yields a null variant for a slot beyond the list, so a read before the buffer is
    // filled is harmless.
    const QVariantList& values = field->isDataField() ? m_buffer.data : m_buffer.calc;
    return values.value(field->m_slot);
}

void TDataSet::setFieldValue(TField* field, const QVariant& value) {
    // Inside a calculation, only non-data fields accept values. These writes skip validation,
    // change events and m_modified, so computing a record does not mark it as edited.
    if (m_state == TDataSetState::dsCalcFields) {
        if (field->isDataField()) {
            throw EDatabaseError(
                QStringLiteral("El campo '%1' no se puede modificar").arg(field->DisplayName()));
        }
        m_buffer.calc[field->m_slot] = toFieldValue(field->DataType(), value);
        return;
    }
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) {
        throw EDatabaseError(kNotEditing);
    }
    if (field->ReadOnly() || field->m_slot < 0) {
        throw EDatabaseError(
            QStringLiteral("El campo '%1' no se puede modificar").arg(field->DisplayName()));
    }
    // Conversion comes before the buffer is touched, so a value that cannot be converted leaves
    // the record unchanged.
    const QVariant converted = toFieldValue(field->DataType(), value);
    QVariantList& values = field->isDataField() ? m_buffer.data : m_buffer.calc;
    // The new value is stored before OnValidate runs, so the handler reads it through the field.
    // If the handler throws, the previous value is put back and neither m_modified nor the
    // listeners are affected.
    QVariant previous = std::exchange(values[field->m_slot], converted);
    if (field->OnValidate) {
        try {
            field->OnValidate(field);
        } catch (...) {
            values[field->m_slot] = previous;
            throw;
        }
    }
    if (field->isDataField()) {
        m_modified = true;
        // With AutoCalcFields off, calculated values are not refreshed on each change but when a
        // record is loaded or an insert begins.
        if (m_autoCalcFields) {
            calculateFields(m_buffer);
        }
    }
    field->OnChange(field);
    dataEvent(TDataEvent::deFieldChange, field);
}

QVariant TDataSet::oldFieldValue(const TField* field) const {
    if (!Active() || field->m_slot < 0 || !field->isDataField()) {
        return fieldValue(field);
    }
    return InternalOldValue(field);
}

QVariant TDataSet::InternalOldValue(const TField* field) const {
    if (m_state == TDataSetState::dsInsert) {
        return {};
    }
    // In dsEdit the buffer holds the edited values, so the old ones come from the copy taken by
    // Edit. A new record has no old values.
    const QVariantList& values = m_state == TDataSetState::dsEdit ? m_saved.data : m_buffer.data;
    return values.value(field->m_slot);
}

QVariant TDataSet::InternalReadValue(int index, int column) const {
    return InternalReadRecord(index).value(column);
}

// --- record buffers and calculated fields ---

TDataSet::RecordBuffer TDataSet::readBuffer(int index) {
    RecordBuffer buffer;
    // A negative index stands for no record and gives a row of nulls of full width, so slots
    // remain valid in an empty dataset.
    buffer.data = index >= 0 ? InternalReadRecord(index) : nulls(m_columnCount);
    buffer.calc = nulls(m_calcCount);
    calculateFields(buffer);
    return buffer;
}

void TDataSet::loadCurrent() {
    m_buffer = readBuffer(m_index);
}

void TDataSet::calculateFields(RecordBuffer& buffer) {
    // Without calculated or lookup fields there is nothing to fill in, and OnCalcFields does not
    // fire.
    if (m_calcCount == 0) {
        return;
    }
    // The handler reads and writes through the fields, which address m_buffer.
    const bool foreign = &buffer != &m_buffer;
    if (foreign) {
        std::swap(buffer, m_buffer);
    }
    struct SwapBack {
        TDataSet* self;
        RecordBuffer* buffer;
        ~SwapBack() {
            if (buffer) {
                std::swap(*buffer, self->m_buffer);
            }
        }
    } swapBack{this, foreign ? &buffer : nullptr};
    // Declared after swapBack, so it is destroyed first: the state returns to its former value,
    // then the buffers are exchanged back.
    Restore<TDataSetState> state(m_state, TDataSetState::dsCalcFields);
    m_buffer.calc = nulls(m_calcCount);
    // Lookup fields are filled before OnCalcFields, so the handler can use their results. A lookup
    // whose dataset is missing or closed stays null.
    for (TField* field : m_fields) {
        if (field->FieldKind() != TFieldKind::fkLookup || !field->LookupDataSet() ||
            !field->LookupDataSet()->Active()) {
            continue;
        }
        QVariantList keys;
        for (const QString& name : splitFieldNames(field->KeyFields())) {
            keys.append(FieldByName(name)->Value());
        }
        m_buffer.calc[field->m_slot] = field->LookupDataSet()->Lookup(
            field->LookupKeyFields(), keys.size() == 1 ? keys.first() : QVariant(keys),
            field->LookupResultField());
    }
    OnCalcFields(this);
}

// --- navigation ---

int TDataSet::RecordCount() const {
    return Active() ? InternalRecordCount() : 0;
}

bool TDataSet::IsEmpty() const {
    // A record being inserted counts as content even while the storage has no rows.
    return RecordCount() == 0 && m_state != TDataSetState::dsInsert;
}

int TDataSet::RecNo() const {
    if (m_state == TDataSetState::dsInsert) {
        // An unposted record reports the position it would take: appending to 5 rows gives insert
        // index 5 and RecNo 6.
        return m_insertIndex + 1;
    }
    return Active() ? m_index + 1 : 0;
}

void TDataSet::scrollTo(int index, bool bof, bool eof) {
    BeforeScroll(this);
    m_index = index;
    m_bof = bof;
    m_eof = eof;
    loadCurrent();
    dataEvent(TDataEvent::deDataSetScroll);
    AfterScroll(this);
}

void TDataSet::First() {
    checkActive();
    CheckBrowseMode();
    const int count = RecordCount();
    scrollTo(count > 0 ? 0 : -1, true, count == 0);
}

void TDataSet::Last() {
    checkActive();
    CheckBrowseMode();
    const int count = RecordCount();
    scrollTo(count - 1, count == 0, true);
}

int TDataSet::MoveBy(int distance) {
    checkActive();
    CheckBrowseMode();
    // Eof and Bof are set by trying to move past an end, not by standing on the end record. A loop
    // on Next thus visits the last record before Eof turns true.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof)) {
        return 0;
    }
    BeforeScroll(this);
    const int count = RecordCount();
    int target = m_index + distance;
    m_bof = m_eof = false;
    // With 5 records and the cursor at index 3, MoveBy(4) aims at 7, stops at 4, sets Eof and
    // returns 1. Calling MoveBy(1) from index 4 returns 0 but still sets Eof.
    if (target >= count) {
        target = count - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = count > 0 ? 0 : -1;
        m_bof = true;
    }
    const int moved = target - m_index;
    m_index = target;
    // When the cursor stays on its record, the buffer is not reloaded and no scroll event is sent,
    // though the scroll handlers still run.
    if (moved != 0) {
        loadCurrent();
        dataEvent(TDataEvent::deDataSetScroll);
    }
    AfterScroll(this);
    return moved;
}

void TDataSet::setRecNo(int recNo) {
    checkActive();
    CheckBrowseMode();
    const int count = RecordCount();
    // The inner max keeps the upper bound at 1 or more, as std::clamp needs a valid range. With 5
    // records, 9 becomes index 4 and 0 becomes index 0.
    const int index = std::clamp(recNo, 1, std::max(count, 1)) - 1;
    if (count > 0 && index != m_index) {
        scrollTo(index, false, false);
    }
}

void TDataSet::resync(int index) {
    const int count = InternalRecordCount();
    // After deleting the last of 3 rows, index 2 is clamped to 1, so the cursor lands on the new
    // last row.
    m_index = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    m_bof = m_eof = count == 0;
    loadCurrent();
    dataEvent(TDataEvent::deDataSetChange);
}

// --- editing ---

void TDataSet::Edit() {
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        return;
    }
    checkActive();
    // There is no record to edit in an empty dataset, so editing turns into inserting the first
    // one.
    if (RecordCount() == 0) {
        Insert();
        return;
    }
    checkCanModify();
    BeforeEdit(this);
    // Keeps the values as read. InternalOldValue serves them during the edit, and Delete restores
    // them.
    m_saved = m_buffer;
    m_modified = false;
    setState(TDataSetState::dsEdit);
    dataEvent(TDataEvent::deRecordChange);
    AfterEdit(this);
}

void TDataSet::Insert() {
    beginInsertAppend(false);
}

void TDataSet::Append() {
    beginInsertAppend(true);
}

void TDataSet::beginInsertAppend(bool append) {
    checkActive();
    CheckBrowseMode();
    checkCanModify();
    BeforeInsert(this);
    BeforeScroll(this);
    const int count = RecordCount();
    // Insert puts the new row at the cursor and pushes that record down, while Append uses the
    // position after the last row. m_index is left alone, so Cancel can return to the earlier
    // record.
    m_insertIndex = append || m_index < 0 ? count : m_index;
    m_saved = std::exchange(m_buffer, RecordBuffer{nulls(m_columnCount), nulls(m_calcCount)});
    setState(TDataSetState::dsInsert);
    try {
        // Runs in dsInsert, so OnNewRecord may assign default values. If either call throws, the
        // previous record and dsBrowse are restored.
        calculateFields(m_buffer);
        OnNewRecord(this);
    } catch (...) {
        m_buffer = std::exchange(m_saved, {});
        m_insertIndex = -1;
        setState(TDataSetState::dsBrowse);
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes, so moving away from an otherwise
    // untouched new record cancels it instead of posting it.
    m_modified = false;
    dataEvent(TDataEvent::deDataSetChange);
    AfterInsert(this);
    AfterScroll(this);
}

void TDataSet::UpdateRecord() {
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) {
        throw EDatabaseError(kNotEditing);
    }
    dataEvent(TDataEvent::deUpdateRecord);
}

void TDataSet::checkRequiredFields() const {
    for (const TField* field : m_fields) {
        // Read-only fields are exempt, since setFieldValue refuses them in edit and insert and the
        // user could not supply a value.
        if (field->isDataField() && field->Required() && !field->ReadOnly() && field->IsNull()) {
            throw EDatabaseError(
                QStringLiteral("El campo '%1' debe tener un valor").arg(field->DisplayName()));
        }
    }
}

void TDataSet::Post() {
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) {
        return;
    }
    // Controls write their pending text first, so BeforePost sees final values, and the required
    // check comes last so that the handler can still fill gaps. An exception in any of these steps
    // leaves the dataset editing.
    UpdateRecord();
    BeforePost(this);
    checkRequiredFields();
    const bool inserting = m_state == TDataSetState::dsInsert;
    // The state, m_insertIndex and m_saved must still be intact here, because the subclass relies
    // on them to store the row. They are reset only after it succeeds.
    InternalPost();
    if (inserting) {
        m_index = m_insertIndex;
    }
    m_insertIndex = -1;
    m_modified = false;
    m_saved = {};
    m_bof = m_eof = false;
    // Reads the row back from storage, so the buffer shows what was stored and calculated fields
    // are computed anew.
    loadCurrent();
    setState(TDataSetState::dsBrowse);
    dataEvent(TDataEvent::deDataSetChange);
    AfterPost(this);
}

void TDataSet::Cancel() {
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) {
        return;
    }
    BeforeCancel(this);
    InternalCancel();
    m_insertIndex = -1;
    m_modified = false;
    m_saved = {};
    const int count = InternalRecordCount();
    m_index = count == 0 ? -1 : std::clamp(m_index, 0, count - 1);
    loadCurrent();
    setState(TDataSetState::dsBrowse);
    dataEvent(TDataEvent::deDataSetChange);
    AfterCancel(this);
}

void TDataSet::CheckBrowseMode() {
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert) {
        return;
    }
    // Must precede the test of m_modified, because text still held by a control sets that flag
    // only when it is written to its field.
    UpdateRecord();
    if (m_modified) {
        Post();
    } else {
        Cancel();
    }
}

void TDataSet::Delete() {
    checkActive();
    // The new record is not in storage yet, so deleting it amounts to cancelling the insert,
    // without the delete events.
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (RecordCount() == 0) {
        throw EDatabaseError(
            QStringLiteral("No se puede realizar esta operación en un conjunto de datos vacío"));
    }
    checkCanModify();
    BeforeDelete(this);
    BeforeScroll(this);
    // Drops the unsaved changes before the row is removed, so InternalDelete runs in dsBrowse with
    // the values as read.
    if (m_state == TDataSetState::dsEdit) {
        m_buffer = std::exchange(m_saved, {});
        m_modified = false;
        setState(TDataSetState::dsBrowse);
    }
    InternalDelete();
    resync(m_index);
    AfterDelete(this);
    AfterScroll(this);
}

// --- bookmarks and searching ---

TBookmark TDataSet::GetBookmark() const {
    // A record being inserted has no stored row yet, so it gets a null bookmark, as does an empty
    // dataset.
    if (!Active() || m_index < 0 || m_state == TDataSetState::dsInsert) {
        return {};
    }
    return TBookmark(InternalBookmarkId(m_index));
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    return Active() && !bookmark.isNull() && InternalBookmarkIndex(bookmark.id()) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    checkActive();
    CheckBrowseMode();
    const int index = bookmark.isNull() ? -1 : InternalBookmarkIndex(bookmark.id());
    if (index < 0) {
        throw EDatabaseError(QStringLiteral("Registro no encontrado"));
    }
    scrollTo(index, false, false);
}

bool TDataSet::matches(const RecordBuffer& buffer, const QList<TField*>& fields,
                       const QVariantList& values, TLocateOptions options) const {
    for (int i = 0; i < fields.size(); ++i) {
        const TField* field = fields[i];
        const QVariant& have = (field->isDataField() ? buffer.data : buffer.calc)[field->m_slot];
        const QVariant& want = values[i];
        // Null matches null and nothing else, so searching with a null key finds rows where that
        // field is empty.
        if (isNullValue(want) || isNullValue(have)) {
            if (isNullValue(want) != isNullValue(have)) {
                return false;
            }
            continue;
        }
        if (isTextType(field->DataType())) {
            const Qt::CaseSensitivity cs = options.testFlag(TLocateOption::loCaseInsensitive)
                                               ? Qt::CaseInsensitive
                                               : Qt::CaseSensitive;
            const QString text = have.toString();
            // With loPartialKey the key is a prefix: "Mad" matches "Madrid", and "mad" does too if
            // loCaseInsensitive is also set.
            const bool ok = options.testFlag(TLocateOption::loPartialKey)
                                ? text.startsWith(want.toString(), cs)
                                : text.compare(want.toString(), cs) == 0;
            if (!ok) {
                return false;
            }
        } else if (have != want) {
            return false;
        }
    }
    return true;
}

int TDataSet::locateIndex(const QString& keyFields, const QVariant& keyValues,
                          TLocateOptions options) {
    checkActive();
    QList<TField*> fields;
    for (const QString& name : splitFieldNames(keyFields)) {
        fields.append(FieldByName(name));
    }
    if (fields.isEmpty()) {
        return -1;
    }
    // A single field accepts a plain value or a one-element list. Several fields need a list with
    // one value for each, otherwise the size check throws.
    QVariantList values = fields.size() == 1 && keyValues.metaType().id() != QMetaType::QVariantList
                              ? QVariantList{keyValues}
                              : keyValues.toList();
    if (values.size() != fields.size()) {
        throw EDatabaseError(QStringLiteral("Número de valores distinto del número de campos"));
    }
    bool allData = true;
    for (int i = 0; i < fields.size(); ++i) {
        allData = allData && fields[i]->isDataField();
        // Text keys stay as given because matches compares them as strings. Other keys are
        // converted to the field type so that the text "12" can equal a stored number 12.
        if (isTextType(fields[i]->DataType()) || isNullValue(values[i])) {
            continue;
        }
        try {
            values[i] = toFieldValue(fields[i]->DataType(), values[i]);
        } catch (const EConvertError&) {
            // A key that cannot be converted to the field type cannot equal any stored value, so
            // the result is "not found" and not an error.
            return -1;
        }
    }
    const int count = InternalRecordCount();
    for (int row = 0; row < count; ++row) {
        RecordBuffer buffer;
        // When the keys are all data fields, only their columns are read, at their own slots. One
        // calculated or lookup key forces the full record to be read and calculated for each row,
        // firing OnCalcFields each time.
        if (allData) {
            buffer.data = nulls(m_columnCount);
            for (const TField* field : fields) {
                buffer.data[field->m_slot] = InternalReadValue(row, field->m_slot);
            }
        } else {
            buffer = readBuffer(row);
        }
        if (matches(buffer, fields, values, options)) {
            return row;
        }
    }
    return -1;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    checkActive();
    CheckBrowseMode();
    const int index = locateIndex(keyFields, keyValues, options);
    if (index < 0) {
        return false;
    }
    scrollTo(index, false, false);
    return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues,
                          const QString& resultFields) {
    // Neither settles a pending edit nor moves the cursor, unlike Locate. That lets
    // calculateFields query another dataset without disturbing its current record.
    const int index = locateIndex(keyFields, keyValues, {});
    if (index < 0) {
        return {};
    }
    // The whole record is read, so resultFields may also name calculated or lookup fields.
    const RecordBuffer buffer = readBuffer(index);
    QVariantList results;
    for (const QString& name : splitFieldNames(resultFields)) {
        const TField* field = FieldByName(name);
        results.append((field->isDataField() ? buffer.data : buffer.calc).value(field->m_slot));
    }
    return results.size() == 1 ? results.first() : QVariant(results);
}

} // namespace tarvik
