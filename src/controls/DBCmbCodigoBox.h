#pragma once

#include "controls/CodeLists.h"
#include "platform/db/DataSource.h"
#include "platform/ui/FieldDataLink.h"

namespace tarvik {

// A data-aware code combo box: the field holds the code, the combo shows the item at
// the code's position in Codigos (none for a code that is not there). Choosing,
// typing or opening the list puts the dataset in edit state (when it cannot, the
// choice is undone); the chosen code reaches the field when the record is updated;
// Escape shows the field's value again.
class TDBCmbCodigoBox : public TCodeComboBox {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(tarvik::TDataSource* DataSource READ DataSource WRITE setDataSource)

public:
    explicit TDBCmbCodigoBox(QWidget* parent = nullptr);

    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    TDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource* source) { m_link.setDataSource(source); }
    TField* Field() const { return m_link.Field(); }
    bool ReadOnly() const { return m_link.ReadOnly(); }
    void setReadOnly(bool readOnly);
    TFieldDataLink& dataLink() { return m_link; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void userChange() override;
    void listsChanged() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void dataChange();
    void editingChange();
    void updateData();
    void SetComboText(const QString& code);

    TFieldDataLink m_link;
};

} // namespace tarvik
