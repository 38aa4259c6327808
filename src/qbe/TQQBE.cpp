/*
 * Builds and runs the query-by-example dialog, with its grid of typed conditions, ordering list,
 * query history and page of contract and employee filters. FboGn_LlamarQBE sets the date format
 * and points m_data at the caller's data; EjecutarQBE fills the controls and waits in the runner
 * for a result. Accepting goes through closeAccepted, which commits open cell editors and then
 * checks a copy of the data with acceptable and collect. That copy waits in m_accepted, and
 * EjecutarQBE hands it to the caller only when the result is mrOk.
 */
#include "TQQBE.h"

#include "AsignarSQL.h"
#include "ConsultasGuardadas.h"
#include "QbeDates.h"
#include "QqueryJoin.h"

#include "controls/CodeLists.h"
#include "controls/FechaFormato.h"
#include "controls/TQsFecha.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>

namespace tarvik {

namespace {

// One operator as the user sees it in two places: the popup menu shows menu, the combo box shows
// patron and etiqueta. Both use plantilla as the text for the cell.
struct Operador {
    const char* nombre;
    const char* patron;
    const char* etiqueta;
    const char* menu; // the menu's caption
    const char* plantilla;
};

// The order here is the order in both the menu and the combo box. The texts hold accented letters,
// so they are read with fromUtf8.
const std::array<Operador, 14> kOperadores = {{
    {"PruebaToken1", "x=y", "Igual", "x = y          Igual", "="},
    {"PruebaToken2", "x<>y", "No Igual", "x <> y         No Igual", "<>"},
    {"PruebaToken3", "x >y", "Mayor que", "x > y          Mayor que", ">"},
    {"PruebaToken4", "x>= y", "Mayor o Igual que", "x >= y         Mayor o Igual que", ">= "},
    {"PruebaToken5", "x< y", "Menor que", "x < y          Menor que", "< "},
    {"PruebaToken6", "x<= y", "Menor o Igual que", "x <= y         Menor o Igual que", "<= "},
    {"PruebaToken7", "IS NULL", "Nulo", "IS NULL        Nulo", "IS NULL"},
    {"PruebaToken8", "IS NOT NULL", "No Nulo", "IS NOT NULL    No Nulo", "IS NOT NULL"},
    {"PruebaToken9", "x IN (a,b,c ... )", "Incluido en", "x IN ( a, b, c ... )    Incluido en",
     "IN ( ) "},
    {"PruebaToken10", "x between a and b", "Entre", "x between a and b    Entre", "between    and"},
    {"PruebaToken11", "x not between a and b", "No este entre",
     "x not between a and b    No este Entre", "not between   and"},
    {"PruebaToken12", "x=y or x=z", "o", "x = y or x = z    o", " or "},
    {"PruebaToken13", "expr()", "Expresion", "expr( )        Expresión", "EXPR( )"},
    {"xyANDxz1", "x=y AND x=z", "y", "x = y AND x = z    y", " and "},
}};

const std::array<const char*, 8> kFormatos = {"mm/dd/yyyy", "dd/mm/yyyy",  "yyyy/mm/dd",
                                              "yyyy-mm-dd", "yyyy/mmm/dd", "yyyy-mmm-dd",
                                              "yyyymmdd",   "yyyyddmm"};

// Entry i is the caption for letter i of kIndicadores, "AIPJB": Activos goes with A, Beneficiarios
// with B. Both lists must change together.
const std::array<const char*, 5> kIndicadorEtiquetas = {"Activos", "Inactivos", "Pensionados",
                                                        "Jubilados", "Beneficiarios"};

const QString kHintGrid =
    QStringLiteral("Indique aquí las condiciones o filtros para realizar la consulta");

// Columns of the grids. The filter grids have only the first two, so code shared by the three
// grids may use no more than kDescripcion and kExpresion.
constexpr int kDescripcion = 0;
constexpr int kExpresion = 1;
constexpr int kTipo = 2;
constexpr int kCampo = 3;

// The cell editors of the grids carry the operator menu, as the grids do.
class CellDelegate : public QStyledItemDelegate {
public:
    using MenuRequest = std::function<void(const QPoint& globalPos)>;
    CellDelegate(QObject* parent, MenuRequest request, std::function<void()> enter)
        : QStyledItemDelegate(parent), m_request(std::move(request)), m_enter(std::move(enter)) {}

