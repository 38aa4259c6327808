#pragma once

#include "framework/CliAncestro.h"
#include "master/GnUpdate.h"
#include "platform/core/DialogService.h"
#include "platform/core/Event.h"
#include "platform/core/HostLibrary.h"
#include "platform/db/FieldType.h"
#include "platform/ui/DBNavigator.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <exception>
#include <memory>
#include <vector>

class QLineEdit;
class QToolButton;

namespace tarvik {

class TImage;

class SClientDataSet;
class TClientDataSet;
class TStrings;
class SDataSource;
class TDataSet;
class TField;
class TMainMenu;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQDatasetLog;
class TQDatasetLogList;
class TQNavegador;
class TQNotas;
class TQSDBQbe;
class TQsCmbCodigo;
class TScrollBox;
class TSpeedButton;
class TTarvikDBgrid;

// The audit loggers of the master form's datasets, created when the form is created.
extern std::unique_ptr<TQDatasetLogList> gLsDatasetLog;

// The form every module form descends from. Created (DoCreate), it builds its run-time
// menus and translator; first shown, it runs the session start: connection, login,
// launch hand-off, refusal checks, permissions, companies, date format, tools and
// translation. A session start that fails leaves nothing granted and no data open.
class TfrmFormaMaestro : public TFrmCliAncestro {
    Q_OBJECT

public:
    explicit TfrmFormaMaestro(QWidget* parent = nullptr);
    ~TfrmFormaMaestro() override;

    // Components of the form, owned by it.
    SDCOMConnection* DCOMCnction = nullptr;
    TQSDBQbe* DBQbe1 = nullptr;
    SDataSource* dtsFrm = nullptr;
    TQNotas* NotasTarvik = nullptr;
    TQsCmbCodigo* cmbEmpresa = nullptr;
    // The product's logo at the top right; a click opens the about box.
    TImage* ImgTarvik = nullptr;
    TTarvikDBgrid* DBGFrm = nullptr;
    TQNavegador* QNvgdrFrm = nullptr;
    SClientDataSet* CdsTemporal = nullptr;
    SClientDataSet* CdsGnEmpre = nullptr;
    TQDatasetLog* QDtstLgFrm = nullptr;
    TPanel* pnlBotones = nullptr;
    TPanel* Panel4 = nullptr;
    TPanel* PD = nullptr;
    TPanel* pnlEmpresa = nullptr;
    TPanel* pnlUsuario = nullptr;
    TPanel* pnlPrograma = nullptr;
    TPanel* pnlMotor = nullptr;
    TScrollBox* ScBFrm = nullptr;
    TMainMenu* MMnFrm = nullptr;
    TMenuItem* mnuArchivo = nullptr;
    TMenuItem* Imprimir3 = nullptr;
    TMenuItem* Imprimir1 = nullptr;
    TMenuItem* PrepararPgina1 = nullptr;
    TMenuItem* Exportar1 = nullptr;
    TMenuItem* Texto1 = nullptr;
    TMenuItem* MnuIExportXML = nullptr;
    TMenuItem* mnuEdicion = nullptr;
    TMenuItem* Cortar1 = nullptr;
    TMenuItem* Copiar1 = nullptr;
    TMenuItem* Pegar1 = nullptr;
    TMenuItem* QBE1 = nullptr;
    TMenuItem* Tabla1 = nullptr;
    TMenuItem* BorradoenGrupo1 = nullptr;
    TMenuItem* LogRegistro1 = nullptr;
    TMenuItem* LogGeneral1 = nullptr;
    TMenuItem* ActualizacionenGrupo1 = nullptr;
    TMenuItem* LogRegistro2 = nullptr;
    TMenuItem* LogGeneral2 = nullptr;
    // "Herramientas": its entries are made at the session start (CrearMenuHerramientas).
    TMenuItem* Correo1 = nullptr;
    TMenuItem* mnuAyuda = nullptr;
    TMenuItem* Ayuda1 = nullptr;
    TMenuItem* N4 = nullptr;
    TMenuItem* zzz1 = nullptr;
    TMenuItem* AcercadeTarviK1 = nullptr;
    TMenuItem* InfoBde = nullptr;
    TSpeedButton* spbReporte = nullptr;
    TSpeedButton* spbPreview = nullptr;
    TSpeedButton* SpdBttnGraph = nullptr;
    TSpeedButton* SpdBttnReportes = nullptr;
    TSpeedButton* SpBAyuda = nullptr;
    TSpeedButton* SpExportaExcel = nullptr;
    TSpeedButton* spAccessExport = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TSpeedButton* SpeedButton4 = nullptr;
    // The audit-date filter and the saved queries, beside the QBE button.
    TPanel* PnlFiltQbe = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* TBtnFiltro = nullptr;
    TPopupMenu* PpFiltro = nullptr;
    TSpeedButton* SpFiltroFecha = nullptr;
    TPanel* PnlFecFilt = nullptr;
    // Made by CrearFiltroFechas.
    TSpeedButton* SpFecFiltr = nullptr;
    QLineEdit* EdtFecIfil = nullptr;
    QLineEdit* EdtFecFfil = nullptr;
    TPopupMenu* PpMGrilla = nullptr;
    TMenuItem* ColorFoco1 = nullptr;
    TMenuItem* DesactivarColores1 = nullptr;
    TMenuItem* ColoresDefault1 = nullptr;
    TMenuItem* ColorFilaA1 = nullptr;
    TMenuItem* ColorFilaB1 = nullptr;
    SClientDataSet* CdsTmpExpExcel = nullptr;
    // The file dialog of the text and XML exports; it keeps the last file chosen.
    FileDialogOptions Exportar;

