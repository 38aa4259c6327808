/*
 * Builds the notes window and runs it for its callers, who ask for a form's notes, a field's notes
 * or one numbered note. Each call that shows the window takes the same path: empezar binds the
 * datasets to the caller's server and keeps the user and form, a statement is set on QryGnNotas
 * and its parameters filled, and the window runs modally until the dataset is closed again. The
 * controls reach the data through two sources, one for notes and one for their files, so the
 * datasets must exist before the layout is built. PExistenNotas shares the same fields but only
 * counts rows and shows nothing.
 */
#include "FrmNotas.h"

#include "controls/DBCmbCodigoBox.h"
#include "controls/QNavegador.h"
#include "controls/TQsFecha.h"
#include "controls/TarvikDBgrid.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "framework/dialogs/ModalForm.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/HostLibraries.h"
#include "platform/core/HostLibrary.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBCheckControls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/SpeedButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The select list shared by the statements that fill QryGnNotas. The controls built in buildLayout
// and the alert mail look these columns up by name, so a column dropped here breaks them, and a
// control on a new field needs its column added.
const QString kColumnas = QStringLiteral(
    "SELECT FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP, ALE_NOTA, TIP_ALER, FEC_ALER, CUM_ALER, "
    "TEM_NOTA, PRI_ALER, COR_ALER, USU_NOTA, USU_ALTE, FEC_NOTA, DES_NOT1, DES_NOT2, DES_NOT3, "
    "DES_NOT4, DES_NOT5, MOS_NOTA, LIT_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA");
// Joins the clauses of a statement. The pieces carry no blank at their ends, so this break is what
// keeps a parameter name from running into the AND after it.
const QString kCrLf = QStringLiteral("\r\n");

// The tabs drawn by hand: RGB 203, 219, 234 under the caption.
class NotesTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // The base painting is not called, so whatever a tab shows has to be drawn here; the current
    // tab differs from the others only by its black caption.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int i = 0; i < count(); ++i) {
            const QRect r = tabRect(i);
            p.fillRect(r, QColor(203, 219, 234));
            p.setPen(i == currentIndex() ? Qt::black : Qt::darkGray);
            // A one-pixel outline is drawn one pixel past the right and bottom of its rectangle,
            // so the size is reduced by one to keep it inside the tab.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            // The y given to drawText is the baseline, so the ascent is added: with an ascent of
            // 12 the baseline lies 16 pixels below the top of the tab.
            p.drawText(r.topLeft() + QPoint(6, 4 + fontMetrics().ascent()), tabText(i));
        }
    }
};

// QTabWidget::setTabBar is protected, which is why a subclass is needed to install the bar. Qt
// wants it done before the first tab is added, hence in the constructor.
class NotesTabs : public QTabWidget {
public:
    explicit NotesTabs(QWidget* parent) : QTabWidget(parent) { setTabBar(new NotesTabBar(this)); }
};

// The date and time now in the process's format.
QString ahora() {
    return fieldValueText(TFieldType::ftDateTime, Clock::now());
}

// Makes an invisible button that runs an action when its OnClick is called. The owner is its Qt
// parent and deletes it. The action is copied into the handler, so the caller's function object
// may go out of scope.
TSpeedButton* hiddenButton(QWidget* owner, const QString& name,
                           const std::function<void()>& action) {
    auto* button = new TSpeedButton(owner);
    button->setObjectName(name);
    button->setVisible(false);
    button->OnClick = [action](QObject*) { action(); };
    return button;
}

} // namespace