    // The base class may give no editor, hence the null test. With the custom policy the editor
    // asks for the operator menu instead of opening its own, and the position is made global
    // because the signal gives it in the editor's coordinates.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor != nullptr) {
            editor->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(
                editor, &QWidget::customContextMenuRequested, editor,
                [this, editor](const QPoint& at) { m_request(editor->mapToGlobal(at)); });
        }
        return editor;
    }

protected:
    // Enter in a cell editor closes the dialog with OK, as anywhere else in it.
    bool eventFilter(QObject* editor, QEvent* event) override {
        // Returning true keeps the base class from handling Enter as well; the text still in the
        // editor is committed by closeAccepted through commitEditors. Other keys, such as Escape
        // and Tab, keep their usual meaning.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_enter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    MenuRequest m_request;
    std::function<void()> m_enter;
};

// Blocks the caller until a result is set or the window is hidden. WaitForMoreEvents makes the
// loop sleep between events, and the condition is tested again after each wake-up.
void runModally(TQQBE& form) {
    QEventLoop loop;
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    while (form.ModalResult() == TQQBE::TModalResult::mrNone && form.isVisible()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    form.hide();
}

// One runner shared by the dialogs of the process, runModally until a RunnerOverride replaces it.
// The function-local static is set up at first use, so there is no start-up order to mind.
TQQBE::Runner& runner() {
    static TQQBE::Runner current = runModally;
    return current;
}

TSpeedButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                     int height) {
    auto* b = new TSpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setCaption(caption);
    b->setHint(hint);
    b->setFlat(false);
    // Never narrower than its caption asks, however long translation makes it.
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    b->setMinimumHeight(height);
    return b;
}

// With stretchAtEnd the widgets stay together on the left; without it they share the full width of
// the row.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> widgets, bool stretchAtEnd = true) {
    auto* line = new QHBoxLayout;
    line->setSpacing(2);
    for (QWidget* w : widgets) {
        line->addWidget(w);
    }
    if (stretchAtEnd) {
        line->addStretch();
    }
    return line;
}

QTableWidget* grid(QWidget* parent, const char* name, int columns, const QStringList& headers) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setColumnCount(columns);
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->setVisible(false);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is left out of the edit triggers on purpose: the constructor connects it to
    // expressionDoubleClick, and an editor opening at the same time would get in its way.
    g->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::SelectedClicked);
    QFont bold = g->font();
    bold.setBold(true);
    g->setFont(bold);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    return g;
}

} // namespace

// The current runner is moved into m_previous before the body puts the new one in its place, and
// the destructor puts it back. Nested overrides must therefore end in the reverse order of their
// creation.
TQQBE::RunnerOverride::RunnerOverride(Runner runner_) : m_previous(std::move(runner())) {
    runner() = std::move(runner_);
}

TQQBE::RunnerOverride::~RunnerOverride() {
    runner() = std::move(m_previous);
}

// The argument is moved into FNameOwner and m_store is built from that member, so FNameOwner must
// be declared before m_store in the class. The build methods create the three grids and have to
// run before the loop at the end, which connects them.
TQQBE::TQQBE(QWidget* owner, QString ownerClass)
    : TForm(owner), FNameOwner(std::move(ownerClass)),
      m_store(std::make_unique<ConsultasGuardadas>(FNameOwner)) {
    setObjectName(QStringLiteral("QQBE"));
    setWindowFlags(Qt::Dialog);
    setBorderStyle(TFormBorderStyle::bsDialog);
    setCaption(kCaption);
    setToolTip(QStringLiteral("Escriba las letras del Campo que esta buscando "));
    setKeyPreview(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(PageControl1);
    TSGeneral = new QWidget;
    TSGeneral->setObjectName(QStringLiteral("TSGeneral"));
    TSConsulta = new QWidget;
    TSConsulta->setObjectName(QStringLiteral("TSConsulta"));
    PageControl1->addTab(TSGeneral, QStringLiteral("&General"));
    PageControl1->addTab(TSConsulta, QStringLiteral("&Consultas"));

    buildMenu();
    buildGeneral();
    buildFiltros();
    // The designed client area; translated captions may ask for more.
    resize(QSize(636, 366).expandedTo(minimumSizeHint()));
    // Starts on the general grid, so the member names a grid before the user has touched one.
    m_activeGrid = StringGrid1;
    for (QTableWidget* g : {StringGrid1, SGAdicContr, SGAdicEmple}) {
        connect(g, &QTableWidget::cellDoubleClicked, this, [this, g](int row, int column) {
            Application::instance().guarded([&] { expressionDoubleClick(g, row, column); }, this);
        });
        // The active grid is also set on focus and when a menu opens: returning to a grid whose
        // current cell is unchanged sends no currentCellChanged.
        connect(g, &QTableWidget::currentCellChanged, this, [this, g] { m_activeGrid = g; });
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& at) {
            m_activeGrid = g;
            PppMnExpresiones->Popup(g->viewport()->mapToGlobal(at));
        });
        // The view does not take ownership of its delegate, so the grid is passed as its parent
        // and deletes it. The editor's menu position arrives already global, unlike the grid's own
        // signal above, which gives viewport coordinates.
        g->setItemDelegate(new CellDelegate(
            g,
            [this, g](const QPoint& at) {
                m_activeGrid = g;
                PppMnExpresiones->Popup(at);
            },
            [this] { Application::instance().guarded([this] { closeAccepted(); }, this); }));
        g->installEventFilter(this);
    }
}

// Defined here, where ConsultasGuardadas.h is included, because deleting what m_store holds needs
// the complete type.
TQQBE::~TQQBE() = default;

