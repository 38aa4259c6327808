// The datasets of the notes form: the notes, their attachments and mail details.
#include "FrmNotas.h"

#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/DialogService.h"
#include "platform/core/Shell.h"
#include "platform/db/DataSource.h"
#include "platform/ui/SpeedButton.h"

#include <QScopedValueRollback>

#include <optional>

namespace tarvik {

namespace {

// Each field gets its dataset's name plus its own as object name, for example QryGnNotas with
// RMT_NOTA gives "QryGnNotasRMT_NOTA", so columns that recur in several datasets stay distinct.
// The label is read as UTF-8 because labels such as "Número" carry accents that Latin-1 decoding
// would garble.
TField* field(TDataSet* dataSet, const char* name, TFieldType type, int size, const char* label,
              TFieldKind kind = TFieldKind::fkData) {
    auto* created = new TField(dataSet, QString::fromLatin1(name), type, size, kind);
    created->setObjectName(dataSet->objectName() + QString::fromLatin1(name));
    created->setDisplayLabel(QString::fromUtf8(label));
    return created;
}

SClientDataSet* dataSet(QObject* owner, const char* name, const char* provider) {
    auto* d = new SClientDataSet(owner);
    d->setObjectName(QString::fromLatin1(name));
    d->setProviderName(QString::fromLatin1(provider));
    return d;
}

TField* F(TDataSet* d, const char* name) {
    return d->FieldByName(QString::fromLatin1(name));
}

// Blank text counts as missing too: the fixed-width character columns can come back padded with
// spaces, so a subject of nothing but spaces must fail the same test as a null one.
bool isNull(TDataSet* d, const char* name) {
    return F(d, name)->IsNull() || F(d, name)->AsString().trimmed().isEmpty();
}

const QString kArchivoCaption = QStringLiteral("Notas Tarvik YXM");

using ReconcileHook =
    EventHook<TClientDataSet*, const EReconcileError&, TUpdateKind, TReconcileAction&>;

} // namespace

// Creates the datasets, their fields and the event wiring, and opens none of them. QryGnNotas gets
// no statement here, since its text depends on how the dialog is called. The handlers capture this
// form and use its members, so the datasets must not outlive it.
void TFrmNotas::buildDataSets() {
    QryGnNotas = dataSet(this, "QryGnNotas", "DtsPGnNotas");
    QryGnNotas->setSMainTable(QStringLiteral("GN_NOTAS"));
    // Each post and delete is applied by the form itself, so that a number another
    // session took meanwhile can be replaced before the user hears of it.
    QryGnNotas->setAutoApply(false);
    field(QryGnNotas, "FOR_NOTA", TFieldType::ftFixedChar, 20, "Forma");
    field(QryGnNotas, "RMT_NOTA", TFieldType::ftInteger, 0, "Número");
    field(QryGnNotas, "CAM_NOTA", TFieldType::ftFixedChar, 8, "Campo");
    field(QryGnNotas, "CON_CAMP", TFieldType::ftFixedChar, 255, "Valor");
    // The pointer is kept because OnChange hangs on the field itself: switching the alert on or
    // off resets the fields that depend on it.
    TField* alerta = field(QryGnNotas, "ALE_NOTA", TFieldType::ftString, 1, "Alerta");
    field(QryGnNotas, "TIP_ALER", TFieldType::ftString, 1, "Tipo");
    field(QryGnNotas, "FEC_ALER", TFieldType::ftDateTime, 0, "Fecha Alerta");
    field(QryGnNotas, "CUM_ALER", TFieldType::ftString, 1, "Cumplio Alerta");
    field(QryGnNotas, "TEM_NOTA", TFieldType::ftFixedChar, 50, "Tema Nota");
    field(QryGnNotas, "PRI_ALER", TFieldType::ftString, 1, "Prioridad");
    field(QryGnNotas, "COR_ALER", TFieldType::ftString, 1, "Correo Alerta");
    field(QryGnNotas, "USU_NOTA", TFieldType::ftFixedChar, 8, "Usuario");
    field(QryGnNotas, "USU_ALTE", TFieldType::ftFixedChar, 8, "Usuario Alterno");
    field(QryGnNotas, "FEC_NOTA", TFieldType::ftDateTime, 0, "Fecha Nota");
    const char* lineas[] = {"Nota Uno", "Nota Dos", "Nota Tres", "Nota Cuatro", "Nota Cinco"};
    // Builds DES_NOT1 to DES_NOT5, so i = 0 gives DES_NOT1 with the label "Nota Uno". The name is
    // held in a local QByteArray because field() takes a plain character pointer, which must stay
    // valid during the call.
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "DES_NOT" + QByteArray::number(i + 1);
        field(QryGnNotas, name.constData(), TFieldType::ftFixedChar, 50, lineas[i]);
    }
    field(QryGnNotas, "MOS_NOTA", TFieldType::ftString, 1, "Mostrar");
    field(QryGnNotas, "LIT_NOTA", TFieldType::ftMemo, 0, "Texto");
    field(QryGnNotas, "ACT_USUA", TFieldType::ftFixedChar, 8, "Usuario");
    field(QryGnNotas, "ACT_HORA", TFieldType::ftDateTime, 0, "Hora");
    field(QryGnNotas, "ACT_ESTA", TFieldType::ftString, 1, "Estado");
    alerta->OnChange = [this](TField* sender) { ALE_NOTAChange(sender); };
    QryGnNotas->OnNewRecord = [this](TDataSet* d) { QryGnNotasNewRecord(d); };
    QryGnNotas->BeforePost = [this](TDataSet* d) { QryGnNotasBeforePost(d); };
    QryGnNotas->AfterEdit = [this](TDataSet* d) { QryGnNotasAfterEdit(d); };
    QryGnNotas->AfterPost = [this](TDataSet* d) { QryGnNotasAfterPost(d); };
    QryGnNotas->BeforeDelete = [this](TDataSet* d) { QryGnNotasBeforeDelete(d); };
    QryGnNotas->AfterDelete = [this](TDataSet* d) { QryGnNotasAfterDelete(d); };
    QryGnNotas->AfterOpen = [this](TDataSet* d) { QryGnNotasAfterOpen(d); };
    QryGnNotas->AfterScroll = [this](TDataSet* d) { QryGnNotasAfterScroll(d); };

