// Group delete and group update of the master form: record by record through the
// main dataset (its audit trail logs each record), or by one statement that the
// server runs (one GN_LOGBO row for the whole statement).
#include "FormaMaestro.h"

#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "framework/SessionState.h"
#include "master/GnUpdate.h"
#include "master/SentenciasGrupo.h"
#include "notes/TQNotas.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"

#include <QPointer>

namespace tarvik {

namespace {

const QString kSinPermisoBorrado = QStringLiteral("Usuario No Tiene Permiso De Borrado");
const QString kSinPermisoActualizacion =
    QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo");
const QString kUnaTabla = QStringLiteral("La consulta principal debe ser de una única tabla.");

// Gives the text the user sees for a caught error. The project's Exception holds its message as a
// QString and is read directly; other standard exceptions offer just the bytes of what(), which
// are taken as UTF-8.
QString exceptionText(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return own->message();
    }
    return QString::fromUtf8(e.what());
}

// The main query's parameter values travel as the last item, [name, value] pairs.
QVariantList withParameters(QVariantList items, const ParamList& params) {
    // With no parameters the list keeps its length, so the server gets one item for a delete and
    // four for an update. With P_COD = 5, a delete becomes {statement, [[P_COD, 5]]}: the pairs
    // are one nested item, never spread over several.
    if (!params.isEmpty()) {
        QVariantList pairs;
        for (const ParamValue& p : params) {
            pairs.append(QVariant(QVariantList{p.name, p.value}));
        }
        items.append(QVariant(pairs));
    }
    return items;
}

// Refused rows of the log dataset become an exception instead of a dialog.
class ReconcileAsError {
public:
    // The handler holds the dataset by reference, so the dataset must outlive this object. It
    // passes each refusal to TarvikReconcileError and ignores the hook's first argument.
    explicit ReconcileAsError(SClientDataSet& dataSet)
        : m_hook(dataSet.OnReconcileError,
                 [&dataSet](const auto&, TClientDataSet* d, const EReconcileError& e,
                            TUpdateKind kind, TReconcileAction& action) {
                     dataSet.TarvikReconcileError(d, e, kind, action);
                 }) {}

private:
    EventHook<TClientDataSet*, const EReconcileError&, TUpdateKind, TReconcileAction&> m_hook;
};

// A dataset the form shows read-only (the log) is read-only to editing, not to a group
// command the user has the right to run: that right was checked, and the server checks
// it again for every record.
class WritableForGroup {
public:
    // Does nothing for a null pointer, for a dataset that is not a TClientDataSet or for one that
    // is already writable. m_lifted records that the flag was changed here, so a dataset that was
    // writable before the command stays writable after it.
    explicit WritableForGroup(TDataSet* data) : m_data(qobject_cast<TClientDataSet*>(data)) {
        if (m_data && m_data->ReadOnly()) {
            m_data->setReadOnly(false);
            m_lifted = true;
        }
    }
    // Runs on normal exit and on an exception alike. The QPointer turns null if the dataset is
    // destroyed meanwhile, and then nothing is restored.
    ~WritableForGroup() {
        if (m_data && m_lifted) {
            m_data->setReadOnly(true);
        }
    }
    // A copy would put the read-only flag back when it died, while the group command was still
    // writing.
    WritableForGroup(const WritableForGroup&) = delete;
    WritableForGroup& operator=(const WritableForGroup&) = delete;

private:
    QPointer<TClientDataSet> m_data;
    bool m_lifted = false;
};

} // namespace

QString TfrmFormaMaestro::tituloMensajes() const {
    return NotasTarvik->TituloForma();
}

TClientDataSet* TfrmFormaMaestro::datasetGrupo() const {
    return qobject_cast<TClientDataSet*>(dtsFrm->DataSet());
}