void TQQBE::buildMenu() {
    PppMnExpresiones = new TPopupMenu(this);
    PppMnExpresiones->setObjectName(QStringLiteral("PppMnExpresiones"));
    for (const Operador& op : kOperadores) {
        auto* item = new TMenuItem(this);
        item->setObjectName(QLatin1String(op.nombre));
        item->setCaption(QString::fromUtf8(op.menu));
        const QString plantilla = QString::fromUtf8(op.plantilla);
        item->OnClick = [this, plantilla](TMenuItem*) { appendTemplate(plantilla); };
        PppMnExpresiones->Items()->Add(item);
    }
    FormatoFecha1 = new TMenuItem(this);
    FormatoFecha1->setObjectName(QStringLiteral("FormatoFecha1"));
    FormatoFecha1->setCaption(QStringLiteral("Formato Fecha"));
    PppMnExpresiones->Items()->Add(FormatoFecha1);
    // Object names count from 1 while the array counts from 0: Formato1 is "mm/dd/yyyy" and
    // Formato8 is "yyyyddmm".
    for (std::size_t i = 0; i < kFormatos.size(); ++i) {
        auto* item = new TMenuItem(this);
        item->setObjectName(QStringLiteral("Formato%1").arg(i + 1));
        item->setCaption(QLatin1String(kFormatos[i]));
        // The caption is itself the format, less any accelerator mark. Only FStFormatoFecha
        // changes; FStFormatoSesion keeps the text already standing in the date cells, by which
        // collect recognises an untouched one.
        item->OnClick = [this](TMenuItem* sender) {
            FStFormatoFecha = sender->Caption().remove(u'&');
        };
        FormatoFecha1->Add(item);
    }

    PppMnConsultas = new TPopupMenu(this);
    PppMnConsultas->setObjectName(QStringLiteral("PppMnConsultas"));
    auto* renombrar = new TMenuItem(this);
    renombrar->setObjectName(QStringLiteral("Renombrar1"));
    renombrar->setCaption(QStringLiteral("Renombrar"));
    renombrar->OnClick = [this](TMenuItem*) { Renombrar1Click(); };
    auto* borrar = new TMenuItem(this);
    borrar->setObjectName(QStringLiteral("Borrar1"));
    borrar->setCaption(QStringLiteral("Borrar"));
    borrar->OnClick = [this](TMenuItem*) { SpdBttnBorraConsultaClick(); };
    PppMnConsultas->Items()->Add(renombrar);
    PppMnConsultas->Items()->Add(borrar);
}