    QryExiste = dataSet(this, "QryExiste", "DtsPExiste");
    QryTemporal = dataSet(this, "QryTemporal", "DtsPTemporal");
    QryUsuarios = dataSet(this, "QryUsuarios", "DtsPGnUsuar");
    QryUsuarios->SetCommandText(QStringLiteral("select cod_usua,nom_usua from gn_usuar"));
    QryUsuarios->setReadOnly(true);

    QryGnNfile = dataSet(this, "QryGnNfile", "DtsPGnNfile");
    QryGnNfile->setSMainTable(QStringLiteral("GN_NFILE"));
    QryGnNfile->setAutoApply(false);
    field(QryGnNfile, "ACT_USUA", TFieldType::ftFixedChar, 8, "Usuario");
    field(QryGnNfile, "ACT_HORA", TFieldType::ftDateTime, 0, "Hora");
    field(QryGnNfile, "ACT_ESTA", TFieldType::ftString, 1, "Estado");
    field(QryGnNfile, "FOR_NOTA", TFieldType::ftFixedChar, 20, "Forma");
    field(QryGnNfile, "RMT_NOTA", TFieldType::ftInteger, 0, "Número");
    field(QryGnNfile, "RUT_FILE", TFieldType::ftFixedChar, 250, "Archivos");
    field(QryGnNfile, "DES_FILE", TFieldType::ftFixedChar, 255, "Descripción");
    // Both ways of starting a change pass through the same check; the exception it throws stops
    // the insert or edit before the dataset changes state.
    QryGnNfile->BeforeInsert = [this](TDataSet*) { exigirNotaGuardada(); };
    QryGnNfile->BeforeEdit = [this](TDataSet*) { exigirNotaGuardada(); };
    QryGnNfile->OnNewRecord = [this](TDataSet* d) { QryGnNfileNewRecord(d); };
    QryGnNfile->BeforePost = [this](TDataSet* d) { QryGnNfileBeforePost(d); };
    QryGnNfile->AfterEdit = [this](TDataSet* d) { QryGnNfileAfterEdit(d); };
    QryGnNfile->AfterPost = [this](TDataSet* d) { QryGnNfileAfterPost(d); };
    QryGnNfile->AfterDelete = [this](TDataSet* d) { QryGnNfileAfterDelete(d); };
    // These events can change whether the list is open or being edited, so they share one refresh
    // of the buttons. AfterPost and AfterDelete are left out because they have handlers of their
    // own, which end up refreshing the buttons as well.
    for (Event<TDataSet*>* e : {&QryGnNfile->AfterOpen, &QryGnNfile->AfterClose,
                                &QryGnNfile->AfterScroll, &QryGnNfile->AfterCancel}) {
        *e = [this](TDataSet*) { ActualizarBotonesArchivos(); };
    }

    QryGnConot = dataSet(this, "QryGnConot", "DtsPGnConot");
    QryGnConot->setSMainTable(QStringLiteral("GN_CONOT"));
    QryGnConot->setAutoApply(false);
    // The statement is fixed here once; CargarDetalles just fills in its two parameters. RTRIM and
    // UPPER on the column match the trimmed capitals which that method passes.
    QryGnConot->SetCommandText(QStringLiteral(
        " SELECT  * FROM GN_CONOT  WHERE  UPPER(RTRIM(FOR_NOTA))  = :FOR_NOTA  AND      RMT_NOTA = "
        ":RMT_NOTA "));
    field(QryGnConot, "ACT_USUA", TFieldType::ftFixedChar, 8, "Usuario");
    field(QryGnConot, "ACT_HORA", TFieldType::ftDateTime, 0, "Hora");
    field(QryGnConot, "ACT_ESTA", TFieldType::ftString, 1, "Estado");
    field(QryGnConot, "FOR_NOTA", TFieldType::ftFixedChar, 20, "Forma");
    field(QryGnConot, "RMT_NOTA", TFieldType::ftInteger, 0, "Número");
    field(QryGnConot, "COD_EMPR", TFieldType::ftSmallint, 0, "Empresa");
    // COD_EMPL is a floating-point field, so the lookups pass the employee with setAsFloat and
    // never narrow it to an integer.
    TField* empleado = field(QryGnConot, "COD_EMPL", TFieldType::ftFloat, 0, "Identificación");
    field(QryGnConot, "DtfNmbEmpleado", TFieldType::ftString, 50, "Nombre Empleado",
          TFieldKind::fkCalculated);
    // Validation also fills in COD_EMPR, which the user does not have to type and which
    // QryGnConotBeforePost requires as soon as an employee is given.
    empleado->OnValidate = [this](TField* sender) { COD_EMPLValidate(sender); };
    QryGnConot->BeforeInsert = [this](TDataSet* d) { QryGnConotBeforeChange(d); };
    QryGnConot->BeforeEdit = [this](TDataSet* d) { QryGnConotBeforeChange(d); };
    QryGnConot->OnNewRecord = [this](TDataSet* d) { QryGnConotNewRecord(d); };
    QryGnConot->BeforePost = [this](TDataSet* d) { QryGnConotBeforePost(d); };
    QryGnConot->AfterPost = [this](TDataSet* d) { QryGnConotAfterPost(d); };
    QryGnConot->OnCalcFields = [this](TDataSet* d) { QryGnConotCalcFields(d); };

