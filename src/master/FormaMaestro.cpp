// Creation of the master form and its session start.
#include "FormaMaestro.h"

#include "controls/CodeLists.h"
#include "controls/QNavegador.h"
#include "controls/TQsFecha.h"
#include "controls/TarvikDBgrid.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "data/TQDatasetLog.h"
#include "data/TQDatasetLogList.h"
#include "framework/SessionState.h"
#include "notes/TQNotas.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/HostLibraries.h"
#include "platform/core/Registry.h"
#include "platform/core/SystemInfo.h"
#include "platform/db/SqlScanner.h"
#include "platform/ui/BitmapResources.h"
#include "platform/ui/DataModule.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/TQSDBQbe.h"
#include "translation/TQLngDefi.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

// Filled by GnNormaFormCreate with a list built for the form being created; assigning a new list
// there destroys the one held before.
std::unique_ptr<TQDatasetLogList> gLsDatasetLog;

namespace {

// The product's mark, drawn here: a blue tile with a white T and an orange bar.
QPixmap paintProductLogo() {
    // Twice the 56 by 28 that buildToolbar gives ImgTarvik, which stretches the picture to its own
    // size.
    QPixmap logo(112, 56);
    // A new QPixmap has undefined content, so without this fill the corners outside the rounded
    // tile could show garbage.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, 56);
    tile.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    tile.setColorAt(1, QColor(0x0d, 0x34, 0x6b));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 110, 54), 10, 10);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 12, 36, 8));
    p.drawRect(QRectF(28, 12, 8, 32));
    p.setBrush(QColor(0xf2, 0x8c, 0x28));
    p.drawRoundedRect(QRectF(58, 30, 40, 8), 3, 3);
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawRoundedRect(QRectF(58, 16, 28, 6), 3, 3);
    return logo;
}

// Login answer items, as the session start reads them.
enum LoginItem {
    // The values are positions in the list that ProgramLogin hands back, so they have to match the
    // server's order and cannot be renumbered. Positions 5, 12 and 14 are not read here.
    kMotor = 0,
    kBase = 1,
    kServidor = 2,
    kMensajeBloqueo = 3,
    kBloqueado = 4,
    kTieneEmpresas = 6,
    kCodigosEmpresa = 7,
    kNombresEmpresa = 8,
    kVersionServidor = 9,
    kFechaServidor = 10,
    kPermisos = 11,
    kFormatoFecha = 13,
    kTraza = 15,
};

TSpeedButton* toolButton(QWidget* parent, const char* name, const QString& hint) {
    auto* button = new TSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setHint(hint);
    button->setFixedSize(28, 28);
    return button;
}

// A width of 0 sets no minimum. PD uses that, because it takes the free space of the row through
// its stretch factor instead.
TPanel* statusPanel(QWidget* parent, const char* name, int width) {
    auto* panel = new TPanel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    // At least this wide, wider when the caption needs it.
    if (width > 0) {
        panel->setMinimumWidth(width);
    }
    panel->setFixedHeight(20);
    return panel;
}

// The item belongs to the owner but appears in no menu until a caller adds it to one. The object
// name matters as well: items entered in gLsComponentes are looked up by it.
TMenuItem* menuItem(QObject* owner, const char* name, const QString& caption) {
    auto* item = new TMenuItem(owner);
    item->setObjectName(QString::fromLatin1(name));
    item->setCaption(caption);
    return item;
}

} // namespace

// The components are built before the handlers are set, so every handler can count on them. Mind
// the names: OnCreate runs GnNormaFormCreate, which builds the registries and the extra menus,
// while FormCreate runs on OnShow and starts the session.
TfrmFormaMaestro::TfrmFormaMaestro(QWidget* parent) : TFrmCliAncestro(parent) {
    setObjectName(QStringLiteral("frmFormaMaestro"));
    setBorderStyle(TFormBorderStyle::bsNone);
    setAlign(TAlign::alClient);
    setKeyPreview(true);
    setShowHint(true);
    buildComponents();

    OnCreate = [this](TForm*) { GnNormaFormCreate(); };
    OnShow = [this](TForm*) { FormCreate(); };
    OnClose = [this](TForm*, TCloseAction& action) { FormClose(action); };
    OnDestroy = [this](TForm*) { FormDestroy(); };
}

TfrmFormaMaestro::~TfrmFormaMaestro() {
    // The OnDestroy handler calls a method of this class, so the teardown has to run in this
    // destructor, while the members that method may use still exist.
    DoDestroy();
}

