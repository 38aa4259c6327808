/*
 * Converts field values to and from text, and gives a column typed access to the current record. A
 * TField holds only the column's definition; its values stay in the dataset, which Value and
 * setValue ask each time. The typed getters read through convertedValue, while text goes out
 * through fieldValueText and comes back through fieldValueFromText, with the OnGetText and
 * OnSetText handlers in between when Text or DisplayText is used. Name, type, size and kind can
 * change only while the dataset is closed.
 */
#include "Field.h"

#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"

#include <charconv>
#include <cmath>

namespace tarvik {

namespace {
// Built by hand: QTime::toString parses its pattern and goes through the locale for
// every value.
QString timeText(const QTime& time) {
    if (!time.isValid()) {
        return {};
    }
    const QChar sep = FormatSettings().TimeSeparator;
    const int parts[] = {time.hour(), time.minute(), time.second()};
    QString text;
    text.reserve(8);
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            text += sep;
        }
        // Hour 9 gives 9 / 10 = 0 and 9 % 10 = 9, hence "09". The parts of a valid time stay below
        // 60, so two digits are enough; milliseconds are left out.
        text += QChar(u'0' + parts[i] / 10);
        text += QChar(u'0' + parts[i] % 10);
    }
    return text;
}

std::optional<QTime> timeFromText(const QString& text) {
    QString iso = text.trimmed();
    // Turning the configured separator into a colon lets the same two patterns read both the local
    // and the ISO form. "9:05" fails the first pattern for lack of seconds and is read by the
    // second.
    iso.replace(FormatSettings().TimeSeparator, u':');
    for (const QString& format : {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime time = QTime::fromString(iso, format);
        if (time.isValid()) {
            return time;
        }
    }
    return std::nullopt;
}
// QString::number(value, 'g', 15), which divides big numbers for most values: to_chars
// writes the same correctly rounded digits several times faster. The two round an exact
// tie at the fifteenth digit differently, so a value that may be one (its digits from the
// sixteenth read 500), zero and the non-finite ones are left to Qt.
QString fifteenDigits(double value) {
    if (!std::isfinite(value) || value == 0) {
        return QString::number(value, 'g', 15);
    }
    char exact[40];
    // Precision 17 means 17 digits after the point, 18 in all. With the point at index 1, index 16
    // holds the sixteenth digit: 1000000000000.125 is written as 1.00000000000012500e+12, reads
    // 500 there and goes to Qt.
    std::to_chars(exact, exact + sizeof exact, value, std::chars_format::scientific, 17);
    const char* digits = exact[0] == '-' ? exact + 1 : exact; // "d.ddd...e+x"
    if (digits[16] == '5' && digits[17] == '0' && digits[18] == '0') {
        return QString::number(value, 'g', 15);
    }
    char text[40];
    // to_chars writes no terminating zero, so the length has to come from the returned end
    // pointer.
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr;
    return QString::fromLatin1(text, qsizetype(end - text));
}
} // namespace

QString fieldValueText(TFieldType type, const QVariant& value) {
    if (isNullValue(value)) {
        return {};
    }
    switch (type) {
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftFloat:
        // The digits always come with a point, whatever the locale, so replacing it is enough:
        // 1234.5 becomes "1234,5" under a decimal comma. Fifteen digits also hide binary noise, so
        // 0.1 + 0.2 reads as 0.3.
        return fifteenDigits(value.toDouble()).replace(u'.', FormatSettings().DecimalSeparator);
    case TFieldType::ftDate:
        return DateToStr(value.toDate());
    case TFieldType::ftTime:
        return timeText(value.toTime());
    case TFieldType::ftDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = DateToStr(dt.date());
        // Midnight is shown as the date alone; fieldValueFromText mirrors this by reading a
        // missing time as 00:00.
        if (dt.time() != QTime(0, 0)) {
            text += u' ';
            text += timeText(dt.time());
        }
        return text;
    }
    case TFieldType::ftBlob:
        return QString::fromUtf8(value.toByteArray());
    default:
        // Integers straight, not through the general conversion.
        if (value.typeId() == QMetaType::Int) {
            // The cast is valid only because the type id was just checked; constData is an untyped
            // pointer to the stored value.
            return QString::number(*static_cast<const int*>(value.constData()));
        }
        if (value.typeId() == QMetaType::LongLong) {
            return QString::number(*static_cast<const qlonglong*>(value.constData()));
        }
        return value.toString();
    }
}

// The process formats first; ISO forms are accepted as well.
QVariant fieldValueFromText(TFieldType type, const QString& text) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo:
    case TFieldType::ftUnknown:
        // Text types return before the trimming below, so leading and trailing blanks are kept.
        return text;
    case TFieldType::ftBlob:
        return text.toUtf8();
    default:
        break;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // Blank input for the remaining types is an invalid QVariant, that is null, and not a
        // conversion error.
        return {};
    }
    if (type == TFieldType::ftDate) {
        if (const auto date = TryStrToDate(trimmed)) {
            return *date;
        }
    } else if (type == TFieldType::ftDateTime) {
        // The first blank parts date from time. If either half cannot be read, neither is used and
        // the whole text goes to toFieldValue at the end, as it does for a failed date or time.
        const qsizetype space = trimmed.indexOf(u' ');
        const auto date = TryStrToDate(space < 0 ? trimmed : trimmed.left(space));
        const auto time =
            space < 0 ? std::optional<QTime>(QTime(0, 0)) : timeFromText(trimmed.mid(space + 1));
        if (date && time) {
            return QDateTime(*date, *time);
        }
    } else if (type == TFieldType::ftTime) {
        if (const auto time = timeFromText(trimmed)) {
            return *time;
        }
    } else if (type == TFieldType::ftFloat && FormatSettings().DecimalSeparator != u'.') {
        // "1,5" becomes "1.5" under a decimal comma, while text already written with a point
        // passes unchanged.
        return toFieldValue(type,
                            QString(trimmed).replace(FormatSettings().DecimalSeparator, u'.'));
    }
    return toFieldValue(type, trimmed);
}

