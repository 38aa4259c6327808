#pragma once

#include "platform/core/Event.h"
#include "platform/db/DataPacket.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QVariant>

namespace tarvik {

class TDataSource;

enum class TDataSetState : quint8 {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsCalcFields,
    dsOpening,
};

// What a dataset tells its data sources.
enum class TDataEvent : quint8 {
    deFieldChange,   // a field of the current record changed (the field is given)
    deRecordChange,  // the current record changed as a whole
    deDataSetChange, // rows came, went or were re-read
    deDataSetScroll, // the cursor moved
    deUpdateState,   // the state (or Active) changed
    deUpdateRecord,  // controls must write their pending text before a post
    deLayoutChange,  // the field list changed
};

enum class TLocateOption : quint8 { loCaseInsensitive = 1, loPartialKey = 2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// A position that survives inserts and deletes of other rows. A null bookmark
// refers to nothing.
class TBookmark {
public:
    TBookmark() = default;
    explicit TBookmark(quint64 id) : m_id(id), m_valid(true) {}
    bool isNull() const { return !m_valid; }
    quint64 id() const { return m_id; }
    bool operator==(const TBookmark&) const = default;

private:
    quint64 m_id = 0;
    bool m_valid = false;
};

// The dataset: states, navigation, field values of the current record, events and
// the notifications of data-aware controls. The public operations do the state
// bookkeeping and fire the events; the storage work is done by the protected
// Internal... hooks of a subclass. A Before handler that throws (EAbort included)
// leaves the state as it was.
class TDataSet : public QObject {
    Q_OBJECT

public:
    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    TDataSetState State() const { return m_state; }
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void setActive(bool active);
    void Open() { setActive(true); }
    void Close() { setActive(false); }
    bool Modified() const { return m_modified; }
    virtual bool CanModify() const { return true; }
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void setAutoCalcFields(bool on) { m_autoCalcFields = on; }

    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Returns how many records the cursor moved (negative backwards).
    int MoveBy(int distance);
    // 1-based; 0 when there is no current record.
    int RecNo() const;
    void setRecNo(int recNo);
    int RecordCount() const;
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const;

    void Edit();
    void Insert();
    void Append();
    virtual void Post();
    void Cancel();
    void Delete();
    // Posts a modified record, cancels an unmodified one.
    void CheckBrowseMode();
    // Asks the data-aware controls to write what they hold into the fields.
    void UpdateRecord();

    const QList<TField*>& Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    // Case-insensitive. FieldByName throws EDatabaseError "Campo 'X' no encontrado".
    TField* FieldByName(const QString& name) const;
    TField* FindField(const QString& name) const;
    TFieldDefs& FieldDefs() { return m_fieldDefs; }
    const TFieldDefs& FieldDefs() const { return m_fieldDefs; }
    TIndexDefs& IndexDefs() { return m_indexDefs; }
    const TIndexDefs& IndexDefs() const { return m_indexDefs; }
    // Removes every field, persistent ones included. Only while closed.
    void ClearFields();

    TBookmark GetBookmark() const;
    // Throws EDatabaseError "Registro no encontrado" when the row is gone.
    void GotoBookmark(const TBookmark& bookmark);
    bool BookmarkValid(const TBookmark& bookmark) const;
    void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark(); }

    // keyFields "A;B"; keyValues one value, or a list with one value per field. Moves
    // to the first matching record and returns true, or stays and returns false.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});
    // The resultFields value (a list for "A;B") of the first matching record, without
    // moving; null when none matches.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues,
                    const QString& resultFields);