// The order of the build steps matters. The datasets need DCOMCnction, the grid and the navigator
// need dtsFrm, buildToolbar needs the menu bar from buildMenu, and buildGridMenu needs DBGFrm. The
// order of the addWidget calls is also the order on screen, from the tool row down to the status
// bar.
void TfrmFormaMaestro::buildComponents() {
    DCOMCnction = new SDCOMConnection(this);
    DCOMCnction->setObjectName(QStringLiteral("DCOMCnction"));
    CdsTemporal = new SClientDataSet(this);
    CdsTemporal->setObjectName(QStringLiteral("CdsTemporal"));
    CdsTemporal->setProviderName(QStringLiteral("DtsPTemporal"));
    CdsTemporal->setRemoteServer(DCOMCnction);
    CdsGnEmpre = new SClientDataSet(this);
    CdsGnEmpre->setObjectName(QStringLiteral("CdsGnEmpre"));
    CdsGnEmpre->setProviderName(QStringLiteral("DtsGnEmpre"));
    CdsGnEmpre->setRemoteServer(DCOMCnction);
    // Only the text is set here. PSM_COD_EMPR needs a value before the dataset is opened.
    CdsGnEmpre->SetCommandText(
        QStringLiteral("SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR "
                       "FROM GN_EMPRE WHERE COD_EMPR = :PSM_COD_EMPR"));
    dtsFrm = new SDataSource(this);
    dtsFrm->setObjectName(QStringLiteral("dtsFrm"));
    dtsFrm->OnDataChange = [this](TDataSource*, TField* field) { dtsFrmDataChange(field); };
    QDtstLgFrm = new TQDatasetLog(this);
    QDtstLgFrm->setObjectName(QStringLiteral("QDtstLgFrm"));

    // Constructed on the form, the layout becomes the form's own, which is how buildStatusBar
    // reaches it later through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu();
    layout->setMenuBar(MMnFrm->menuBar());
    buildToolbar();
    layout->addWidget(pnlBotones);

    DBGFrm = new TTarvikDBgrid(this);
    DBGFrm->setObjectName(QStringLiteral("DBGFrm"));
    DBGFrm->setDataSource(dtsFrm);
    DBGFrm->setColorFilaA(TColor(0xFBFBFB));
    DBGFrm->setColorFilaB(clInfoBk);
    DBGFrm->setColorFoco(TColor(0xFF8000));
    buildGridMenu();
    DBGFrm->OnKeyDown = [this](TTarvikDBgrid*, int& key, Qt::KeyboardModifiers shift) {
        DBGFrmKeyDown(key, shift);
    };
    // The stretch of 1 gives the grid the height left over when the form grows; ScBFrm below it
    // has a stretch of 0 and a minimum of 60.
    layout->addWidget(DBGFrm, 1);

    ScBFrm = new TScrollBox(this);
    ScBFrm->setObjectName(QStringLiteral("ScBFrm"));
    ScBFrm->setMinimumHeight(60);
    layout->addWidget(ScBFrm);

    buildStatusBar();
    buildExportComponents();
    conectarHerramientas();
    conectarMenusTablas();
}

// Creates the fixed menus; "&Parámetros" and its entries come later, from GnNormaFormCreate.
// CrearMenuParametros takes its position from mnuAyuda, so that item has to be in the root menu by
// then.
void TfrmFormaMaestro::buildMenu() {
    MMnFrm = new TMainMenu(this);
    MMnFrm->setObjectName(QStringLiteral("MMnFrm"));
    TMenuItem* root = MMnFrm->Items();
    mnuArchivo = menuItem(this, "mnuArchivo", QStringLiteral("&Archivo"));
    Imprimir3 = menuItem(this, "Imprimir3", QStringLiteral("Presentacion Preliminar"));
    PrepararPgina1 = menuItem(this, "PrepararPgina1", QStringLiteral("Preparar Página"));
    Imprimir1 = menuItem(this, "Imprimir1", QStringLiteral("Imprimir ..."));
    mnuArchivo->Add(Imprimir3);
    mnuArchivo->Add(PrepararPgina1);
    mnuArchivo->Add(Imprimir1);
    buildExportMenu(mnuArchivo);
    root->Add(mnuArchivo);

    mnuEdicion = menuItem(this, "mnuEdicion", QStringLiteral("&Edición"));
    Cortar1 = menuItem(this, "Cortar1", QStringLiteral("Cortar"));
    Copiar1 = menuItem(this, "Copiar1", QStringLiteral("Copiar Registro"));
    Pegar1 = menuItem(this, "Pegar1", QStringLiteral("Pegar Registro"));
    QBE1 = menuItem(this, "QBE1", QStringLiteral("QBE"));
    Tabla1 = menuItem(this, "Tabla1", QStringLiteral("Tabla"));
    for (TMenuItem* item : {Cortar1, Copiar1, Pegar1, QBE1, Tabla1}) {
        mnuEdicion->Add(item);
    }
    BorradoenGrupo1 = menuItem(this, "BorradoenGrupo1", QStringLiteral("Borrado en Grupo"));
    LogRegistro1 = menuItem(this, "LogRegistro1", QStringLiteral("Log Registro"));
    LogGeneral1 = menuItem(this, "LogGeneral1", QStringLiteral("Log General"));
    BorradoenGrupo1->Add(LogRegistro1);
    BorradoenGrupo1->Add(LogGeneral1);
    ActualizacionenGrupo1 =
        menuItem(this, "ActualizacionenGrupo1", QStringLiteral("Actualizacion en Grupo"));
    LogRegistro2 = menuItem(this, "LogRegistro2", QStringLiteral("Log Registro"));
    LogGeneral2 = menuItem(this, "LogGeneral2", QStringLiteral("Log General"));
    ActualizacionenGrupo1->Add(LogRegistro2);
    ActualizacionenGrupo1->Add(LogGeneral2);
    mnuEdicion->Add(BorradoenGrupo1);
    mnuEdicion->Add(ActualizacionenGrupo1);
    root->Add(mnuEdicion);

    Correo1 = menuItem(this, "Correo1", QStringLiteral("Herramientas"));
    root->Add(Correo1);

    mnuAyuda = menuItem(this, "mnuAyuda", QStringLiteral("?"));
    Ayuda1 = menuItem(this, "Ayuda1", QStringLiteral("Ayuda"));
    N4 = menuItem(this, "N4", QStringLiteral("-"));
    zzz1 = menuItem(this, "zzz1", QStringLiteral("Calculadora"));
    AcercadeTarviK1 = menuItem(this, "AcercadeTarviK1", QStringLiteral("Acerca de TarviK"));
    mnuAyuda->Add(Ayuda1);
    mnuAyuda->Add(N4);
    mnuAyuda->Add(zzz1);
    mnuAyuda->Add(AcercadeTarviK1);
    Ayuda1->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this] { Ayuda1Click(); }, sender);
    };
    zzz1->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this] { zzz1Click(); }, sender);
    };
    AcercadeTarviK1->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this] { AcercadeTarviK1Click(); }, sender);
    };
    root->Add(mnuAyuda);
    // Used as a line of text in the menu bar, hence disabled. The caption stays empty until
    // MostrarMotor writes the engine, base, server and protocol into it.
    InfoBde = menuItem(this, "InfoBde", QString());
    InfoBde->setEnabled(false);
    root->Add(InfoBde);
}