void TQQBE::buildGeneral() {
    QWidget* page = TSGeneral;
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(190);
    // textEdited reports only what the user types, so setting the text from code does not call
    // Edit1Change.
    connect(Edit1, &QLineEdit::textEdited, this, &TQQBE::Edit1Change);

    QsCmbCodigo1 = new TQsCmbCodigo(page);
    QsCmbCodigo1->setObjectName(QStringLiteral("QsCmbCodigo1"));
    QsCmbCodigo1->setStyle(TComboBoxStyle::csDropDownList);
    QsCmbCodigo1->setToolTip(QStringLiteral("Condiciones posibles para filtro"));
    QsCmbCodigo1->setMinimumWidth(206);
    TStringList items;
    TStringList codigos;
    for (const Operador& op : kOperadores) {
        // Pads the pattern so that the labels start at the same character: "x=y" gets 21 spaces,
        // "x not between a and b" gets 3. Items and codes are added in step, so one index serves
        // both.
        items.Add(QString::fromUtf8(op.patron).leftJustified(24) + QString::fromUtf8(op.etiqueta));
        codigos.Add(QString::fromUtf8(op.plantilla));
    }
    QsCmbCodigo1->setItems(items);
    QsCmbCodigo1->setCodigos(codigos);
    // Choosing an operator replaces the whole expression of the current row with the template.
    // Nothing happens without a current row or a selected item.
    QsCmbCodigo1->OnChange = [this](QObject*) {
        const int row = StringGrid1->currentRow();
        if (row >= 0 && QsCmbCodigo1->ItemIndex() >= 0) {
            setCell(StringGrid1, row, kExpresion, QsCmbCodigo1->SelectedCode());
        }
    };

    // TIPO and CAMPO are filled by EjecutarQBE; SpdBttnLimpiarClick reads TIPO back to tell date
    // rows from the rest.
    StringGrid1 = grid(page, "StringGrid1", 4,
                       {QStringLiteral("DESCRIPCION"), QStringLiteral("EXPRESION QBE"),
                        QStringLiteral("TIPO"), QStringLiteral("CAMPO")});
    StringGrid1->setMinimumSize(402, 200);
    StringGrid1->setToolTip(kHintGrid);
    StringGrid1->setStyleSheet(
        QStringLiteral("QTableWidget { background-color: %1; }").arg(toQColor(clInfoBk).name()));

    QsFchQBE = new TQsFecha(page);
    QsFchQBE->setObjectName(QStringLiteral("QsFchQBE"));
    QsFchQBE->hide();

    auto* ordenTitulo = new QLabel(QStringLiteral("Campos Ordenamiento"), page);
    ListBoxO = new QListWidget(page);
    ListBoxO->setObjectName(QStringLiteral("ListBoxO"));
    ListBoxO->setToolTip(QStringLiteral("Campos sobre los cuales se va a ordenar"));
    ListBoxO->setMinimumSize(150, 96);
    RdGrpOrden = new TGroupBox(page);
    RdGrpOrden->setObjectName(QStringLiteral("RdGrpOrden"));
    RdAsc = new QRadioButton(QStringLiteral("Asc"), RdGrpOrden);
    RdAsc->setObjectName(QStringLiteral("RdAsc"));
    RdAsc->setChecked(true);
    RdDesc = new QRadioButton(QStringLiteral("Desc"), RdGrpOrden);
    RdDesc->setObjectName(QStringLiteral("RdDesc"));
    auto* direcciones = new QVBoxLayout(RdGrpOrden);
    direcciones->setContentsMargins(6, 4, 6, 4);
    direcciones->addWidget(RdAsc);
    direcciones->addWidget(RdDesc);
    for (QRadioButton* r : {RdAsc, RdDesc}) {
        connect(r, &QRadioButton::clicked, this, &TQQBE::RdGrpOrdenClick);
    }
    SpdBtnCriterio = button(page, "SpdBtnCriterio", QStringLiteral("Ordenar"),
                            QStringLiteral("Digitar Criterios de Orden"), 24);
    SpbArriba =
        button(page, "SpbArriba", QStringLiteral("▲"), QStringLiteral("Aumentar Prioridad"), 24);
    SpbAbajo =
        button(page, "SpbAbajo", QStringLiteral("▼"), QStringLiteral("Disminuir Prioridad"), 24);
    SpdBttnBorrado = button(page, "SpdBttnBorrado", QStringLiteral("X"),
                            QStringLiteral("Eliminar Elemento"), 24);
    SpdBtnCriterio->OnClick = [this](QObject*) { SpdBtnCriterioClick(); };
    SpbArriba->OnClick = [this](QObject*) { moveOrdering(-1); };
    SpbAbajo->OnClick = [this](QObject*) { moveOrdering(1); };
    SpdBttnBorrado->OnClick = [this](QObject*) { SpdBttnBorradoClick(); };

    auto* historiaTitulo = new QLabel(QStringLiteral("Historial Consultas"), page);
    LstVwConsulta = new QListWidget(page);
    LstVwConsulta->setObjectName(QStringLiteral("LstVwConsulta"));
    LstVwConsulta->setMinimumSize(214, 96);
    LstVwConsulta->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LstVwConsulta, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PppMnConsultas->Popup(LstVwConsulta->viewport()->mapToGlobal(at));
    });
    connect(LstVwConsulta, &QListWidget::itemClicked, this,
            [this] { Application::instance().guarded([this] { LstVwConsultaClick(); }, this); });
    // itemChanged is also sent when code changes an item, so it counts only while m_renaming is
    // set. The text is copied first, so the handler works from its own string and not from the
    // list item.
    connect(LstVwConsulta, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_renaming.isEmpty()) {
            return;
        }
        const QString text = item->text();
        Application::instance().guarded([&] { LstVwConsultaEdited(text); }, this);
    });
    SpdBttnAnterior = button(page, "SpdBttnAnterior", QStringLiteral("<"),
                             QStringLiteral("Anterior Consulta"), 24);
    SpdBttnSiguiente = button(page, "SpdBttnSiguiente", QStringLiteral(">"),
                              QStringLiteral("Siguiente Consulta"), 24);
    SpdBttnNueva =
        button(page, "SpdBttnNueva", QStringLiteral("Nueva"), QStringLiteral("Nueva Consulta"), 24);
    SpdBttnBorraConsulta = button(page, "SpdBttnBorraConsulta", QStringLiteral("Borrar"),
                                  QStringLiteral("Borrar Consulta"), 24);
    // Both buttons share one handler: false asks for the previous query, true for the next.
    SpdBttnAnterior->OnClick = [this](QObject*) { SpdBttnAnteriorClick(false); };
    SpdBttnSiguiente->OnClick = [this](QObject*) { SpdBttnAnteriorClick(true); };
    SpdBttnNueva->OnClick = [this](QObject*) { SpdBttnNuevaClick(); };
    SpdBttnBorraConsulta->OnClick = [this](QObject*) { SpdBttnBorraConsultaClick(); };

    SpdBttnAceptar = button(page, "SpdBttnAceptar", QStringLiteral("Aceptar"),
                            QStringLiteral("Aceptar Selección"), 26);
    SpdBttnCancelar = button(page, "SpdBttnCancelar", QStringLiteral("Cancelar"), QString(), 26);
    SpdBttnLimpiar = button(page, "SpdBttnLimpiar", QStringLiteral("Limpiar"), QString(), 26);
    SpBttnAyuda = button(page, "SpBttnAyuda", QStringLiteral("Ayuda"),
                         QStringLiteral("Ayuda Acerca de QBE"), 26);
    SpdBttnAceptar->OnClick = [this](QObject*) { SpdBttnAceptarClick(); };
    SpdBttnCancelar->OnClick = [this](QObject*) { SpdBttnCancelarClick(); };
    SpdBttnLimpiar->OnClick = [this](QObject*) { SpdBttnLimpiarClick(); };

    // The grid and its buttons on the left, ordering and history on the right.
    auto* left = new QVBoxLayout;
    left->addLayout(buttonRow({Edit1, QsCmbCodigo1}, false));
    left->addWidget(StringGrid1, 1);
    left->addLayout(buttonRow({SpdBttnAceptar, SpdBttnCancelar, SpdBttnLimpiar, SpBttnAyuda}));
    auto* orden = new QHBoxLayout;
    orden->addWidget(ListBoxO, 1);
    orden->addWidget(RdGrpOrden, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->addWidget(ordenTitulo);
    right->addLayout(orden);
    right->addLayout(buttonRow({SpdBtnCriterio, SpbArriba, SpbAbajo, SpdBttnBorrado}));
    right->addSpacing(6);
    right->addWidget(historiaTitulo);
    right->addWidget(LstVwConsulta, 1);
    right->addLayout(
        buttonRow({SpdBttnAnterior, SpdBttnSiguiente, SpdBttnNueva, SpdBttnBorraConsulta}));
    auto* both = new QHBoxLayout(page);
    both->setContentsMargins(6, 6, 6, 6);
    both->addLayout(left, 1);
    both->addLayout(right);
}