// Runs one statement through the server's EjecutarSQL and returns its result code; both callers
// take 1 as failure. Whatever the message held before is overwritten, also on success.
int TfrmFormaMaestro::EjecutarSentenciaGrupo(const QVariantList& items, QString& message) {
    // The third argument is an empty slot that is read back after the call as the server's
    // message, so its position must stay at index 2.
    QVariantList args{QVariant(items), QVariant(), QString()};
    const int result = invokeServer(QStringLiteral("EjecutarSQL"), args).toInt();
    message = args.value(2).toString();
    return result;
}

// Appends two lines, the DELETE keyword and the second item of the generated statement. value(1)
// yields an empty string when that item does not exist, so a missing dataset leaves the keyword
// alone instead of failing on the index.
void TfrmFormaMaestro::GenerarSqlBorrado(TStrings& lines) {
    lines.Add(QStringLiteral(" DELETE "));
    const TClientDataSet* data = datasetGrupo();
    const QStringList statement =
        SentenciasGrupo::GenerarSqlBorrado(data ? data->CommandText() : QString());
    lines.Add(statement.value(1));
}

bool TfrmFormaMaestro::EsConsultaUnaTabla() const {
    const TClientDataSet* data = datasetGrupo();
    return data && SentenciasGrupo::EsConsultaUnaTabla(data->CommandText());
}

void TfrmFormaMaestro::LogRegistro1Click(QObject*) {
    if (session().gStPermBorrar == u"N") {
        MessageBox(kSinPermisoBorrado, tituloMensajes(), MessageType::Warning, Buttons::OK());
        return;
    }
    if (MessageBox(QStringLiteral("Realmente Desea Borrar Toda La Selección ?"), tituloMensajes(),
                   MessageType::Confirmation, Buttons::OKCancel()) != DialogButton::OK) {
        return;
    }
    TDataSet* data = dtsFrm->DataSet();
    if (!data) {
        return;
    }
    // The guards are released in reverse order: controls are enabled again first, then the
    // read-only flag returns. Both are undone too when Delete throws halfway, while the records
    // deleted by then stay deleted.
    const WritableForGroup writable(data);
    DisableControlsGuard controls(*data);
    // Deleting the last record steps back to the one before, so this ends only when
    // the selection is empty.
    while (!data->IsEmpty()) {
        // The count has to fall on each pass. Three records go 3, 2, 1, 0 and the loop ends; if a
        // Delete returns without an error but leaves 2 at 2, the break stops a loop that would
        // otherwise never end.
        const int before = data->RecordCount();
        data->Delete();
        if (data->RecordCount() >= before) {
            break;
        }
    }
}

void TfrmFormaMaestro::LogGeneral1Click(QObject*) {
    if (session().gStPermBorrar == u"N") {
        MessageBox(kSinPermisoBorrado, tituloMensajes(), MessageType::Warning, Buttons::OK());
        return;
    }
    TStringList lines;
    // The statement is built before the question, so an error in building it appears before the
    // user has confirmed anything.
    GenerarSqlBorrado(lines);
    if (MessageBox(QStringLiteral("Realmente Desea Borrar Toda La Selección?"), tituloMensajes(),
                   MessageType::Confirmation, Buttons::YesNo()) != DialogButton::Yes) {
        return;
    }
    const QString statement = lines.Text().trimmed();
    TClientDataSet* data = datasetGrupo();
    QString message;
    // The same parameter list serves twice: it goes to the server with the statement, and then
    // fills in the values for the log text.
    const ParamList used = SentenciasGrupo::parametrosUsados(statement, data->Params());
    if (EjecutarSentenciaGrupo(withParameters({statement}, used), message) == 1) {
        throw Exception(QStringLiteral("Error al borrar los Registros seleccionados: \r") +
                        message);
    }
    // Reached only when the server did not report failure, so a failed delete leaves no log row.
    // RegistrarLogGrupo turns its own write errors into a warning, and the dataset is then still
    // closed below.
    RegistrarLogGrupo(SentenciasGrupo::SentenciaConValores(lines.Text(), used),
                      QStringLiteral("D"));
    // The server deleted behind the dataset's back, so the rows it holds no longer match the
    // table. Closing drops them.
    data->Close();
}