    QryValidar = dataSet(this, "QryValidar", "DtsPTemporal");
    // The inner join returns one row per contract, so an employee with several contracts appears
    // several times and one without contracts not at all. COD_EMPLValidate and
    // QryGnConotCalcFields share this dataset, and both close it when they are done.
    QryValidar->SetCommandText(QStringLiteral(
        " select   a.cod_empr,a.cod_empl,a.nom_empl,a.ape_empl,ind_acti  from      bi_emple a , "
        "nm_contr b  where   a.cod_empr =  b.cod_empr  and       a.cod_empl =  b.cod_empl  and  "
        "     a.cod_empl = :P_COD_EMPL "));
    QryValidar->setReadOnly(true);
    QryBiEmple = dataSet(this, "QryBiEmple", "DtsPTemporal");

    DtsGnNotas = new TDataSource(this);
    DtsGnNotas->setObjectName(QStringLiteral("DtsGnNotas"));
    DtsGnNotas->setDataSet(QryGnNotas);
    // The field argument is null when the record as a whole changed, which is how
    // DtsGnNotasDataChange tells a move from the edit of one field.
    DtsGnNotas->OnDataChange = [this](TDataSource*, TField* f) { DtsGnNotasDataChange(f); };
    DtsGnNfile = new TDataSource(this);
    DtsGnNfile->setObjectName(QStringLiteral("DtsGnNfile"));
    DtsGnNfile->setDataSet(QryGnNfile);
    DtsGnNfile->OnStateChange = [this](TDataSource*) { ActualizarBotonesArchivos(); };
    DtsGnConot = new TDataSource(this);
    DtsGnConot->setObjectName(QStringLiteral("DtsGnConot"));
    DtsGnConot->setDataSet(QryGnConot);
}

// Goes to the server on each call, so m_server must be connected first. Audit times taken from
// here do not depend on the clock of the workstation.
QDateTime TFrmNotas::fechaServidor() {
    QVariantList args;
    return m_server->AppServer()->invoke(QStringLiteral("BuscarFechaServidor"), args).toDateTime();
}

// --- the notes ---

void TFrmNotas::ALE_NOTAChange(TField* Sender) {
    // A cleared flag carries no decision, so the dependent fields are left as they are.
    if (Sender->IsNull()) {
        return;
    }
    TDataSet* d = Sender->DataSet();
    // Any change of the flag starts the alert afresh: not fulfilled and without e-mail. The user
    // has to ask for the mail again after switching the alert on.
    F(d, "CUM_ALER")->setAsString(QStringLiteral("N"));
    F(d, "COR_ALER")->setAsString(QStringLiteral("N"));
    // Switching on proposes priority "1" but leaves FEC_ALER alone, so QryGnNotasBeforePost still
    // insists on a date. Switching off clears date and priority, so that a plain note keeps no
    // remains of an alert.
    if (Sender->AsString() != u"N") {
        F(d, "MOS_NOTA")->setAsString(QStringLiteral("S"));
        F(d, "PRI_ALER")->setAsString(QStringLiteral("1"));
    } else {
        F(d, "FEC_ALER")->Clear();
        F(d, "PRI_ALER")->Clear();
        F(d, "MOS_NOTA")->setAsString(QStringLiteral("N"));
    }
}

void TFrmNotas::QryGnNotasNewRecord(TDataSet* d) {
    // This must come before MOS_NOTA: setting "N" fires ALE_NOTAChange, which writes MOS_NOTA =
    // "N". The next line then puts it to "S". In the reverse order new notes would start out not
    // shown.
    F(d, "ALE_NOTA")->setAsString(QStringLiteral("N"));
    F(d, "MOS_NOTA")->setAsString(QStringLiteral("S"));
    F(d, "USU_NOTA")->setAsString(FUsuario);
    F(d, "USU_ALTE")->setAsString(FUsuario);
    F(d, "FOR_NOTA")->setAsString(FNombreForma);
    F(d, "FEC_NOTA")->setAsDateTime(Clock::now());
    F(d, "TIP_ALER")->setAsString(QStringLiteral("U"));
    F(d, "ACT_USUA")->setAsString(FUsuario);
    F(d, "ACT_ESTA")->setAsString(QStringLiteral("A"));
    F(d, "ACT_HORA")->setAsDateTime(Clock::now());
    // Without a field name the note belongs to the form as a whole, and CAM_NOTA stays null. With
    // one, the value in FTemaCampo serves both as the first proposal for the subject and as the
    // key value in CON_CAMP.
    if (!FNombreCampo.isEmpty()) {
        F(d, "CAM_NOTA")->setAsString(FNombreCampo);
    }
    if (!FTemaCampo.isEmpty()) {
        F(d, "TEM_NOTA")->setAsString(FTemaCampo);
        F(d, "CON_CAMP")->setAsString(FTemaCampo);
    }
}

