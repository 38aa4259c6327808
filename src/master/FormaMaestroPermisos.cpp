// Permissions of the master form and the change of company.
#include "FormaMaestro.h"

#include "controls/CodeLists.h"
#include "controls/QNavegador.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "data/TQDatasetLog.h"
#include "data/TQDatasetLogList.h"
#include "framework/SessionState.h"
#include "platform/core/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/TQSDBQbe.h"

namespace tarvik {

namespace {
const QString N = QStringLiteral("N");

void hideButtons(TDBNavigator* navigator, std::initializer_list<TNavigateBtn> buttons) {
    TNavButtonSet visible = navigator->VisibleButtons();
    for (TNavigateBtn button : buttons) {
        visible = visible.without(button);
    }
    navigator->setVisibleButtons(visible);
}

} // namespace

void TfrmFormaMaestro::AplicarPermisos(const QString& edit, const QString& insert,
                                       const QString& remove, const QString& query,
                                       const QString& print, const QString& groupDeletePerRecord,
                                       const QString& groupDeleteByStatement,
                                       const QString& groupUpdatePerRecord,
                                       const QString& groupUpdateByStatement) {
    QString editar = edit;
    QString imprimir = print;
    if (query == N) {
        hideButtons(QNvgdrFrm, {TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext,
                                TNavigateBtn::nbLast});
        editar = N;
        imprimir = N;
        DBQbe1->setEnabled(false);
    }
    if (editar == N) {
        dtsFrm->setAutoEdit(false);
        hideButtons(QNvgdrFrm, {TNavigateBtn::nbEdit});
    }
    if (insert == N) {
        hideButtons(QNvgdrFrm, {TNavigateBtn::nbInsert});
    }
    if (remove == N) {
        hideButtons(QNvgdrFrm, {TNavigateBtn::nbDelete});
    }
    if (imprimir == N) {
        for (TSpeedButton* button : {spbReporte, spbPreview, SpdBttnGraph, SpdBttnReportes,
                                     SpBAyuda, SpExportaExcel, spAccessExport}) {
            button->setEnabled(false);
        }
        Imprimir3->setEnabled(false);
        Imprimir1->setEnabled(false);
    }
    AplicarPermisosNavegadores(ScBFrm, editar, insert, remove, query);
    if (gLsDatasetLog) {
        gLsDatasetLog->SetUsua(session().gStUsuario);
    }
    if (editar == N && insert == N && remove == N) {
        hideButtons(QNvgdrFrm, {TNavigateBtn::nbPost, TNavigateBtn::nbCancel});
        if (auto* main = qobject_cast<TClientDataSet*>(dtsFrm->DataSet())) {
            main->setReadOnly(true);
        }
    }
    const QString S = QStringLiteral("S");
    BorradoenGrupo1->setVisible(groupDeletePerRecord == S || groupDeleteByStatement == S);
    LogRegistro1->setVisible(groupDeletePerRecord == S);
    LogGeneral1->setVisible(groupDeleteByStatement == S);
    ActualizacionenGrupo1->setVisible(groupUpdatePerRecord == S || groupUpdateByStatement == S);
    LogRegistro2->setVisible(groupUpdatePerRecord == S);
    LogGeneral2->setVisible(groupUpdateByStatement == S);
    AplicarSoloLectura();

    SessionState& s = session();
    s.gStPermBorrar = remove;
    s.gStPermModificar = editar;
    s.gStPermInsertar = insert;
    s.gStPermQbe = query;
    s.gStPermImprimir = imprimir;
    BtnNavigator = QNvgdrFrm->VisibleButtons();
}

void TfrmFormaMaestro::AplicarSoloLectura() {
    const TDataSet* data = dtsFrm->DataSet();
    if (!data || data->CanModify()) {
        return;
    }
    // Paste inserts a record the user would then edit: on a read-only dataset it could
    // only fail. Copy stays; the group commands lift the read-only state for their own
    // writes, which the rights allow and the server checks again.
    SpeedButton4->setEnabled(false);
    Pegar1->setEnabled(false);
}

void TfrmFormaMaestro::AplicarPermisosNavegadores(QWidget* container, const QString& edit,
                                                  const QString& insert, const QString& remove,
                                                  const QString& query) {
    if (!container) {
        return;
    }
    for (QWidget* control : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->metaObject() == &TQNavegador::staticMetaObject) {
            applyNavigatorFlags(static_cast<TQNavegador*>(control), edit, insert, remove, query);
        } else {
            AplicarPermisosNavegadores(control, edit, insert, remove, query);
        }
    }
}