void TfrmFormaMaestro::buildGridMenu() {
    PpMGrilla = new TPopupMenu(this);
    PpMGrilla->setObjectName(QStringLiteral("PpMGrilla"));
    ColorFoco1 = menuItem(this, "ColorFoco1", QStringLiteral("Color Foco"));
    ColorFilaA1 = menuItem(this, "ColorFilaA1", QStringLiteral("Color Fila A"));
    ColorFilaB1 = menuItem(this, "ColorFilaB1", QStringLiteral("Color Fila B"));
    DesactivarColores1 = menuItem(this, "DesactivarColores1", QStringLiteral("Desactivar Colores"));
    ColoresDefault1 = menuItem(this, "ColoresDefault1", QStringLiteral("Colores Default"));
    for (TMenuItem* item :
         {ColorFoco1, ColorFilaA1, ColorFilaB1, DesactivarColores1, ColoresDefault1}) {
        PpMGrilla->Items()->Add(item);
    }
    DBGFrm->setPopupMenu(PpMGrilla);
}

void TfrmFormaMaestro::buildToolbar() {
    pnlBotones = new TPanel(this);
    pnlBotones->setObjectName(QStringLiteral("pnlBotones"));
    auto* row = new QHBoxLayout(pnlBotones);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);

    DBQbe1 = new TQSDBQbe(pnlBotones);
    DBQbe1->setObjectName(QStringLiteral("DBQbe1"));
    row->addWidget(DBQbe1);
    NotasTarvik = new TQNotas(pnlBotones);
    NotasTarvik->setObjectName(QStringLiteral("NotasTarvik"));
    row->addWidget(NotasTarvik);
    spbReporte = toolButton(pnlBotones, "spbReporte", QStringLiteral("Reporte"));
    spbPreview = toolButton(pnlBotones, "spbPreview", QStringLiteral("Presentación Preliminar"));
    SpdBttnGraph = toolButton(pnlBotones, "SpdBttnGraph", QStringLiteral("Cubo y Gráficos"));
    SpdBttnReportes = toolButton(pnlBotones, "SpdBttnReportes", QStringLiteral("Reportes"));
    SpBAyuda = toolButton(pnlBotones, "SpBAyuda", QStringLiteral("Combinar con Word"));
    SpExportaExcel = toolButton(pnlBotones, "SpExportaExcel", QStringLiteral("Exportar a Excel"));
    spAccessExport = toolButton(pnlBotones, "spAccessExport", QStringLiteral("Exportar a Access"));
    SpeedButton1 = toolButton(pnlBotones, "SpeedButton1", QStringLiteral("Forma / Tabla"));
    SpeedButton2 = toolButton(pnlBotones, "SpeedButton2", QStringLiteral("Copiar Registro"));
    SpeedButton4 = toolButton(pnlBotones, "SpeedButton4", QStringLiteral("Pegar Registro"));
    // This list sets the order in the row, not the order of creation above: SpeedButton1, 2 and 4
    // are created last but come first, right after the QBE and notes buttons.
    for (TSpeedButton* button :
         {SpeedButton1, SpeedButton2, SpeedButton4, spbReporte, spbPreview, SpdBttnGraph,
          SpdBttnReportes, SpBAyuda, SpExportaExcel, spAccessExport}) {
        row->addWidget(button);
    }

    // Starts as a child of the form and is handed to the menu bar as its corner widget at the end
    // of this block. The bar then becomes its parent, so buildMenu must have run before.
    PnlFiltQbe = new TPanel(this);
    PnlFiltQbe->setObjectName(QStringLiteral("PnlFiltQbe"));
    auto* filters = new QHBoxLayout(PnlFiltQbe);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(2);
    ToolBar1 = new QWidget(PnlFiltQbe);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    PpFiltro = new TPopupMenu(this);
    PpFiltro->setObjectName(QStringLiteral("PpFiltro"));
    TBtnFiltro = new QToolButton(ToolBar1);
    TBtnFiltro->setObjectName(QStringLiteral("TBtnFiltro"));
    TBtnFiltro->setToolTip(QStringLiteral("Ejecutar Filtros"));
    TBtnFiltro->setAutoRaise(true);
    // Splits the button in two: the main part acts as a click of its own, and only the arrow opens
    // the PpFiltro menu.
    TBtnFiltro->setPopupMode(QToolButton::MenuButtonPopup);
    TBtnFiltro->setMenu(PpFiltro->menu());
    TBtnFiltro->setFixedHeight(28);
    tools->addWidget(TBtnFiltro);
    filters->addWidget(ToolBar1);
    SpFiltroFecha =
        toolButton(PnlFiltQbe, "SpFiltroFecha", QStringLiteral("Seleccionar X Fecha Auditoria"));
    filters->addWidget(SpFiltroFecha);
    PnlFecFilt = new TPanel(PnlFiltQbe);
    PnlFecFilt->setObjectName(QStringLiteral("PnlFecFilt"));
    PnlFecFilt->setFixedSize(210, 25);
    PnlFecFilt->setFrameShadow(QFrame::Sunken);
    // Hidden at the start; a hidden widget takes no room in the layout, so the filter row stays
    // short until the panel is shown.
    PnlFecFilt->hide();
    filters->addWidget(PnlFecFilt);
    // In the menu bar's row, as the menu panel held it, so the tool row keeps its width.
    MMnFrm->menuBar()->setCornerWidget(PnlFiltQbe, Qt::TopRightCorner);

    QNvgdrFrm = new TQNavegador(pnlBotones);
    QNvgdrFrm->setObjectName(QStringLiteral("QNvgdrFrm"));
    QNvgdrFrm->setDataSource(dtsFrm);
    QNvgdrFrm->setVisibleButtons(
        {TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext, TNavigateBtn::nbLast,
         TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
         TNavigateBtn::nbCancel});
    row->addWidget(QNvgdrFrm);
    row->addStretch(1);

    // The list is empty until LlenarEmpresas fills it after the login. The drop-down list style
    // allows a choice from the list but no typed text, so the index can always be matched with
    // Codigos.
    cmbEmpresa = new TQsCmbCodigo(pnlBotones);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setStyle(TComboBoxStyle::csDropDownList);
    cmbEmpresa->setMinimumWidth(220);
    cmbEmpresa->OnChange = [this](QObject* sender) { cmbEmpresaChange(sender); };
    row->addWidget(cmbEmpresa);

    // A bitmap already registered as TARVIK is kept, so the drawn mark is only the fallback, and a
    // second form does not register it again.
    if (!hasBitmapResource(QStringLiteral("TARVIK"))) {
        registerBitmapResource(QStringLiteral("TARVIK"), paintProductLogo);
    }
    ImgTarvik = new TImage(pnlBotones);
    ImgTarvik->setObjectName(QStringLiteral("ImgTarvik"));
    ImgTarvik->setPicture(LoadBitmapResource(QStringLiteral("TARVIK")));
    ImgTarvik->setStretch(true);
    ImgTarvik->setFixedSize(56, 28);
    ImgTarvik->setHint(QStringLiteral("Acerca de TarviK"));
    ImgTarvik->OnClick = [this](QObject* sender) {
        Application::instance().guarded([this] { ImgTarviKClick(); }, sender);
    };
    ImgTarvik->OnMouseEnter = [this](QObject* sender) { GnMouseEnter(sender); };
    ImgTarvik->OnMouseLeave = [this](QObject* sender) { GnMouseLeave(sender); };
    row->addWidget(ImgTarvik);
}