void TFrmNotas::QryGnNotasBeforePost(TDataSet* d) {
    // The renumbering in aplicarNota posts a record that has passed these checks already, and it
    // sets RMT_NOTA and FRMT_NOTA itself.
    if (m_internalPost) {
        return;
    }
    // Date and priority are demanded of alerts alone. An exception thrown here stops the post and
    // leaves the record in edit, so the user can complete it.
    if (F(d, "ALE_NOTA")->AsString() == u"S") {
        if (F(d, "FEC_ALER")->IsNull()) {
            throw Exception(
                QStringLiteral("No Existe Fecha de Control Para Cumplimiento de Alerta!!"));
        }
        if (isNull(d, "PRI_ALER")) {
            throw Exception(QStringLiteral("No Existe Prioridad de Alerta!!"));
        }
    }
    if (isNull(d, "TEM_NOTA")) {
        throw Exception(QStringLiteral("No Existe Tema/Objeto de NOTA/ALERTA!!!"));
    }
    // A note is numbered once, on its first save; an edited note keeps its number. The number
    // comes last, after the checks, so a rejected note costs no call to the server. If numbering
    // fails, the exception stops the post.
    if (F(d, "RMT_NOTA")->IsNull()) {
        F(d, "RMT_NOTA")->setAsInteger(siguienteNumero(F(d, "FOR_NOTA")->AsString()));
    }
    // QryGnNotasAfterPost reloads attachments and mail details by this member, so it has to hold
    // the number before the post completes.
    FRMT_NOTA = F(d, "RMT_NOTA")->AsInteger();
}

// Sends the operation name and the form as one nested list in the first argument and reads the
// reply from the second, which the call fills. The number counts as valid when the status is 0 and
// the reply has at least two items: item 1 is the number, item 0 the text used in the error
// message. The number is not reserved, hence the retries in aplicarNota.
int TFrmNotas::siguienteNumero(const QString& form) {
    // Asked of the server: the notes of other users that this session cannot read still
    // hold their numbers.
    QVariantList args{QVariant(QVariantList{QStringLiteral("SiguienteNumeroNota"), form}),
                      QVariant()};
    const int status = m_server->AppServer()->invoke(QStringLiteral("Generic"), args).toInt();
    const QVariantList output = args.value(1).toList();
    if (status != 0 || output.size() < 2) {
        throw Exception(QStringLiteral("No fue posible numerar la nota: ") +
                        output.value(0).toString());
    }
    return output.value(1).toInt();
}

// Suppose a new note was given 7 and another session saved its own 7 first. The server refuses the
// insert and now offers 8; since 8 > 7 this counts as a collision, and the note is renumbered to 8
// and applied again. If the server still offers 7, the refusal had another cause and goes to the
// standard handler. The loop also ends when no change is pending.
void TFrmNotas::aplicarNota() {
    // A refused insert whose number is now on the server was beaten to that number by
    // another session: it takes the next free one and goes again, unseen by the user.
    constexpr int kAttempts = 20;
    for (int attempt = 0; attempt < kAttempts && QryGnNotas->ChangeCount() > 0; ++attempt) {
        bool collision = false;
        {
            // The braces confine the hook to this one ApplyUpdates, so the Edit and Post further
            // down run with the usual handler back in place.
            ReconcileHook hook(QryGnNotas->OnReconcileError,
                               [&](const ReconcileHook::Previous& standard, TClientDataSet* d,
                                   const EReconcileError& error, TUpdateKind kind,
                                   TReconcileAction& action) {
                                   // Updates and deletes are never renumbered, as their number
                                   // already belongs to a stored note. On the last attempt,
                                   // attempt + 1 equals kAttempts, so that refusal goes to the
                                   // standard handler and the user hears of it instead of the loop
                                   // ending in silence.
                                   if (kind == TUpdateKind::ukInsert && attempt + 1 < kAttempts &&
                                       siguienteNumero(F(d, "FOR_NOTA")->AsString()) >
                                           F(d, "RMT_NOTA")->AsInteger()) {
                                       collision = true;
                                       // Skipping leaves the insert in the change log, where it
                                       // can be given its new number and applied again.
                                       action = TReconcileAction::raSkip;
                                       return;
                                   }
                                   standard(d, error, kind, action);
                               });
            QryGnNotas->ApplyUpdates(0);
        }
        if (!collision) {
            return;
        }
        // The number is asked for again instead of being kept from the hook, as yet another
        // session may have saved a note in between.
        const int next = siguienteNumero(F(QryGnNotas, "FOR_NOTA")->AsString());
        // With the flag up, the edit and post handlers return at once. Otherwise this Post would
        // enter QryGnNotasAfterPost and from there aplicarNota a second time, and the new note
        // would be stamped as modified. The rollback lowers the flag even when Post throws.
        const QScopedValueRollback<bool> internal(m_internalPost, true);
        QryGnNotas->Edit();
        F(QryGnNotas, "RMT_NOTA")->setAsInteger(next);
        QryGnNotas->Post();
        // QryGnNotasBeforePost skips its own assignment during an internal post, so the member is
        // brought up to date here.
        FRMT_NOTA = next;
    }
}

