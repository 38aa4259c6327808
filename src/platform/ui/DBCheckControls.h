#pragma once

#include "platform/ui/FieldDataLink.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QList>

class QRadioButton;

namespace tarvik {

// A check box bound to a text field: checked when the field holds ValueChecked.
// A click puts the dataset in edit state (or is undone when it cannot) and writes the
// field at once, so the field's change event runs while the user watches.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TDBCheckBox(const QString& caption, QWidget* parent = nullptr);

    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    TDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource* source) { m_link.setDataSource(source); }
    TField* Field() const { return m_link.Field(); }
    QString ValueChecked() const { return m_checked; }
    void setValueChecked(const QString& value) { m_checked = value; }
    QString ValueUnchecked() const { return m_unchecked; }
    void setValueUnchecked(const QString& value) { m_unchecked = value; }

    // Runs after the field was written by a click.
    Event<QObject*> OnClick;

protected:
    void nextCheckState() override;

private:
    void dataChange();

    TFieldDataLink m_link;
    QString m_checked = QStringLiteral("S");
    QString m_unchecked = QStringLiteral("N");
};

// A group of radio buttons bound to a field: button i stands for Values[i].
class TDBRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TDBRadioGroup(const QString& caption, const QStringList& items, const QStringList& values,
                  QWidget* parent = nullptr);

    QString DataField() const { return m_link.FieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    TDataSource* DataSource() const { return m_link.DataSource(); }
    void setDataSource(TDataSource* source) { m_link.setDataSource(source); }
    // The index of the checked button, -1 for none.
    int ItemIndex() const;
    QRadioButton* button(int index) const { return m_buttons.value(index); }

private:
    void dataChange();
    void choose(int index);

    TFieldDataLink m_link;
    QStringList m_values;
    QList<QRadioButton*> m_buttons;
    bool m_loading = false;
};

} // namespace tarvik