void TfrmFormaMaestro::buildStatusBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlEstado"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    Panel4 = statusPanel(bar, "Panel4", 80);
    PD = statusPanel(bar, "PD", 0);
    PD->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnlEmpresa = statusPanel(bar, "pnlEmpresa", 220);
    pnlUsuario = statusPanel(bar, "pnlUsuario", 160);
    pnlPrograma = statusPanel(bar, "pnlPrograma", 90);
    pnlMotor = statusPanel(bar, "pnlMotor", 24);
    row->addWidget(Panel4);
    row->addWidget(PD, 1);
    for (TPanel* panel : {pnlEmpresa, pnlUsuario, pnlPrograma, pnlMotor}) {
        row->addWidget(panel);
    }
    // Added after the grid and the scroll box, which puts the bar at the bottom of the form.
    layout()->addWidget(bar);
}

// The dataset of the main query, as DBQbe1 holds it. It can be null, so DenegarAcceso and
// BuscarAliasTabla check it. It is asked for apart from dtsFrm->DataSet(), the one the grid shows,
// and the two need not be the same.
TDataSet* TfrmFormaMaestro::mainDataSet() const {
    return DBQbe1->Dataset();
}

// The arguments go by reference because the server's output comes back in the same list:
// ProgramLogin reads positions 1 and 2 after the call. The connection has to be open, so
// runSessionStart makes its first call only after setConnected(true).
QVariant TfrmFormaMaestro::invokeServer(const QString& method, QVariantList& args) {
    return DCOMCnction->AppServer()->invoke(method, args);
}

// ---- OnCreate ---------------------------------------------------------------

void TfrmFormaMaestro::GnNormaFormCreate() {
    // Has to exist before the CrearMenu calls and CrearTraductor, since each of them enters what
    // it creates here. CrearMenuParametros must also come before the other two menus, which find
    // their parent in this list by name.
    gLsComponentes = std::make_unique<TQListComponents>();
    m_registriesOwned = true;
    CrearMenuParametros();
    CrearMenuZentflags();
    CrearMenuLibrerias();
    CrearTraductor();
    gLsDatasetLog = std::make_unique<TQDatasetLogList>(this, session().gStUsuario);
}

void TfrmFormaMaestro::CrearMenuParametros() {
    auto* item = menuItem(this, "MnuParametros", QStringLiteral("&Parámetros"));
    gLsComponentes->setItems(gLsComponentes->Add(), item);
    MMnFrm->Items()->Add(item);
    // The item is added at the end and then given the position of "?". buildMenu leaves "?" at
    // index 3, counting from zero, so the parameters menu takes 3 and stands before the help menu
    // instead of after the InfoBde text.
    item->setMenuIndex(mnuAyuda->MenuIndex());
}

void TfrmFormaMaestro::CrearMenuZentflags() {
    auto* item = menuItem(this, "MnuIGnZentf", QStringLiteral("Zent&Flags"));
    gLsComponentes->setItems(gLsComponentes->Add(), item);
    // Finds the parent through its object name, so renaming MnuParametros in CrearMenuParametros
    // means changing it here and in CrearMenuLibrerias too.
    gLsComponentes->ItemByName<TMenuItem>(QStringLiteral("MnuParametros"))->Add(item);
    item->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this] { MnuIGnZentfClick(); }, sender);
    };
}

void TfrmFormaMaestro::CrearMenuLibrerias() {
    auto* item = menuItem(this, "MnuParametrosDependInfo", QStringLiteral("Librerías Vinculadas"));
    gLsComponentes->setItems(gLsComponentes->Add(), item);
    gLsComponentes->ItemByName<TMenuItem>(QStringLiteral("MnuParametros"))->Add(item);
    item->OnClick = [this](TMenuItem* sender) { MostrarDependencias(sender); };
}

