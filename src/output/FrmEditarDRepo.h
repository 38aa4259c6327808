#pragma once

#include "platform/ui/Form.h"

class QLineEdit;
class QPushButton;

namespace tarvik {

class ReportDBDataSet;
class SClientDataSet;
class TCustomRemoteServer;
class TDataSet;
class TNxFrxDBComponents;
class TQsListCodigo;
namespace report {
class Report;
}

// Renames saved user reports and opens their templates in the designer; the changes
// wait until "&Aceptar" applies them all at once.
class TFrmEditarDRepo : public TForm {
    Q_OBJECT

public:
    explicit TFrmEditarDRepo(QWidget* owner = nullptr);
    ~TFrmEditarDRepo() override;

    SClientDataSet* QrDRepo = nullptr;
    SClientDataSet* CdsGnEmpre = nullptr;
    TQsListCodigo* DBGrdDRepo = nullptr;
    QLineEdit* DBEdtNomDrep = nullptr;
    QPushButton* BtnDiseno = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    report::Report* frxRptDesign = nullptr;
    ReportDBDataSet* frxDBDtsGnEmpre = nullptr;
    ReportDBDataSet* frxDBDtsDatos = nullptr;
    TNxFrxDBComponents* NxFrxDBComponents1 = nullptr;

    void EditarReporteDinamico(TCustomRemoteServer* connection, TDataSet* maestro, qint16 empresa,
                               const QString& programa, const QString& usuario,
                               const QString& tituloForma);
    // Moves to the report of the list's current entry.
    void DBGrdDRepoClick();
    // Leaving the name edit posts the name (not yet applied).
    void DBEdtNomDrepExit();
    void BtnDisenoClick();
    void BtnAceptarClick();
    void BtnCancelarClick();
    bool accepted() const { return m_accepted; }

    QString gStNombProg;
    QString gStTituloForma;
    QString gStCodiUsua;
    qint16 gSmCodiEmpr = 0;

private:
    void QrDRepoBeforePost();
    void abrir(const QString& provider);

    bool m_accepted = false;
};

} // namespace tarvik