void TfrmFormaMaestro::applyNavigatorFlags(TDBNavigator* navigator, const QString& edit,
                                           const QString& insert, const QString& remove,
                                           const QString& query) {
    auto* client = qobject_cast<SClientDataSet*>(navigator->DataSet());
    if (client && !client->SMainTable().trimmed().isEmpty() && gLsDatasetLog) {
        gLsDatasetLog->Add(client);
    }
    if (query == N) {
        hideButtons(navigator, {TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext,
                                TNavigateBtn::nbLast});
    }
    if (edit == N) {
        if (TDataSource* source = navigator->DataSource()) {
            source->setAutoEdit(false);
        }
        hideButtons(navigator, {TNavigateBtn::nbEdit});
    }
    if (insert == N) {
        hideButtons(navigator, {TNavigateBtn::nbInsert});
    }
    if (remove == N) {
        hideButtons(navigator, {TNavigateBtn::nbDelete});
    }
    if (edit == N && insert == N && remove == N) {
        hideButtons(navigator, {TNavigateBtn::nbPost, TNavigateBtn::nbCancel});
        if (auto* data = qobject_cast<TClientDataSet*>(navigator->DataSet())) {
            data->setReadOnly(true);
        }
    }
}

void TfrmFormaMaestro::cmbEmpresaChange(QObject*) {
    SessionState& s = session();
    Application& app = Application::instance();
    const QString code = cmbEmpresa->SelectedCode();
    DBQbe1->FCodEmpr = code;

    CdsGnEmpre->Close();
    CdsGnEmpre->Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).setAsInteger(toInteger(code));
    CdsGnEmpre->Open();
    pnlEmpresa->setCaption(
        CdsGnEmpre->IsEmpty()
            ? QString()
            : CdsGnEmpre->FieldByName(QStringLiteral("NOM_EMPR"))->AsString().trimmed());

    if (code != u"0") {
        s.gStEmpresa = code;
        app.setTag(qint16(toInteger(code)));
        if (QNvgdrFrm->Tag() != 0) {
            QNvgdrFrm->setVisibleButtons(QNvgdrFrm->VisibleButtons().with(TNavigateBtn::nbInsert));
            QNvgdrFrm->setTag(0);
        }
        DBQbe1->Qquery(QStringLiteral(" AND 1=0"));
        PintarPaneles(s.gStEmpresaInicial != s.gStEmpresa ? clInfoBk : clBtnFace);
    } else {
        app.setTag(0);
        if (QNvgdrFrm->Tag() == 0) {
            QNvgdrFrm->setTag(QNvgdrFrm->VisibleButtons().contains(TNavigateBtn::nbInsert) ? 1 : 0);
            hideButtons(QNvgdrFrm, {TNavigateBtn::nbInsert});
        }
        DBQbe1->Qquery(DBQbe1->Tag() != 0 ? QStringLiteral(" AND 1=0")
                                          : QStringLiteral(" WHERE 1=0"));
    }

    QVariantList args{QVariant(QVariantList{qint32(app.Tag())})};
    invokeServer(QStringLiteral("AsignaEmpresa"), args);

    if (const auto* main = qobject_cast<const SClientDataSet*>(mainDataSet())) {
        s.gStSqlBase = main->CommandText();
    }
    recargarCodigosVariables();
    if (auto* zentflags = gLsComponentes
                              ? gLsComponentes->ItemByName<TMenuItem>(QStringLiteral("MnuIGnZentf"))
                              : nullptr) {
        zentflags->setEnabled(!s.gSlCodVari.isEmpty());
    }
}

void TfrmFormaMaestro::recargarCodigosVariables() {
    SessionState& s = session();
    s.gSlCodVari.clear();
    CdsTemporal->Close();
    CdsTemporal->SetCommandText(QString());
    CdsTemporal->SetCommandText(QStringLiteral(" SELECT COD_VARI FROM GN_DZENT \r\n WHERE "
                                               "UPPER(LTRIM(RTRIM(COD_PROG))) = :P_COD_PROG "));
    CdsTemporal->Params()
        .ParamByName(QStringLiteral("P_COD_PROG"))
        .setAsString(QString(s.gStPrograma).trimmed().toUpper());
    CdsTemporal->Open();
    for (CdsTemporal->First(); !CdsTemporal->Eof(); CdsTemporal->Next()) {
        s.gSlCodVari.append(
            CdsTemporal->FieldByName(QStringLiteral("COD_VARI"))->AsString().trimmed().toUpper());
    }
    CdsTemporal->Close();
    CdsTemporal->SetCommandText(QString());
}

void TfrmFormaMaestro::PintarPaneles(TColor colour) {
    for (TPanel* panel : {Panel4, PD, pnlUsuario, pnlPrograma, pnlEmpresa}) {
        panel->setColor(colour);
    }
}

} // namespace tarvik