// The order matters: buildLayout hands the data sources to the controls, so buildDataSets comes
// first, and FormCreate uses PageControl1, so DoCreate comes last, after the handlers are set.
TFrmNotas::TFrmNotas(QWidget* AOwner) : TForm(AOwner) {
    setObjectName(QStringLiteral("FrmNotas"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setBorderStyle(TFormBorderStyle::bsDialog);
    setCaption(QStringLiteral("Notas"));
    buildDataSets();
    buildLayout();
    OnCreate = [this](TForm*) { FormCreate(); };
    OnShow = [this](TForm*) { FormShow(); };
    OnClose = [this](TForm*, TCloseAction&) { cerrarNotas(); };
    DoCreate();
}

TFrmNotas::~TFrmNotas() {
    // The datasets and sources outlive this part of the form: they close while their
    // handlers can still run, and then hear nothing more.
    for (TDataSet* d : findChildren<TDataSet*>()) {
        // The Active test is needed because a closed dataset is not in dsBrowse either, and there
        // would be nothing to cancel. An unsaved row is discarded before the close.
        if (d->Active() && d->State() != TDataSetState::dsBrowse) {
            d->Cancel();
        }
        d->Close();
    }
    DtsGnNfile->OnStateChange = nullptr;
    DtsGnNotas->OnDataChange = nullptr;
    // A second pass rather than part of the first loop: while the later datasets are closing, the
    // handlers of the earlier ones must still be in place.
    for (TDataSet* d : findChildren<TDataSet*>()) {
        d->AfterClose = nullptr;
        d->AfterOpen = nullptr;
        d->AfterScroll = nullptr;
    }
}

// Creates the controls and ties them to their fields by name. Except for the status bar and the
// buttons, the note controls follow the current row of DtsGnNotas, and the file page follows
// DtsGnNfile.
void TFrmNotas::buildLayout() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Tema Nota"), this));
    DBEdtTema = new TDBEdit(this);
    DBEdtTema->setObjectName(QStringLiteral("DBEdtTema"));
    DBEdtTema->setDataSource(DtsGnNotas);
    DBEdtTema->setDataField(QStringLiteral("TEM_NOTA"));
    top->addWidget(DBEdtTema, 1);
    DBNvgNotas = new TQNavegador(this);
    DBNvgNotas->setObjectName(QStringLiteral("DBNvgNotas"));
    DBNvgNotas->setDataSource(DtsGnNotas);
    DBNvgNotas->setConfirmDelete(false);
    // The full set, for moving through a list of notes; PGenerarNotaUnica replaces it with a
    // shorter one.
    DBNvgNotas->setVisibleButtons(
        {TNavigateBtn::nbFirst, TNavigateBtn::nbPrior, TNavigateBtn::nbNext, TNavigateBtn::nbLast,
         TNavigateBtn::nbInsert, TNavigateBtn::nbDelete, TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
         TNavigateBtn::nbCancel});
    top->addWidget(DBNvgNotas);
    SpdBttnGrilla = new TSpeedButton(this);
    SpdBttnGrilla->setObjectName(QStringLiteral("SpdBttnGrilla"));
    SpdBttnGrilla->setHint(QStringLiteral("Grilla"));
    SpdBttnGrilla->setCaption(QStringLiteral("Grilla"));
    SpdBttnGrilla->OnClick = [this](QObject*) { SpdBttnGrillaClick(); };
    top->addWidget(SpdBttnGrilla);
    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setHint(QStringLiteral("Imprimir"));
    SpeedButton1->setCaption(QStringLiteral("Imprimir"));
    SpeedButton1->OnClick = [this](QObject*) { SpeedButton1Click(); };
    top->addWidget(SpeedButton1);
    root->addLayout(top);

    DBGrid1 = new TTarvikDBgrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DtsGnNotas);
    // Keeps the user from typing into the cells; the notes are edited in the bound controls of the
    // tabs.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char* name :
         {"TEM_NOTA", "ALE_NOTA", "FEC_ALER", "CUM_ALER", "PRI_ALER", "COR_ALER", "FEC_NOTA",
          "DES_NOT1", "DES_NOT2", "DES_NOT3", "DES_NOT4", "DES_NOT5"}) {
        DBGrid1->Columns().Add().setFieldName(QString::fromLatin1(name));
    }
    root->addWidget(DBGrid1, 1);

    // The grid and the tabs sit in the same layout with equal stretch. A hidden widget takes no
    // room there, so whichever of the two is visible gets the whole space.
    PageControl1 = new NotesTabs(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(PageControl1, 1);

    auto* notas = new QWidget(PageControl1);
    auto* grid = new QGridLayout(notas);
    // Captions and stored values pair by position: "Genérica" stores G and "Usuario" stores U. G
    // is the value the queries look for to show a note to users other than its owner.
    DBRdGrpTipo = new TDBRadioGroup(QStringLiteral("Tipo"),
                                    {QStringLiteral("Genérica"), QStringLiteral("Usuario")},
                                    {QStringLiteral("G"), QStringLiteral("U")}, notas);
    DBRdGrpTipo->setObjectName(QStringLiteral("DBRdGrpTipo"));
    DBRdGrpTipo->setDataSource(DtsGnNotas);
    DBRdGrpTipo->setDataField(QStringLiteral("TIP_ALER"));
    grid->addWidget(DBRdGrpTipo, 0, 0, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Usuario Alterno"), notas), 0, 1);
    // The list is still empty here; FormShow fills it with the users each time the window opens.
    DBLkpUsuAlte = new TDBCmbCodigoBox(notas);
    DBLkpUsuAlte->setObjectName(QStringLiteral("DBLkpUsuAlte"));
    DBLkpUsuAlte->setStyle(TComboBoxStyle::csDropDownList);
    DBLkpUsuAlte->setDataSource(DtsGnNotas);
    DBLkpUsuAlte->setDataField(QStringLiteral("USU_ALTE"));
    grid->addWidget(DBLkpUsuAlte, 1, 1);
    const char* lineas[] = {"Nota Uno", "Nota Dos", "Nota Tres", "Nota Cuatro", "Nota Cinco"};
    // The index counts from 0 and the fields from 1: i = 0 gives DBEdtNota1 on DES_NOT1 in row 2,
    // and i = 4 gives DES_NOT5 in row 6, so the alert box below starts at row 7.
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(lineas[i]), notas), 2 + i, 0);
        DBEdtNota[i] = new TDBEdit(notas);
        DBEdtNota[i]->setObjectName(QStringLiteral("DBEdtNota%1").arg(i + 1));
        DBEdtNota[i]->setDataSource(DtsGnNotas);
        DBEdtNota[i]->setDataField(QStringLiteral("DES_NOT%1").arg(i + 1));
        grid->addWidget(DBEdtNota[i], 2 + i, 1);
    }
    auto* alerta = new QGroupBox(QStringLiteral("Alerta"), notas);
    auto* alertaLayout = new QGridLayout(alerta);
    // The captions go through UTF-8 and may hold accents; object and field names are read as
    // Latin-1 and are plain ASCII.
    const auto check = [&](const char* name, const char* caption, const char* field) {
        auto* box = new TDBCheckBox(QString::fromUtf8(caption), alerta);
        box->setObjectName(QString::fromLatin1(name));
        box->setDataSource(DtsGnNotas);
        box->setDataField(QString::fromLatin1(field));
        return box;
    };
    DBChckBxAlerta = check("DBChckBxAlerta", "Alerta", "ALE_NOTA");
    DBChckBxAlerta->OnClick = [this](QObject*) { DBChckBxAlertaClick(); };
    alertaLayout->addWidget(DBChckBxAlerta, 0, 0);
    alertaLayout->addWidget(new QLabel(QStringLiteral("Fecha Alerta"), alerta), 0, 1);
    DBEdtFecAler = new TDBEdit(alerta);
    DBEdtFecAler->setObjectName(QStringLiteral("DBEdtFecAler"));
    DBEdtFecAler->setDataSource(DtsGnNotas);
    DBEdtFecAler->setDataField(QStringLiteral("FEC_ALER"));
    alertaLayout->addWidget(DBEdtFecAler, 0, 2);
    // The picker and the edit box beside it are bound to the same field, so both show the one
    // alert date.
    QsFchCumplir = new TQsFecha(alerta);
    QsFchCumplir->setObjectName(QStringLiteral("QsFchCumplir"));
    QsFchCumplir->setDataSource(DtsGnNotas);
    QsFchCumplir->setDatField(QStringLiteral("FEC_ALER"));
    alertaLayout->addWidget(QsFchCumplir, 0, 3);
    DBChckBxCumplida = check("DBChckBxCumplida", "Cumplida", "CUM_ALER");
    alertaLayout->addWidget(DBChckBxCumplida, 1, 0);
    DBChckBxCorreo = check("DBChckBxCorreo", "Correo", "COR_ALER");
    alertaLayout->addWidget(DBChckBxCorreo, 1, 1);
    DBChckBxMostrar = check("DBChckBxMostrar", "Mostrar ", "MOS_NOTA");
    alertaLayout->addWidget(DBChckBxMostrar, 1, 2);
    alertaLayout->addWidget(new QLabel(QStringLiteral("Prioridad"), alerta), 2, 0);
    DBCCBPrio = new TDBCmbCodigoBox(alerta);
    DBCCBPrio->setObjectName(QStringLiteral("DBCCBPrio"));
    DBCCBPrio->setStyle(TComboBoxStyle::csDropDownList);
    DBCCBPrio->setItemLines(
        {QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja")});
    // Codes pair with the captions by position, so "Media" is stored as 1. A change of order here
    // must also be made in prioridadTexto, which writes the same captions into the mail.
    DBCCBPrio->setCodigoLines({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    // The pictures of the priorities: red, amber and green marks.
    const QColor marks[] = {QColor(200, 30, 30), QColor(230, 160, 0), QColor(40, 150, 60)};
    for (int i = 0; i < 3; ++i) {
        QPixmap mark(16, 16);
        // A new pixmap has undefined content, so it is cleared first. The circle of 12 pixels at
        // 2, 2 then leaves a transparent margin of 2 on each side of the 16.
        mark.fill(Qt::transparent);
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(marks[i]);
        painter.setPen(marks[i].darker());
        painter.drawEllipse(2, 2, 12, 12);
        DBCCBPrio->setItemIcon(i, QIcon(mark));
    }
    DBCCBPrio->setDataSource(DtsGnNotas);
    DBCCBPrio->setDataField(QStringLiteral("PRI_ALER"));
    alertaLayout->addWidget(DBCCBPrio, 2, 1, 1, 3);
    grid->addWidget(alerta, 7, 0, 1, 2);
    PageControl1->addTab(notas, QStringLiteral("Notas"));

    // The memo is itself the page, without a widget around it, so it fills the tab.
    DBMemoTexto = new TDBMemo(PageControl1);
    DBMemoTexto->setObjectName(QStringLiteral("DBMemoTexto"));
    DBMemoTexto->setDataSource(DtsGnNotas);
    DBMemoTexto->setDataField(QStringLiteral("LIT_NOTA"));
    PageControl1->addTab(DBMemoTexto, QStringLiteral("Texto"));

    auto* archivos = new QWidget(PageControl1);
    auto* archivosLayout = new QVBoxLayout(archivos);
    auto* fila = new QHBoxLayout;
    QNavegador2 = new TQNavegador(archivos);
    QNavegador2->setObjectName(QStringLiteral("QNavegador2"));
    QNavegador2->setDataSource(DtsGnNfile);
    QNavegador2->setVisibleButtons({TNavigateBtn::nbInsert, TNavigateBtn::nbDelete,
                                    TNavigateBtn::nbEdit, TNavigateBtn::nbPost,
                                    TNavigateBtn::nbCancel});
    fila->addWidget(QNavegador2);
    BttnElegir = new QPushButton(QStringLiteral("..."), archivos);
    BttnElegir->setObjectName(QStringLiteral("BttnElegir"));
    // An exception must not travel out of a slot into Qt's event loop, so the click runs its
    // action through Application::guarded.
    connect(BttnElegir, &QPushButton::clicked, this,
            [this] { Application::instance().guarded([this] { ElegirArchivo(); }, this); });
    fila->addWidget(BttnElegir);
    BttnAbrir = new QPushButton(QStringLiteral("&Abrir"), archivos);
    BttnAbrir->setObjectName(QStringLiteral("BttnAbrir"));
    connect(BttnAbrir, &QPushButton::clicked, this,
            [this] { Application::instance().guarded([this] { AbrirArchivo(); }, this); });
    fila->addWidget(BttnAbrir);
    fila->addStretch(1);
    archivosLayout->addLayout(fila);
    DBGridArchivos = new TTarvikDBgrid(archivos);
    DBGridArchivos->setObjectName(QStringLiteral("DBGridArchivos"));
    DBGridArchivos->setDataSource(DtsGnNfile);
    for (const char* name : {"RUT_FILE", "DES_FILE"}) {
        DBGridArchivos->Columns().Add().setFieldName(QString::fromLatin1(name));
    }
    DBGridArchivos->OnDblClick = [this](TTarvikDBgrid*) { AbrirArchivo(); };
    archivosLayout->addWidget(DBGridArchivos, 1);
    PageControl1->addTab(archivos, QStringLiteral("Archivos"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The panel names are a contract with empezar, which finds Panel0 for the user and Panel2 for
    // the time by name and uses the result without a null test. Panel1 in the middle has the
    // stretch and takes the spare width.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        StatusBar1->addWidget(panel, i == 1 ? 1 : 0);
    }
    StatusBar1->findChild<QLabel*>(QStringLiteral("Panel1"))
        ->setText(QStringLiteral("Norvexa S.A."));
    root->addWidget(StatusBar1);

    // The position decides the button: SB[i] runs entry i - 1, so SB[1] is First, SB[8] runs entry
    // 7, Post, and SB[9] is Cancel. A new entry in the middle would shift the ones behind it.
    // Deleting goes through SB6Click instead of straight to the dataset.
    const std::function<void()> actions[] = {
        [this] { QryGnNotas->First(); },  [this] { QryGnNotas->Prior(); },
        [this] { QryGnNotas->Next(); },   [this] { QryGnNotas->Last(); },
        [this] { QryGnNotas->Insert(); }, [this] { SB6Click(); },
        [this] { QryGnNotas->Edit(); },   [this] { QryGnNotas->Post(); },
        [this] { QryGnNotas->Cancel(); }};
    for (int i = 1; i <= 9; ++i) {
        SB[i] = hiddenButton(this, QStringLiteral("SB%1").arg(i), actions[i - 1]);
    }
    SBInsF = hiddenButton(this, QStringLiteral("SBInsF"), [this] { QryGnNfile->Insert(); });
    SBDelF = hiddenButton(this, QStringLiteral("SBDelF"), [this] { QryGnNfile->Delete(); });
    SBEdtF = hiddenButton(this, QStringLiteral("SBEdtF"), [this] { QryGnNfile->Edit(); });
    SBPosF = hiddenButton(this, QStringLiteral("SBPosF"), [this] { QryGnNfile->Post(); });
    SBCanF = hiddenButton(this, QStringLiteral("SBCanF"), [this] { QryGnNfile->Cancel(); });
    // Called once the file buttons exist, since it comes after the last of them is created.
    ActualizarBotonesArchivos();
    resize(640, 480);
}

// The fallback matters for PVerNota, which does not set FTituloForma: on a new form its messages
// carry the application's title.
QString TFrmNotas::mensajeTitulo() const {
    return FTituloForma.isEmpty() ? Application::instance().Title() : FTituloForma;
}

void TFrmNotas::FormCreate() {
    PageControl1->setCurrentIndex(0);
}

// Runs at each showing, so a reused window starts on the tabs again, with a fresh user list and
// the modified flag cleared.
void TFrmNotas::FormShow() {
    DBGrid1->setVisible(false);
    PageControl1->setVisible(true);
    // Closing first makes Open run the query again, so users added since the last showing appear.
    QryUsuarios->Close();
    QryUsuarios->Open();
    QStringList names;
    QStringList codes;
    for (QryUsuarios->First(); !QryUsuarios->Eof(); QryUsuarios->Next()) {
        const QString code =
            QryUsuarios->FieldByName(QStringLiteral("cod_usua"))->AsString().trimmed();
        // Each turn adds to both lists, so a caption and its code keep the same position: the name
        // "Ventas" with the code "U01 " gives the caption "Ventas (U01)" and the code "U01".
        names.append(QryUsuarios->FieldByName(QStringLiteral("nom_usua"))->AsString().trimmed() +
                     QStringLiteral(" (") + code + u')');
        codes.append(code);
    }
    DBLkpUsuAlte->setItemLines(names);
    DBLkpUsuAlte->setCodigoLines(codes);
    // PVerNota returns this flag after the window closes, so clearing it here limits the answer to
    // the present showing.
    gBoModificado = false;
}

void TFrmNotas::SpdBttnGrillaClick() {
    // The next line reads the grid's new state, so one of the two views is visible and the other
    // hidden. isVisible is true only while the window itself is on screen, so this relies on a
    // click in the shown form.
    DBGrid1->setVisible(!DBGrid1->isVisible());
    PageControl1->setVisible(!DBGrid1->isVisible());
}

// Enables the alert controls together with the check box. Each run also sets the priority: index
// 1, "Media", when the alert is on and no selection when it is off, so an earlier choice is
// replaced.
void TFrmNotas::DBChckBxAlertaClick() {
    const bool on = DBChckBxAlerta->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{DBChckBxCumplida, DBEdtFecAler, QsFchCumplir,
                                                      DBChckBxCorreo, DBCCBPrio, DBChckBxMostrar}) {
        w->setEnabled(on);
    }
    QPalette palette = DBEdtFecAler->palette();
    palette.setColor(QPalette::Base, on ? palette.color(QPalette::Active, QPalette::Base)
                                        : palette.color(QPalette::Button));
    DBEdtFecAler->setPalette(palette);
    DBCCBPrio->setItemIndex(on ? 1 : -1);
}

// Points the client datasets of the form at the given server. A dataset on another server is
// closed before the switch, since its rows and open state belong to the old connection; one
// already on this server is left as it is, open or not.
void TFrmNotas::conectar(SDCOMConnection* server) {
    m_server = server;
    for (SClientDataSet* d : findChildren<SClientDataSet*>()) {
        if (d->RemoteServer() != server) {
            d->Close();
            d->setRemoteServer(server);
        }
    }
}

// Every window of notes starts the same way: on the caller's server, with the user and
// the time in the status bar, for the form and (when given) the field and its value.
void TFrmNotas::empezar(SDCOMConnection* server, const QString& usuario, const QString& forma,
                        const QString& campo, const QString& tema) {
    conectar(server);
    StatusBar1->findChild<QLabel*>(QStringLiteral("Panel0"))->setText(usuario);
    StatusBar1->findChild<QLabel*>(QStringLiteral("Panel2"))->setText(ahora());
    // Kept after the call returns to its caller's next step: EnviarCorreo looks up the sender by
    // FUsuario, and printing passes the four values on.
    FUsuario = usuario;
    FNombreForma = forma;
    FNombreCampo = campo;
    FTemaCampo = tema;
}

void TFrmNotas::mostrarModal() {
    // Blocks until the user closes the window, which is why callers can close the dataset and read
    // results right after it.
    ShowModal(*this);
}

void TFrmNotas::cerrarNotas() {
    // Unsaved changes to a note are discarded when the window closes. The Active test comes first
    // because a closed dataset also reports a state other than dsBrowse.
    if (QryGnNotas->Active() && QryGnNotas->State() != TDataSetState::dsBrowse) {
        QryGnNotas->Cancel();
    }
    QryGnNotas->Close();
}

// Counts what listaSql would list: the user's own notes, or generic notes of anyone, for the same
// form. With recordLevel the field and its value must match too; without it only notes with a null
// CAM_NOTA count. The columns are compared trimmed and in upper case, so the parameters must be
// passed through clave.
QString TFrmNotas::existenciaSql(bool recordLevel) {
    QStringList lines{QStringLiteral("SELECT COUNT(FOR_NOTA) AS EXISTE"),
                      QStringLiteral("FROM GN_NOTAS"),
                      QStringLiteral("WHERE (UPPER(RTRIM(FOR_NOTA)) = :P_FOR_NOTA"),
                      QStringLiteral("AND  UPPER(RTRIM(USU_NOTA)) = :P_USU_NOTA")};
    if (recordLevel) {
        lines << QStringLiteral("AND UPPER(RTRIM(CAM_NOTA)) = :P_CAM_NOTA")
              << QStringLiteral("AND COALESCE(UPPER(RTRIM(CON_CAMP)), '') = :P_CON_CAMP)")
              << QStringLiteral("OR (TIP_ALER = 'G'")
              << QStringLiteral("AND UPPER(RTRIM(FOR_NOTA)) = :P_FOR_NOTA")
              << QStringLiteral("AND UPPER(RTRIM(CAM_NOTA)) = :P_CAM_NOTA")
              << QStringLiteral("AND COALESCE(UPPER(RTRIM(CON_CAMP)), '') = :P_CON_CAMP)");
    } else {
        lines << QStringLiteral("AND CAM_NOTA IS NULL)") << QStringLiteral("OR (TIP_ALER = 'G'")
              << QStringLiteral("AND UPPER(RTRIM(FOR_NOTA)) = :P_FOR_NOTA")
              << QStringLiteral("AND CAM_NOTA IS NULL)");
    }
    return lines.join(kCrLf);
}

// The filter must stay in step with existenciaSql; otherwise PExistenNotas could announce notes
// that the window does not list. Here the generic type is a parameter as well. There is no ORDER
// BY, so the order of the rows is up to the database.
QString TFrmNotas::listaSql(bool recordLevel) {
    QStringList lines{kColumnas, QStringLiteral("FROM GN_NOTAS"),
                      QStringLiteral("WHERE (UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA"),
                      QStringLiteral("AND  UPPER(RTRIM(USU_NOTA)) = :PST_USU_NOTA")};
    if (recordLevel) {
        lines << QStringLiteral("AND  UPPER(RTRIM(CAM_NOTA)) = :PST_CAM_NOTA")
              << QStringLiteral("AND  COALESCE(UPPER(RTRIM(CON_CAMP)), '') = :PST_CON_CAMP)")
              << QStringLiteral("OR (UPPER(TIP_ALER) = :PST_TIP_ALER")
              << QStringLiteral("AND UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA")
              << QStringLiteral("AND UPPER(RTRIM(CAM_NOTA)) = :PST_CAM_NOTA")
              << QStringLiteral("AND COALESCE(UPPER(RTRIM(CON_CAMP)), '') = :PST_CON_CAMP)");
    } else {
        // This branch has no PST_CAM_NOTA or PST_CON_CAMP, so callers may fill those two only at
        // record level.
        lines << QStringLiteral("AND CAM_NOTA IS NULL)")
              << QStringLiteral("OR (UPPER(TIP_ALER) = :PST_TIP_ALER")
              << QStringLiteral("AND UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA")
              << QStringLiteral("AND UPPER(CAM_NOTA) IS NULL)");
    }
    return lines.join(kCrLf);
}

// The stored values are fixed-width text: they are compared trimmed, as the user
// typed them.
static QString clave(const QString& text) {
    // Mirrors the UPPER(RTRIM()) of the statements: " frmVentas " becomes "FRMVENTAS" and meets
    // the padded column.
    return text.trimmed().toUpper();
}

// Tells whether the user would see notes for this form or field, without opening the window. It
// also rebinds the datasets and closes QryGnNotas, so it must not be called while a list of notes
// is in use on the same form.
bool TFrmNotas::PExistenNotas(QObject*, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                              const QString& pNombreForma, const QString& pNombreCampo,
                              const QString& pTemaCampo, const QString& pAliasName) {
    conectar(pDCServidor);
    FUsuario = pCodigoUsuario;
    FNombreForma = pNombreForma;
    FNombreCampo = pNombreCampo;
    FTemaCampo = pTemaCampo;
    FAliasName = pAliasName;
    // A blank field name asks for the notes of the form as a whole, not of one field.
    const bool recordLevel = !FNombreCampo.trimmed().isEmpty();
    QryExiste->SetCommandText(existenciaSql(recordLevel));
    QryExiste->Params().ParamByName(QStringLiteral("P_FOR_NOTA")).setAsString(clave(FNombreForma));
    QryExiste->Params().ParamByName(QStringLiteral("P_USU_NOTA")).setAsString(clave(FUsuario));
    if (recordLevel) {
        QryExiste->Params()
            .ParamByName(QStringLiteral("P_CAM_NOTA"))
            .setAsString(clave(FNombreCampo));
        QryExiste->Params()
            .ParamByName(QStringLiteral("P_CON_CAMP"))
            .setAsString(clave(FTemaCampo));
    }
    QryExiste->Open();
    // COUNT gives one row even when nothing matches, so the number decides: 0 means no notes.
    const bool existen =
        !QryExiste->IsEmpty() && QryExiste->FieldByName(QStringLiteral("EXISTE"))->AsInteger() > 0;
    QryExiste->Close();
    QryGnNotas->Close();
    return existen;
}

// Shows the user's notes and the generic ones for a form, or for one field value when a field name
// is given, and returns after the window is closed.
void TFrmNotas::PGenerarNotas(QObject*, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                              const QString& pNombreForma, const QString& pTituloForma,
                              const QString& pNombreCampo, const QString& pTituloCampo,
                              const QString& pTemaCampo) {
    empezar(pDCServidor, pCodigoUsuario, pNombreForma, pNombreCampo, pTemaCampo);
    FTituloForma = pTituloForma;
    const bool recordLevel = !FNombreCampo.isEmpty();
    QryGnNotas->SetCommandText(listaSql(recordLevel));
    // The names filled here belong to the statement set just before; the choice of recordLevel has
    // to be the same for both.
    TParams& p = QryGnNotas->Params();
    p.ParamByName(QStringLiteral("PST_TIP_ALER")).setAsString(QStringLiteral("G"));
    p.ParamByName(QStringLiteral("PST_FOR_NOTA")).setAsString(clave(FNombreForma));
    p.ParamByName(QStringLiteral("PST_USU_NOTA")).setAsString(clave(FUsuario));
    if (recordLevel) {
        p.ParamByName(QStringLiteral("PST_CAM_NOTA")).setAsString(clave(FNombreCampo));
        p.ParamByName(QStringLiteral("PST_CON_CAMP")).setAsString(clave(FTemaCampo));
    }
    QryGnNotas->Open();
    // At record level the title "Ventas", the field title "Cliente" and the value "0042" give
    // "Ventas-Cliente-0042".
    setCaption(recordLevel ? pTituloForma + u'-' + pTituloCampo + u'-' + pTemaCampo : pTituloForma);
    mostrarModal();
    QryGnNotas->Close();
}

void TFrmNotas::PGenerarNotaUnica(QObject*, SDCOMConnection* pDCServidor,
                                  const QString& pCodigoUsuario, const QString& pNombreForma,
                                  const QString& pTituloForma, const QString& pNombreCampo,
                                  const QString& pTituloCampo, const QString& pTemaCampo,
                                  int pRmtNota) {
    empezar(pDCServidor, pCodigoUsuario, pNombreForma, pNombreCampo, pTemaCampo);
    FTituloForma = pTituloForma;
    // The owner is part of the condition and there is no branch for generic notes, so a number
    // that belongs to another user gives an empty window.
    QryGnNotas->SetCommandText(
        QStringList{kColumnas, QStringLiteral("FROM GN_NOTAS"),
                    QStringLiteral("WHERE UPPER(RTRIM(FOR_NOTA)) = :P_FOR_NOTA"),
                    QStringLiteral("AND UPPER(RTRIM(USU_NOTA)) = :P_USU_NOTA"),
                    QStringLiteral("AND RMT_NOTA = :P_RMT_NOTA")}
            .join(kCrLf));
    TParams& p = QryGnNotas->Params();
    p.ParamByName(QStringLiteral("P_FOR_NOTA")).setAsString(clave(FNombreForma));
    p.ParamByName(QStringLiteral("P_USU_NOTA")).setAsString(clave(FUsuario));
    p.ParamByName(QStringLiteral("P_RMT_NOTA")).setAsInteger(pRmtNota);
    QryGnNotas->Open();
    // With a single note there is nothing to move through, so the moving and inserting buttons are
    // left out.
    DBNvgNotas->setVisibleButtons({TNavigateBtn::nbDelete, TNavigateBtn::nbEdit,
                                   TNavigateBtn::nbPost, TNavigateBtn::nbCancel});
    setCaption(pNombreCampo.isEmpty() ? pNombreForma
                                      : pNombreForma + u'-' + pTituloCampo + u'-' + pTemaCampo);
    mostrarModal();
    QryGnNotas->Close();
}

// Opens one note by form and number, whoever owns it: the user given is kept for the status bar
// and the mail but is not part of the condition. The answer is "S" when the note was modified
// while the window was open, otherwise "N".
QString TFrmNotas::PVerNota(QObject*, SDCOMConnection* pDCServidor, const QString& pCodUsua,
                            const QString& pStForNota, int pInRmtNota) {
    empezar(pDCServidor, pCodUsua, pStForNota, QString(), QString());
    QryGnNotas->SetCommandText(
        QStringList{kColumnas, QStringLiteral("FROM GN_NOTAS"),
                    QStringLiteral("WHERE UPPER(RTRIM(FOR_NOTA)) = :FOR_NOTA"),
                    QStringLiteral("AND RMT_NOTA = :RMT_NOTA")}
            .join(kCrLf));
    QryGnNotas->Params().ParamByName(QStringLiteral("FOR_NOTA")).setAsString(pStForNota.trimmed());
    QryGnNotas->Params().ParamByName(QStringLiteral("RMT_NOTA")).setAsInteger(pInRmtNota);
    QryGnNotas->Open();
    setCaption(QStringLiteral("Nota"));
    mostrarModal();
    QryGnNotas->Close();
    // Read after the modal call, because FormShow clears the flag as the window opens.
    return gBoModificado ? QStringLiteral("S") : QStringLiteral("N");
}

void TFrmNotas::SpeedButton1Click() {
    // Declared outside the try block so that the library object lives until the end of the method;
    // the entry point fetched from it is called on the last line.
    std::unique_ptr<HostLibrary> library;
    try {
        library = std::make_unique<HostLibrary>(QStringLiteral(TARVIK_QVENOTA_FILE));
    } catch (const EHostLibrary&) {
        // Without the print library, or without its entry, printing does nothing.
        return;
    }
    TPImprimirNota imprimir = nullptr;
    try {
        // entry takes a function type, so the pointer is stripped from TPImprimirNota.
        imprimir = library->entry<std::remove_pointer_t<TPImprimirNota>>("PImprimirNota");
    } catch (const EHostLibrary&) {
        return;
    }
    // The pointer leads into the QString's own zero-terminated buffer. It is valid only while that
    // string lives unchanged, so these arguments are lent for the length of the call.
    const auto u16 = [](const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); };
    const QString command = QryGnNotas->CommandText();
    // The statement goes with its parameter names, not their values; user, form, field and value
    // travel as separate arguments. Of the entry methods here PExistenNotas is the one that sets
    // FAliasName, so the alias is the one from its last call on this form.
    imprimir(TarvikWindow(winId()), static_cast<void*>(QryGnNotas->RemoteServer()), u16(FUsuario),
             u16(FNombreForma), u16(FNombreCampo), u16(FTemaCampo), u16(FAliasName), u16(command));
}

} // namespace tarvik