void TFrmNotas::QryGnNotasAfterEdit(TDataSet* d) {
    if (m_internalPost) {
        return;
    }
    // Stamped as soon as editing begins, over the "A" a new note starts with. A renumbered new
    // note keeps its "A" because of the check above.
    F(d, "ACT_ESTA")->setAsString(QStringLiteral("M"));
    F(d, "ACT_HORA")->setAsDateTime(fechaServidor());
}

void TFrmNotas::QryGnNotasAfterPost(TDataSet* d) {
    if (m_internalPost) {
        return;
    }
    // Must run before the mail and the reloads: it can change the note's number, and it decides
    // whether the note was saved at all.
    aplicarNota();
    if (QryGnNotas->ChangeCount() > 0) {
        // Refused and kept for the user to mend: no mail for a note not saved.
        return;
    }
    {
        // Bound controls stay still while the mail is prepared from the current record; the block
        // ends the guard before the reloads.
        DisableControlsGuard guard(*d);
        if (F(d, "COR_ALER")->AsString() == u"S") {
            EnviarCorreo();
        }
    }
    gBoModificado = true;
    // Uses FRMT_NOTA, which aplicarNota has kept in step with any renumbering.
    CargarArchivos(F(d, "FOR_NOTA")->AsString().toUpper(), FRMT_NOTA);
    CargarDetalles(F(d, "FOR_NOTA")->AsString().toUpper(), FRMT_NOTA);
}

int TFrmNotas::contarArchivos() {
    return QryGnNfile->Active() ? QryGnNfile->RecordCount() : 0;
}

int TFrmNotas::contarDetalles() {
    return QryGnConot->Active() ? QryGnConot->RecordCount() : 0;
}

// Asks first about the note and then, if it has attachments, about those, and hands the work to
// eliminarNota. That method calls Delete itself and so comes back through this handler;
// m_deleteConfirmed lets this inner delete pass without further questions.
void TFrmNotas::QryGnNotasBeforeDelete(TDataSet*) {
    if (m_deleteConfirmed) {
        return;
    }
    if (MessageBox(QStringLiteral("Desea Eliminar el Registro?"), mensajeTitulo(),
                   MessageType::Confirmation, Buttons::YesNo()) != DialogButton::Yes) {
        throw EAbort();
    }
    if (contarArchivos() > 0 &&
        MessageBox(QStringLiteral("La nota seleccionada contiene archivos asociados que "
                                  "serán eliminados.\r\nDesea continuar?"),
                   mensajeTitulo(), MessageType::Confirmation,
                   Buttons::YesNo()) != DialogButton::Yes) {
        throw EAbort();
    }
    eliminarNota();
    // The note is gone with its details; the navigator's own delete stops here.
    throw EAbort();
}

// Deletes locally, applies at once and undoes the local delete if the server refuses. It asks
// nothing, so its callers must have the user's consent before calling it.
void TFrmNotas::eliminarNota() {
    // The server deletes the note with its attachments and mail details in one
    // transaction: all of them go, or none.
    QString reason;
    // Replaces the standard handling, which is not called, so the user gets a single message with
    // the server's reason. The reason is declared before the hook because the hook writes into it.
    ReconcileHook noteHook(QryGnNotas->OnReconcileError,
                           [&reason](const ReconcileHook::Previous&, TClientDataSet*,
                                     const EReconcileError& error, TUpdateKind,
                                     TReconcileAction& action) {
                               reason = error.message();
                               action = TReconcileAction::raAbort;
                           });
    {
        // The flag does two things: QryGnNotasBeforeDelete asks nothing, and QryGnNotasAfterDelete
        // leaves the delete pending, so that the error count of ApplyUpdates below can be read
        // here.
        const QScopedValueRollback<bool> deleting(m_deleteConfirmed, true);
        QryGnNotas->Delete();
    }
    if (QryGnNotas->ApplyUpdates(0) > 0) {
        // Brings the deleted row back into the list, matching the server, where the note still
        // exists.
        QryGnNotas->CancelUpdates();
        throw Exception(QStringLiteral("No fue posible eliminar la nota: ") + reason +
                        QStringLiteral(". La nota y sus archivos se conservan."));
    }
    gBoModificado = true;
}

void TFrmNotas::QryGnNotasAfterDelete(TDataSet*) {
    if (!m_deleteConfirmed) {
        QryGnNotas->ApplyUpdates(0);
    }
    gBoModificado = true;
}

