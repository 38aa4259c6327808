/*
 * Exports the selected fields of a dataset to a new database file and then puts that file in the
 * target's place. ExportarDataSet asks for the path, creates the table from DefinicionColumna and
 * writes the rows inside one transaction. Rows are read straight from the dataset's storage where
 * that is available and otherwise by moving its cursor, and both ways write dates and times
 * through bindMoment. The temporary file takes the target's name only once the database object is
 * gone, and an error met while writing or replacing is raised again with a note when a file was
 * there before.
 */
#include "QAccessExport.h"

#include "DataSetQuiet.h"
#include "MessagePump.h"
#include "framework/dialogs/FrmEspera.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/StoredFieldReader.h"
#include "platform/office/EmbeddedDatabase.h"
#include "platform/office/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

namespace tarvik {

namespace {

// Data fields named in the list whose type has a column, in list order.
std::vector<TField*> tableFields(TDataSet& dataSet, const QStringList& names) {
    // Unknown names, fields that are not data fields and types without a column are dropped
    // silently. The table definition and the insert both use this selection, so their columns
    // agree in number and order.
    std::vector<TField*> fields;
    for (const QString& name : names) {
        TField* field = dataSet.FindField(name);
        if (field && field->isDataField() && !TQAccessExport::DefinicionColumna(*field).isEmpty()) {
            fields.push_back(field);
        }
    }
    return fields;
}

// Dates and times are kept as ISO 8601 text (any date, also before 1900), booleans as 1
// and 0, a null number empty, never 0.
constexpr qint64 kFirstPlainDay = 2086303; // 1000-01-01
// Between these two days the year has exactly four digits, which the fixed layout in bindMoment
// depends on.
constexpr qint64 kLastPlainDay = 5373484;  // 9999-12-31

// Fills from the right and pads with zeros: 7 in width 2 gives "07". Digits beyond the width are
// lost, the value must not be negative and no terminator is written; the result is the position
// for the next character.
char* putDigits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// The civil date of a Julian day (proleptic Gregorian, as QDate counts).
void civilDate(qint64 julianDay, int& year, int& month, int& day) {
    // Counting years from March puts the leap day at the end of a year, so the month arithmetic
    // needs no leap-year case. Julian day 2451545 gives z = 730425.
    const qint64 z = julianDay - 2440588 + 719468; // days since 0000-03-01
    // A 400-year cycle has 146097 days. Division truncates toward zero, so the subtraction makes
    // it round down for negative days. 730425 falls in era 4, at day 146037.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    // Takes out the leap days before dividing by 365: (146037 - 100 + 3 - 0) / 365 gives year 399
    // of the era, and the next line gives day 306 of that year.
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March on, each five months span 153 days. Day 306 gives shifted month 10 and day 1; 10
    // - 9 makes it January.
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February close the shifted year but belong to the next civil one: 399 + 1600 + 1
    // = 2000.
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// A date ("yyyy-MM-dd"), a time ("HH:mm:ss", ".zzz" when there are milliseconds) or both
// with a T between, as QDate::toString and QTime::toString write those patterns: written
// here without parsing a pattern per value, and left to Qt for years of other widths and
// invalid values.
void bindMoment(EmbeddedDatabase::Insert& insert, int column, const QDate* date,
                const QTime* time) {
    // A null pointer means that part is not wanted, so an absent date never forces the slower
    // path.
    const bool plainDate = !date || (date->isValid() && date->toJulianDay() >= kFirstPlainDay &&
                                     date->toJulianDay() <= kLastPlainDay);
    if (!plainDate || (time && !time->isValid())) {
        QString text;
        if (date) {
            text += date->toString(QStringLiteral("yyyy-MM-dd"));
        }
        if (date && time) {
            text += u'T';
        }
        if (time) {
            text += time->toString(time->msec() != 0 ? QStringLiteral("HH:mm:ss.zzz")
                                                     : QStringLiteral("HH:mm:ss"));
        }
        insert.Text(column, text.toUtf8());
        return;
    }
    // The longest text, date, "T" and time with milliseconds, takes 10 + 1 + 12 = 23 characters.
    char text[24];
    char* out = text;
    if (date) {
        int year = 0;
        int month = 0;
        int day = 0;
        civilDate(date->toJulianDay(), year, month, day);
        out = putDigits(out, year, 4);
        *out++ = '-';
        out = putDigits(out, month, 2);
        *out++ = '-';
        out = putDigits(out, day, 2);
    }
    if (date && time) {
        *out++ = 'T';
    }
    if (time) {
        // 47109250 ms gives 13, 785 % 60 = 5, 47109 % 60 = 9 and a rest of 250: "13:05:09.250".
        // With a rest of 0 the fraction is left out.
        const int msecs = time->msecsSinceStartOfDay();
        out = putDigits(out, msecs / 3600000, 2);
        *out++ = ':';
        out = putDigits(out, msecs / 60000 % 60, 2);
        *out++ = ':';
        out = putDigits(out, msecs / 1000 % 60, 2);
        if (msecs % 1000 != 0) {
            *out++ = '.';
            out = putDigits(out, msecs % 1000, 3);
        }
    }
    // The length is passed explicitly because the buffer has no terminator.
    insert.Text(column, QByteArrayView(text, out - text));
}

// A value as it is stored in the dataset.
void bindStored(EmbeddedDatabase::Insert& insert, int column, TFieldType type,
                const StoredValue& value) {
    if (value.null) {
        insert.Null(column);
        return;
    }
    // The field type decides which member of the stored value is read, so a new type needs its own
    // case unless its bytes are to be written as text.
    switch (type) {
    case TFieldType::ftBoolean:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        insert.Integer(column, value.integer);
        return;
    case TFieldType::ftFloat:
        insert.Real(column, value.real);
        return;
    case TFieldType::ftDate: {
        const QDate date = QDate::fromJulianDay(value.integer);
        bindMoment(insert, column, &date, nullptr);
        return;
    }
    case TFieldType::ftTime: {
        const QTime time = QTime::fromMSecsSinceStartOfDay(value.msecs);
        bindMoment(insert, column, nullptr, &time);
        return;
    }
    case TFieldType::ftDateTime: {
        const QDate date = QDate::fromJulianDay(value.integer);
        const QTime time = QTime::fromMSecsSinceStartOfDay(value.msecs);
        bindMoment(insert, column, &date, &time);
        return;
    }
    case TFieldType::ftBlob:
        insert.Blob(column, value.bytes);
        return;
    // Strings, memos and other types end here; their bytes are passed on without conversion,
    // whereas bindField encodes its text as UTF-8.
    default:
        insert.Text(column, value.bytes);
    }
}

// A value read through its field, for datasets that keep their rows otherwise. A value
// of a type the field does not name is written as Qt's SQLite driver writes it.
void bindField(EmbeddedDatabase::Insert& insert, int column, const TField& field) {
    const QVariant value = field.Value();
    if (isNullValue(value)) {
        insert.Null(column);
        return;
    }
    // Only types whose written form must follow the field are settled here. The rest, ftSmallint,
    // ftInteger and the text types among them, are decided below by what the variant holds.
    switch (field.DataType()) {
    case TFieldType::ftDate: {
        const QDate date = value.toDate();
        bindMoment(insert, column, &date, nullptr);
        return;
    }
    case TFieldType::ftDateTime: {
        const QDateTime moment = value.toDateTime();
        const QDate date = moment.date();
        const QTime time = moment.time();
        bindMoment(insert, column, &date, &time);
        return;
    }
    case TFieldType::ftTime: {
        const QTime time = value.toTime();
        bindMoment(insert, column, nullptr, &time);
        return;
    }
    case TFieldType::ftBoolean:
        insert.Integer(column, value.toBool() ? 1 : 0);
        return;
    case TFieldType::ftFloat:
        insert.Real(column, value.toDouble());
        return;
    case TFieldType::ftLargeint:
        insert.Integer(column, value.toLongLong());
        return;
    default:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        // A null string becomes NULL, while an empty one is stored as an empty text.
        if (static_cast<const QString*>(value.constData())->isNull()) {
            insert.Null(column);
            return;
        }
        insert.Text(column, static_cast<const QString*>(value.constData())->toUtf8());
        return;
    case QMetaType::QByteArray:
        if (static_cast<const QByteArray*>(value.constData())->isNull()) {
            insert.Null(column);
        } else {
            insert.Blob(column, *static_cast<const QByteArray*>(value.constData()));
        }
        return;
    case QMetaType::Int:
    case QMetaType::Bool:
        insert.Integer(column, value.toInt());
        return;
    case QMetaType::Double:
        insert.Real(column, value.toDouble());
        return;
    // The 64-bit conversion keeps unsigned values beyond the range of int, such as 3000000000.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        insert.Integer(column, value.toLongLong());
        return;
    case QMetaType::QDateTime:
        insert.Text(column, value.toDateTime().toString(Qt::ISODateWithMs).toUtf8());
        return;
    case QMetaType::QTime:
        insert.Text(column, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8());
        return;
    default:
        insert.Text(column, value.toString().toUtf8());
    }
}

// The note is added only when a file was there before; for a new target there is nothing to report
// as unchanged.
QString notModified(const QString& target, bool existed) {
    return existed ? QStringLiteral("\r\n") + ReplacingFile::NotModified(target) : QString();
}

} // namespace

TQAccessExport::TQAccessExport(QObject* owner) : QObject(owner) {}

const QString& TQAccessExport::Filtro() {
    static const QString filter = QStringLiteral(
        "Base de Datos Microsoft Access 2007 - 2013 (*.accdb)|*.accdb|Base de Datos Microsoft "
        "Access 2002-2003 (*.mdb)|*.mdb|Base de Datos SQLite (*.sqlite)|*.sqlite");
    return filter;
}

// An empty result means the type has no column, and tableFields uses it to leave the field out.
// Quoting doubles inner quotes, so a"b becomes "a""b".
QString TQAccessExport::DefinicionColumna(const TField& field, bool quoted) {
    QString name = field.FieldName();
    if (quoted) {
        name = u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    // Each declared type gives the column the affinity its values need: text types
    // keep "007" and " 12 " as they are, numbers stay numbers.
    switch (field.DataType()) {
    // A field CODIGO of size 10 gives CODIGO VARCHAR (10). SQLite does not enforce the length; the
    // "CHAR" in the type is what gives the column text affinity.
    case TFieldType::ftString:
        return name + QStringLiteral(" VARCHAR (") + QString::number(field.Size()) + u')';
    case TFieldType::ftFixedChar:
        return name + QStringLiteral(" CHAR (") + QString::number(field.Size()) + u')';
    case TFieldType::ftSmallint:
        return name + QStringLiteral(" SMALLINT");
    case TFieldType::ftInteger:
        return name + QStringLiteral(" INTEGER");
    case TFieldType::ftLargeint:
        return name + QStringLiteral(" BIGINT");
    case TFieldType::ftBoolean:
        return name + QStringLiteral(" BOOLEAN");
    case TFieldType::ftFloat:
        return name + QStringLiteral(" DOUBLE");
    // DATETIME has numeric affinity in SQLite, but text with dashes and colons does not read as a
    // number and is kept as text.
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
        // SQLite keeps dates as ISO 8601 text; the declared type says what they are.
        return name + QStringLiteral(" DATETIME");
    case TFieldType::ftTime:
        return name + QStringLiteral(" TIME");
    case TFieldType::ftMemo:
        return name + QStringLiteral(" TEXT");
    case TFieldType::ftBlob:
        return name + QStringLiteral(" LONGBINARY");
    default:
        return {};
    }
}

// Without a dataset the statement has neither a table name nor columns. ExportarDataSet runs the
// quoted form, so names with blanks or reserved words are accepted.
QString TQAccessExport::SentenciaTabla(bool quoted) const {
    QStringList definitions;
    if (TDataSet* dataSet = m_dataSet.data()) {
        for (TField* field : tableFields(*dataSet, m_campos.lines())) {
            definitions << DefinicionColumna(*field, quoted);
        }
    }
    QString table = m_dataSet ? m_dataSet->objectName() : QString();
    if (quoted) {
        table = u'"' + table.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    return QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + definitions.join(u',') +
           u')';
}

void TQAccessExport::ExportarDataSet() {
    FileDialogOptions options;
    options.filter = Filtro();
    options.defaultExt = QStringLiteral("accdb");
    const std::optional<QString> chosen = dialogService().saveFile(options);
    // A cancelled dialog and a blank name both end the export without a message.
    if (!chosen || chosen->trimmed().isEmpty()) {
        return;
    }
    Application::instance().ProcessMessages();
    // Read after the pending messages were handled, since a handler may have changed the dataset
    // property.
    TDataSet* dataSet = m_dataSet.data();
    if (!dataSet) {
        throw Exception(QStringLiteral("Propiedad Dataset no ha sido asignada."));
    }
    // The file dialog asked before an existing file was chosen: it is replaced, but only
    // by a whole new database.
    const QString target = chosen->trimmed();
    // Asked before anything is written, because the error note depends on whether the user already
    // had a file there.
    const bool existed = QFileInfo::exists(target);
    // Checked before the wait window and the temporary file are made, so an empty selection leaves
    // nothing to undo.
    if (tableFields(*dataSet, m_campos.lines()).empty()) {
        throw Exception(QStringLiteral("No ha seleccionado campos para exportar: pase al menos un "
                                       "campo a \"Datos Seleccionados\"."));
    }
    auto espera = TFrmEspera::Mostrar(qobject_cast<QWidget*>(parent()),
                                      QStringLiteral("Exportando MS Access, espere por favor."));
    struct BackToFirst {
        TDataSet& dataSet;
        // An exception leaving a destructor would end the program, so a failing First is reported
        // here instead.
        ~BackToFirst() {
            try {
                if (dataSet.Active()) {
                    dataSet.First();
                }
            } catch (const std::exception& e) {
                Application::instance().handleException(e);
            }
        }
    };
    // Declared before the quiet guard: the dataset goes back to its first record once its
    // handlers are given back, as the user left it.
    BackToFirst backToFirst{*dataSet};
    // Lives outside the block below, whose end destroys the database object before Commit moves
    // the file into place.
    ReplacingFile file(target);
    {
        EmbeddedDatabase database(file.temporary());
        // Holds back these three handlers, which moving through the records would otherwise run
        // for each row.
        DataSetQuiet quiet(*dataSet,
                           {&dataSet->OnCalcFields, &dataSet->AfterScroll, &dataSet->BeforeScroll});
        const std::vector<TField*> fields = tableFields(*dataSet, m_campos.lines());
        try {
            database.Exec(SentenciaTabla(true));
            QStringList columns;
            for (TField* field : fields) {
                columns << field->FieldName();
            }
            // One transaction covers all rows. Without it SQLite would commit each insert
            // separately, which is far slower on large datasets.
            database.Begin();
            EmbeddedDatabase::Insert insert(database, dataSet->objectName(), columns);
            dataSet->First();
            MessagePump pump;
            StoredFieldReader stored(*dataSet, fields);
            // The loop ends both after the last record and when the reader stops being available,
            // so availability is tested again afterwards to tell a full read from a broken one.
            if (stored.available()) {
                // Read as stored: the cursor stays where First left it.
                for (int record = 0; stored.read(record); ++record) {
                    for (std::size_t i = 0; i < fields.size(); ++i) {
                        bindStored(insert, int(i), fields[i]->DataType(), stored.value(i));
                    }
                    insert.Write();
                    // User messages are handled between rows, so the dataset can be closed or
                    // edited while the export runs.
                    pump.Pump();
                }
                // Closed or being edited while the messages went through: what was read
                // is not the whole dataset.
                if (!stored.available()) {
                    throw Exception(QStringLiteral("Los datos cambiaron durante la exportación."));
                }
            } else {
                // Here the cursor itself moves, which is why the dataset is sent back to its first
                // record at the end.
                while (!dataSet->Eof()) {
                    for (std::size_t i = 0; i < fields.size(); ++i) {
                        bindField(insert, int(i), *fields[i]);
                    }
                    insert.Write();
                    pump.Pump();
                    dataSet->Next();
                }
            }
            // Rows the insert still holds must be written before the commit, or they would fall
            // outside the transaction.
            insert.Flush();
            database.Commit();
        } catch (const std::exception&) {
            rethrowWithContext({}, notModified(target, existed));
        }
    }
    // Replacing the file has its own handler because it can fail after the database was completed,
    // for instance when the target is open elsewhere.
    try {
        file.Commit();
    } catch (const std::exception&) {
        rethrowWithContext({}, notModified(target, existed));
    }
    // Set only after full success, so a failed or cancelled export keeps the name of the last good
    // file.
    m_lastFile = target;
}

} // namespace tarvik
