#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QSet>

#include <optional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace tarvik {

class SClientDataSet;
class SDCOMConnection;
class TDBCheckBox;
class TDBCmbCodigoBox;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
class TDataSet;
class TDataSource;
class TField;
class TQNavegador;
class TQsFecha;
class TSpeedButton;
class TTarvikDBgrid;

// The notes and alerts of a form, or of one record of it (a key field and its value),
// in the table GN_NOTAS, with their attachments (GN_NFILE) and mail details
// (GN_CONOT). Generic notes are seen by every user of the form, user notes by their
// owner only. Saving a note with its e-mail flag sends the alert e-mail.
class TFrmNotas : public TForm {
    Q_OBJECT

public:
    explicit TFrmNotas(QWidget* AOwner = nullptr);
    ~TFrmNotas() override;

    // Whether the user has notes of the form (or record), or there are generic ones.
    bool PExistenNotas(QObject* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                       const QString& pNombreForma, const QString& pNombreCampo,
                       const QString& pTemaCampo, const QString& pAliasName);
    // The list of notes, shown modally.
    void PGenerarNotas(QObject* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                       const QString& pNombreForma, const QString& pTituloForma,
                       const QString& pNombreCampo, const QString& pTituloCampo,
                       const QString& pTemaCampo);
    // One note of the user by its number, shown modally.
    void PGenerarNotaUnica(QObject* pOwner, SDCOMConnection* pDCServidor,
                           const QString& pCodigoUsuario, const QString& pNombreForma,
                           const QString& pTituloForma, const QString& pNombreCampo,
                           const QString& pTituloCampo, const QString& pTemaCampo, int pRmtNota);
    // One note by form name and number; "S" when a note was saved or deleted in the
    // dialog, else "N".
    QString PVerNota(QObject* pOwner, SDCOMConnection* pDCServidor, const QString& pCodUsua,
                     const QString& pStForNota, int pInRmtNota);

    // The statements of the existence count and of the list of notes.
    static QString existenciaSql(bool recordLevel);
    static QString listaSql(bool recordLevel);

    void FormCreate();
    void FormShow();
    void SpdBttnGrillaClick();
    void DBChckBxAlertaClick();
    void SpeedButton1Click();
    // The hidden delete button with the stricter rule.
    void SB6Click();
    // The attachments: choosing the file of the current row, opening it.
    void ElegirArchivo();
    void AbrirArchivo();
    // Sends the alert e-mail of the current note.
    void EnviarCorreo();

    bool modificado() const { return gBoModificado; }
    int rmtNota() const { return FRMT_NOTA; }

    QStatusBar* StatusBar1 = nullptr;
    TDBEdit* DBEdtTema = nullptr;
    TQNavegador* DBNvgNotas = nullptr;
    TTarvikDBgrid* DBGrid1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TDBRadioGroup* DBRdGrpTipo = nullptr;
    TDBCmbCodigoBox* DBLkpUsuAlte = nullptr;
    TDBEdit* DBEdtNota[5] = {};
    TDBCheckBox* DBChckBxAlerta = nullptr;
    TDBEdit* DBEdtFecAler = nullptr;
    TQsFecha* QsFchCumplir = nullptr;
    TDBCheckBox* DBChckBxCumplida = nullptr;
    TDBCheckBox* DBChckBxCorreo = nullptr;
    TDBCheckBox* DBChckBxMostrar = nullptr;
    TDBCmbCodigoBox* DBCCBPrio = nullptr;
    TDBMemo* DBMemoTexto = nullptr;
    TQNavegador* QNavegador2 = nullptr;
    TTarvikDBgrid* DBGridArchivos = nullptr;
    QPushButton* BttnAbrir = nullptr;
    QPushButton* BttnElegir = nullptr;
    TSpeedButton* SpdBttnGrilla = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SB[10] = {}; // SB1 .. SB9 at 1 .. 9
    TSpeedButton* SBInsF = nullptr;
    TSpeedButton* SBDelF = nullptr;
    TSpeedButton* SBEdtF = nullptr;
    TSpeedButton* SBPosF = nullptr;
    TSpeedButton* SBCanF = nullptr;

