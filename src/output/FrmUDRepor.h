#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

namespace tarvik {

class ReportDBDataSet;
class SClientDataSet;
class TCustomRemoteServer;
class TDataSet;
class TNxFrxDBComponents;
class TQsListCodigo;
class TSpeedButton;
namespace report {
class Report;
}

// User reports of a master form's query: up to thirteen chosen fields laid out as a
// table under the company header, previewed, refined in the designer and saved in
// GN_DREPO, from where the tools menu runs them again on the then-current query.
class TFrmUDRepor : public TForm {
    Q_OBJECT

public:
    static constexpr int kMaximoCampos = 13;

    explicit TFrmUDRepor(QWidget* owner = nullptr);
    ~TFrmUDRepor() override;

    SClientDataSet* QrDRepo = nullptr;
    SClientDataSet* QrTemporal = nullptr;
    SClientDataSet* CdsGnEmpre = nullptr;
    report::Report* frxRptInicial = nullptr;
    report::Report* frxRptDesign = nullptr;
    ReportDBDataSet* frxDBDtsGnEmpre = nullptr;
    ReportDBDataSet* frxDBDtsDatos = nullptr;
    TNxFrxDBComponents* NxFrxDBComponents1 = nullptr;
    TQsListCodigo* QLCDisp = nullptr;
    TQsListCodigo* QLCSele = nullptr;
    QLineEdit* EdtNomRepo = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtnPreview = nullptr;
    QPushButton* BitBtnDiseno = nullptr;
    QPushButton* BitBtnGuardar = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void IniciarReporteDinamico(TCustomRemoteServer* connection, qint16 empresa,
                                const QString& programa, const QString& usuario,
                                const QString& tituloForma, bool auditor, TDataSet* maestro);
    void CargarCampos(TDataSet* maestro);
    // Lays the chosen fields out on a copy of the fixed template.
    void FormaQuickDesigner();
    void GuardarReporte();
    // Runs a saved report on the current query; nothing when there is none.
    void AbrirReporteDinamico(int numero);
    bool CreoReporte() const { return gBoCreoReporte; }

    void FormShow();
    void BitBtn5Click();
    void BitBtnPreviewClick();
    void BitBtnDisenoClick();
    void BitBtnGuardarClick();

    QString gStTituloForma;
    QString gStCodiUsua;
    qint16 gSmCodiEmpr = 0;
    QString gStNombProg;
    bool gBoCreoReporte = false;
    bool gBoUsuaAudi = false;

private:
    void construirPlantillaInicial();
    void abrirEmpresa(TCustomRemoteServer* connection);
};

// The company header dataset of the user reports: the company given, or the default
// company for 0.
void AbrirEmpresaReporte(SClientDataSet& empresa, TCustomRemoteServer* connection, qint16 codigo);

} // namespace tarvik