// Unlike the delete through the navigator, which removes the attachments along with the note, this
// one refuses while mail details or attachments remain. It calls eliminarNota directly, so the
// question below is not asked twice.
void TFrmNotas::SB6Click() {
    if (contarDetalles() > 0) {
        throw Exception(QStringLiteral(
            "Existen detalles de correo que deben ser eliminados antes de eliminar la nota."));
    }
    if (contarArchivos() > 0) {
        throw Exception(QStringLiteral(
            "Existen archivos asociados a la nota que deben ser eliminados antes de continuar."));
    }
    if (MessageBox(QStringLiteral("Desea Eliminar el Registro?"), Caption(),
                   MessageType::Confirmation, Buttons::YesNo()) == DialogButton::Yes) {
        eliminarNota();
    }
}

void TFrmNotas::DtsGnNotasDataChange(TField* Field) {
    // A null Field means the current record changed. While a new note has no number yet, FRMT_NOTA
    // keeps its former value.
    if (Field == nullptr && QryGnNotas->Active() && !QryGnNotas->IsEmpty() &&
        !F(QryGnNotas, "RMT_NOTA")->IsNull()) {
        FRMT_NOTA = F(QryGnNotas, "RMT_NOTA")->AsInteger();
    }
}

// An empty list sets the number to 0, so a number left from an earlier list does not linger. The
// form name then comes from FNombreForma, as there is no record to read it from.
void TFrmNotas::QryGnNotasAfterOpen(TDataSet* d) {
    if (d->IsEmpty()) {
        FRMT_NOTA = 0;
    } else if (!F(d, "RMT_NOTA")->IsNull()) {
        FRMT_NOTA = F(d, "RMT_NOTA")->AsInteger();
    }
    CargarDetalles(d->IsEmpty() ? FNombreForma : F(d, "FOR_NOTA")->AsString(), FRMT_NOTA);
}

// Mail details and attachments follow the cursor: each move closes and reopens both queries for
// the note it lands on.
void TFrmNotas::QryGnNotasAfterScroll(TDataSet* d) {
    if (!d->IsEmpty() && !F(d, "RMT_NOTA")->IsNull()) {
        FRMT_NOTA = F(d, "RMT_NOTA")->AsInteger();
    }
    const QString form = d->IsEmpty() ? FNombreForma : F(d, "FOR_NOTA")->AsString();
    CargarDetalles(form.toUpper(), FRMT_NOTA);
    CargarArchivos(form.toUpper(), FRMT_NOTA);
}

// --- attachments ---

void TFrmNotas::CargarArchivos(const QString& form, int number) {
    // The query has to be closed before its parameters change, since an open dataset would keep
    // showing the rows of the previous note.
    QryGnNfile->Close();
    const QString statement =
        QStringLiteral(" SELECT ACT_USUA, ACT_HORA, ACT_ESTA, FOR_NOTA, RMT_NOTA, RUT_FILE, "
                       "DES_FILE FROM GN_NFILE WHERE UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA AND "
                       "RMT_NOTA = :PIN_RMT_NOTA");
    // The text is set on the first load and left alone on later ones. It must be in place before
    // the parameters are looked up, because their names come from it.
    if (QryGnNfile->CommandText().trimmed().toUpper() != statement.trimmed().toUpper()) {
        QryGnNfile->SetCommandText(statement);
    }
    // The column is padded to 20 characters, so both sides are trimmed and put in capitals: "
    // FrmNotas " passed here matches a stored "FRMNOTAS" followed by spaces.
    QryGnNfile->Params()
        .ParamByName(QStringLiteral("PST_FOR_NOTA"))
        .setAsString(form.trimmed().toUpper());
    QryGnNfile->Params().ParamByName(QStringLiteral("PIN_RMT_NOTA")).setAsInteger(number);
    QryGnNfile->Open();
}

// The field is read last, once the dataset is known to be open and to have a row. A note being
// edited passes, since it has its number already.
void TFrmNotas::exigirNotaGuardada() {
    // Attachments hang under the note's number, which a new note gets when it is saved.
    if (QryGnNotas->State() == TDataSetState::dsInsert || !QryGnNotas->Active() ||
        QryGnNotas->IsEmpty() || F(QryGnNotas, "RMT_NOTA")->IsNull()) {
        throw Exception(QStringLiteral("Guarde la nota antes de adjuntarle archivos."));
    }
}

// The line breaks keep the parts apart: form "A1" with note 2 and form "A" with note 12 would
// otherwise both begin with "A12". The form is compared in capitals, but the path keeps its case,
// so the same path typed in another case gives a different key.
QString TFrmNotas::claveArchivo(const QString& form, int number, const QString& path) {
    return form.trimmed().toUpper() + u'\n' + QString::number(number) + u'\n' + path.trimmed();
}

void TFrmNotas::QryGnNfileBeforePost(TDataSet* d) {
    // What this user attaches in this dialog goes with the alert without asking.
    m_adjuntados.insert(claveArchivo(F(d, "FOR_NOTA")->AsString(), F(d, "RMT_NOTA")->AsInteger(),
                                     F(d, "RUT_FILE")->AsString()));
}

void TFrmNotas::QryGnNfileNewRecord(TDataSet* d) {
    F(d, "ACT_USUA")->setAsString(FUsuario);
    F(d, "ACT_HORA")->setAsDateTime(fechaServidor());
    F(d, "ACT_ESTA")->setAsString(QStringLiteral("A"));
    // Form and number are taken from the current note, which ties the attachment to it. The number
    // cannot be null at this point, because exigirNotaGuardada ran before the insert.
    F(d, "FOR_NOTA")->setAsString(F(QryGnNotas, "FOR_NOTA")->AsString());
    F(d, "RMT_NOTA")->setAsInteger(F(QryGnNotas, "RMT_NOTA")->AsInteger());
}