void TfrmFormaMaestro::CrearTraductor() {
    auto* translator = new TQLngDefi(this);
    translator->setObjectName(QStringLiteral("QLngDefiTarvik"));
    gLsComponentes->setItems(gLsComponentes->Add(), translator);
}

// ---- session start ------------------------------------------------------------

void TfrmFormaMaestro::FormCreate() {
    // Once per form, however often it is shown again.
    if (m_sessionStarted) {
        return;
    }
    // Set before the work starts, so a start that fails is not tried again when the form is shown
    // once more.
    m_sessionStarted = true;
    try {
        runSessionStart();
    } catch (...) {
        // Rights may have been granted and datasets opened before the failure. They are taken back
        // first, and then the exception goes on to the caller so that the error is still reported.
        DenegarAcceso();
        throw;
    }
}

QStringList TfrmFormaMaestro::ObtenerIpLocales() {
    return SystemInfo::localIPv4Addresses();
}

// Runs the whole start in a fixed order: session values, connection, login, the launcher's
// hand-off, the entry check, the rights, and only then the companies and data. Each stage uses
// what the one before it left in the session or on the form, so moving a step can open data before
// the rights are known.
void TfrmFormaMaestro::runSessionStart() {
    SessionState& s = session();
    // Nothing is granted until the server's permission string has been read.
    s.GuardarPermisos(PermissionFlags::noneGranted());
    Application::instance().setTitle(NotasTarvik->TituloForma());
    s.gSlCodVari.clear();
    const QStringList addresses = ObtenerIpLocales();
    s.gStIpLocal = addresses.isEmpty() ? QString() : addresses.first();
    gStSqlExcel.clear();
    PrepararBotones();
    // Comes before the connection is opened because it fills in the server name and identifiers
    // that DCOMCnction connects with.
    AsignarVariablesSesion();
    InstalarEventos();
    DCOMCnction->setConnected(true);
    // With another protocol AsignarVariablesSesion has cleared the computer name, so the connected
    // server is told here which protocol and server to use. This must come before ProgramLogin,
    // the first call that needs them.
    if (s.gStParamProtocolo != u"DCOM") {
        QVariantList args{s.gStParamProtocolo, s.gStParamServidor};
        invokeServer(QStringLiteral("Set_Appserver"), args);
    }

    QVariantList data;
    QString message;
    const int result = ProgramLogin(data, message);
    // Result 1 is a failed login, with the reason in message. The exception leaves through
    // FormCreate, which withdraws all rights. Result 2 is dealt with in LeerTraspaso.
    if (result == 1) {
        throw Exception(QStringLiteral("Error al iniciar sesión: ") + message);
    }
    // QList::value gives an empty QVariant beyond the end, so an answer with fewer items reads as
    // empty text or false instead of failing. An answer without kTieneEmpresas therefore ends in
    // the branch that denies access.
    const auto item = [&data](int index) { return data.value(index); };

    MostrarPrograma();
    // Emptied here because CrearListaCampos fills it further down from the main dataset.
    Lista.clear();
    ListaBeforePost.clear();
    s.gVaRegistro = QVariantList{QVariant(), QVariant()};
    Bandera = true;

    LeerTraspaso(result);

    // The return is needed besides Terminate: without it the steps below would go on to apply the
    // user's rights and open the data.
    if (!ValidarIngreso(item(kMensajeBloqueo).toString(), item(kBloqueado).toBool())) {
        DenegarAcceso();
        Application::instance().Terminate();
        return;
    }

    // The server's string replaces the one held in the session so far. The flags read from it
    // drive the form's controls, and they replace the empty set stored at the top of this method.
    s.gStParamPermisos = item(kPermisos).toString();
    const PermissionFlags flags = s.ValidarPermisos(s.gStParamPermisos);
    AplicarPermisos(flags.edit, flags.insert, flags.remove, flags.query, flags.print,
                    flags.groupDeletePerRecord, flags.groupDeleteByStatement,
                    flags.groupUpdatePerRecord, flags.groupUpdateByStatement);
    PrepararNotas();

    if (item(kTieneEmpresas).toBool()) {
        LlenarEmpresas(item(kCodigosEmpresa).toString(), item(kNombresEmpresa).toString());
        // The company is chosen before IniciarConsulta, which announces the choice to the OnChange
        // handler. The date format is also set before that, so the query starts with the server's
        // format.
        SeleccionarEmpresaInicial();
        s.gBoCambioColores = false;
        AsignarFormatoFecha(item(kFormatoFecha).toString());
        IniciarConsulta();
        IniciarCursores();
        AsignarDatasetLog();
        ActualizarGlyphNotas();
        CargarImagenesMenu();
        CrearMenuHerramientas();
        Application::instance().setCursor(Cursor::Default);
        // Needs the main dataset, so it waits until IniciarConsulta has run.
        CrearListaCampos();
        CrearMenuColumnas();
        CrearFiltroFechas();
        gStSvrVersion = item(kVersionServidor).toString();
        gStSvrDate = item(kFechaServidor).toString();
        // kTraza is 15, so the answer needs at least 16 items to hold it. A shorter one leaves
        // gBoTraza as it was, where item() would have turned it to false. It is read before
        // MostrarMotor, which colours the engine panel by it.
        if (data.size() > kTraza) {
            gBoTraza = item(kTraza).toBool();
        }
        MostrarMotor(item(kMotor).toString(), item(kBase).toString(), item(kServidor).toString());
        // Last, so that the menus, columns and date filter created above already exist when the
        // form is translated.
        TraducirAplicacion();
    } else {
        MessageBox(QStringLiteral("El Usuario \"%1\" no tiene permisos para la(s) empresa(s) "
                                  "del sistema.")
                       .arg(s.gStUsuario),
                   Application::instance().Title(), MessageType::Error, Buttons::OK());
        // Without a company nothing restricts what the form would show.
        DenegarAcceso();
    }

    for (TNavButton* button : QNvgdrFrm->buttons()) {
        button->OnMouseEnter = [this](QObject* sender) { GnMouseEnter(sender); };
        button->OnMouseLeave = [this](QObject* sender) { GnMouseLeave(sender); };
    }
}

