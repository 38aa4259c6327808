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
#include <vector>

namespace tarvik {

namespace {

const QDateTime kDayZero(QDate(1899, 12, 30), QTime(0, 0));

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

QVariant storedValue(const TField& field) {
    const QVariant value = field.Value();
    if (isNullValue(value)) {
        return QVariant(); // a null number stays empty, never 0
    }
    switch (field.DataType()) {
    case TFieldType::ftDate: {
        const QDate date = value.toDate();
        return QDateTime(date, QTime(0, 0)) > kDayZero ? QVariant(date.toString(Qt::ISODate))
                                                       : QVariant();
    }
    case TFieldType::ftDateTime: {
        const QDateTime moment = value.toDateTime();
        return moment > kDayZero ? QVariant(moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                                 : QVariant();
    }
    case TFieldType::ftFloat:
        return value.toDouble();
    default:
        return value;
    }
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
    switch (field.DataType()) {
    case TFieldType::ftString:
        return name + QStringLiteral(" VARCHAR (") + QString::number(field.Size()) + u')';
    case TFieldType::ftSmallint:
        return name + QStringLiteral(" SMALLINT");
    case TFieldType::ftInteger:
        return name + QStringLiteral(" INTEGER");
    case TFieldType::ftFloat:
        return name + QStringLiteral(" DOUBLE");
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
        // SQLite keeps dates as ISO 8601 text; the declared type says what they are.
        return name + QStringLiteral(" DATETIME");
    case TFieldType::ftMemo:
        return name + QStringLiteral(" MEMO");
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
    const QString target = chosen->trimmed();
    if (QFileInfo::exists(target)) {
        throw Exception(QStringLiteral("No se puede crear la base de datos: el archivo %1 ya "
                                       "existe.")
                            .arg(QDir::toNativeSeparators(target)));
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
        } catch (const std::exception& e) {
            throw Exception(QString::fromUtf8(e.what()));
        }
    }
    file.Commit(false);
    m_lastFile = target;
}

} // namespace tarvik
