#pragma once

#include "platform/core/Event.h"
#include "platform/db/FieldType.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <optional>

namespace tarvik {

class TDataSet;

enum class TFieldKind : quint8 { fkData, fkCalculated, fkLookup, fkInternalCalc };
enum class TAlignment : quint8 { taLeftJustify, taRightJustify, taCenter };

// The text forms of field values (AsString, Text, DisplayText) and their reading
// back, in the process-wide format settings (short date format, time and decimal
// separators); reading also accepts the ISO forms. Empty text reads as null.
QString fieldValueText(TFieldType type, const QVariant& value);
QVariant fieldValueFromText(TFieldType type, const QString& text);

// One column of a dataset as the current record shows it. The dataset owns its
// fields (Qt parent). A field made by its own constructor is persistent: it keeps its
// definition (type, label, events) while the dataset is closed and is bound by name
// when it opens. Fields the dataset makes from the data it opens go when it closes.
class TField : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE setFieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE setDisplayLabel)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)

public:
    TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, int size = 0,
           TFieldKind kind = TFieldKind::fkData, const QString& componentName = {});
    ~TField() override;

    TDataSet* DataSet() const { return m_dataSet; }
    bool isPersistent() const { return m_persistent; }

    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    TFieldType DataType() const { return m_dataType; }
    void setDataType(TFieldType type);
    int Size() const { return m_size; }
    void setSize(int size);
    TFieldKind FieldKind() const { return m_kind; }
    void setFieldKind(TFieldKind kind);
    bool isDataField() const { return m_kind == TFieldKind::fkData; }

    // Falls back to the field name when no label was given.
    QString DisplayLabel() const;
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    QString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A mark the forms give a field; 1 makes a grid type its letters in upper case.
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool Required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    QString DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    // A floating-point field holding money: shown with the currency format.
    bool Currency() const { return m_currency; }
    void setCurrency(bool currency) { m_currency = currency; }
    QString EditMask() const { return m_editMask; }
    void setEditMask(const QString& mask) { m_editMask = mask; }
    TAlignment Alignment() const;
    void setAlignment(TAlignment alignment) { m_alignment = alignment; }
    // Position in the dataset's field list.
    int Index() const;
    void setIndex(int index);

    // A lookup field shows LookupResultField of the LookupDataSet row whose
    // LookupKeyFields equal this dataset's KeyFields.
    TDataSet* LookupDataSet() const;
    void setLookupDataSet(TDataSet* dataSet);
    QString KeyFields() const { return m_keyFields; }
    void setKeyFields(const QString& fields) { m_keyFields = fields; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void setLookupKeyFields(const QString& fields) { m_lookupKeyFields = fields; }
    QString LookupResultField() const { return m_lookupResultField; }
    void setLookupResultField(const QString& field) { m_lookupResultField = field; }

    // Values of the current record. Writing needs the dataset in edit or insert
    // state (calculated fields also while calculating) and converts to DataType,
    // throwing EConvertError for a value that does not read as that type.
    QVariant Value() const;
    void setValue(const QVariant& value);
    QVariant AsVariant() const { return Value(); }
    void setAsVariant(const QVariant& value) { setValue(value); }
    QString AsString() const;
    void setAsString(const QString& text);
    int AsInteger() const;
    void setAsInteger(int value) { setValue(value); }
    qlonglong AsLargeInt() const;
    void setAsLargeInt(qlonglong value) { setValue(value); }
    double AsFloat() const;
    void setAsFloat(double value) { setValue(value); }
    bool AsBoolean() const;
    void setAsBoolean(bool value) { setValue(value); }
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime& value) { setValue(value); }
    bool IsNull() const;
    void Clear() { setValue(QVariant()); }

    // The edit text and the display text go through OnGetText when it is assigned;
    // writing Text goes through OnSetText when it is assigned.
    QString Text() const;
    void setText(const QString& text);
    QString DisplayText() const;

    // The value the current record had before the changes not yet applied.
    QVariant OldValue() const;

    Event<TField*> OnChange;
    Event<TField*> OnValidate;
    Event<TField*, QString&, bool> OnGetText; // field, text out, display text wanted
    Event<TField*, const QString&> OnSetText;

private:
    friend class TDataSet;
    struct Dynamic {};
    TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, int size, Dynamic);
    QVariant convertedValue(TFieldType type) const;
    QString textOf(bool display) const;

    TDataSet* m_dataSet = nullptr;
    bool m_persistent = true;
    QString m_fieldName;
    TFieldType m_dataType = TFieldType::ftString;
    int m_size = 0;
    TFieldKind m_kind = TFieldKind::fkData;
    QString m_displayLabel;
    int m_displayWidth = -1;
    bool m_visible = true;
    bool m_readOnly = false;
    int m_tag = 0;
    bool m_required = false;
    bool m_currency = false;
    QString m_displayFormat;
    QString m_editMask;
    std::optional<TAlignment> m_alignment;
    QPointer<TDataSet> m_lookupDataSet;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    int m_slot = -1; // column of the record (data) or of the calc buffer (others)
};

} // namespace tarvik