    // Nested: controls hear nothing (not even the request to write their pending
    // text) until the last EnableControls, which tells them once that the data
    // changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    Event<TDataSet*> BeforeOpen;
    Event<TDataSet*> AfterOpen;
    Event<TDataSet*> BeforeClose;
    Event<TDataSet*> AfterClose;
    Event<TDataSet*> BeforeInsert;
    Event<TDataSet*> AfterInsert;
    Event<TDataSet*> BeforeEdit;
    Event<TDataSet*> AfterEdit;
    Event<TDataSet*> BeforePost;
    Event<TDataSet*> AfterPost;
    Event<TDataSet*> BeforeCancel;
    Event<TDataSet*> AfterCancel;
    Event<TDataSet*> BeforeDelete;
    Event<TDataSet*> AfterDelete;
    Event<TDataSet*> BeforeScroll;
    Event<TDataSet*> AfterScroll;
    Event<TDataSet*> OnNewRecord;
    Event<TDataSet*> OnCalcFields;

protected:
    // Storage hooks. Records are addressed by their 0-based position.
    // InternalOpen prepares the storage and binds the fields (bindFields).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual int InternalRecordCount() const = 0;
    virtual QVariantList InternalReadRecord(int index) const = 0;
    virtual QVariant InternalReadValue(int index, int column) const;
    // Writes recordBuffer(): as a new row at insertIndex() in dsInsert, over the row at
    // currentIndex() in dsEdit.
    virtual void InternalPost() = 0;
    // Removes the row at currentIndex().
    virtual void InternalDelete() = 0;
    virtual void InternalCancel() {}
    virtual quint64 InternalBookmarkId(int index) const = 0;
    virtual int InternalBookmarkIndex(quint64 id) const = 0; // -1 when gone
    // Default: the value when the record was read into the buffer.
    virtual QVariant InternalOldValue(const TField* field) const;
    // The stored rows, record i at row i, when the storage keeps them in a row store.
    virtual const RowStore* InternalRows() const { return nullptr; }

    // Makes the field list fit the columns: persistent data fields are bound by
    // name (EDatabaseError when one is missing); without any, a field is made for
    // every column. Calculated and lookup fields get their slots.
    void bindFields(const QList<FieldInfo>& columns);
    int currentIndex() const { return m_index; }
    int insertIndex() const { return m_insertIndex; }
    const QVariantList& recordBuffer() const { return m_buffer.data; }
    const QVariantList& savedBuffer() const { return m_saved.data; }
    // Re-reads the current record after the storage changed under the cursor
    // (index clamped; -1 for the first record) and tells the controls.
    void resync(int index);
    void dataEvent(TDataEvent event, TField* field = nullptr);
    int columnCount() const { return m_columnCount; }
    // The record column a data field shows, -1 for other fields or when unbound.
    static int fieldColumn(const TField* field) {
        return field->isDataField() ? field->m_slot : -1;
    }
    void checkInactive() const;

private:
    friend class TField;
    friend class TDataSource;
    friend class StoredFieldReader;
    struct RecordBuffer {
        QVariantList data;
        QVariantList calc;
    };

    QVariant fieldValue(const TField* field) const;
    void setFieldValue(TField* field, const QVariant& value);
    QVariant oldFieldValue(const TField* field) const;
    void addField(TField* field);
    void removeField(TField* field);
    void moveField(TField* field, int index);
    void addDataSource(TDataSource* source);
    void removeDataSource(TDataSource* source);

    void openCursor();
    void closeCursor();
    void setState(TDataSetState state);
    void loadCurrent();
    RecordBuffer readBuffer(int index);
    void calculateFields(RecordBuffer& buffer);
    void beginInsertAppend(bool append);
    void checkActive() const;
    void checkCanModify() const;
    void checkRequiredFields() const;
    void scrollTo(int index, bool bof, bool eof);
    bool matches(const RecordBuffer& buffer, const QList<TField*>& fields,
                 const QVariantList& values, TLocateOptions options) const;
    int locateIndex(const QString& keyFields, const QVariant& keyValues, TLocateOptions options);

    TDataSetState m_state = TDataSetState::dsInactive;
    QList<TField*> m_fields;
    TFieldDefs m_fieldDefs;
    TIndexDefs m_indexDefs;
    QList<TDataSource*> m_dataSources;
    RecordBuffer m_buffer; // the current record; in edit and insert, the one being edited
    RecordBuffer m_saved;  // the current record as read, while it is edited
    int m_columnCount = 0;
    int m_calcCount = 0;
    int m_index = -1;       // current record, -1 when there is none
    int m_insertIndex = -1; // where the record being inserted goes
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_autoCalcFields = true;
    int m_disableCount = 0;
    bool m_pendingDataChange = false;
    bool m_pendingStateChange = false;
};

// Disables the controls of a dataset for its own lifetime.
class DisableControlsGuard {
public:
    explicit DisableControlsGuard(TDataSet& dataSet) : m_dataSet(dataSet) {
        m_dataSet.DisableControls();
    }
    DisableControlsGuard(const DisableControlsGuard&) = delete;
    DisableControlsGuard& operator=(const DisableControlsGuard&) = delete;
    ~DisableControlsGuard() { m_dataSet.EnableControls(); }

private:
    TDataSet& m_dataSet;
};

} // namespace tarvik
