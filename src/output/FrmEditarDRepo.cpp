/*
 * Lets the user rename the saved reports of one program and redesign their templates, keeping each
 * change pending in a client dataset until all are applied together. EditarReporteDinamico is the
 * way in: it binds the connection and the data, fills the list, runs the form modally and then
 * drops whatever is still pending. The list carries RMT_DREP as its code, which ties an entry to
 * its row. Renames and designs go to the dataset's current row, so the cursor has to follow the
 * list selection before anything is edited.
 */
#include "output/FrmEditarDRepo.h"

#include "controls/CodeLists.h"
#include "data/SClientDataSet.h"
#include "framework/dialogs/ModalForm.h"
#include "output/FrmEliminarDRepo.h"
#include "output/FrmUDRepor.h"
#include "output/NxFrxDBComponents.h"
#include "output/ObjetosUsuario.h"
#include "output/ReportDBDataSet.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

TFrmEditarDRepo::TFrmEditarDRepo(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("FrmEditarDRepo"));
    setWindowFlags(Qt::Dialog);
    setCaption(QStringLiteral("Editar Reportes Dinámicos"));
    QrDRepo = new SClientDataSet(this);
    QrDRepo->setObjectName(QStringLiteral("QrDRepo"));
    // With auto-apply off a Post stays pending, which is what lets ChangeCount decide whether to
    // ask the user and CancelUpdates drop the work.
    QrDRepo->setAutoApply(false);
    // Hooked to the dataset and not to a button, so a post from the list, the name edit or the
    // designer goes through the same name check and stamping.
    QrDRepo->BeforePost = [this](TDataSet*) { QrDRepoBeforePost(); };
    CdsGnEmpre = new SClientDataSet(this);
    CdsGnEmpre->setObjectName(QStringLiteral("CdsGnEmpre"));
    frxDBDtsGnEmpre = new ReportDBDataSet(this);
    frxDBDtsGnEmpre->setUserName(QStringLiteral("QryGnEmpre"));
    frxDBDtsGnEmpre->setDataSet(CdsGnEmpre);
    // Gets no dataset here: EditarReporteDinamico binds it to the master form's data before the
    // form is shown.
    frxDBDtsDatos = new ReportDBDataSet(this);
    frxDBDtsDatos->setUserName(QStringLiteral("QryDatos"));
    NxFrxDBComponents1 = new TNxFrxDBComponents(this);
    frxRptDesign = new report::Report(this);
    frxRptDesign->setObjectName(QStringLiteral("frxRptDesign"));

    DBGrdDRepo = new TQsListCodigo(this);
    DBGrdDRepo->setObjectName(QStringLiteral("DBGrdDRepo"));
    DBGrdDRepo->setMinimumWidth(320);
    DBEdtNomDrep = new QLineEdit(this);
    DBEdtNomDrep->setObjectName(QStringLiteral("DBEdtNomDrep"));
    DBEdtNomDrep->setMaxLength(50);
    BtnDiseno = new QPushButton(QStringLiteral("&Diseño"), this);
    BtnDiseno->setObjectName(QStringLiteral("BtnDiseno"));
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Seleccione el Reporte a Editar :"), this));
    layout->addWidget(DBGrdDRepo);
    layout->addWidget(new QLabel(QStringLiteral("Nuevo Nombre Reporte"), this));
    layout->addWidget(DBEdtNomDrep);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnDiseno);
    buttons->addStretch();
    buttons->addWidget(BtnAceptar);
    buttons->addWidget(BtnCancelar);
    layout->addLayout(buttons);

    // Turns a member handler into a slot that runs inside Application::guarded. The handlers
    // report bad input by throwing, and Qt does not support exceptions that leave a slot.
    const auto guarded = [this](void (TFrmEditarDRepo::*handler)()) {
        return [this, handler] {
            Application::instance().guarded([this, handler] { (this->*handler)(); }, this);
        };
    };
    DBGrdDRepo->OnClick = [this](QObject*) {
        Application::instance().guarded([this] { DBGrdDRepoClick(); }, this);
    };
    // editingFinished comes on Enter as well as on focus loss, so the handler can run twice for
    // one text; the second run finds the name unchanged and returns.
    connect(DBEdtNomDrep, &QLineEdit::editingFinished, this,
            guarded(&TFrmEditarDRepo::DBEdtNomDrepExit));
    connect(BtnDiseno, &QPushButton::clicked, this, guarded(&TFrmEditarDRepo::BtnDisenoClick));
    connect(BtnAceptar, &QPushButton::clicked, this, guarded(&TFrmEditarDRepo::BtnAceptarClick));
    connect(BtnCancelar, &QPushButton::clicked, this, guarded(&TFrmEditarDRepo::BtnCancelarClick));
    DoCreate();
}

