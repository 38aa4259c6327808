#pragma once

#include "platform/ui/Form.h"

class QLabel;
class QPushButton;

namespace tarvik {

class TLabel;
class TPanel;

// The about box: title, program, client and server versions and dates of the session,
// free space of the current drive and the machine's memory.
class TFrmGnAcerc : public TForm {
    Q_OBJECT

public:
    explicit TFrmGnAcerc(QWidget* owner = nullptr);

    // Keeps the six texts for the next showing.
    void PGn_Acercade(const QString& pApplicationName, const QString& pFileName,
                      const QString& pFechaCliente, const QString& pVersionCliente,
                      const QString& pFechaServidor, const QString& pVersionServidor);

    void FormShow();
    void OKButtonClick();

    // The title shown for a module title: the text after its last "-", trimmed.
    static QString TituloModulo(const QString& applicationName);

    TPanel* Panel2 = nullptr;
    QLabel* Image1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* LblCaption = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* lblArchivo = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* LblFechaCliente = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* LblFechaServidor = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* nVersionCliente = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* nVersionServidor = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* lblLibre = nullptr;
    TLabel* LblTotal = nullptr;
    TLabel* LblMemoriaTotal = nullptr;
    TLabel* LblUsada = nullptr;
    TLabel* LblMemoriaUsada = nullptr;
    TLabel* LblCprght = nullptr;
    TLabel* Label1 = nullptr;
    QPushButton* OkButton = nullptr;

private:
    QString FApplicationName;
    QString FFileName;
    QString FFechaCliente;
    QString FVersionCliente;
    QString FFechaServidor;
    QString FVersionServidor;
};

// The about box as the master form shows it from its logo and its help menu: made
// with the owner, shown modally, freed, and the default cursor put back.
void MostrarAcercaDe(QWidget* owner, const QString& tituloForma, const QString& programa,
                     const QString& fechaCliente, const QString& versionCliente,
                     const QString& fechaServidor, const QString& versionServidor);

} // namespace tarvik
