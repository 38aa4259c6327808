/*
 * Fills a list with the saved reports of a program and runs the dialog that deletes the selected
 * ones. LlenarListaReportes also serves the edit form; it keeps list items and codes in step so
 * that an index leads to an RMT_DREP number. EliminarReporteDinamico loads the list and shows the
 * dialog modally, AceptarClick deletes, and gBoEliminoReporte carries the outcome back to the
 * caller.
 */
#include "output/FrmEliminarDRepo.h"

#include "controls/CodeLists.h"
#include "data/SClientDataSet.h"
#include "framework/dialogs/ModalForm.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/db/Field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {
// The program name is matched without regard to case. The edit form reads REP_PLAN and writes the
// ACT_ fields through this same query, so those columns must stay in it.
const QString kListaReportes = QStringLiteral(
    " SELECT ACT_USUA, ACT_HORA, ACT_ESTA,  FOR_DREP, RMT_DREP, NOM_DREP,  RUT_DREP, REP_PLAN  "
    "FROM GN_DREPO  WHERE UPPER (FOR_DREP) = UPPER (:FORDREP) ");
}

// The caller must have set the remote server and the provider beforehand.
void LlenarListaReportes(SClientDataSet& reportes, TQsListCodigo& lista, const QString& programa) {
    reportes.Close();
    reportes.SetCommandText(kListaReportes);
    reportes.Params().ParamByName(QStringLiteral("FORDREP")).setAsString(programa);
    reportes.Open();
    lista.Items().BeginUpdate();
    lista.Items().Clear();
    lista.Codigos().Clear();
    for (reportes.First(); !reportes.Eof(); reportes.Next()) {
        // Name and code are added in the same pass, so position i in both lists means the same
        // row.
        lista.Items().Add(reportes.FieldByName(QStringLiteral("NOM_DREP"))->AsString());
        lista.Codigos().Add(reportes.FieldByName(QStringLiteral("RMT_DREP"))->AsString());
    }
    lista.Items().EndUpdate();
    // The loop ends past the last row; this puts the cursor back on a real one if there is any.
    reportes.First();
}

TFrmEliminarDRepo::TFrmEliminarDRepo(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("FrmEliminarDRepo"));
    setWindowFlags(Qt::Dialog);
    setCaption(QStringLiteral("Eliminar Reportes Dinámicos"));
    QrDRepo = new SClientDataSet(this);
    QrDRepo->setObjectName(QStringLiteral("QrDRepo"));
    QrDRepo->setProviderName(QStringLiteral("DtsPTemporal"));
    DBGrdDRepo = new TQsListCodigo(this);
    DBGrdDRepo->setObjectName(QStringLiteral("DBGrdDRepo"));
    DBGrdDRepo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrdDRepo->setMinimumWidth(320);
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Seleccione los Reportes a Eliminar :"), this));
    layout->addWidget(DBGrdDRepo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnAceptar);
    buttons->addWidget(BtnCancelar);
    layout->addLayout(buttons);
    connect(BtnAceptar, &QPushButton::clicked, this,
            [this] { Application::instance().guarded([this] { AceptarClick(); }, this); });
    connect(BtnCancelar, &QPushButton::clicked, this, &QWidget::close);
    DoCreate();
}

void TFrmEliminarDRepo::EliminarReporteDinamico(TCustomRemoteServer* connection,
                                                const QString& programa, const QString& tituloForma,
                                                bool& eliminado) {
    gStNombProg = programa;
    gStTituloForma = tituloForma;
    // Reset on each run, so a deletion from an earlier showing is not reported again.
    gBoEliminoReporte = false;
    QrDRepo->setRemoteServer(connection);
    QrDRepo->setProviderName(QStringLiteral("DtsPTemporal"));
    LlenarListaReportes(*QrDRepo, *DBGrdDRepo, programa);
    ShowModal(*this);
    eliminado = gBoEliminoReporte;
    QrDRepo->Close();
}

void TFrmEliminarDRepo::AceptarClick() {
    QList<int> numeros;
    // Numbers are collected before any row is deleted. With codes 4, 7 and 9 and the first and
    // third entries selected, the result is 4 and 9.
    for (int i = 0; i < DBGrdDRepo->count() && i < DBGrdDRepo->Codigos().Count(); ++i) {
        if (DBGrdDRepo->item(i)->isSelected()) {
            numeros.append(DBGrdDRepo->Codigos()[i].toInt());
        }
    }
    // An empty selection skips the question, and the dialog simply closes.
    if (!numeros.isEmpty() &&
        MessageBox(QStringLiteral("Esta Seguro Desea Eliminar los Reportes Dinámicos "
                                  "Seleccionados?"),
                   gStTituloForma, MessageType::Confirmation,
                   Buttons::YesNo()) == DialogButton::Yes) {
        for (int numero : numeros) {
            if (QrDRepo->Locate(QStringLiteral("RMT_DREP"), numero)) {
                QrDRepo->Delete();
                // Set only after Delete returns. If a later deletion throws, the flag still
                // reports the earlier ones, and the dialog stays open because close is not
                // reached.
                gBoEliminoReporte = true;
            }
        }
    }
    close();
}

} // namespace tarvik