    // The dataset the form is about: the one its QBE button queries.
    TDataSet* mainDataSet() const;

    // OnCreate.
    void GnNormaFormCreate();
    // OnShow: the session start, once per form. A descendant that prepares something
    // first overrides it and calls this one.
    virtual void FormCreate();
    bool sessionStarted() const { return m_sessionStarted; }

    static QStringList ObtenerIpLocales();
    // The alias of the main table in the main query's FROM list; empty without one.
    QString BuscarAliasTabla() const;
    void MostrarMotor(const QString& motor, const QString& base, const QString& servidor);

    // Permissions and company selection.
    void AplicarPermisos(const QString& edit, const QString& insert, const QString& remove,
                         const QString& query, const QString& print,
                         const QString& groupDeletePerRecord, const QString& groupDeleteByStatement,
                         const QString& groupUpdatePerRecord,
                         const QString& groupUpdateByStatement);
    void AplicarPermisosNavegadores(QWidget* container, const QString& edit, const QString& insert,
                                    const QString& remove, const QString& query);
    // OnChange of the company selector; a descendant may replace it and call it.
    virtual void cmbEmpresaChange(QObject* sender);
    void PintarPaneles(TColor colour);

    // Dataset hooks, exceptions and closing.
    void InstalarEventos();
    void MostrarAyuda();
    void MostrarHintControl(QObject* sender);
    void AfterOpenMaestro(TDataSet* dataSet);
    void BeforeDeleteMaestro(TDataSet* dataSet);
    void BeforeEditMaestro(TDataSet* dataSet);
    void BeforeInsertMaestro(TDataSet* dataSet);
    // For a descendant's dataset: chains BeforePostMaestro into its BeforePost.
    void EnlazarBeforePost(TDataSet* dataSet);
    void BeforePostMaestro(TDataSet* dataSet);
    void dtsFrmDataChange(TField* field);
    void DBGFrmKeyDown(int& key, Qt::KeyboardModifiers shift);
    void AppException(QObject* sender, const std::exception* e);
    void ApplicationEventsModalBegin();
    void ApplicationEventsModalEnd();
    void FormClose(TCloseAction& action);
    void FormDestroy();

    // Handlers every button of the form shares: the hint in the status bar.
    void GnMouseEnter(QObject* sender);
    void GnMouseLeave(QObject* sender);

    // Entry points of the tools that are built from tables.
    void MostrarPrograma();
    void ActualizarGlyphNotas();
    void CargarImagenesMenu();
    // Appends the export entries to Exportar1 and the eight tools entries to Correo1;
    // their positions under Correo1 are fixed (0 mail, 1 and 5 lines, 2 reports,
    // 3 graphs, 4 Word, 6 column sum, 7 calculator).
    void CrearMenuHerramientas();
    void CrearMenuColumnas();
    void CrearFiltroFechas();
    void MostrarDependencias(QObject* sender);