void TQQBE::buildFiltros() {
    QWidget* page = TSConsulta;
    GBIndi = new TGroupBox(page);
    GBIndi->setObjectName(QStringLiteral("GBIndi"));
    GBIndi->setCaption(QStringLiteral("  Realizar Filtro por  "));
    GBIndi->setMinimumWidth(154);
    auto* indicadores = new QVBoxLayout(GBIndi);
    // Each box takes its object name from its letter, so the first is CBIndActiA and the last
    // CBIndActiB.
    for (std::size_t i = 0; i < CBIndActi.size(); ++i) {
        CBIndActi[i] = new QCheckBox(QLatin1String(kIndicadorEtiquetas[i]), GBIndi);
        CBIndActi[i]->setObjectName(QStringLiteral("CBIndActi") + QLatin1Char(kIndicadores[i]));
        indicadores->addWidget(CBIndActi[i], 0, Qt::AlignLeft);
    }
    indicadores->addStretch();

    PCFiltros = new QTabWidget(page);
    PCFiltros->setObjectName(QStringLiteral("PCFiltros"));
    PCFiltros->setMinimumSize(416, 250);
    TSContratos = new QWidget;
    TSContratos->setObjectName(QStringLiteral("TSContratos"));
    TbsEmpleado = new QWidget;
    TbsEmpleado->setObjectName(QStringLiteral("TbsEmpleado"));
    PCFiltros->addTab(TSContratos, QStringLiteral("Contratos"));
    PCFiltros->addTab(TbsEmpleado, QStringLiteral("Biodata"));

    const QStringList headers{QStringLiteral("DESCRIPCION"), QStringLiteral("EXPRESION QBE")};
    // Builds one filter tab and writes the new check box and grid into the members passed by
    // reference. The row count comes from the filter table, which is what ties row i to filter i.
    const auto filterPage = [&](QWidget* tab, const char* boxName, const char* gridName,
                                const auto& filtros, QCheckBox*& box, QTableWidget*& g) {
        box = new QCheckBox(QStringLiteral("Realizar Filtros"), tab);
        box->setObjectName(QLatin1String(boxName));
        g = grid(tab, gridName, 2, headers);
        auto* column = new QVBoxLayout(tab);
        column->setContentsMargins(6, 4, 6, 4);
        column->addWidget(box, 0, Qt::AlignLeft);
        column->addWidget(g, 1);
        g->setRowCount(int(filtros.size()));
        for (int row = 0; row < int(filtros.size()); ++row) {
            setCell(g, row, kDescripcion, QString::fromUtf8(filtros[std::size_t(row)].etiqueta));
            setCell(g, row, kExpresion, QString());
        }
        g->setColumnWidth(0, 188);
        QTableWidget* target = g;
        connect(box, &QCheckBox::toggled, this,
                [this, target](bool on) { setFilterGrid(target, on); });
        // A new check box is off but sends no toggled signal for it, so the grid is put in the
        // matching disabled state by hand.
        setFilterGrid(g, false);
    };
    filterPage(TSContratos, "CBAdicContr", "SGAdicContr", kFiltrosContrato, CBAdicContr,
               SGAdicContr);
    filterPage(TbsEmpleado, "CBAdicEmple", "SGAdicEmple", kFiltrosEmpleado, CBAdicEmple,
               SGAdicEmple);

    auto* label3 = new QLabel(QStringLiteral("Al realizar este tipo de filtros no es posible "
                                             "realizar modificaciones a los datos seleccionados."),
                              page);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setWordWrap(true);
    auto* label4 = new QLabel(
        QStringLiteral("Para realizar modificaciones a los datos por favor realice nuevamente QBE "
                       "sin seleccionar algun filtro o utilice el boton de Seleccionar Dato que se "
                       "encuentra en la forma principal."),
        page);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setWordWrap(true);
    SpeedButton1 = button(page, "SpeedButton1", QStringLiteral("Aceptar"),
                          QStringLiteral("Aceptar Selección"), 26);
    SpeedButton2 = button(page, "SpeedButton2", QStringLiteral("Cancelar"), QString(), 26);
    // The buttons of this page call the same handlers as those of the general page, so the checks
    // do not depend on the page shown.
    SpeedButton1->OnClick = [this](QObject*) { SpdBttnAceptarClick(); };
    SpeedButton2->OnClick = [this](QObject*) { SpdBttnCancelarClick(); };

    auto* filtros = new QHBoxLayout;
    filtros->addWidget(GBIndi, 0, Qt::AlignTop);
    filtros->addWidget(PCFiltros, 1);
    auto* avisos = new QVBoxLayout;
    avisos->addWidget(label3);
    avisos->addWidget(label4);
    auto* pie = new QHBoxLayout;
    pie->addLayout(avisos, 1);
    pie->addWidget(SpeedButton1, 0, Qt::AlignBottom);
    pie->addWidget(SpeedButton2, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(7, 8, 7, 6);
    layout->addLayout(filtros, 1);
    layout->addLayout(pie);
}

// A cell that was never given an item reads as empty text.
QString TQQBE::cell(QTableWidget* g, int row, int column) const {
    const QTableWidgetItem* item = g->item(row, column);
    return item ? item->text() : QString();
}

// The item is created on the first write, and only the expression column is made editable.
// QTableWidget lets the user edit a cell that has no item, so description, type and field cells
// must be written through here to be protected.
void TQQBE::setCell(QTableWidget* g, int row, int column, const QString& text) {
    QTableWidgetItem* item = g->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (column == kExpresion) {
            flags |= Qt::ItemIsEditable;
        }
        item->setFlags(flags);
        g->setItem(row, column, item);
    }
    item->setText(text);
    if (column == kDescripcion) {
        item->setToolTip(text);
    }
}