// Searches by type through all the children, so buttons that a derived form adds get the same look
// and mouse handlers. NotasTarvik and DBQbe1, the tool row's own, are skipped and keep the picture
// and size they have. Buttons created after this call are not reached.
void TfrmFormaMaestro::PrepararBotones() {
    // Registers the glyphs before the loops below load NOTAS and the other pictures by name.
    registerNotesGlyphs();
    const auto enter = [this](QObject* sender) { GnMouseEnter(sender); };
    const auto leave = [this](QObject* sender) { GnMouseLeave(sender); };
    for (TQNotas* notes : findChildren<TQNotas*>()) {
        if (notes == NotasTarvik) {
            continue;
        }
        notes->setGlyph(LoadBitmapResource(QStringLiteral("NOTAS")));
        notes->setNumGlyphs(2);
        notes->setFixedSize(28, 28);
        notes->OnMouseEnter = enter;
        notes->OnMouseLeave = leave;
    }
    for (TQSDBQbe* qbe : findChildren<TQSDBQbe*>()) {
        if (qbe == DBQbe1) {
            continue;
        }
        qbe->setGlyph(LoadBitmapResource(QStringLiteral("QBE")));
        qbe->setNumGlyphs(2);
        qbe->setFixedSize(28, 28);
        qbe->OnMouseEnter = enter;
        qbe->OnMouseLeave = leave;
    }
    for (TQsFecha* date : findChildren<TQsFecha*>()) {
        date->setGlyph(LoadBitmapResource(QStringLiteral("Fecha")));
        date->setFixedSize(28, 28);
    }
    for (TDBNavigator* navigator : findChildren<TDBNavigator*>()) {
        navigator->setFixedHeight(28);
        // The standard hints are only a default: a navigator that already has hints keeps them.
        if (navigator->Hints().isEmpty()) {
            navigator->setHintLines(TQNavegador::standardHints());
        }
        for (TNavButton* button : navigator->buttons()) {
            button->OnMouseEnter = enter;
            button->OnMouseLeave = leave;
        }
    }
}

// Copies the start parameters into the session and the connection. An empty user, password or
// permission parameter changes nothing, so the value the session already had stays in force.
void TfrmFormaMaestro::AsignarVariablesSesion() {
    SessionState& s = session();
    s.gStUsuarioWindows = SystemInfo::userName().left(255);
    if (!s.gStParamUsuario.isEmpty()) {
        s.gStUsuario = s.gStParamUsuario;
        pnlUsuario->setCaption(s.gStUsuario + u':' + s.gStUsuarioWindows);
        NotasTarvik->setUsuario(s.gStUsuario);
    }
    if (!s.gStParamPassWord.isEmpty()) {
        s.gStPassWord = s.gStParamPassWord;
    }
    if (!s.gStParamPermisos.isEmpty()) {
        s.AsignarTipoUsuario(s.gStParamPermisos);
    }
    DCOMCnction->setComputerName(s.gStParamServidor);
    DCOMCnction->setServerGUID(s.gStServerGUID);
    DCOMCnction->setServerName(s.gStServerName);
    DCOMCnction->setServerGUIDNet(QString());
    DCOMCnction->setServerNameNet(QString());
    DCOMCnction->setPublicKeyToken(QString());
    // The values set above are those for DCOM and are overwritten here for any other protocol. The
    // computer name is emptied, and the server travels in the Set_Appserver call instead.
    if (s.gStParamProtocolo != u"DCOM") {
        DCOMCnction->setComputerName(QString());
        DCOMCnction->setServerGUID(s.gStServerGUIDNet);
        DCOMCnction->setServerGUIDNet(s.gStServerGUIDNet);
        DCOMCnction->setServerName(s.gStServerNameNet);
        DCOMCnction->setServerNameNet(s.gStServerNameNet);
        DCOMCnction->setPublicKeyToken(s.gStPublicKeyToken);
    }
}

int TfrmFormaMaestro::ProgramLogin(QVariantList& data, QString& message) {
    const SessionState& s = session();
    // The server reads these eight values by position, so neither the order nor the count can
    // change on this side alone. The company goes as a number, the rest as the session holds it.
    const QVariantList params{
        s.gStParamLogin,         s.gStUsuario,           s.gStPassWord, s.gStTipoUsuario,
        toInteger(s.gStEmpresa), QString(s.gStPrograma), s.gStIpLocal,  s.gStParamProtocolo};
    // The eight values are wrapped as one nested argument, followed by two empty places that the
    // server fills: the answer list at position 1 and the message at position 2. Both are read
    // back after the call.
    QVariantList args{QVariant(params), QVariant(QVariantList()), QVariant(QString())};
    const int result = invokeServer(QStringLiteral("ProgramLogin"), args).toInt();
    data = args.value(1).toList();
    message = args.value(2).toString();
    return result;
}