// The name edit loses its focus while the form is being torn down, which must not reach
// the form's handlers any more.
TFrmEditarDRepo::~TFrmEditarDRepo() {
    disconnect(DBEdtNomDrep, nullptr, this, nullptr);
}

// The dataset is closed before its provider changes. gStNombProg must already be set, since it
// selects the reports to list. A failed open passes to the caller, which then tries the other
// provider.
void TFrmEditarDRepo::abrir(const QString& provider) {
    QrDRepo->Close();
    QrDRepo->setProviderName(provider);
    LlenarListaReportes(*QrDRepo, *DBGrdDRepo, gStNombProg);
}

void TFrmEditarDRepo::EditarReporteDinamico(TCustomRemoteServer* connection, TDataSet* maestro,
                                            qint16 empresa, const QString& programa,
                                            const QString& usuario, const QString& tituloForma) {
    NxFrxDBComponents1->setDefaultDatabase(connection);
    gStNombProg = programa;
    gSmCodiEmpr = empresa;
    gStTituloForma = tituloForma;
    gStCodiUsua = usuario;
    QrDRepo->setRemoteServer(connection);
    try {
        abrir(QStringLiteral("DtsPDRepo"));
        BtnDiseno->setVisible(true);
    } catch (const Exception&) {
        // Names can still be edited through the generic provider; designs cannot.
        abrir(QStringLiteral("DtsPTemporal"));
        BtnDiseno->setVisible(false);
    }
    frxDBDtsDatos->setDataSet(maestro);
    AbrirEmpresaReporte(*CdsGnEmpre, connection, empresa);
    setCaption(QStringLiteral("TarviK - ") + tituloForma);
    // The click handler is called directly so that the name edit and the design button already
    // match the first report when the form appears.
    if (DBGrdDRepo->count() > 0) {
        DBGrdDRepo->setItemIndex(0);
        DBGrdDRepoClick();
    } else {
        BtnDiseno->setEnabled(false);
    }
    ShowModal(*this);
    // Closing the window by its frame runs neither button handler, so changes still pending at
    // that point are discarded here.
    QrDRepo->CancelUpdates();
    QrDRepo->Close();
}

void TFrmEditarDRepo::DBGrdDRepoClick() {
    // An edit still open belongs to the row being left, so it is posted before Locate moves the
    // cursor.
    if (QrDRepo->State() == TDataSetState::dsEdit) {
        QrDRepo->Post();
    }
    // The index is -1 without a selection. Otherwise it picks the code at the same position: with
    // codes 7, 12 and 15, index 1 locates RMT_DREP 12.
    const int index = DBGrdDRepo->ItemIndex();
    if (index < 0 || index >= DBGrdDRepo->Codigos().Count() ||
        !QrDRepo->Locate(QStringLiteral("RMT_DREP"), DBGrdDRepo->Codigos()[index].toInt())) {
        return;
    }
    const QSignalBlocker block(DBEdtNomDrep);
    DBEdtNomDrep->setText(QrDRepo->FieldByName(QStringLiteral("NOM_DREP"))->AsString());
    // A report without a stored template has nothing for the designer to load.
    BtnDiseno->setEnabled(!QrDRepo->FieldByName(QStringLiteral("REP_PLAN"))->IsNull());
}

void TFrmEditarDRepo::DBEdtNomDrepExit() {
    TField* nombre = QrDRepo->FieldByName(QStringLiteral("NOM_DREP"));
    // An unchanged name returns before Edit, so merely passing through the name edit creates no
    // pending change.
    if (!QrDRepo->Active() || QrDRepo->IsEmpty() || nombre->AsString() == DBEdtNomDrep->text()) {
        return;
    }
    QrDRepo->Edit();
    nombre->setAsString(DBEdtNomDrep->text());
    // When QrDRepoBeforePost refuses the name, the row is restored first and the edit is then
    // refilled from it. Clearing "Ventas" raises the error and shows "Ventas" again; the rethrow
    // lets the guarded caller report it.
    try {
        QrDRepo->Post();
    } catch (...) {
        QrDRepo->Cancel();
        const QSignalBlocker block(DBEdtNomDrep);
        DBEdtNomDrep->setText(nombre->AsString());
        throw;
    }
    // The list holds copies of the names, so the entry has to be updated by hand after a
    // successful post.
    const int index = DBGrdDRepo->ItemIndex();
    if (index >= 0) {
        DBGrdDRepo->Items().setStrings(index, nombre->AsString());
    }
}

