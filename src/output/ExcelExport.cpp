/*
 * Exports the chosen fields of a dataset to an Excel workbook. ExportDataSet checks the input,
 * shows a wait window, finds the sheet limits for the installed version and then calls
 * WriteWithExcel or ExportWithoutExcel. WriteWithExcel writes titles and column formats first,
 * then reads rows into a small reusable block that is flushed to the sheet whenever it is full.
 * The workbook grows in a temporary file and replaces the target only after it is closed, so a
 * failure while reading leaves an existing target alone. The static helpers turn field types and
 * Windows-style formats into Excel formats.
 */
#include "ExcelExport.h"

#include "DataSetQuiet.h"
#include "MessagePump.h"
#include "framework/dialogs/FrmEspera.h"
#include "platform/core/Application.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Registry.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/office/ReplacingFile.h"
#include "platform/office/SpreadsheetApplication.h"
#include "platform/office/SpreadsheetWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <malloc.h>
#include <memory>
#include <optional>
#include <vector>

namespace tarvik {

namespace {

// Rows are gathered and written this many at a time. The message pump also runs once per block.
constexpr int kRowsPerBlock = 20;
// Memo text is cut to this length, which stays below the 32767 characters an Excel cell can hold.
constexpr int kMemoLimit = 30000;
// Tested only when a block has been flushed, so it should stay a multiple of kRowsPerBlock: 40000
// rows are 2000 full blocks.
constexpr int kTrimEvery = 40000;
constexpr int kDefaultWidth = 30;
constexpr int kMaxWidth = 255;
// The record of the blocks sent stays small whatever the number of rows.
constexpr int kRangesKept = 64;

const QString kBinaryFields =
    QStringLiteral("La consulta tiene campos Binarios los cuales no pueden ser exportados a MS "
                   "Excel.\rValide por favor.");

// Gives memory the export no longer uses back to the system, then lets the screen
// catch up.
void TrimWorkingSet() {
    malloc_trim(0);
    Application::instance().ProcessMessages();
}

QString zeros() {
    // A negative setting counts as no decimals; 2 gives "00".
    return QString(std::max(0, FormatSettings().CurrencyDecimals), u'0');
}

// "#,##0." with the currency decimals; no decimal point when there are none.
QString withDecimals(const QString& head) {
    // The result still uses "." and "," as neutral separators, and callers pass it through
    // LocalizeNumberFormat: with two decimals "#,##0" becomes "#,##0.00".
    const QString z = zeros();
    return z.isEmpty() ? head : head + u'.' + z;
}

QString shortDateTime() {
    return FormatSettings().ShortDateFormat + u' ' + FormatSettings().ShortTimeFormat;
}

// Beyond this a double no longer holds every integer.
constexpr qlonglong kExactDoubleInteger = qlonglong(1) << 53;

// Midnight counts as having no time, so such a value is shown as a date alone.
bool hasTime(const QVariant& value) {
    return value.typeId() == QMetaType::QDateTime && value.toDateTime().time() != QTime(0, 0);
}

// A name in the temporary folder that no other workbook has: the sheet's title, then
// the title with a number.
QString freshWorkbookName(const QString& title) {
    const QDir folder = QDir::temp();
    QString name = folder.filePath(title + QStringLiteral(".xlsx"));
    // Numbering starts at 2: "Ventas.xlsx", then "Ventas (2).xlsx". The number is filled into the
    // suffix before it is joined, so a "%1" in the title stays untouched.
    for (int n = 2; QFileInfo::exists(name); ++n) {
        name = folder.filePath(title + QStringLiteral(" (%1).xlsx").arg(n));
    }
    return name;
}

} // namespace

void letScreenCatchUp() {
    Application::instance().ProcessMessages();
}

Exception TooManyRows(int maxRows) {
    return Exception(QStringLiteral("Se ha sobrepasado la cantidad de registros permitidos para "
                                    "la versión de Excel: la hoja admite %1 registros bajo la "
                                    "fila de títulos.")
                         .arg(maxRows - 1));
}

EMaxColumnsReached::EMaxColumnsReached(int maxColumns)
    : Exception(
          QStringLiteral("El número máximo de columnas (%1) ha sido alcanzado.").arg(maxColumns)) {}

TscExcelExport::TscExcelExport(QObject* owner) : QObject(owner) {}

int TscExcelExport::GetExcelVersion() {
    // Ordered from newest to oldest, so with several versions present the newest decides the
    // limits.
    static const std::pair<const char*, int> keys[] = {
        {"16.0", 16}, {"15.0", 15}, {"14.0", 14}, {"12.0", 12},
        {"11.0", 11}, {"10.0", 10}, {"9.0", 9},   {"8.0", 8},
    };
    TRegistry registry(KEY_READ);
    registry.setRootKey(HKEY_CURRENT_USER);
    for (const auto& [key, version] : keys) {
        if (registry.OpenKeyReadOnly(QStringLiteral("\\Software\\Microsoft\\Office\\") +
                                     QString::fromLatin1(key) + QStringLiteral("\\Excel"))) {
            registry.CloseKey();
            return version;
        }
    }
    // When no key is found, the number is high enough for ExcelLimits to pick the largest sheet.
    return 99;
}

RecRestriccionesExcel TscExcelExport::ExcelLimits(int version) {
    // The first two numbers are the rows and columns of a sheet. From version 12 on they are
    // 1048576 and 16384; before that, 65536 and 256.
    if (version >= 12) {
        return {1048576, 16384, 99999};
    }
    if (version == 9) {
        return {65536, 256, 99999};
    }
    return {65536, 256, 910};
}

QString TscExcelExport::ColumnToLetters(int column, int maxColumns) {
    if (column > maxColumns) {
        throw EMaxColumnsReached(maxColumns);
    }
    QString letters;
    // Letters count from 1 with no zero digit, hence the column - 1 in both steps. For 28, 27 % 26
    // = 1 gives B and 27 / 26 = 1 gives A, so the result is "AB"; 702 gives "ZZ". Column 0 gives
    // an empty text.
    while (column > 0) {
        const int r = (column - 1) % 26;
        letters.prepend(QChar(u'A' + r));
        column = (column - 1) / 26;
    }
    return letters;
}

QString TscExcelExport::ConvertDateFormat(const QString& format,
                                          const std::function<QString(int)>& international) {
    QString text = format;
    const QString upper = text.toUpper();
    bool twelveHour = false;
    // The twelve-hour marker is cut off before the replacements, because its M would be taken for
    // a month and its slash for a date separator. It is put back at the end in Excel's spelling.
    qsizetype cut = upper.indexOf(QStringLiteral("AMPM"));
    if (cut < 0) {
        cut = upper.indexOf(QStringLiteral("AM/PM"));
    }
    if (cut >= 0) {
        twelveHour = true;
        text = text.left(cut).trimmed();
    }
    // Each replacement works on the result of the one before, so the order matters. Minutes are
    // "n" in the incoming format and must be replaced before "m" is handled as the month. With h,
    // m and ":" as the local codes, "hh:nn AMPM" becomes "hh:mm AM/PM".
    text.replace(QStringLiteral("h"), international(22), Qt::CaseInsensitive);
    text.replace(QStringLiteral("n"), international(23), Qt::CaseInsensitive);
    text.replace(QStringLiteral("s"), international(24), Qt::CaseInsensitive);
    text.replace(FormatSettings().DateSeparator, international(17));
    text.replace(FormatSettings().TimeSeparator, international(18));
    text.replace(QStringLiteral("y"), international(19), Qt::CaseInsensitive);
    text.replace(QStringLiteral("m"), international(20), Qt::CaseInsensitive);
    text.replace(QStringLiteral("d"), international(21), Qt::CaseInsensitive);
    if (twelveHour) {
        text += QStringLiteral(" AM/PM");
    }
    return text;
}

QString TscExcelExport::ConvertDateFormat(const QString& format) {
    // Takes the local codes from Excel's own settings; the other overload accepts a different
    // source.
    return ConvertDateFormat(format, &SpreadsheetApplication::International);
}

QString TscExcelExport::LocalizeNumberFormat(const QString& format) {
    QString out;
    out.reserve(format.size());
    // One pass over the characters lets the two separators swap without colliding. With a decimal
    // comma and a thousands point, "#,##0.00" becomes "#.##0,00"; two replacements in a row would
    // mix them up.
    for (QChar c : format) {
        if (c == u'.') {
            out += FormatSettings().DecimalSeparator;
        } else if (c == u',') {
            out += FormatSettings().ThousandSeparator;
        } else {
            out += c;
        }
    }
    return out;
}

bool TscExcelExport::IsExportableType(TFieldType type) {
    // A type refused here can still be exported as a column. WriteWithExcel writes its title and
    // values, but without a cell format or a width.
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftBoolean:
    case TFieldType::ftFloat:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftMemo:
        return true;
    default:
        return false;
    }
}