// The hand-off can arrive through the parameter library or through the registry. Both are read and
// emptied in every start that gets this far, whatever the login result, but only result 2 depends
// on them: it needs text in at least one, while with result 0 two empty ones are accepted.
void TfrmFormaMaestro::LeerTraspaso(int loginResult) {
    // What the host's launcher left for this start, consumed so it admits one start only.
    QString handOff;
    std::unique_ptr<HostLibrary> params;
    try {
        params = std::make_unique<HostLibrary>(QStringLiteral(TARVIK_QVEPARAMS_FILE));
    } catch (const EHostLibrary& e) {
        // A missing library is a normal case and leaves handOff empty, so the registry value
        // decides. Any other failure to load it is passed on and ends the session start.
        if (e.kind() != EHostLibrary::Kind::MissingLibrary) {
            throw;
        }
    }
    if (params) {
        const auto getParams = params->entry<const char16_t*()>("GetParams");
        const auto setParams = params->entry<void(const char16_t*)>("SetParams");
        // fromUtf16 copies the text, and that has to happen before setParams empties what the
        // pointer may refer to.
        handOff = QString::fromUtf16(getParams());
        setParams(u"");
    }

    QString registered;
    {
        TRegistry registry;
        registry.setRootKey(HKEY_CURRENT_USER);
        if (registry.KeyExists(QStringLiteral("CoSymUndoAsq"))) {
            registry.setAccess(0xF013F);
            // The false asks for the key not to be created, so without the key nothing is read or
            // written and registered stays empty.
            if (registry.OpenKey(QStringLiteral("CoSymUndoAsq"), false)) {
                registered = registry.ReadString(QStringLiteral("CusVerK"));
                registry.WriteString(QStringLiteral("CusVerK"), QString());
            }
        }
        registry.CloseKey();
    }
    if (handOff.isEmpty() && registered.isEmpty() && loginResult == 2) {
        throw Exception(QStringLiteral("No ha ejecutado el programa a través del Menú TARVIK YXM "
                                       "o el tiempo de sesión ha sido superado."));
    }
}

// Checks the user first and the server's block second, and shows one message at most. It only
// reports: on false the caller withdraws the rights and ends the application.
bool TfrmFormaMaestro::ValidarIngreso(const QString& refusal, bool blocked) {
    if (session().gStUsuario.isEmpty()) {
        MessageDlg(QStringLiteral("TarviK\rNo Existe Usuario de Conexión a TarviK!!"),
                   MessageType::Error, Buttons::OK());
        return false;
    }
    if (blocked) {
        try {
            MessageBox(QStringLiteral("TarviK\r") + refusal, NotasTarvik->TituloForma(),
                       MessageType::Error, Buttons::OK());
        } catch (const std::exception&) {
            // If the message with the server's text cannot be shown, a fixed text takes its place.
            // Either way the method returns false, so a failing dialog does not let the user in.
            MessageBox(QStringLiteral("TarviK\rVerifique Permisos de Usuarios y Empresas. "
                                      "Bloqueado Acceso!"),
                       NotasTarvik->TituloForma(), MessageType::Error, Buttons::OK());
        }
        return false;
    }
    return true;
}

void TfrmFormaMaestro::PrepararNotas() {
    // Unlike PrepararBotones this includes NotasTarvik. The form's object name is read at this
    // moment, so a derived form has to set its own name before the session starts.
    for (TQNotas* notes : findChildren<TQNotas*>()) {
        notes->setServidor(DCOMCnction);
        notes->setUsuario(session().gStUsuario);
        notes->setForma(objectName());
        notes->setHint(QStringLiteral("Notas ") + Application::instance().Title());
    }
}

// Both texts hold one entry per line, and the position links a code with its name. With the codes
// 1, 2 and 5 and only two names, the third row shows "5"; names beyond the last code are ignored.
// The lists are cleared first, so a second call does not append to them.
void TfrmFormaMaestro::LlenarEmpresas(const QString& codes, const QString& names) {
    TStringList codeLines;
    codeLines.setText(codes);
    TStringList nameLines;
    nameLines.setText(names);
    cmbEmpresa->Codigos().Clear();
    cmbEmpresa->Items().Clear();
    // Codes and names travel as parallel lists; a code without a name shows the code.
    for (int i = 0; i < codeLines.Count(); ++i) {
        cmbEmpresa->Codigos().Add(codeLines[i]);
        cmbEmpresa->Items().Add(i < nameLines.Count() ? nameLines[i] : codeLines[i]);
    }
}

void TfrmFormaMaestro::SeleccionarEmpresaInicial() {
    const int index = cmbEmpresa->Codigos().IndexOf(session().gStEmpresa);
    // With the codes 1, 2 and 5, the session company "5" selects index 2. A company that is not in
    // the list gives -1 and falls back to the first one.
    cmbEmpresa->setItemIndex(index >= 0 ? index : 0);
}

void TfrmFormaMaestro::AsignarFormatoFecha(const QString& format) {
    SessionState& s = session();
    // Read before the format changes, because the text is still written in the old one. After the
    // switch it is written again: going from month first to day first, 03/25 becomes 25/03. Text
    // that is not a date stays as it is.
    const std::optional<QDate> date = TryStrToDate(s.gStParamFecha);
    FormatSettings().ShortDateFormat = format;
    FormatSettings().UpdateFormatSettings = false;
    DBQbe1->setFormatoFecha(format);
    if (date && date->isValid()) {
        s.gStParamFecha = DateToStr(*date);
    }
    for (TQSDBQbe* qbe : Application::instance().findChildren<TQSDBQbe*>()) {
        qbe->setFormatoFecha(format);
    }
}

void TfrmFormaMaestro::IniciarConsulta() {
    DBQbe1->Inicializar(session().gBoAuditor);
    // Called by hand so that the initial company goes through the same handler as a choice by the
    // user. The check covers a form that has removed the handler.
    if (cmbEmpresa->OnChange) {
        cmbEmpresa->OnChange(cmbEmpresa);
    }
    // Comes after the company change, since the grid's dataset is opened here only if it is not
    // active by then.
    MostrarColumnasAuditoria();
}

