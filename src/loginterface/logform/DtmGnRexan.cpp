/*
 * Sets up the two datasets behind the log form: the read-only log and the web-service settings of
 * one company. The constructor names each dataset, ties it to its provider and then creates its
 * persistent fields from a table through addField. Nothing is opened here; the form first supplies
 * the connection through setRemoteServer and, for the settings, the parameter values. The report
 * is built last, when both datasets have their fields.
 */
#include "DtmGnRexan.h"

#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "loginterface/logform/LogQuery.h"
#include "platform/db/Field.h"

namespace tarvik {

namespace {

// One table row per persistent field. The size is given for the string and fixed-character types
// and is 0 for the others.
struct FieldSpec {
    const char* name;
    TFieldType type;
    int size;
    bool required;
    const char* label; // null: no label of its own
};

// Persistent fields are named after their dataset and column, as stored forms name them.
TField* addField(SClientDataSet* dataSet, const FieldSpec& spec) {
    const QString name = QString::fromLatin1(spec.name);
    // The object name joins dataset and column, for example SClntDtStGnRexanACT_USUA. The dataset
    // therefore needs its own object name before its fields are added, or they would carry the
    // bare column name.
    auto* field = new TField(dataSet, name, spec.type, spec.size, TFieldKind::fkData,
                             dataSet->objectName() + name);
    field->setRequired(spec.required);
    // Labels are read as UTF-8 because they hold accented letters, as in "Operación"; the column
    // names are plain ASCII.
    if (spec.label) {
        field->setDisplayLabel(QString::fromUtf8(spec.label));
    }
    return field;
}

} // namespace

TDtmGnRexan::TDtmGnRexan(QObject* owner) : TDataModule(owner) {
    setObjectName(QStringLiteral("DtmGnRexan"));

    // Both datasets get the module as their owner, so the public pointers are for use and not for
    // deletion by the form.
    SClntDtStGnRexan = new SClientDataSet(this);
    SClntDtStGnRexan->setObjectName(QStringLiteral("SClntDtStGnRexan"));
    SClntDtStGnRexan->setProviderName(QStringLiteral("SPrvdrGnRexan"));
    SClntDtStGnRexan->setReadOnly(true);
    SClntDtStGnRexan->setSMainTable(QStringLiteral("GN_REXAN"));
    SClntDtStGnRexan->setCompany(0);
    SClntDtStGnRexan->setSAuditFields(false);
    // The query text is set before the fields are built; the columns listed in buildRexanFields
    // have to match what it selects.
    SClntDtStGnRexan->SetCommandText(logQueryText());
    buildRexanFields();

    SClntDtStGnWebse = new SClientDataSet(this);
    SClntDtStGnWebse->setObjectName(QStringLiteral("SClntDtStGnWebse"));
    SClntDtStGnWebse->setProviderName(QStringLiteral("SPrvdrGnWebse"));
    // The parameters are created once, with their types, so that the form can look them up by name
    // and assign values before each opening.
    SClntDtStGnWebse->Params().CreateParam(TFieldType::ftSmallint, QStringLiteral("P_COD_EMPR"));
    SClntDtStGnWebse->Params().CreateParam(TFieldType::ftString, QStringLiteral("P_TIP_SERV"));
    buildWebseFields();
    buildLogReport();
}

// Both datasets share one connection, and the form calls this in its constructor, ahead of any
// opening.
void TDtmGnRexan::setRemoteServer(SDCOMConnection* connection) {
    SClntDtStGnRexan->setRemoteServer(connection);
    SClntDtStGnWebse->setRemoteServer(connection);
}

// The names here are also used as text elsewhere: the form's grid columns, edits and document
// lookup refer to them. Renaming one means changing those places too.
void TDtmGnRexan::buildRexanFields() {
    using enum TFieldType;
    static const FieldSpec fields[] = {
        {"ACT_USUA", ftString, 8, true, "Usuario"},
        {"ACT_HORA", ftDateTime, 0, true, "Hora"},
        {"ACT_ESTA", ftString, 1, true, "Operación"},
        {"COD_EMPR", ftSmallint, 0, true, "Empresa"},
        {"CAS_CONT", ftInteger, 0, false, "Secuencial Flujo"},
        {"ADJ_GUID", ftString, 36, false, "Identificador Archivo"},
        {"RMT_LOGE", ftInteger, 0, true, "Secuencial"},
        {"COD_RETO", ftInteger, 0, true, "Codigo Retorno"},
        {"MEN_RETO", ftMemo, 0, true, "Mensaje Retorno"},
        {"RAD_DOCU", ftFloat, 0, false, "Radicado"},
        {"EXP_DOCU", ftString, 20, false, "Expediente"},
        {"IDE_DOCU", ftString, 30, false, "Identificador Documento"},
        {"IDE_UPFL", ftFloat, 0, false, "Identificación"},
        {"TIP_DOCU", ftInteger, 0, false, "Tipo Documento"},
        {"SER_ZELN", ftInteger, 0, false, "Serie Zelna"},
        {"SUB_ZELN", ftInteger, 0, false, "SubSerie Zelna"},
        {"DEP_ZELN", ftInteger, 0, false, "Deependencia Zelna"},
        {"CON_ZELN", ftInteger, 0, false, "Continente Zelna"},
        {"PAI_ZELN", ftInteger, 0, false, "Pais Zelna"},
        {"DTO_ZELN", ftInteger, 0, false, "Dpto Zelna"},
        {"MPI_ZELN", ftInteger, 0, false, "Municipio Zelna"},
        {"COD_USUA", ftFixedChar, 8, false, "Usuario Interface"},
        {"NOM_FILE", ftString, 100, false, "Archivo Original"},
        {"FEC_TRAN", ftDateTime, 0, false, "Fecha Transacción"},
    };
    // The table order is the order in which the fields are created.
    for (const FieldSpec& spec : fields) {
        TField* field = addField(SClntDtStGnRexan, spec);
        // The identifier is computed by the query (a cast), so it cannot be written back.
        if (field->FieldName() == u"IDE_DOCU") {
            field->setReadOnly(true);
        }
    }
}

// No row has a label, so addField leaves the display label alone. The form's address lookup reads
// WES_URLU from this set; its parameters choose the company and the service type.
void TDtmGnRexan::buildWebseFields() {
    using enum TFieldType;
    static const FieldSpec fields[] = {
        {"ACT_USUA", ftString, 8, false, nullptr},
        {"ACT_HORA", ftDateTime, 0, false, nullptr},
        {"ACT_ESTA", ftString, 1, false, nullptr},
        {"COD_EMPR", ftSmallint, 0, false, nullptr},
        {"TIP_SERV", ftFixedChar, 1, false, nullptr},
        {"WES_WSDL", ftFixedChar, 100, false, nullptr},
        {"WES_URLU", ftString, 255, false, nullptr},
        {"WES_SERV", ftString, 100, false, nullptr},
        {"WES_PEUR", ftFixedChar, 100, false, nullptr},
        {"BDE_SERV", ftString, 50, false, nullptr},
        {"BDE_NOBD", ftString, 50, false, nullptr},
        {"BDE_USER", ftString, 50, false, nullptr},
        {"BDE_PASS", ftString, 50, false, nullptr},
        {"BDE_MOTO", ftFixedChar, 1, false, nullptr},
        {"CAS_CONT", ftInteger, 0, false, nullptr},
        {"EMP_CODA", ftString, 32, false, nullptr},
        {"MAN_CONT", ftFixedChar, 1, false, nullptr},
        {"MAN_PROX", ftFixedChar, 1, false, nullptr},
        {"RUT_CONT", ftString, 255, false, nullptr},
        {"DIR_PROX", ftString, 255, false, nullptr},
    };
    for (const FieldSpec& spec : fields) {
        addField(SClntDtStGnWebse, spec);
    }
}

} // namespace tarvik