bool TscExcelExport::IsNumericType(TFieldType type) {
    return type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
           type == TFieldType::ftFloat;
}

bool TscExcelExport::IsDecimalType(TFieldType type) {
    return type == TFieldType::ftFloat;
}

bool TscExcelExport::IsCodeColumn(const TField& field) {
    // The field names must match exactly, while the label only has to contain the word, with or
    // without the accent. Case does not matter in either.
    const QString name = field.FieldName().toUpper();
    const QString label = field.DisplayLabel().toUpper();
    return name == u"COD_EMPL" || name == u"COD_RESP" || name == u"COD_FREP" ||
           label.contains(QStringLiteral("IDENTIFICACIÓN")) ||
           label.contains(QStringLiteral("IDENTIFICACION"));
}

bool TscExcelExport::FechaSinSerial(const QDate& date) {
    // Excel counts a 29 February 1900 that never existed, so its day numbers agree with the real
    // calendar only from 1 March 1900 on. Earlier dates are exported as text.
    return date < QDate(1900, 3, 1);
}

QString TscExcelExport::FormatoColumna(const TField& field, bool dateTimeWithTime) {
    const TFieldType type = field.DataType();
    const QString display = field.DisplayFormat().trimmed();
    if (!IsExportableType(type)) {
        return {};
    }
    if (type == TFieldType::ftString || type == TFieldType::ftMemo) {
        // The text format keeps Excel from reading digits as a number, so leading zeros survive.
        return QStringLiteral("@");
    }
    if (IsNumericType(type)) {
        // A code held in a float column skips the grouped format: 12345 shows as "12345" rather
        // than "12,345.00". For other floats the currency flag wins over a display format, which
        // in turn wins over the default.
        if (IsDecimalType(type) && !IsCodeColumn(field)) {
            if (field.Currency()) {
                return LocalizeNumberFormat(
                    withDecimals(FormatSettings().CurrencyString + QStringLiteral(" #,##0")));
            }
            if (!display.isEmpty()) {
                return LocalizeNumberFormat(display);
            }
            return LocalizeNumberFormat(withDecimals(QStringLiteral("#,##0")));
        }
        return display.isEmpty() ? QStringLiteral("0") : LocalizeNumberFormat(display);
    }
    switch (type) {
    case TFieldType::ftDate:
        return ConvertDateFormat(display.isEmpty() ? FormatSettings().ShortDateFormat : display);
    case TFieldType::ftTime:
        return ConvertDateFormat(display.isEmpty() ? FormatSettings().ShortTimeFormat : display);
    case TFieldType::ftDateTime:
        if (!display.isEmpty()) {
            return ConvertDateFormat(display);
        }
        return ConvertDateFormat(dateTimeWithTime ? shortDateTime()
                                                  : FormatSettings().ShortDateFormat);
    // Booleans end up here and get an empty format.
    default:
        return {};
    }
}

