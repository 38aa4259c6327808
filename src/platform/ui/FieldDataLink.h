#pragma once

#include "platform/core/Event.h"
#include "platform/db/DataSource.h"

#include <QPointer>

namespace tarvik {

// The link of a data-aware control to one field of its source's dataset. The control
// shows the field on OnDataChange and writes it on OnUpdateData; only a control that
// was marked Modified writes, so a post leaves untouched fields as they were.
class TFieldDataLink : public TDataLink {
public:
    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    // The field of the open dataset, or null.
    TField* Field() const { return m_field.data(); }

    // Not read-only, with a writable field of a modifiable dataset.
    bool CanModify() const;
    // Puts the dataset in edit state when allowed; true when editing. What the
    // dataset's Before handlers throw goes to the caller.
    bool Edit();
    void Modified() { m_modified = true; }
    bool isModified() const { return m_modified; }
    // Shows the field again, dropping what the control holds.
    void Reset();
    // Writes the control's pending text into the field.
    void UpdateRecord();

    Event<> OnDataChange;
    Event<> OnUpdateData;
    Event<> OnEditingChange;
    Event<> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void updateField();

    QString m_fieldName;
    QPointer<TField> m_field;
    bool m_modified = false;
};

} // namespace tarvik
