#pragma once

#include "platform/core/Strings.h"
#include "platform/ui/Form.h"

#include <QPointer>

namespace tarvik {

class SClientDataSet;
class SDCOMConnection;
class TDataSet;
class TDataSource;
class TField;
class TTarvikDBgrid;

// "Zentflags asociados al proceso": the system variables of the running program that
// apply to the current company (Application.Tag) and to its country, read-only.
class TDlgZentflags : public TForm {
    Q_OBJECT

public:
    TDlgZentflags(QWidget* AOwner, SDCOMConnection* pConexionDcom, const QStringList& pSlCodZent);

    void FormShow();
    // Reads the company's country, then the variables of the program's codes.
    void CargarVariables();
    void QryGnZentfCalcFields(TDataSet* DataSet);

    qint16 paisEmpresa() const { return fSmPaiEmpr; }

    TTarvikDBgrid* DbgGnZentf = nullptr;
    TDataSource* DtsGnZentf = nullptr;
    SClientDataSet* QryGnZentf = nullptr;
    TField* QryGnZentfCOD_VARI = nullptr;
    TField* QryGnZentfDES_VARI = nullptr;
    TField* QryGnZentfDtfDesVari = nullptr;
    TField* QryGnZentfVAL_VARI = nullptr;
    SClientDataSet* QryTemporal = nullptr;

private:
    qint16 fSmPaiEmpr = 1;
    TStringList fArCodVari;
    QPointer<SDCOMConnection> fDcomConnection;
};

// The system-variables item of the master form's menu: with at least one variable
// code, the dialog made with the owner, shown modally and freed; else nothing.
void MostrarZentflags(QWidget* owner, SDCOMConnection* conexion, const QStringList& codigos);

} // namespace tarvik
