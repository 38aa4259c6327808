#pragma once

#include "platform/ui/Form.h"

class QPushButton;

namespace tarvik {

class SClientDataSet;
class TCustomRemoteServer;
class TQsListCodigo;

// Deletes saved user reports of a program, each delete applied at once.
class TFrmEliminarDRepo : public TForm {
    Q_OBJECT

public:
    explicit TFrmEliminarDRepo(QWidget* owner = nullptr);

    SClientDataSet* QrDRepo = nullptr;
    // The program's reports by name (NOM_DREP), numbers in Codigos; several selectable.
    TQsListCodigo* DBGrdDRepo = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    // Shows the form modally on the program's reports; eliminado tells whether any
    // report was deleted.
    void EliminarReporteDinamico(TCustomRemoteServer* connection, const QString& programa,
                                 const QString& tituloForma, bool& eliminado);
    void AceptarClick();

    bool gBoEliminoReporte = false;
    QString gStNombProg;
    QString gStTituloForma;
};

// Opens a report list dataset on the program's reports and fills the list with them.
void LlenarListaReportes(SClientDataSet& reportes, TQsListCodigo& lista, const QString& programa);

} // namespace tarvik