void TscExcelExport::checkBeforeExport() {
    TDataSet* dataSet = m_dataSet.data();
    if (!dataSet) {
        throw Exception(QStringLiteral("Propiedad Dataset no ha sido asignada."));
    }
    if (m_campos.Count() == 0) {
        throw Exception(QStringLiteral("Los campos a Exportar no han sido asignados."));
    }
    // An inactive dataset is refused before its emptiness is asked.
    if (!dataSet->Active() || dataSet->IsEmpty()) {
        throw Exception(QStringLiteral("La consulta no contiene registros para exportar."));
    }
    for (const QString& name : m_campos.lines()) {
        // Names that match no field are passed over here; they are looked up again with
        // FieldByName when the columns are built.
        if (const TField* field = dataSet->FindField(name);
            field && field->DataType() == TFieldType::ftBlob) {
            throw Exception(kBinaryFields);
        }
    }
}

void TscExcelExport::ExportDataSet() {
    // Runs outside the try block, so these messages reach the caller without the export error text
    // around them. It also leaves the results of the previous export in place when it throws.
    checkBeforeExport();
    m_lastWorkbook.clear();
    m_ranges.clear();
    auto espera = TFrmEspera::Mostrar(qobject_cast<QWidget*>(parent()),
                                      QStringLiteral("Exportando a Excel, espere por favor."));
    try {
        FIntExcelVersion = GetExcelVersion();
        // Must be set before writing starts, as the column and row checks read these limits.
        FRecExcelRestrictions = ExcelLimits(FIntExcelVersion);
        if (const std::optional<SpreadsheetApplication> excel = SpreadsheetApplication::Start()) {
            WriteWithExcel(*excel);
        } else {
            ExportWithoutExcel();
        }
    } catch (const std::exception&) {
        // Nothing was put in place of a file that was already there.
        QString notModified;
        const QString target = m_fileName.trimmed();
        if (!target.isEmpty() && QFileInfo::exists(target)) {
            notModified = QStringLiteral("\r\n") + ReplacingFile::NotModified(target);
        }
        rethrowWithContext(QStringLiteral("Se produjo un error durante la exportación: "),
                           notModified);
    }
}