void TFrmNotas::QryGnNfileAfterEdit(TDataSet* d) {
    F(d, "ACT_USUA")->setAsString(FUsuario);
    F(d, "ACT_HORA")->setAsDateTime(fechaServidor());
    F(d, "ACT_ESTA")->setAsString(QStringLiteral("A"));
}

void TFrmNotas::QryGnNfileAfterPost(TDataSet*) {
    // With -1 no number of errors stops the batch, whereas the notes use 0 and stop at the first.
    QryGnNfile->ApplyUpdates(-1);
    CargarArchivos(F(QryGnNotas, "FOR_NOTA")->AsString().toUpper(), FRMT_NOTA);
}

void TFrmNotas::QryGnNfileAfterDelete(TDataSet*) {
    if (!m_deleteConfirmed) {
        QryGnNfile->ApplyUpdates(-1);
    }
    ActualizarBotonesArchivos();
}

void TFrmNotas::ActualizarBotonesArchivos() {
    // Dataset events can fire before the buttons exist; SBInsF stands for the whole group.
    if (!SBInsF) {
        return;
    }
    // While the list is closed the five buttons are off. When it is open, insert, delete and edit
    // are the exact opposite of post and cancel.
    const bool open = QryGnNfile->Active();
    const bool editing = open && (QryGnNfile->State() == TDataSetState::dsEdit ||
                                  QryGnNfile->State() == TDataSetState::dsInsert);
    SBInsF->setEnabled(open && !editing);
    SBDelF->setEnabled(open && !editing);
    SBEdtF->setEnabled(open && !editing);
    SBPosF->setEnabled(open && editing);
    SBCanF->setEnabled(open && editing);
}

void TFrmNotas::ElegirArchivo() {
    if (!QryGnNfile->Active()) {
        return;
    }
    // Checked before the file dialog opens, so the user does not pick a file for a note that
    // cannot take it yet. It stands outside the try block, so its message reaches the user without
    // the prefix added below.
    if (QryGnNfile->State() != TDataSetState::dsEdit &&
        QryGnNfile->State() != TDataSetState::dsInsert) {
        exigirNotaGuardada();
    }
    try {
        TField* path = F(QryGnNfile, "RUT_FILE");
        FileDialogOptions options;
        options.title = QStringLiteral("Archivo a Adicionar");
        options.fileName = path->IsNull() ? QString() : path->AsString().trimmed();
        const std::optional<QString> chosen = dialogService().openFile(options);
        if (!chosen) {
            return;
        }
        // Editing starts once a file has been chosen, so cancelling the dialog leaves the row
        // untouched. The path is only written into the row here; it is saved when the row is
        // posted.
        if (QryGnNfile->State() != TDataSetState::dsEdit &&
            QryGnNfile->State() != TDataSetState::dsInsert) {
            QryGnNfile->Edit();
        }
        path->setAsString(chosen->trimmed());
    } catch (const Exception& e) {
        MessageBox(QStringLiteral("Error al Eliminar la Especificación del Archivo: ") +
                       e.message(),
                   kArchivoCaption, MessageType::Error, Buttons::OK());
    }
}

void TFrmNotas::AbrirArchivo() {
    if (!QryGnNfile->Active() || QryGnNfile->IsEmpty() || F(QryGnNfile, "RUT_FILE")->IsNull()) {
        return;
    }
    // Opened as a document by the desktop's application for its type, never run.
    const QString path = F(QryGnNfile, "RUT_FILE")->AsString().trimmed();
    // An empty refusal means the path may be opened. Otherwise the shell is not called, and the
    // refusal takes the same route to the user as a failed opening.
    const QString refusal = documentRefusal(path);
    const ShellResult result =
        refusal.isEmpty() ? shellService().openDocument(path) : ShellResult{false, refusal};
    if (!result.ok) {
        MessageBox(QStringLiteral("Error al Abrir el Archivo: ") + result.message, kArchivoCaption,
                   MessageType::Error, Buttons::OK());
    }
}

// --- mail details ---

void TFrmNotas::CargarDetalles(const QString& form, int number) {
    QryGnConot->Close();
    // Rows keep the form name as the note had it; it is compared trimmed and in capitals,
    // so the details of a note stay found whichever way its name was passed.
    QryGnConot->Params()
        .ParamByName(QStringLiteral("FOR_NOTA"))
        .setAsString(form.trimmed().toUpper());
    QryGnConot->Params().ParamByName(QStringLiteral("RMT_NOTA")).setAsInteger(number);
    QryGnConot->Open();
}

void TFrmNotas::QryGnConotBeforeChange(TDataSet*) {
    // Mail details cannot be changed while the note itself is being edited: saving the note closes
    // and reopens this dataset, and a half-entered row would be lost. EAbort stops the change
    // without a message.
    if (QryGnNotas->State() == TDataSetState::dsEdit ||
        QryGnNotas->State() == TDataSetState::dsInsert) {
        throw EAbort();
    }
}