// Switching a filter grid off also empties its expressions. Callers that load values must
// therefore set the state first and fill the cells afterwards, as EjecutarQBE does.
void TQQBE::setFilterGrid(QTableWidget* g, bool on) {
    g->setEnabled(on);
    g->setStyleSheet(QStringLiteral("QTableWidget { background-color: %1; }")
                         .arg(toQColor(on ? clInfoBk : clBtnFace).name()));
    if (!on) {
        for (int row = 0; row < g->rowCount(); ++row) {
            setCell(g, row, kExpresion, QString());
        }
    }
}

// m_data is set only while the dialog runs; closeAccepted does nothing when it is null.
bool TQQBE::FboGn_LlamarQBE(LlamarQBEData& data) {
    gBoRestringido = data.restingir;
    // Set again for each call because SpdBttnAceptarClick may have turned the question off the
    // last time.
    gBoPregTodo = true;
    FStFormatoFecha = qbe::formatoFechaDialogo(data.formatoFecha);
    TFormatSettings& settings = FormatSettings();
    // A format given by the caller also becomes the application's short date format and stays so
    // after the dialog closes. A blank one leaves the settings as they are.
    if (!data.formatoFecha.trimmed().isEmpty() && data.formatoFecha != settings.ShortDateFormat) {
        settings.ShortDateFormat = data.formatoFecha;
        settings.UpdateFormatSettings = false;
    }
    SetupConsultas();
    m_data = &data;
    const bool accepted = EjecutarQBE();
    m_data = nullptr;
    return accepted;
}

bool TQQBE::EjecutarQBE() {
    LlamarQBEData& d = *m_data;
    // The format at opening is kept apart, because the menu can change FStFormatoFecha while the
    // date cells still show the old text.
    FStFormatoSesion = FStFormatoFecha;
    StringGrid1->setRowCount(int(d.campos.size()));
    for (int row = 0; row < int(d.campos.size()); ++row) {
        const TArCampos& c = d.campos[row];
        setCell(StringGrid1, row, kDescripcion, c.lStDescCampo);
        setCell(StringGrid1, row, kTipo, c.lStTipoCampo);
        setCell(StringGrid1, row, kCampo, c.lStNombCampo);
        // An empty date field shows the format as a hint, for example "dd/mm/yyyy". collect turns
        // that text back into an empty value, so it does not become a condition.
        const bool placeholder = c.lStTipoCampo == QStringLiteral("D") && c.lStValoCampo.isEmpty();
        setCell(StringGrid1, row, kExpresion, placeholder ? FStFormatoSesion : c.lStValoCampo);
    }
    StringGrid1->setColumnWidth(kDescripcion, 130);
    StringGrid1->setColumnWidth(kExpresion, 170);

    // The filter page is offered only when some field refers to COD_EMPL, the column on which
    // QqueryJoin ties the main table to contracts and employees.
    bool offersEmployees = false;
    for (const TArCampos& c : d.campos) {
        offersEmployees |= c.lStNombCampo.contains(QLatin1String("COD_EMPL"), Qt::CaseInsensitive);
    }
    if (d.permiteFiltro) {
        for (std::size_t i = 0; i < CBIndActi.size(); ++i) {
            CBIndActi[i]->setChecked(d.indicador.contains(QLatin1Char(kIndicadores[i])));
        }
        CBAdicContr->setChecked(d.filtroContr);
        CBAdicEmple->setChecked(d.filtroEmple);
        // setChecked signals only a change of state, so the grids are set explicitly. A filter
        // that is off is emptied here, which removes text from an earlier use; the loops below
        // then fill only the filters that are on.
        setFilterGrid(SGAdicContr, d.filtroContr);
        setFilterGrid(SGAdicEmple, d.filtroEmple);
        for (int row = 0; d.filtroContr && row < int(d.contr.size()); ++row) {
            setCell(SGAdicContr, row, kExpresion, d.contr[std::size_t(row)]);
        }
        for (int row = 0; d.filtroEmple && row < int(d.emple.size()); ++row) {
            setCell(SGAdicEmple, row, kExpresion, d.emple[std::size_t(row)]);
        }
        // The indicator boxes go away together with the contracts tab because both filter on
        // NM_CONTR. The employee grid then has the room for a wider description column, and the
        // else branch puts 188 back when the dialog is used again.
        if (d.boNmContr) {
            PCFiltros->setTabVisible(0, false);
            GBIndi->hide();
            SGAdicEmple->setColumnWidth(0, 400);
        } else {
            PCFiltros->setTabVisible(0, true);
            GBIndi->show();
            SGAdicEmple->setColumnWidth(0, 188);
        }
        PCFiltros->setTabVisible(1, !d.boBiEmple);
        PageControl1->setTabVisible(1, offersEmployees);
    } else {
        PageControl1->setTabVisible(1, false);
    }

    // Ordering entries do not carry over from one use of the dialog to the next.
    ListBoxO->clear();
    PageControl1->setCurrentIndex(0);
    Edit1->setFocus();
    // Must be cleared before the runner starts: a result left from the previous use would end the
    // loop at once.
    m_result = TModalResult::mrNone;
    runner()(*this);
    // Both signs are needed: mrOk set without a checked copy counts as not accepted. A leftover
    // copy is dropped, so it cannot reach a later call.
    if (m_result != TModalResult::mrOk || !m_accepted) {
        m_accepted.reset();
        return false;
    }
    // What was checked on acceptance is what the caller gets.
    d = *std::exchange(m_accepted, std::nullopt);
    return true;
}

