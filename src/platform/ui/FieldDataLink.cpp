#include "FieldDataLink.h"

namespace tarvik {

void TFieldDataLink::setFieldName(const QString& name) {
    if (m_fieldName == name) {
        return;
    }
    m_fieldName = name;
    updateField();
}

void TFieldDataLink::updateField() {
    TDataSet* dataSet = DataSet();
    TField* field =
        Active() && dataSet && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
    if (field != m_field) {
        m_field = field;
    }
    m_modified = false;
    OnDataChange();
}

bool TFieldDataLink::CanModify() const {
    const TDataSet* dataSet = DataSet();
    return !ReadOnly() && m_field && !m_field->ReadOnly() && dataSet && dataSet->CanModify();
}

bool TFieldDataLink::Edit() {
    if (CanModify()) {
        TDataLink::Edit();
    }
    return Editing();
}

void TFieldDataLink::Reset() {
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateRecord() {
    UpdateData();
}

void TFieldDataLink::ActiveChanged() {
    updateField();
    OnActiveChange();
}

void TFieldDataLink::EditingChanged() {
    OnEditingChange();
}

void TFieldDataLink::LayoutChanged() {
    updateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    if (!field || field == m_field) {
        m_modified = false;
        OnDataChange();
    }
}

void TFieldDataLink::UpdateData() {
    if (m_modified) {
        OnUpdateData();
        m_modified = false;
    }
}

} // namespace tarvik