    // The exports of the main dataset.
    void SpBExcelClick(QObject* sender);
    void spAccessExportClick(QObject* sender);
    void Texto1Click(TMenuItem* sender);
    void MnuIExportXMLClick(TMenuItem* sender);
    void ExpExcelOnCalcFields(TDataSet* dataSet);
    // The ancestor's remote function over this form's connection.
    using TFrmCliAncestro::ExecRemoteFunction;
    int ExecRemoteFunction(const QString& FunctionName, const QVariant& pDataIn, QVariant& pDataOut,
                           QString& pStError);
    // The submenus of the tools menu built from the program's saved reports, graphs,
    // Word merges and rules (positions 2, 3, 4 and 5 under Correo1).
    void CargarMenuReportes();
    void CargarMenuGraficas();
    void CargarMenuWord();
    void CargarMenuReglas();
    // The number of a saved entry from its caption ("&12 Ventas" gives 12); throws
    // EConvertError when the caption holds none.
    static int ObtenerCodigoMenu(const QString& caption);
    void GenerarReportes1Click();
    void SpdBttnCorreoClick();
    void Correo2Click();
    void SpdBttnGraphClick();
    void EditarGraficaDinamicaClick();
    void Eliminar2Click();
    void ClickGraficaDinamica(TMenuItem* sender);
    void SpdBttnReportesClick();
    void ClickReporteDinamico(TMenuItem* sender);
    void EliminarReportesDinamicos1Click();
    void EditarReporteDinamicos1Click();
    void SpBAyudaClick();
    void ClickCombinacionWord(TMenuItem* sender);
    void EliminarCombinacionWord1Click();
    void EditarCombinacionWord1Click();
    TMenuItem* GenerarReportes1 = nullptr;

    // The help menu and the parameters menu.
    void Ayuda1Click();
    // The about box with the session's title, program, versions and dates.
    void ImgTarviKClick();
    void AcercadeTarviK1Click();
    // The system variables of the program; nothing without variable codes.
    void MnuIGnZentfClick();
    void GuardarColoresGrilla();
    // Grid and record tools.
    void SpeedButton1Click();
    void DBGFrmDblClick();
    void Tabla1Click();
    void QBE1Click();
    void DBQbe1Click(QObject* sender);
    void SpeedButton2Click();
    void spCopiarClick();
    void SpeedButton4Click();
    void SpbPegarClick();
    // The sum of the focused numeric column over the records of the main query.
    void SumatoriaColumna();
    void SetupColumnaGrilla(QObject* sender);
    void DBGFrmKeyPress(QChar& key);
    // Tab outside a grid moves the focus (backwards with Shift) and is consumed.
    void FormKeyPress(int& key, Qt::KeyboardModifiers shift);
    void ObjectMouseEnter(QObject* sender);
    void ObjectMouseLeave(QObject* sender);
    void ColorFoco1Click(QObject* sender);
    void ColorFilaA1Click(QObject* sender);
    void ColorFilaB1Click(QObject* sender);
    void CustomColor(QObject* sender);
    void DesactivarColores1Click();
    void ColoresDefault1Click();
    // Group delete and group update: record by record (LogRegistro) or by one
    // statement the server runs (LogGeneral), which GN_LOGBO records.
    void LogRegistro1Click(QObject* sender);
    void LogGeneral1Click(QObject* sender);
    void LogRegistro2Click(QObject* sender);
    void LogGeneral2Click(QObject* sender);
    // Appends the two lines of the group delete of the main query.
    void GenerarSqlBorrado(TStrings& lines);

    // Audit-date filter and saved queries.
    void EdtFecFiltKeyPress(QChar& key);
    void EdtFecFiltExit(QObject* sender);
    void SpFiltroFechaClick();
    void SpFecFiltrClick();
    void TBtnFiltroClick();
    void PpFiltroPopup();
    void MyPopupHandler(QObject* sender);
    QString gStDirConsultas;

    // The calculator: the program named in textos.ini ([HERRAMIENTAS] Calculadora).
    void zzz1Click();

    // What the session start learnt from the server.
    QString gStSvrVersion;
    QString gStSvrDate;
    bool gBoTraza = false;
    bool Bandera = false;
    QString gStSqlExcel;
    QList<TArregloCampos> Lista;
    TNavButtonSet BtnNavigator;

protected:
    // The server's answer to a late-bound call; throws what the server throws.
    QVariant invokeServer(const QString& method, QVariantList& args);

private:
    struct BeforePostEntry {
        QPointer<TDataSet> dataSet;
        const QObject* identity = nullptr; // the dataset, also while it is being destroyed
        EventHook<TDataSet*> hook;
    };
    struct LoginAnswer;