// The choices of the dialog and the text they build, written into data; the lines
// name the rows that were not applied.
QStringList TQQBE::collect(LlamarQBEData& d) const {
    // Blank cells do not count. A ticked box over an empty grid is therefore reported as a filter
    // that is off, and the query is not joined for nothing.
    const auto anyCell = [this](QTableWidget* g) {
        for (int row = 0; row < g->rowCount(); ++row) {
            if (!cell(g, row, kExpresion).trimmed().isEmpty()) {
                return true;
            }
        }
        return false;
    };
    if (d.permiteFiltro) {
        d.filtroContr = CBAdicContr->isChecked() && anyCell(SGAdicContr);
        d.filtroEmple = CBAdicEmple->isChecked() && anyCell(SGAdicEmple);
        for (int row = 0; row < int(d.contr.size()); ++row) {
            d.contr[std::size_t(row)] = cell(SGAdicContr, row, kExpresion);
        }
        for (int row = 0; row < int(d.emple.size()); ++row) {
            d.emple[std::size_t(row)] = cell(SGAdicEmple, row, kExpresion);
        }
        // Rebuilt from the boxes in the order of kIndicadores: Activos and Jubilados ticked give
        // "AJ" whichever was clicked first.
        d.indicador.clear();
        for (std::size_t i = 0; i < CBIndActi.size(); ++i) {
            if (CBIndActi[i]->isChecked()) {
                d.indicador += QLatin1Char(kIndicadores[i]);
            }
        }
    }

    // The SQL is built from a copy of the fields that carries what the cells hold now; names and
    // types stay as the caller gave them.
    AsignarSQLData sql;
    sql.campos = d.campos;
    for (int row = 0; row < int(sql.campos.size()); ++row) {
        const QString e = cell(StringGrid1, row, kExpresion);
        // A cell still holding the hint from opening time means no condition. The comparison uses
        // FStFormatoSesion, since the user may have picked another format in the meantime.
        sql.campos[row].lStValoCampo = e == FStFormatoSesion ? QString() : e;
    }
    sql.columnas = d.columnas;
    sql.tabla = qbe::prefijoTabla(d.tabla, d.campos);
    sql.clauswhere = d.clauswhere;
    sql.formatoSesion = FStFormatoSesion;
    sql.formatoFecha = FStFormatoFecha;
    sql.separadorFecha = FormatSettings().DateSeparator;
    sql.orden = orderingEntries();
    AsignarSQL(sql);
    // The typed expressions go back with the fields, which is how they reappear when the caller
    // opens the dialog again with the same data.
    d.campos = sql.campos;
    d.sql = sql.sql;
    d.params = sql.params;
    d.formatoUsado = FStFormatoFecha;
    return sql.rechazos;
}

// Read from top to bottom: the position in the list is the priority, which the arrow buttons
// change through moveOrdering.
QStringList TQQBE::orderingEntries() const {
    QStringList entries;
    for (int i = 0; i < ListBoxO->count(); ++i) {
        entries.append(ListBoxO->item(i)->text());
    }
    return entries;
}

// Hiding comes after the result is stored, so whoever notices the window is gone already finds the
// answer. The visibility test covers a runner that never showed the form.
void TQQBE::setModalResult(TModalResult result) {
    m_result = result;
    if (isVisible()) {
        hide();
    }
}

