// The spreadsheet export on a desktop without a spreadsheet program: a workbook of
// formatted text values in a file the user picks.
#include "DataSetQuiet.h"
#include "ExcelExport.h"
#include "MessagePump.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/FormatFloat.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/office/ReplacingFile.h"
#include "platform/office/SpreadsheetWorkbook.h"

#include <QDir>
#include <QFileInfo>

namespace tarvik {

namespace {

// Only memo text is cut to this length; TextoSinExcel hands on string and fixed-char fields whole.
constexpr int kMemoLimit = 30000;
const QDate kDayZero(1899, 12, 30);

// The fraction part of a number pattern: two currency decimals give "00". Zero or a negative
// setting gives an empty text, which withDecimals tests for.
QString zeros() {
    return QString(std::max(0, FormatSettings().CurrencyDecimals), u'0');
}

// The point is a mark of the pattern, so the result must still pass through LocalizeNumberFormat.
// With two decimals "###0" becomes "###0.00"; with none it stays "###0", without a point at its
// end.
QString withDecimals(const QString& head) {
    const QString z = zeros();
    return z.isEmpty() ? head : head + u'.' + z;
}

QString formatted(const QString& pattern, const QDate& date, const QTime& time) {
    return FormatDateTime(pattern, date, time).trimmed();
}

} // namespace

// The type picks the branch first; a date-time is then judged by its value. Without a display
// format, 5 March 2024 08:30 gives date and time, the same day at 00:00 the date alone, and 30
// December 1899 08:30 the time alone.
QString TscExcelExport::TextoFecha(const TField& field) {
    const QVariant value = field.Value();
    if (isNullValue(value)) {
        return {};
    }
    const QString display = field.DisplayFormat().trimmed();
    const auto with = [&display](const QString& standard) {
        return display.isEmpty() ? standard : display;
    };
    switch (field.DataType()) {
    case TFieldType::ftTime:
        // A time field carries no date, so day zero fills the date argument.
        return formatted(with(FormatSettings().ShortTimeFormat), kDayZero, value.toTime());
    case TFieldType::ftDate:
        return formatted(with(FormatSettings().ShortDateFormat), value.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QDate date = value.toDateTime().date();
    const QTime time = value.toDateTime().time();
    // Midnight counts as no time part. This is tested before day zero, so 30 December 1899 00:00
    // comes out as a date and not as a time.
    const bool fraction = time.isValid() && time != QTime(0, 0);
    if (!fraction) {
        return formatted(with(FormatSettings().ShortDateFormat), date, QTime(0, 0));
    }
    // A moment of day zero is a time of day.
    if (date == kDayZero) {
        return formatted(with(FormatSettings().ShortTimeFormat), date, time);
    }
    return formatted(
        with(FormatSettings().ShortDateFormat + u' ' + FormatSettings().ShortTimeFormat), date,
        time);
}

// The branches run from text to numbers to dates, and a type that none of them takes gives an
// empty text. The caller leaves the cell unwritten for an empty text, so null and unhandled types
// look alike in the sheet.
QString TscExcelExport::TextoSinExcel(const TField& field) {
    if (field.IsNull()) {
        return {};
    }
    const TFieldType type = field.DataType();
    const QString display = field.DisplayFormat().trimmed();
    switch (type) {
    case TFieldType::ftMemo:
        // Trimmed before the cut so that leading blanks do not use up the limit, and again after
        // it because the cut may end on a blank.
        return field.AsString().trimmed().left(kMemoLimit).trimmed();
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
        return field.AsString().trimmed();
    default:
        break;
    }
    if (IsNumericType(type)) {
        // A decimal column that is a code skips this block, so no fixed decimals are forced on it;
        // its display format, if there is one, still applies below.
        if (IsDecimalType(type) && !IsCodeColumn(field)) {
            QString format;
            if (field.Currency()) {
                // Currency wins over the field's display format. With "$" and two decimals the
                // pattern is "$ #,##0.00" before it is localized.
                format = LocalizeNumberFormat(
                    withDecimals(FormatSettings().CurrencyString + QStringLiteral(" #,##0")));
            } else if (!display.isEmpty()) {
                format = LocalizeNumberFormat(display);
            } else {
                format = LocalizeNumberFormat(withDecimals(QStringLiteral("###0")));
            }
            return FormatFloat(format, field.AsFloat());
        }
        if (!display.isEmpty()) {
            return FormatFloat(LocalizeNumberFormat(display), field.AsFloat());
        }
        // Every digit: the field's own text of a double keeps only fifteen.
        return type == TFieldType::ftFloat ? ShortestNumberText(field.AsFloat()) : field.AsString();
    }
    if (type == TFieldType::ftDate || type == TFieldType::ftTime ||
        type == TFieldType::ftDateTime) {
        return TextoFecha(field);
    }
    // Booleans and large integers are written with their values, which a text cell
    // can hold as well as any other.
    if (type == TFieldType::ftBoolean || type == TFieldType::ftLargeint) {
        return field.AsString();
    }
    return {};
}

// Needs m_dataSet to be set on entry. The checks on name and columns come before the walk over the
// rows, and the target is handed over only by the Commit at the end.
void TscExcelExport::ExportWithoutExcel() {
    TDataSet& dataSet = *m_dataSet;
    Application::instance().ProcessMessages();
    DataSetQuiet quiet(dataSet, {&dataSet.AfterScroll, &dataSet.BeforeScroll});

    bool picked = false;
    if (m_fileName.trimmed().isEmpty()) {
        FileDialogOptions options;
        options.title = QStringLiteral("Guardar Como");
        options.filter = QStringLiteral("Libro de Excel (*.xlsx)|*.xlsx");
        options.defaultExt = QStringLiteral("xlsx");
        if (const std::optional<QString> chosen = dialogService().saveFile(options)) {
            m_fileName = *chosen;
            picked = true;
        }
    }
    // Still empty means the dialog was cancelled: the export ends without a file, a message or an
    // exception.
    if (m_fileName.trimmed().isEmpty()) {
        return;
    }
    const QString target = m_fileName.trimmed();
    // A file the user picked is replaced, as the dialog promised; one the caller named is
    // never overwritten.
    if (!picked && QFileInfo::exists(target)) {
        throw Exception(
            QStringLiteral("El archivo %1 ya existe.").arg(QDir::toNativeSeparators(target)));
    }

    ReplacingFile file(target);
    SpreadsheetWorkbook workbook(file.temporary());
    SpreadsheetSheet& sheet = workbook.AddSheet(dataSet.objectName());
    const QStringList& names = m_campos.lines();
    if (names.size() > FRecExcelRestrictions.MaxNumCols) {
        throw EMaxColumnsReached(FRecExcelRestrictions.MaxNumCols);
    }
    std::vector<TField*> fields;
    for (int i = 0; i < names.size(); ++i) {
        TField* field = dataSet.FieldByName(names.at(i));
        fields.push_back(field);
        sheet.WriteText(0, i, field->DisplayLabel());
    }
    Application::instance().ProcessMessages();
    // Row 0 holds the header. With a limit of 1048576 the last usable index is 1048575, so that
    // many records fit and the next one throws.
    int row = 1;
    MessagePump pump;
    dataSet.First();
    while (!dataSet.Eof()) {
        if (row >= FRecExcelRestrictions.MaxNumRows) {
            throw TooManyRows(FRecExcelRestrictions.MaxNumRows);
        }
        for (int i = 0; i < int(fields.size()); ++i) {
            const QString text = TextoSinExcel(*fields[size_t(i)]);
            if (!text.isEmpty()) {
                sheet.WriteText(row, i, text);
            }
        }
        ++row;
        pump.Pump();
        dataSet.Next();
    }
    // Close comes before Commit, so that the workbook is complete when it takes the place of the
    // target. m_lastWorkbook is set after both and keeps its old value if either throws.
    workbook.Close(letScreenCatchUp);
    file.Commit(picked);
    m_lastWorkbook = target;
    MessageBox(QStringLiteral("Se ha generado el archivo Excel correctamente."), QString(),
               MessageType::Information, Buttons::OK());
}

} // namespace tarvik