void TscExcelExport::WriteWithExcel(const SpreadsheetApplication& excel) {
    TDataSet& dataSet = *m_dataSet;
    const QString title = m_workSheetTitle.trimmed().isEmpty()
                              ? QStringLiteral("TarviK - ") + dataSet.objectName()
                              : m_workSheetTitle.trimmed();
    const QString chosen = m_fileName.trimmed();
    // Without a file name the workbook is a document of the temporary folder that the
    // program shows, as a new unsaved sheet would be: a file of its own each time, since
    // the program may still show the one of the last export.
    const QString target = chosen.isEmpty() ? freshWorkbookName(title) : chosen;
    // The workbook is written under the temporary name. Until Commit is called, nothing appears at
    // the target.
    ReplacingFile file(target);
    SpreadsheetWorkbook workbook(file.temporary());
    SpreadsheetSheet& sheet = workbook.AddSheet(title);

    // Header and formats, column by column.
    struct Column {
        // Either format is set, or the dateOnly and dateTime pair for a date-time column without a
        // display format. For types that are not exportable all three stay null.
        TField* field;
        lxw_format* format = nullptr;
        lxw_format* dateOnly = nullptr;
        lxw_format* dateTime = nullptr;
    };
    std::vector<Column> columns;
    const QStringList& names = m_campos.lines();
    for (int c = 1; c <= names.size(); ++c) {
        // Called only for its check: one column too many throws here, before any row is read.
        ColumnToLetters(c, FRecExcelRestrictions.MaxNumCols);
        TField* field = dataSet.FieldByName(names.at(c - 1));
        sheet.WriteText(0, c - 1, field->DisplayLabel());
        Column column{field};
        if (IsExportableType(field->DataType())) {
            if (field->DataType() == TFieldType::ftDateTime &&
                field->DisplayFormat().trimmed().isEmpty()) {
                // Chosen per value, so a date-time column shows the time only where
                // there is one.
                column.dateOnly = workbook.NumberFormat(FormatoColumna(*field, false));
                column.dateTime = workbook.NumberFormat(FormatoColumna(*field, true));
            } else {
                column.format = workbook.NumberFormat(FormatoColumna(*field, false));
            }
            // A text field of size 100 gets width 101. One of size 300 would need 301, more than
            // Excel's limit of 255, and falls back to 30. Up to size 29 the sheet's own default is
            // kept.
            const int dataSize = field->DataType() == TFieldType::ftString ? field->Size() + 1 : 0;
            if (dataSize > kDefaultWidth) {
                sheet.SetColumnWidth(c - 1, dataSize <= kMaxWidth ? dataSize : kDefaultWidth);
            }
        }
        columns.push_back(column);
        Application::instance().ProcessMessages();
    }

    // Rows, in blocks.
    const QString first = ColumnToLetters(1, FRecExcelRestrictions.MaxNumCols);
    const QString last = ColumnToLetters(int(names.size()), FRecExcelRestrictions.MaxNumCols);
    // Set before First, so that moving through the rows triggers no scroll handlers. Its
    // destructor gives them back when the method ends, also through an exception.
    DataSetQuiet quiet(dataSet, {&dataSet.AfterScroll, &dataSet.BeforeScroll});
    // The rows of a block keep their storage from block to block.
    std::vector<QVariantList> block(kRowsPerBlock);
    int filled = 0;
    MessagePump pump;
    // Counts as Excel does, from 1, with the titles in row 1. The sheet calls count from 0, so
    // flush subtracts one.
    int firstRow = 2;
    qint64 read = 0;
    auto flush = [&] {
        // When the row count is a multiple of 20, the last flush finds nothing, and no empty range
        // may be recorded.
        if (filled == 0) {
            return;
        }
        for (int r = 0; r < filled; ++r) {
            const int row = firstRow - 1 + r;
            const QVariantList& values = block[size_t(r)];
            for (int i = 0; i < int(columns.size()); ++i) {
                const Column& column = columns[size_t(i)];
                const QVariant& value = values.at(i);
                if (isNullValue(value)) {
                    sheet.WriteBlank(row, i, column.format);
                    continue;
                }
                // Must come before the switch on the field type, because a date or long integer
                // column can hold text that the reading loop put there.
                if (value.typeId() == QMetaType::QString) {
                    // Text of any column: dates no serial can carry, long integers.
                    lxw_format* format = column.format ? column.format : column.dateOnly;
                    sheet.WriteText(row, i, value.toString(), format);
                    continue;
                }
                switch (column.field->DataType()) {
                case TFieldType::ftDate:
                    sheet.WriteDateTime(row, i, value.toDate(), QTime(), column.format);
                    break;
                case TFieldType::ftTime:
                    sheet.WriteDateTime(row, i, QDate(), value.toTime(), column.format);
                    break;
                case TFieldType::ftDateTime: {
                    const QDateTime moment = value.toDateTime();
                    lxw_format* format = column.format
                                             ? column.format
                                             : (hasTime(value) ? column.dateTime : column.dateOnly);
                    sheet.WriteDateTime(row, i, moment.date(), moment.time(), format);
                    break;
                }
                case TFieldType::ftBoolean:
                    sheet.WriteBoolean(row, i, value.toBool(), column.format);
                    break;
                case TFieldType::ftSmallint:
                case TFieldType::ftInteger:
                // Values beyond the exact range of a double have already become text, so the
                // conversion keeps every digit.
                case TFieldType::ftLargeint:
                case TFieldType::ftFloat:
                    sheet.WriteNumber(row, i, value.toDouble(), column.format);
                    break;
                default:
                    sheet.WriteText(row, i, value.toString(), column.format);
                    break;
                }
            }
        }
        if (m_ranges.size() < kRangesKept) {
            // With three columns the first full block gives "A2:C21" and the second "A22:C41".
            m_ranges << first + QString::number(firstRow) + u':' + last +
                            QString::number(firstRow + filled - 1);
        }
        firstRow += filled;
        filled = 0;
        pump.Pump();
    };
    dataSet.First();
    while (!dataSet.Eof()) {
        ++read;
        // Checked before the row is stored. With 65536 sheet rows, record 65535 still fits and the
        // next one throws, which leaves the workbook uncommitted.
        if (read > FRecExcelRestrictions.MaxNumRows - 1) {
            throw TooManyRows(FRecExcelRestrictions.MaxNumRows);
        }
        // The index stays below 20, because the block is flushed and filled goes back to 0 as soon
        // as it is full.
        QVariantList& values = block[size_t(filled++)];
        values.clear();
        values.reserve(qsizetype(columns.size()));
        for (const Column& column : columns) {
            QVariant value = column.field->Value();
            // Nulls are kept as they are, so flush can write them as blank cells.
            if (!isNullValue(value)) {
                const TFieldType type = column.field->DataType();
                if ((type == TFieldType::ftDate || type == TFieldType::ftDateTime) &&
                    FechaSinSerial(type == TFieldType::ftDate ? value.toDate()
                                                              : value.toDateTime().date())) {
                    // Takes the text from the field, not from the value, so it must run while the
                    // dataset is still on this row.
                    value = TextoFecha(*column.field);
                } else if (type == TFieldType::ftLargeint &&
                           (value.toLongLong() > kExactDoubleInteger ||
                            value.toLongLong() < -kExactDoubleInteger)) {
                    // A number cell would lose the last digits.
                    value = value.toString();
                } else if (column.field->DataType() == TFieldType::ftMemo) {
                    // Cut first and trimmed afterwards, so blanks left at the cut go too.
                    value = value.toString().left(kMemoLimit).trimmed();
                } else if (column.field->DataType() == TFieldType::ftString ||
                           column.field->DataType() == TFieldType::ftFixedChar) {
                    value = value.toString().trimmed();
                }
            }
            // Values are added in column order; flush relies on this to pair value i with column
            // i.
            values << value;
        }
        if (read % kRowsPerBlock == 0) {
            flush();
            if (dataSet.RecNo() % kTrimEvery == 0) {
                TrimWorkingSet();
            }
        }
        dataSet.Next();
    }
    // Writes the rows of the last, partly filled block: 45 rows go out as 20, 20 and 5.
    flush();
    TrimWorkingSet();

    // The workbook has to be complete on disk before Commit puts it at the target. The callback
    // keeps the screen alive during the closing.
    workbook.Close(letScreenCatchUp);
    file.Commit(!chosen.isEmpty());
    // Set after the commit, so it names a finished file and stays set even if showing it fails.
    m_lastWorkbook = target;
    // A workbook in the temporary folder is shown regardless of m_showAfterExport; that setting
    // matters only when a file name was given.
    if (chosen.isEmpty() || m_showAfterExport) {
        const ShellResult shown = excel.Open(target);
        if (!shown.ok) {
            throw Exception(shown.message);
        }
    }
}

} // namespace tarvik