// True when no row of the general grid holds a condition: blank cells and date cells with the
// untouched format hint count as empty. The contract and employee grids are not looked at.
bool TQQBE::onlyPlaceholders() const {
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        const QString e = cell(StringGrid1, row, kExpresion);
        if (!e.trimmed().isEmpty() &&
            e.trimmed().compare(FStFormatoSesion.trimmed(), Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

// Decides whether the dialog may close, filling snapshot on the way. A query without conditions is
// settled first, then the refusals of the general grid and of the filters are gathered, so the
// user sees them in one message. False leaves the dialog open with the typed text in place.
bool TQQBE::acceptable(LlamarQBEData& snapshot) {
    if (onlyPlaceholders()) {
        // A restricted query is refused outright, before the question about reading all records
        // can be asked.
        if (gBoRestringido) {
            MessageBox(QStringLiteral("Query Restringido a Filtrar Siempre"), QString(),
                       MessageType::Warning, Buttons::OK());
            return false;
        }
        // The question appears only while gBoPregTodo is set; a reply other than Yes returns to
        // the dialog.
        if (gBoPregTodo &&
            MessageBox(QStringLiteral("Consulta Todos los Registros ?"), QString(),
                       MessageType::Confirmation, Buttons::YesNo()) != DialogButton::Yes) {
            return false;
        }
    }
    // A condition that cannot be applied would widen the query the user asked for.
    QStringList lines = collect(snapshot);
    // Only the members RevisarFiltros reads are filled in. The indicator letters are not among
    // them, as they come from check boxes and cannot be mistyped.
    QqueryJoinData filters;
    filters.filtroContr = snapshot.filtroContr;
    filters.filtroEmple = snapshot.filtroEmple;
    filters.contr = snapshot.contr;
    filters.emple = snapshot.emple;
    filters.formatoFecha = FStFormatoFecha;
    lines += RevisarFiltros(filters);
    if (!lines.isEmpty()) {
        MessageBox(QStringLiteral("No se puede realizar la consulta; revise estas condiciones:\n") +
                       lines.join(u'\n'),
                   QString(), MessageType::Warning, Buttons::OK());
        return false;
    }
    return true;
}

// Writes text still being typed into its cell, for the current cell of each grid. Committing must
// come before closing, since closeEditor alone would discard the text. The signals are sent in the
// delegate's name because the view listens to it for both.
void TQQBE::commitEditors() {
    for (QTableWidget* g : {StringGrid1, SGAdicContr, SGAdicEmple}) {
        const QModelIndex index = g->currentIndex();
        QWidget* editor = index.isValid() ? g->indexWidget(index) : nullptr;
        if (editor != nullptr) {
            QAbstractItemDelegate* delegate = g->itemDelegateForIndex(index);
            Q_EMIT delegate->commitData(editor);
            Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

void TQQBE::closeAccepted() {
    if (m_data == nullptr) {
        return;
    }
    // The buttons take no focus: what is still in a cell editor is committed first, and
    // the checks and the text are made once, from that one state of the grids.
    commitEditors();
    // The checks write into a copy, so a refused attempt leaves *m_data untouched and the user can
    // correct the condition and try again.
    LlamarQBEData snapshot = *m_data;
    if (acceptable(snapshot)) {
        // The checked copy itself is kept instead of being built again after closing, so later
        // changes to the controls cannot make the result differ from what was checked.
        m_accepted = std::move(snapshot);
        setModalResult(TModalResult::mrOk);
    }
}

// A ticked filter or indicator already narrows the query, so the question about reading all
// records is dropped. onlyPlaceholders cannot tell this, as it sees only the general grid. The
// refusal of a restricted query is not affected.
void TQQBE::SpdBttnAceptarClick() {
    bool filtro = CBAdicContr->isChecked() || CBAdicEmple->isChecked();
    for (QCheckBox* box : CBIndActi) {
        filtro |= box->isChecked();
    }
    if (filtro) {
        gBoPregTodo = false;
    }
    closeAccepted();
}

void TQQBE::SpdBttnCancelarClick() {
    setModalResult(TModalResult::mrCancel);
}

// Open editors are committed first; otherwise one could write its old text back into a cell just
// cleared. Date rows get the hint instead of an empty text, in the same form as EjecutarQBE leaves
// them. The ordering list is not touched.
void TQQBE::SpdBttnLimpiarClick() {
    commitEditors();
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        const bool date = cell(StringGrid1, row, kTipo) == QStringLiteral("D");
        setCell(StringGrid1, row, kExpresion, date ? FStFormatoSesion : QString());
    }
    for (QCheckBox* box : CBIndActi) {
        box->setChecked(false);
    }
    CBAdicContr->setChecked(false);
    CBAdicEmple->setChecked(false);
    // Called even though unticking does the same through toggled, because a box that was already
    // off sends no signal.
    setFilterGrid(SGAdicContr, false);
    setFilterGrid(SGAdicEmple, false);
}

// Takes Enter when the focused control has not used it; cell editors are covered by CellDelegate.
// The base class does not see the key, so it cannot act on it a second time.
void TQQBE::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Application::instance().guarded([this] { closeAccepted(); }, this);
        return;
    }
    TForm::keyPressEvent(event);
}

// Closing the window by its frame without a choice counts as cancelling. A result already set is
// kept.
void TQQBE::closeEvent(QCloseEvent* event) {
    if (m_result == TModalResult::mrNone) {
        m_result = TModalResult::mrCancel;
    }
    TForm::closeEvent(event);
}

// Notes the grid that receives the focus, then passes the event on so that the grid still handles
// it. The constructor installs this filter on the three grids.
bool TQQBE::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* g = qobject_cast<QTableWidget*>(watched)) {
            m_activeGrid = g;
        }
    }
    return TForm::eventFilter(watched, event);
}

} // namespace tarvik
