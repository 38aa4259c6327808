/*
 * Records deletes and edits of a watched dataset in GN_LOGBO from inside its Before events.
 * SetDataSet classifies the dataset, creates a log dataset for the client dataset kinds and chains
 * three handlers. BeforeEdit takes a snapshot of the field texts, which BeforePost later compares
 * with the current ones. Deletes and edit posts both go through prepareWrite, collect their lines
 * and the employee, and end in WriteLogRecord. The table name and key fields are remembered
 * between writes until another dataset is set.
 */
#include "TQDatasetLog.h"

#include "SClientDataSet.h"
#include "SQuery.h"

#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "platform/core/SystemInfo.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SqlScanner.h"

#include <QTimer>

namespace tarvik {

namespace {

// The condition is false for every row, so opening the log dataset fetches the columns without
// loading audit history.
const QString kLogCommand = QStringLiteral("SELECT * FROM GN_LOGBO WHERE 1 = 0");
const QString kModifiableQuery =
    QStringLiteral("La consulta para las pistas de Auditoría debe ser modificable y de una sola "
                   "tabla");
// Columns of GN_LOGBO in table order; the row is written by position.
constexpr int kLogColumns = 8;

// Qt reports the class name with its namespace: in "tarvik::SQuery" the last colons are at 6, so
// the text from 8 on, "SQuery", is returned.
QString bareClassName(const QObject* object) {
    const QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

} // namespace

TQDatasetLog::TQDatasetLog(QObject* owner) : QObject(owner), FTimer(new QTimer(this)) {
    // One tick a minute, but the timer is started by the first successful write, not here.
    FTimer->setInterval(60000);
    connect(FTimer, &QTimer::timeout, this, &TQDatasetLog::IdleTimerTick);
}

TQDatasetLog::~TQDatasetLog() {
    // The chained handlers capture this logger, so they must leave a living dataset before the
    // logger goes.
    unhook();
}

void TQDatasetLog::unhook() {
    // A dataset destroyed before us took its events with it: there is nothing to
    // give back, and touching them would read freed memory.
    const bool gone = FDataSet.isNull();
    for (EventHook<TDataSet*>* hook :
         {&FDatasetBeforeDelete, &FDatasetBeforeEdit, &FDatasetBeforePost}) {
        if (gone) {
            hook->release();
        } else {
            hook->reset();
        }
    }
}

void TQDatasetLog::SetDataSet(TDataSet* dataSet) {
    // Must come before FDataSet changes: unhook uses that pointer to tell whether the old dataset
    // still exists.
    unhook();
    FCds.reset();
    FDataSet = dataSet;
    // What was learnt about the previous dataset does not hold for this one.
    FTableName.clear();
    FFieldsPrimaryKey.clear();
    FFieldsPrimaryKeyVerified = false;
    FFieldsValuesBeforeEdit.clear();

    if (dataSet == nullptr) {
        m_kind = Kind::None;
        return;
    }
    // The derived class is tested first. A SClientDataSet also passes the TClientDataSet test
    // below, and would then have its table name read from the SQL text instead of SMainTable.
    if (qobject_cast<SClientDataSet*>(dataSet)) {
        m_kind = Kind::ServerClientDataSet;
        auto log = std::make_unique<SClientDataSet>();
        log->setObjectName(QStringLiteral("CdsGnLogbo"));
        log->SetCommandText(kLogCommand);
        log->setAutoApply(true);
        FCds = std::move(log);
    } else if (qobject_cast<TClientDataSet*>(dataSet)) {
        m_kind = Kind::ClientDataSet;
        FCds = std::make_unique<TClientDataSet>();
        FCds->setObjectName(QStringLiteral("CdsGnLogbo"));
        FCds->SetCommandText(kLogCommand);
    } else if (qobject_cast<SQuery*>(static_cast<QObject*>(dataSet))) {
        // The query stand-in runs no statement, so it gets no log dataset to write into.
        m_kind = Kind::Query;
    } else {
        // An unsupported dataset is accepted and hooked all the same; the exception comes from
        // PrepareLogDataSet at its first logged delete or edit post.
        m_kind = Kind::Other;
    }

    // In all three events the earlier handler runs first. Values it changes are therefore seen by
    // the logger, and if it refuses the operation by throwing, no row is written.
    FDatasetBeforeDelete.hook(dataSet->BeforeDelete, [this](const auto& previous, TDataSet* d) {
        if (previous) {
            previous(d);
        }
        DoBeforeDelete(d);
    });
    FDatasetBeforeEdit.hook(dataSet->BeforeEdit, [this](const auto& previous, TDataSet* d) {
        if (previous) {
            previous(d);
        }
        DoBeforeEdit(d);
    });
    FDatasetBeforePost.hook(dataSet->BeforePost, [this](const auto& previous, TDataSet* d) {
        if (previous) {
            previous(d);
        }
        DoBeforePost(d);
    });
}

void TQDatasetLog::DoBeforeDelete(TDataSet* dataSet) {
    if (!FEnabled) {
        return;
    }
    prepareWrite();
    // Zero is what the row carries when there is no COD_EMPL field; without the reset an employee
    // from an earlier row would remain.
    FEmpleado = 0;
    TStringList lines;
    for (TField* field : dataSet->Fields()) {
        if (field->isDataField()) {
            lines.Add(field->DisplayName() + QStringLiteral(" = ") + field->Text());
        }
        if (field->FieldName().toUpper() == u"COD_EMPL") {
            FEmpleado = field->AsFloat();
        }
    }
    WriteLogRecord(QStringLiteral("D"), lines.Text());
}

void TQDatasetLog::DoBeforeEdit(TDataSet* dataSet) {
    if (!FEnabled) {
        return;
    }
    // Fields of every sort are stored, because DoBeforePost finds the old value by position;
    // leaving one out would shift all those after it.
    FFieldsValuesBeforeEdit.clear();
    for (const TField* field : dataSet->Fields()) {
        FFieldsValuesBeforeEdit.append(field->Text());
    }
}

void TQDatasetLog::DoBeforePost(TDataSet* dataSet) {
    // Posting a newly inserted record is not in dsEdit state, so it leaves no audit row.
    if (!FEnabled || dataSet->State() != TDataSetState::dsEdit) {
        return;
    }
    prepareWrite();
    ResolveKeyFields(dataSet);
    FEmpleado = 0;
    const QString alwaysReported = FFieldsToReportOnEdit.toUpper();
    TStringList lines;
    const QList<TField*>& fields = dataSet->Fields();
    for (int i = 0; i < fields.size(); ++i) {
        const TField* field = fields[i];
        if (!field->isDataField()) {
            continue;
        }
        const QString name = field->FieldName().toUpper();
        const QString before = FFieldsValuesBeforeEdit.value(i);
        const QString now = field->Text();
        // Key fields and the always reported ones are listed even when unchanged, so the row can
        // show which record was edited. A field shown as Nombre going from ANA to EVA gives
        // "Nombre: Anterior = ANA, Actual = EVA".
        if (before != now || FFieldsPrimaryKey.contains(name) || alwaysReported.contains(name)) {
            lines.Add(field->DisplayName() + QStringLiteral(": Anterior = ") + before +
                      QStringLiteral(", Actual = ") + now);
        }
        if (name == u"COD_EMPL") {
            FEmpleado = field->AsFloat();
        }
    }
    // The row is written even when no line was collected.
    WriteLogRecord(QStringLiteral("E"), lines.Text());
}

void TQDatasetLog::prepareWrite() {
    // Goes first because it rejects unsupported kinds, which ResolveTableName lets pass without a
    // name.
    PrepareLogDataSet();
    ResolveTableName();
    CheckUser();
    ReadClientIdentity();
}

void TQDatasetLog::PrepareLogDataSet() {
    switch (m_kind) {
    case Kind::ServerClientDataSet:
    case Kind::ClientDataSet:
        // Left open by the last write; the provider is set only on a closed dataset.
        FCds->Close();
        FCds->setProviderName(QStringLiteral("DtsPTemporal"));
        // Taken again at each write, so the log row follows the watched dataset to whatever server
        // it uses now.
        FCds->setRemoteServer(static_cast<TClientDataSet*>(FDataSet.data())->RemoteServer());
        return;
    case Kind::Query:
        return;
    case Kind::None:
    case Kind::Other:
        break;
    }
    throw Exception(QStringLiteral("El componente ") + bareClassName(FDataSet.data()) +
                    QStringLiteral(" no tiene programación"));
}

void TQDatasetLog::ResolveTableName() {
    // Once found, the name is kept: a later change of SMainTable or of the command text has no
    // effect until SetDataSet is called again.
    if (!FTableName.isEmpty()) {
        return;
    }
    switch (m_kind) {
    case Kind::ServerClientDataSet: {
        const auto* cds = static_cast<SClientDataSet*>(FDataSet.data());
        if (cds->ReadOnly()) {
            throw Exception(kModifiableQuery);
        }
        const QString table = cds->SMainTable().trimmed();
        if (table.isEmpty()) {
            throw Exception(QStringLiteral("La consulta no tiene asignada la tabla principal"));
        }
        FTableName = table;
        return;
    }
    case Kind::ClientDataSet: {
        const auto* cds = static_cast<TClientDataSet*>(FDataSet.data());
        if (cds->ReadOnly()) {
            throw Exception(kModifiableQuery);
        }
        // Table names are eight characters: the ten after FROM hold one between blanks.
        const QString text = cds->CommandText().toUpper();
        // In "SELECT * FROM GN_LOGBO WHERE" FROM starts at 9, so the ten characters from 13 are
        // the name with a blank on each side, and trimming leaves GN_LOGBO. Without a top-level
        // FROM the name stays empty and the search is repeated at the next write.
        const qsizetype from = indexOfSqlWord(text, u"FROM", 0, SqlDepth::TopLevel);
        FTableName = from < 0 ? QString() : text.mid(from + 4, 10).trimmed();
        return;
    }
    case Kind::Query: {
        // The stand-in keeps no update options, so it counts as the live, writable
        // query a query component is by default.
        const auto* query = qobject_cast<SQuery*>(static_cast<QObject*>(FDataSet.data()));
        const QString table = query->SMainTable.trimmed();
        if (table.isEmpty()) {
            throw Exception(
                QStringLiteral("QDataSetLog: La consulta no tiene asignada la tabla principal"));
        }
        FTableName = table;
        return;
    }
    case Kind::None:
    case Kind::Other:
        return;
    }
}

void TQDatasetLog::CheckUser() const {
    if (FUsuario.isEmpty()) {
        throw Exception(
            QStringLiteral("No se ha asignado el campo usuario para las pistas de Auditoria"));
    }
}

void TQDatasetLog::ReadClientIdentity() {
    FNmbMachine = SystemInfo::computerName();
    // Several IPv4 addresses share the one column, each on its own line.
    FDipMachine = SystemInfo::localIPv4Addresses().join(QLatin1String("\r\n")).trimmed();
}

void TQDatasetLog::ResolveKeyFields(const TDataSet* dataSet) {
    if (FFieldsPrimaryKeyVerified) {
        return;
    }
    FFieldsPrimaryKey.clear();
    const TIndexDefs& indexes = dataSet->IndexDefs();
    for (int i = 0; i < indexes.Count(); ++i) {
        const TIndexOptions options = indexes[i].Options();
        // The first primary or unique index in list order wins, so a unique one listed earlier is
        // taken before the primary one. Its fields are put in upper case to match the names
        // DoBeforePost compares.
        if (options.testFlag(TIndexOption::ixPrimary) || options.testFlag(TIndexOption::ixUnique)) {
            FFieldsPrimaryKey = indexes[i].Fields().toUpper();
            break;
        }
    }
    // Set even when no such index exists, so the search is made once per dataset.
    FFieldsPrimaryKeyVerified = true;
}

// Client datasets are stamped with the time the application server returns, so rows from computers
// with differing clocks stay comparable. Without a server there is no time and the write fails.
QDateTime TQDatasetLog::logTime() const {
    if (m_kind == Kind::Query) {
        return Clock::now();
    }
    TCustomRemoteServer* remote = static_cast<TClientDataSet*>(FDataSet.data())->RemoteServer();
    IAppServer* server = remote ? remote->GetServer() : nullptr;
    if (server == nullptr) {
        throw EDatabaseError(QStringLiteral("No se ha asignado el servidor remoto"));
    }
    QVariantList args;
    return server->invoke(QStringLiteral("BuscarFechaServidor"), args).toDateTime();
}

void TQDatasetLog::WriteLogRecord(const QString& type, const QString& text) {
    // Only the two client dataset kinds get an FCds; a Query passes the preparation but is refused
    // here.
    if (!FCds) {
        throw Exception(QStringLiteral("El componente ") + bareClassName(FDataSet.data()) +
                        QStringLiteral(" no tiene programación"));
    }
    const QDateTime when = logTime();
    FCds->Close();
    FCds->Open();
    const QList<TField*>& columns = FCds->Fields();
    // Checked before appending, because the loop below indexes the columns by position. Further
    // columns are allowed and left unset.
    if (columns.size() < kLogColumns) {
        throw EDatabaseError(
            QStringLiteral("La tabla GN_LOGBO no tiene las columnas de las pistas de Auditoría"));
    }
    FCds->Append();
    // The order is that of the table's columns. Moving an entry puts values in the wrong columns,
    // possibly without any error.
    const QVariantList values{type, FUsuario,    when,        FTableName,
                              text, FDipMachine, FNmbMachine, FEmpleado};
    for (int i = 0; i < kLogColumns; ++i) {
        columns[i]->setValue(values[i]);
    }
    // With AutoApply the row already leaves here; a plain client dataset sends it through
    // ApplyUpdates below, where -1 sets no limit on errors. The ChangeCount test catches a row
    // still pending in either case.
    FCds->Post();
    // A row the server refused is an audit record lost: the user's change must not
    // go through without it.
    if (FCds->ApplyUpdates(-1) > 0 || FCds->ChangeCount() > 0) {
        throw EDatabaseError(
            QStringLiteral("No se pudo registrar la pista de Auditoría en GN_LOGBO"));
    }
    // Local time, not the server's, since IdleTimerTick measures against the local clock.
    FLastTimePosted = Clock::now();
    if (!FTimer->isActive()) {
        FTimer->start();
    }
}

void TQDatasetLog::IdleTimerTick() {
    // With the default 60000, a last write 90 seconds ago stops the timer and one 30 seconds ago
    // keeps it running. The next write starts it again.
    if (FLastTimePosted.msecsTo(Clock::now()) > FCloseTime) {
        FTimer->stop();
    }
}

} // namespace tarvik