    void buildComponents();
    void buildMenu();
    void buildToolbar();
    void buildGridMenu();
    void conectarHerramientas();
    void RegistrarLogGrupo(const QString& statement, const QString& type);
    bool EsConsultaUnaTabla() const;
    QString tituloMensajes() const;
    TClientDataSet* datasetGrupo() const;
    int EjecutarSentenciaGrupo(const QVariantList& items, QString& message);
    QList<TTarvikDBgrid*> grillasDeLaForma() const;
    // The column entries of the grid menu take the titles the grid shows now.
    void refrescarMenuColumnas();
    // Paste is offered only while the main dataset can be changed.
    void AplicarSoloLectura();
    QList<QPointer<TMenuItem>> m_menuColumnas;
    // The saved query each entry of the drop-down list runs, by the entry's Tag.
    QStringList m_consultasMenu;

    // The main query's parameter values, kept through an audit-date filter.
    struct ParametroFiltro {
        QVariant VAL_PARA;
        TFieldType TIP_DATO;
    };
    QHash<QString, ParametroFiltro> m_parametrosFiltro;
    void buildStatusBar();
    void buildExportComponents();
    // The export submenu of the file menu (unless the menu already has it) and its
    // handlers.
    void buildExportMenu(TMenuItem* parentMenu);
    void ExportarConsultaPropia(TDataSet* source);
    // Tipo 1 a TAB-separated text file, 2 the XML data packet; any other does nothing.
    void ExportarArchivo(int Tipo, const QString& Archivo);
    bool CampoExportable(const TField* Field) const;
    void CrearMenuParametros();
    void CrearMenuZentflags();
    void CrearMenuLibrerias();
    void CrearTraductor();

    void runSessionStart();
    void PrepararBotones();
    void AsignarVariablesSesion();
    int ProgramLogin(QVariantList& data, QString& message);
    void LeerTraspaso(int loginResult);
    bool ValidarIngreso(const QString& refusal, bool blocked);
    void PrepararNotas();
    void LlenarEmpresas(const QString& codes, const QString& names);
    void SeleccionarEmpresaInicial();
    void AsignarFormatoFecha(const QString& format);
    void IniciarConsulta();
    void MostrarColumnasAuditoria();
    void IniciarCursores();
    void AsignarDatasetLog();
    void CrearListaCampos();
    void TraducirAplicacion();
    // Nothing granted, nothing open: the state of a form whose session did not start.
    void DenegarAcceso();
    void releaseMainDataSetHooks();
    void recargarCodigosVariables();
    void applyNavigatorFlags(TDBNavigator* navigator, const QString& edit, const QString& insert,
                             const QString& remove, const QString& query);

    static int toInteger(const QString& text);

    bool m_sessionStarted = false;
    bool m_registriesOwned = false;
    QPointer<TDataSet> m_hookedDataSet;
    QMetaObject::Connection m_hookedDataSetGone;
    EventHook<TDataSet*> m_afterOpen;
    EventHook<TDataSet*> m_beforeDelete;
    EventHook<TDataSet*> m_beforeEdit;
    EventHook<TDataSet*> m_beforeInsert;
    EventHook<> m_hintHook;
    EventHook<QObject*, const std::exception*> m_exceptionHook;
    EventHook<> m_modalBeginHook;
    EventHook<> m_modalEndHook;
    std::vector<std::unique_ptr<BeforePostEntry>> ListaBeforePost;
    std::unique_ptr<HostLibrary> gHQVeError;
    std::unique_ptr<HostLibrary> gHQVeManRepo;
    std::unique_ptr<HostLibrary> gHQVerGrafica;
    std::unique_ptr<HostLibrary> gHQVeCorreo;

    void conectarMenusTablas();
    void conectarEntradasHerramientas();
    HostLibrary& libreria(std::unique_ptr<HostLibrary>& handle, const char* file,
                          const QString& missing);
    template <typename Handler>
    void cargarMenu(int position, const QString& sql, const QString& parameter,
                    const QString& prefix, Handler saved);
};

} // namespace tarvik