void TFrmNotas::QryGnConotNewRecord(TDataSet* d) {
    F(d, "FOR_NOTA")->setAsString(FNombreForma);
    F(d, "ACT_USUA")->setAsString(FUsuario);
    F(d, "ACT_ESTA")->setAsString(QStringLiteral("A"));
    F(d, "ACT_HORA")->setAsDateTime(fechaServidor());
    // COD_EMPR is left null on purpose; COD_EMPLValidate fills it once the employee is entered.
    F(d, "RMT_NOTA")->setAsInteger(F(QryGnNotas, "RMT_NOTA")->AsInteger());
}

// Takes the company and name from the first contract with ind_acti "A": with company 1 inactive
// and company 2 active, the row gets company 2. Failing that, it takes the company from the
// employee's own record. If neither is found COD_EMPR is not touched, and a new row, where it is
// still null, is refused by QryGnConotBeforePost.
void TFrmNotas::COD_EMPLValidate(TField* Sender) {
    if (Sender->IsNull()) {
        return;
    }
    QryValidar->Close();
    QryValidar->Params().ParamByName(QStringLiteral("P_COD_EMPL")).setAsFloat(Sender->AsFloat());
    QryValidar->Open();
    // Results are copied into locals because QryValidar is closed before the row is written.
    std::optional<int> company;
    QString name;
    for (QryValidar->First(); !QryValidar->Eof(); QryValidar->Next()) {
        if (QryValidar->FieldByName(QStringLiteral("ind_acti"))->AsString().trimmed() == u"A") {
            company = QryValidar->FieldByName(QStringLiteral("cod_empr"))->AsInteger();
            name = QryValidar->FieldByName(QStringLiteral("ape_empl"))->AsString().trimmed() +
                   u' ' + QryValidar->FieldByName(QStringLiteral("nom_empl"))->AsString().trimmed();
            break;
        }
    }
    QryValidar->Close();
    // Written after the check is closed: the calculated name runs the check again.
    TDataSet* d = Sender->DataSet();
    if (company) {
        F(d, "COD_EMPR")->setAsInteger(*company);
        F(d, "DtfNmbEmpleado")->setAsString(name);
    } else if (const std::optional<int> own = empresaDelEmpleado(Sender->AsFloat())) {
        // Without an active contract the employee is still listed, under the company
        // of the employee's own record: the row cannot be kept without one.
        F(d, "COD_EMPR")->setAsInteger(*own);
    }
}

// The rows come in ascending order, so the lowest company is the fallback. With companies 1, 3 and
// 5, a session in 3 gets 3, while a session in 4 gets 1. An employee without a record yields an
// empty optional.
std::optional<int> TFrmNotas::empresaDelEmpleado(double employee) {
    QryBiEmple->Close();
    QryBiEmple->SetCommandText(QStringLiteral(
        " select cod_empr from bi_emple where cod_empl = :P_COD_EMPL order by cod_empr "));
    QryBiEmple->Params().ParamByName(QStringLiteral("P_COD_EMPL")).setAsFloat(employee);
    QryBiEmple->Open();
    std::optional<int> found;
    // The session's own company first, when it has the employee.
    for (QryBiEmple->First(); !QryBiEmple->Eof(); QryBiEmple->Next()) {
        const int company = QryBiEmple->FieldByName(QStringLiteral("cod_empr"))->AsInteger();
        if (!found || company == Application::instance().Tag()) {
            found = company;
        }
    }
    QryBiEmple->Close();
    return found;
}

// Fills the name from the first contract row whatever its state, so employees without an active
// contract are named too. One with no contract at all keeps an empty name. Each calculation runs a
// query, so long lists cost as many calls to the server.
void TFrmNotas::QryGnConotCalcFields(TDataSet* d) {
    if (F(d, "COD_EMPL")->IsNull()) {
        return;
    }
    QryValidar->Close();
    QryValidar->Params()
        .ParamByName(QStringLiteral("P_COD_EMPL"))
        .setAsFloat(F(d, "COD_EMPL")->AsFloat());
    QryValidar->Open();
    if (!QryValidar->IsEmpty()) {
        QryValidar->First();
        F(d, "DtfNmbEmpleado")
            ->setAsString(
                QryValidar->FieldByName(QStringLiteral("ape_empl"))->AsString().trimmed() + u' ' +
                QryValidar->FieldByName(QStringLiteral("nom_empl"))->AsString().trimmed());
    }
    QryValidar->Close();
}

void TFrmNotas::QryGnConotBeforePost(TDataSet* d) {
    // A row without an employee passes this check; the refusal concerns an employee for whom no
    // company was found.
    if (F(d, "COD_EMPR")->IsNull() && !F(d, "COD_EMPL")->IsNull()) {
        throw Exception(QStringLiteral("El empleado %1 no está registrado en las empresas de la "
                                       "sesión: no se puede listar en el correo de la nota.")
                            .arg(F(d, "COD_EMPL")->AsString()));
    }
}

void TFrmNotas::QryGnConotAfterPost(TDataSet*) {
    QryGnConot->ApplyUpdates(-1);
    // Closing and reopening reads the saved rows back under the same parameters; the guard keeps
    // bound controls from showing the moment when the list is closed.
    DisableControlsGuard guard(*QryGnConot);
    QryGnConot->Close();
    QryGnConot->Open();
}

} // namespace tarvik