void TfrmFormaMaestro::LogGeneral2Click(QObject*) {
    if (session().gStPermModificar == u"N") {
        MessageBox(kSinPermisoActualizacion, tituloMensajes(), MessageType::Warning, Buttons::OK());
        return;
    }
    // Checked before the dialog opens. It also returns false when there is no client dataset,
    // which is why data can be used below without a null test.
    if (!EsConsultaUnaTabla()) {
        throw Exception(kUnaTabla);
    }
    TClientDataSet* data = datasetGrupo();
    CursorGuard cursor(Cursor::Default);
    TFrmGnUpdate dialog(this);
    QString statement;
    if (!dialog.FboGn_EstructurarUpdate(Lista, data->CommandText(), statement)) {
        return;
    }
    if (MessageBox(QStringLiteral("Realmente Desea Actualizar Toda La Selección?"),
                   tituloMensajes(), MessageType::Confirmation,
                   Buttons::OKCancel()) != DialogButton::OK) {
        return;
    }
    // Declared outside the try because the handler adds it to the error text. It is still empty if
    // the failure came before the server ran the statement, for instance while asking for its
    // date.
    QString message;
    try {
        QVariantList noArgs;
        const QVariant now = invokeServer(QStringLiteral("BuscarFechaServidor"), noArgs);
        const QString trimmed = statement.trimmed();
        // Values typed for the SET part come first, followed by those the main query's own
        // condition uses.
        ParamList bound = dialog.ParametrosSet();
        bound.append(SentenciasGrupo::parametrosUsados(trimmed, data->Params()));
        const QVariantList items =
            withParameters({trimmed, session().gStUsuario, now, QStringLiteral("M")}, bound);
        if (EjecutarSentenciaGrupo(items, message) == 1) {
            throw Exception(QStringLiteral("Error al actualizar los Registros seleccionados: \r") +
                            message);
        }
        // Added after the call on purpose. The server receives user, date and state by position,
        // as items 1 to 3, whereas the log text needs them by name to show the statement with its
        // values.
        bound.append({{QStringLiteral("PST_COD_USUA"), TFieldType::ftString, session().gStUsuario},
                      {QStringLiteral("PDT_ACT_HORA"), TFieldType::ftDateTime, now},
                      {QStringLiteral("PST_ACT_ESTA"), TFieldType::ftString, QStringLiteral("M")}});
        RegistrarLogGrupo(SentenciasGrupo::SentenciaConValores(statement, bound),
                          QStringLiteral("E"));
    } catch (const std::exception&) {
        rethrowWithContext(QStringLiteral("No fue posible actualizar la selección: ") + message +
                           u'\r');
    }
    data->Close();
}

