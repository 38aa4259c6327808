#pragma once

#include "platform/core/Strings.h"
#include "platform/ui/Form.h"

#include <QPointer>

class QLineEdit;
class QPushButton;

namespace tarvik {

class SClientDataSet;
class TCustomRemoteServer;
class TDataSet;
class TLabel;
class TQsListCodigo;
class TSpeedButton;

// Prepares a Word mail merge over the master form's query: the chosen fields and the
// current records go to a TAB-separated data file, an empty DOCX template is written
// when there is none, and the template opens in the desktop's word processor. A
// definition saved in GN_CWORD shows up in the master form's Word submenu.
class TFrmCrearWord : public TForm {
    Q_OBJECT

public:
    TFrmCrearWord(QWidget* owner, TCustomRemoteServer* connection);
    ~TFrmCrearWord() override;

    SClientDataSet* CdsCWord = nullptr;
    SClientDataSet* CdsTemporal = nullptr;
    TQsListCodigo* QLCDisp = nullptr;
    TQsListCodigo* QLCSele = nullptr;
    QLineEdit* EdtNomRepo = nullptr;
    QLineEdit* EdtFileDatos = nullptr;
    QLineEdit* EdtFilePlantilla = nullptr;
    TLabel* LblDireDatos = nullptr;
    TLabel* LblDirePlantilla = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton3 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    TSpeedButton* SBFileData = nullptr;
    TSpeedButton* SBFilePlantilla = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtnCrearP = nullptr;
    QPushButton* BitBtnGuardar = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Set by the master form before showing.
    QString gStCodiUsua;
    QString gStNombProg;
    bool gBoUsuaAudi = false;
    QString gStForma;
    QPointer<TDataSet> gQrPrinc;
    bool gBoCreoReporte = false;
    QString gStDirectorio;

    void CargarCampos();
    // Splits a stored field list; a name the query lacks is refused with its name, so
    // the data file never gets misaligned columns.
    void GenerarListas(TStrings& nombres, TStrings& etiquetas, const QString& campos);
    void GenerarArchivoPlano(const QString& archivo, const TStrings& nombres,
                             const TStrings& etiquetas);
    void AbrirAplicacionWord(const QString& plantilla);
    QString ListaCamposGenerados() const;
    int MaximoForma(const QString& programa);
    void GuardarReporte();

    void FormShow();
    void BitBtn5Click();
    void BitBtnCrearPClick();
    void SBFileDataClick();
    void SBFilePlantillaClick();

    QString rutaDatos() const;
    QString rutaPlantilla() const;

private:
    void elegirCarpeta(TLabel* label);
};

} // namespace tarvik