void TfrmFormaMaestro::MostrarColumnasAuditoria() {
    CursorGuard cursor(Cursor::Default);
    TDataSet* grid = DBGFrm->DataSet();
    if (!grid) {
        return;
    }
    if (!grid->Active()) {
        grid->Open();
    }
    // The columns are appended without looking for existing ones. A second call would show them
    // twice; the flag in FormCreate keeps the session start, and with it this step, to one run.
    if (session().gBoAuditor) {
        for (const char* field : {"act_usua", "act_hora", "act_esta"}) {
            DBGFrm->Columns().Add().setFieldName(QString::fromLatin1(field));
        }
    }
}

void TfrmFormaMaestro::IniciarCursores() {
    Application::instance().setCursorImage(Cursor(5), QCursor(Qt::WhatsThisCursor));
    Application::instance().setCursor(Cursor::Default);
}

void TfrmFormaMaestro::AsignarDatasetLog() {
    // Without a dataset on dtsFrm the log is left untouched, so this step belongs after
    // IniciarConsulta.
    if (TDataSet* dataSet = dtsFrm->DataSet()) {
        QDtstLgFrm->SetDataSet(dataSet);
        QDtstLgFrm->setEnabled(true);
        QDtstLgFrm->setUsuario(session().gStUsuario);
    }
}

void TfrmFormaMaestro::CrearListaCampos() {
    TFrmGnUpdate update;
    update.PLsGn_GenerarEstructura(mainDataSet(), Lista, false);
}

// The language is loaded through CdsTemporal, which needs the open connection, and for the user
// and program of the session. Only then are the form and the data modules translated.
void TfrmFormaMaestro::TraducirAplicacion() {
    InicLanguage(CdsTemporal, session().gStUsuario, session().gStPrograma);
    Traducir(this);
    // Takes only the modules directly under the application; one nested inside another object is
    // not translated here.
    for (TDataModule* module : Application::instance().findChildren<TDataModule*>(
             QString(), Qt::FindDirectChildrenOnly)) {
        Traducir(module);
    }
}

// The common way out for a failed start, a refused entry and a user without companies. It can run
// at a point where nothing is loaded yet, hence the null checks. The empty rights go both to the
// session and to the controls, so that neither keeps an older grant.
void TfrmFormaMaestro::DenegarAcceso() {
    const PermissionFlags none = PermissionFlags::noneGranted();
    session().GuardarPermisos(none);
    AplicarPermisos(none.edit, none.insert, none.remove, none.query, none.print,
                    none.groupDeletePerRecord, none.groupDeleteByStatement,
                    none.groupUpdatePerRecord, none.groupUpdateByStatement);
    DBQbe1->setEnabled(false);
    cmbEmpresa->setEnabled(false);
    if (TDataSet* main = mainDataSet()) {
        main->Close();
    }
    // The dataset shown in the grid can be another than the main one, so each is closed by itself.
    if (TDataSet* shown = dtsFrm->DataSet()) {
        shown->Close();
    }
}

void TfrmFormaMaestro::MostrarMotor(const QString& motor, const QString& base,
                                    const QString& servidor) {
    QString text = QStringLiteral("    Motor :") + motor;
    if (motor != u"ORA") {
        text += QStringLiteral("  Base :") + base + QStringLiteral("  Servidor : ") + servidor;
    } else {
        // For ORA the base holds what is shown as the server: base X gives "Base :  Servidor : X",
        // and servidor is not used. For the others, base B on server S gives "Base :B  Servidor :
        // S".
        text += QStringLiteral("  Base :") + QStringLiteral("  Servidor : ") + base;
    }
    text += QStringLiteral("     Protocolo: ") + session().gStParamProtocolo;
    InfoBde->setCaption(text);
    // An engine that is none of these three leaves the panel's colour as it was.
    if (motor == u"ORA") {
        pnlMotor->setColor(TColor(0x0000FF));
    } else if (motor == u"MSSQL") {
        pnlMotor->setColor(TColor(0xFF0000));
    } else if (motor == u"PG") {
        pnlMotor->setColor(TColor(0x008000));
    }
    // Must stay after the engine colours, because an active trace replaces whichever of them was
    // set.
    if (gBoTraza) {
        pnlMotor->setColor(TColor(0x06FFFF));
    }
}

// Finds the alias of the main table in the query's FROM list. For "select * from Gn_empre e,
// Gn_pais p where ..." with main table GN_EMPRE the result is "E", in upper case because the list
// is converted first. Empty text means that no alias was found, which is also how CortarPrefijo
// expects a missing one.
QString TfrmFormaMaestro::BuscarAliasTabla() const {
    const auto* main = qobject_cast<const SClientDataSet*>(mainDataSet());
    // The cast gives null both for a missing dataset and for one of another class, so either case
    // ends with no alias.
    if (!main) {
        return {};
    }
    const QString text = main->CommandText();
    // Only a FROM at the top level counts; one inside a subquery in the select list would give the
    // wrong tables. The WHERE below is looked for in the same way, so a subquery in the FROM list
    // does not cut it short.
    const qsizetype from = indexOfSqlWord(text, u"FROM", 0, SqlDepth::TopLevel);
    if (from < 0) {
        return {};
    }
    QString tables = text.mid(from + 4).trimmed().toUpper();
    const qsizetype where = indexOfSqlWord(tables, u"WHERE", 0, SqlDepth::TopLevel);
    if (where >= 0) {
        tables.truncate(where);
    }
    const QString table = main->SMainTable().toUpper();
    for (const QString& item : tables.split(u',')) {
        const QString entry = item.trimmed();
        // The space is what shows that something follows the table name. An entry with the name
        // alone has no alias and is passed over.
        if (!table.isEmpty() && entry.contains(table) && entry.contains(u' ')) {
            return entry.mid(entry.indexOf(u' ')).trimmed();
        }
    }
    return {};
}

} // namespace tarvik