void TfrmFormaMaestro::LogRegistro2Click(QObject*) {
    if (session().gStPermModificar == u"N") {
        MessageBox(kSinPermisoActualizacion, tituloMensajes(), MessageType::Warning, Buttons::OK());
        return;
    }
    CursorGuard cursor(Cursor::Default);
    TFrmGnUpdate dialog(this);
    QList<TArregloCampos> cambios;
    if (!dialog.FboGn_EstructurarCambios(Lista, cambios)) {
        return;
    }
    if (MessageBox(QStringLiteral("Realmente Desea Actualizar Toda La Selección?"),
                   tituloMensajes(), MessageType::Confirmation,
                   Buttons::OKCancel()) != DialogButton::OK ||
        cambios.isEmpty()) {
        return;
    }
    TDataSet* data = dtsFrm->DataSet();
    if (!data) {
        return;
    }
    Application::instance().ProcessMessages();
    {
        // The inner block ends before the dataset is closed, so the read-only flag and the
        // controls are restored while it is still open.
        const WritableForGroup writable(data);
        DisableControlsGuard controls(*data);
        data->First();
        while (!data->Eof()) {
            data->Edit();
            for (const TArregloCampos& cambio : cambios) {
                TField* field = data->FieldByName(cambio.lStNombCampo.trimmed());
                // A date is read in the session's format, not in the field's own.
                const std::optional<QDateTime> date =
                    cambio.lStTipoCampo == u"D" ? SentenciasGrupo::leerFecha(cambio.lStValoCampo)
                                                : std::nullopt;
                // A value that is not of type D, or a date that leerFecha cannot read, goes to the
                // field as text and is left to the field's own conversion.
                if (date) {
                    field->setValue(*date);
                } else {
                    field->setAsString(cambio.lStValoCampo);
                }
            }
            // Each record is posted before moving on. If one is refused with an exception, the
            // earlier ones stay posted, the later ones are untouched and the closing line is
            // skipped.
            data->Post();
            data->Next();
        }
    }
    data->Close();
}

// Writes one log row with type D for a delete or E for an update. It reuses CdsTemporal, so
// whatever that dataset held is lost. Errors inside the try end in a warning and are not passed
// on.
void TfrmFormaMaestro::RegistrarLogGrupo(const QString& statement, const QString& type) {
    const QString table = SentenciasGrupo::TablaDeSentencia(statement, type);
    try {
        CdsTemporal->Close();
        // The condition is never true, so opening brings the columns without rows and the Append
        // below works on an empty set.
        CdsTemporal->SetCommandText(QStringLiteral(
            "SELECT LOG_TIPO,LOG_USUA,LOG_FECH,LOG_TABL,LOG_REGI FROM GN_LOGBO WHERE 1 = 0"));
        CdsTemporal->Open();
        QVariantList noArgs;
        const QVariant now =
            DCOMCnction->AppServer()->invoke(QStringLiteral("BuscarFechaServidor"), noArgs);
        ReconcileAsError refusals(*CdsTemporal);
        CdsTemporal->Append();
        CdsTemporal->FieldByName(QStringLiteral("LOG_TIPO"))->setAsString(type);
        CdsTemporal->FieldByName(QStringLiteral("LOG_USUA"))->setAsString(session().gStUsuario);
        CdsTemporal->FieldByName(QStringLiteral("LOG_FECH"))->setValue(now);
        CdsTemporal->FieldByName(QStringLiteral("LOG_TABL"))->setAsString(table);
        TField* regi = CdsTemporal->FieldByName(QStringLiteral("LOG_REGI"));
        // A statement longer than the column is cut to its size: with a size of 2000, a text of
        // 2500 characters keeps its first 2000. A size of 0 is taken as no limit.
        regi->setAsString(regi->Size() > 0 ? statement.left(regi->Size()) : statement);
        CdsTemporal->Post();
        // Post changes the local copy; ApplyUpdates sends it. A result above zero counts refused
        // rows and is raised as an error, so that it reaches the same warning as other failures.
        if (CdsTemporal->ChangeCount() > 0 && CdsTemporal->ApplyUpdates(-1) > 0) {
            throw Exception(QStringLiteral("El servidor no aceptó el registro"));
        }
        CdsTemporal->Close();
    } catch (const std::exception& e) {
        // The group operation has run and stands; the user learns that its log is missing.
        if (CdsTemporal->Active()) {
            // The pending row is dropped before closing, so it is not left behind in the shared
            // dataset for its next user.
            CdsTemporal->CancelUpdates();
            CdsTemporal->Close();
        }
        MessageBox(QStringLiteral("La operación en grupo se realizó, pero no fue posible "
                                  "registrarla en el log: ") +
                       exceptionText(e),
                   tituloMensajes(), MessageType::Warning, Buttons::OK());
    }
}

} // namespace tarvik