// Throwing here stops the post. A name made only of spaces counts as empty, and the stamp fields
// are filled only when an existing row is being edited.
void TFrmEditarDRepo::QrDRepoBeforePost() {
    const TField* nombre = QrDRepo->FieldByName(QStringLiteral("NOM_DREP"));
    if (nombre->IsNull() || nombre->AsString().trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Nuevo Nombre del Reporte Inválido."));
    }
    if (QrDRepo->State() == TDataSetState::dsEdit) {
        QrDRepo->FieldByName(QStringLiteral("ACT_ESTA"))->setAsString(QStringLiteral("M"));
        QrDRepo->FieldByName(QStringLiteral("ACT_HORA"))
            ->setAsDateTime(FechaServidor(QrDRepo->RemoteServer()));
        QrDRepo->FieldByName(QStringLiteral("ACT_USUA"))->setAsString(gStCodiUsua);
    }
}

void TFrmEditarDRepo::BtnDisenoClick() {
    TField* plantilla = QrDRepo->FieldByName(QStringLiteral("REP_PLAN"));
    if (plantilla->IsNull()) {
        return;
    }
    // The stored bytes are loaded first, then the company and master datasets are attached so that
    // the designer can work with both.
    frxRptDesign->loadFromByteArray(plantilla->AsVariant().toByteArray());
    frxRptDesign->addDataSet(frxDBDtsGnEmpre);
    frxRptDesign->addDataSet(frxDBDtsDatos);
    report::ReportDesigner::execute(*frxRptDesign, this);
    const QByteArray disenado = frxRptDesign->saveToByteArray();
    // The template is written back whenever the designer returns, without comparing it with the
    // loaded bytes. Like a rename, it stays pending until accepted.
    QrDRepo->Edit();
    plantilla->setValue(disenado);
    QrDRepo->Post();
}

void TFrmEditarDRepo::BtnAceptarClick() {
    // An accelerator or Enter accepts without the name edit losing focus: a name typed
    // but not yet taken into the row is taken now.
    DBEdtNomDrepExit();
    if (QrDRepo->State() == TDataSetState::dsEdit) {
        QrDRepo->Post();
    }
    // With nothing pending the form closes without a question and accepted() stays false: it
    // reports applied changes, not the button pressed.
    if (QrDRepo->ChangeCount() == 0) {
        m_accepted = false;
        close();
        return;
    }
    if (MessageBox(QStringLiteral("Está Seguro que Desea Cambiar la Información del Reporte "
                                  "Dinámico?.\rLos cambios realizados al diseño serán "
                                  "irreversibles y solo podrán modificarse mediante la opción "
                                  "de Edición."),
                   gStTituloForma, MessageType::Confirmation,
                   Buttons::YesNo()) != DialogButton::Yes) {
        return;
    }
    try {
        // As in Delphi's client datasets, -1 sets no limit on errors and the result counts the
        // failed rows. If there are any, the form stays open.
        if (QrDRepo->ApplyUpdates(-1) > 0) {
            return;
        }
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Error durante la edición de reportes dinámicos: ") +
                        e.message());
    }
    m_accepted = true;
    close();
}

// Clicking this button normally takes the focus from the name edit, so a name just typed has
// already been posted and counts as a change. Answering no returns to the form with all pending
// changes intact.
void TFrmEditarDRepo::BtnCancelarClick() {
    if (QrDRepo->State() == TDataSetState::dsEdit) {
        QrDRepo->Cancel();
    }
    if (QrDRepo->ChangeCount() == 0) {
        m_accepted = false;
        close();
        return;
    }
    if (MessageBox(QStringLiteral("Ésto realizará la cancelación de todos las actualizaciones "
                                  "realizadas e incluso las modificaciones realizadas a los "
                                  "diseños se perderán.\rDesea continuar?."),
                   gStTituloForma, MessageType::Confirmation,
                   Buttons::YesNo()) != DialogButton::Yes) {
        return;
    }
    QrDRepo->CancelUpdates();
    m_accepted = false;
    close();
}

} // namespace tarvik