TField::TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, int size,
               TFieldKind kind, const QString& componentName)
    : QObject(dataSet), m_dataSet(dataSet), m_fieldName(fieldName), m_dataType(type), m_size(size),
      m_kind(kind) {
    setObjectName(componentName);
    if (m_dataSet) {
        // Comes last, so the dataset is handed a field whose name, type, size and kind are already
        // set.
        m_dataSet->addField(this);
    }
}

TField::TField(TDataSet* dataSet, const QString& fieldName, TFieldType type, int size, Dynamic)
    : TField(dataSet, fieldName, type, size) {
    // Set only once the delegated constructor has finished, so addField still sees the field as
    // persistent.
    m_persistent = false;
}

TField::~TField() {
    if (m_dataSet) {
        m_dataSet->removeField(this);
    }
}

namespace {
// The setters below call this before they assign, so a refused change leaves the definition as it
// was. A field without a dataset passes.
void checkInactive(const TDataSet* dataSet) {
    if (dataSet && dataSet->Active()) {
        throw EDatabaseError(
            QStringLiteral("No se puede realizar esta operación en un conjunto de datos abierto"));
    }
}
} // namespace

void TField::setFieldName(const QString& name) {
    checkInactive(m_dataSet);
    m_fieldName = name;
}

void TField::setDataType(TFieldType type) {
    checkInactive(m_dataSet);
    m_dataType = type;
}

void TField::setSize(int size) {
    checkInactive(m_dataSet);
    m_size = size;
}

void TField::setFieldKind(TFieldKind kind) {
    checkInactive(m_dataSet);
    m_kind = kind;
}

QString TField::DisplayLabel() const {
    return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel;
}

int TField::DisplayWidth() const {
    // Negative means no width was given; 0 counts as an explicit width.
    if (m_displayWidth >= 0) {
        return m_displayWidth;
    }
    switch (m_dataType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
        return m_size > 0 ? m_size : 20;
    case TFieldType::ftBoolean:
        return 5;
    case TFieldType::ftDateTime:
        return 19;
    default:
        return 10;
    }
}

TAlignment TField::Alignment() const {
    // The optional tells "not set" from an explicit taLeftJustify, which therefore wins even on a
    // numeric field.
    if (m_alignment) {
        return *m_alignment;
    }
    switch (m_dataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
        return TAlignment::taRightJustify;
    default:
        return TAlignment::taLeftJustify;
    }
}

int TField::Index() const {
    // Searched for on each call, so it follows moves in the list; -1 without a dataset or when the
    // list lacks the field.
    return m_dataSet ? int(m_dataSet->Fields().indexOf(const_cast<TField*>(this))) : -1;
}

void TField::setIndex(int index) {
    if (m_dataSet) {
        m_dataSet->moveField(this, index);
    }
}

TDataSet* TField::LookupDataSet() const {
    return m_lookupDataSet.data();
}

void TField::setLookupDataSet(TDataSet* dataSet) {
    // Not owned: the QPointer turns null by itself when the lookup dataset is destroyed.
    m_lookupDataSet = dataSet;
}

QVariant TField::Value() const {
    return m_dataSet ? m_dataSet->fieldValue(this) : QVariant();
}

void TField::setValue(const QVariant& value) {
    // Reading without a dataset yields null, but writing throws, so that no value is lost
    // silently.
    if (!m_dataSet) {
        throw EDatabaseError(
            QStringLiteral("El campo '%1' no tiene conjunto de datos").arg(DisplayLabel()));
    }
    m_dataSet->setFieldValue(this, value);
}

QVariant TField::convertedValue(TFieldType type) const {
    const QVariant value = Value();
    if (isNullValue(value)) {
        // An invalid QVariant makes the typed getters return 0, false or an invalid date, so
        // callers need IsNull to tell null from a real 0.
        return {};
    }
    return toFieldValue(type, value);
}

QString TField::AsString() const {
    return fieldValueText(m_dataType, Value());
}

void TField::setAsString(const QString& text) {
    setValue(fieldValueFromText(m_dataType, text));
}

int TField::AsInteger() const {
    return convertedValue(TFieldType::ftInteger).toInt();
}

qlonglong TField::AsLargeInt() const {
    return convertedValue(TFieldType::ftLargeint).toLongLong();
}

double TField::AsFloat() const {
    return convertedValue(TFieldType::ftFloat).toDouble();
}

bool TField::AsBoolean() const {
    return convertedValue(TFieldType::ftBoolean).toBool();
}

QDateTime TField::AsDateTime() const {
    return convertedValue(TFieldType::ftDateTime).toDateTime();
}

bool TField::IsNull() const {
    return isNullValue(Value());
}

QString TField::textOf(bool display) const {
    QString text = AsString();
    if (OnGetText) {
        // The handler receives the default text by reference and may replace it; if it leaves it
        // alone, the default stands.
        OnGetText(const_cast<TField*>(this), text, display);
    }
    return text;
}

QString TField::Text() const {
    return textOf(false);
}

void TField::setText(const QString& text) {
    if (OnSetText) {
        // An assigned handler replaces the default write, so it must store the value itself, for
        // instance through setAsString. Calling setText from it would come straight back here.
        OnSetText(this, text);
    } else {
        setAsString(text);
    }
}

QString TField::DisplayText() const {
    return textOf(true);
}

QVariant TField::OldValue() const {
    return m_dataSet ? m_dataSet->oldFieldValue(this) : QVariant();
}

} // namespace tarvik
