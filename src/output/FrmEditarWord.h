#pragma once

#include "platform/ui/Form.h"

class QLineEdit;
class QPushButton;

namespace tarvik {

class SClientDataSet;
class TCustomRemoteServer;
class TLabel;
class TQsListCodigo;
class TSpeedButton;

// Renames a saved Word merge and re-points its data file and template; the files
// themselves are neither moved nor checked.
class TFrmEditarWord : public TForm {
    Q_OBJECT

public:
    TFrmEditarWord(QWidget* owner, TCustomRemoteServer* connection);

    SClientDataSet* CdsCWord = nullptr;
    TQsListCodigo* QLC = nullptr;
    QLineEdit* EdtNomRepo = nullptr;
    QLineEdit* EdtFileDatos = nullptr;
    QLineEdit* EdtFilePlantilla = nullptr;
    TLabel* LblDireDatos = nullptr;
    TLabel* LblDirePlantilla = nullptr;
    TSpeedButton* SBFileData = nullptr;
    TSpeedButton* SBFilePlantilla = nullptr;
    QPushButton* BitBtnAceptar = nullptr;
    QPushButton* BitBtnCancelar = nullptr;
    // Edits count as the user's changes only while this is true.
    bool gBoEnabled = false;

    void QLCClick();
    void BitBtnAceptarClick();

private:
    void cambio();
    void elegirCarpeta(TLabel* label);
};

} // namespace tarvik