    SClientDataSet* QryGnNotas = nullptr;
    SClientDataSet* QryExiste = nullptr;
    SClientDataSet* QryTemporal = nullptr;
    SClientDataSet* QryUsuarios = nullptr;
    SClientDataSet* QryGnNfile = nullptr;
    SClientDataSet* QryGnConot = nullptr;
    SClientDataSet* QryValidar = nullptr;
    SClientDataSet* QryBiEmple = nullptr;
    TDataSource* DtsGnNotas = nullptr;
    TDataSource* DtsGnNfile = nullptr;
    TDataSource* DtsGnConot = nullptr;

private:
    void buildLayout();
    void buildDataSets();
    void conectar(SDCOMConnection* server);
    void empezar(SDCOMConnection* server, const QString& usuario, const QString& forma,
                 const QString& campo, const QString& tema);
    void abrirNotas(const QString& statement);
    void mostrarModal();
    void cerrarNotas();
    QString mensajeTitulo() const;

    // Dataset events of the notes.
    void QryGnNotasNewRecord(TDataSet* DataSet);
    void QryGnNotasBeforePost(TDataSet* DataSet);
    void QryGnNotasAfterEdit(TDataSet* DataSet);
    void QryGnNotasAfterPost(TDataSet* DataSet);
    void QryGnNotasBeforeDelete(TDataSet* DataSet);
    void QryGnNotasAfterDelete(TDataSet* DataSet);
    void QryGnNotasAfterOpen(TDataSet* DataSet);
    void QryGnNotasAfterScroll(TDataSet* DataSet);
    void ALE_NOTAChange(TField* Sender);
    void DtsGnNotasDataChange(TField* Field);

    // Applies the pending note; a number another session took meanwhile is replaced by
    // the next free one.
    void aplicarNota();
    int siguienteNumero(const QString& form);

    // Attachments and mail details.
    void CargarArchivos(const QString& form, int number);
    void CargarDetalles(const QString& form, int number);
    int contarArchivos();
    int contarDetalles();
    // Deletes the note with its attachments and mail details, all or nothing.
    void eliminarNota();
    // Refuses attachments while the current note has no number yet.
    void exigirNotaGuardada();
    static QString claveArchivo(const QString& form, int number, const QString& path);
    void QryGnNfileBeforePost(TDataSet* DataSet);
    void QryGnConotBeforePost(TDataSet* DataSet);
    void QryGnNfileNewRecord(TDataSet* DataSet);
    void QryGnNfileAfterEdit(TDataSet* DataSet);
    void QryGnNfileAfterPost(TDataSet* DataSet);
    void QryGnNfileAfterDelete(TDataSet* DataSet);
    void ActualizarBotonesArchivos();
    void QryGnConotBeforeChange(TDataSet* DataSet);
    void QryGnConotNewRecord(TDataSet* DataSet);
    void QryGnConotAfterPost(TDataSet* DataSet);
    void COD_EMPLValidate(TField* Sender);
    void QryGnConotCalcFields(TDataSet* DataSet);
    // The company of the employee's own record, for one without an active contract.
    std::optional<int> empresaDelEmpleado(double employee);
    QDateTime fechaServidor();

    QString FUsuario;
    QString FNombreForma;
    QString FNombreCampo;
    QString FTemaCampo;
    QString FAliasName;
    QString FTituloForma;
    int FRMT_NOTA = 0;
    bool gBoModificado = false;
    bool m_internalPost = false;
    // The delete was asked for and confirmed already; its caller applies it.
    bool m_deleteConfirmed = false;
    QPointer<SDCOMConnection> m_server;
    // The attachments this dialog saved (claveArchivo), which the alert sends unasked.
    QSet<QString> m_adjuntados;
};

} // namespace tarvik
