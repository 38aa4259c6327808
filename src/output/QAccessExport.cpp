#include "QAccessExport.h"

#include "DataSetQuiet.h"
#include "MessagePump.h"
#include "framework/dialogs/FrmEspera.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/office/EmbeddedDatabase.h"
#include "platform/office/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tarvik {

namespace {

// Data fields named in the list whose type has a column, in list order.
std::vector<TField*> tableFields(TDataSet& dataSet, const QStringList& names) {
    std::vector<TField*> fields;
    for (const QString& name : names) {
        TField* field = dataSet.FindField(name);
        if (field && field->isDataField() && !TQAccessExport::DefinicionColumna(*field).isEmpty()) {
            fields.push_back(field);
        }
    }
    return fields;
}

// The value as the database keeps it: dates and times as ISO 8601 text (any date,
// also before 1900), booleans as 1 and 0, everything else as it is.
// Fixed-width ISO 8601 fields, written as QDate::toString("yyyy-MM-dd") and
// QTime::toString("HH:mm:ss[.zzz]") write them without parsing a pattern per value;
// years of other widths and invalid values are left to Qt.
// Appends fixed-width numbers with a separator between them.
void appendFields(QString& out, std::initializer_list<std::pair<int, int>> fields,
                  char16_t separator) {
    bool first = true;
    for (auto [value, width] : fields) {
        if (!first) {
            out += QChar(separator);
        }
        first = false;
        char16_t digits[4];
        for (int i = width - 1; i >= 0; --i) {
            digits[i] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        out.append(reinterpret_cast<const QChar*>(digits), width);
    }
}

QString dateText(const QDate& date) {
    if (!date.isValid() || date.year() < 1000 || date.year() > 9999) {
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    QString text;
    text.reserve(23);
    appendFields(text, {{date.year(), 4}, {date.month(), 2}, {date.day(), 2}}, u'-');
    return text;
}

QString timeText(const QTime& time) {
    if (!time.isValid()) {
        return time.toString(QStringLiteral("HH:mm:ss"));
    }
    QString text;
    text.reserve(12);
    appendFields(text, {{time.hour(), 2}, {time.minute(), 2}, {time.second(), 2}}, u':');
    if (time.msec() != 0) {
        text += u'.';
        appendFields(text, {{time.msec(), 3}}, u'.');
    }
    return text;
}

QVariant storedValue(const TField& field) {
    const QVariant value = field.Value();
    if (isNullValue(value)) {
        return QVariant(); // a null number stays empty, never 0
    }
    switch (field.DataType()) {
    case TFieldType::ftDate:
        return dateText(value.toDate());
    case TFieldType::ftDateTime: {
        const QDateTime moment = value.toDateTime();
        QString text = dateText(moment.date());
        text += u'T';
        text += timeText(moment.time());
        return text;
    }
    case TFieldType::ftTime:
        return timeText(value.toTime());
    case TFieldType::ftBoolean:
        return value.toBool() ? 1 : 0;
    case TFieldType::ftFloat:
        return value.toDouble();
    case TFieldType::ftLargeint:
        return value.toLongLong();
    default:
        return value;
    }
}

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

QString TQAccessExport::DefinicionColumna(const TField& field, bool quoted) {
    QString name = field.FieldName();
    if (quoted) {
        name = u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    // Each declared type gives the column the affinity its values need: text types
    // keep "007" and " 12 " as they are, numbers stay numbers.
    switch (field.DataType()) {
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
    if (!chosen || chosen->trimmed().isEmpty()) {
        return;
    }
    Application::instance().ProcessMessages();
    TDataSet* dataSet = m_dataSet.data();
    if (!dataSet) {
        throw Exception(QStringLiteral("Propiedad Dataset no ha sido asignada."));
    }
    // The file dialog asked before an existing file was chosen: it is replaced, but only
    // by a whole new database.
    const QString target = chosen->trimmed();
    const bool existed = QFileInfo::exists(target);
    if (tableFields(*dataSet, m_campos.lines()).empty()) {
        throw Exception(QStringLiteral("No ha seleccionado campos para exportar: pase al menos un "
                                       "campo a \"Datos Seleccionados\"."));
    }
    auto espera = TFrmEspera::Mostrar(qobject_cast<QWidget*>(parent()),
                                      QStringLiteral("Exportando MS Access, espere por favor."));
    struct BackToFirst {
        TDataSet& dataSet;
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
    ReplacingFile file(target);
    {
        EmbeddedDatabase database(file.temporary());
        DataSetQuiet quiet(*dataSet,
                           {&dataSet->OnCalcFields, &dataSet->AfterScroll, &dataSet->BeforeScroll});
        const std::vector<TField*> fields = tableFields(*dataSet, m_campos.lines());
        try {
            database.Exec(SentenciaTabla(true));
            QStringList columns;
            for (TField* field : fields) {
                columns << field->FieldName();
            }
            database.Begin();
            EmbeddedDatabase::Insert insert(database, dataSet->objectName(), columns);
            dataSet->First();
            MessagePump pump;
            while (!dataSet->Eof()) {
                QVariantList values;
                values.reserve(qsizetype(fields.size()));
                for (TField* field : fields) {
                    values << storedValue(*field);
                }
                insert.Row(values);
                pump.Pump();
                dataSet->Next();
            }
            database.Commit();
        } catch (const std::exception&) {
            rethrowWithContext({}, notModified(target, existed));
        }
    }
    try {
        file.Commit();
    } catch (const std::exception&) {
        rethrowWithContext({}, notModified(target, existed));
    }
    m_lastFile = target;
}

} // namespace tarvik
