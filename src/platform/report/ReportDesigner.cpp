/*
 * Builds the designer dialog and carries edits between its controls and m_work, the design copy. A
 * selection goes through select() to refreshPanel(), which fills the controls from the selected
 * band and object; a user's change comes back through an apply method that writes to the selection
 * or to the first page and then repaints or lays out the canvas. m_updating separates the two
 * directions, so that filling a control isn't taken for an edit. execute() decides at the end
 * which design the report is left with.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/report/DesignCanvas.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportQueryPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarvik::report {

namespace {

// Returned by reference, so DesignerRunnerOverride can swap the stored function in place; being a
// local static, it is built with the exec() default on first use.
DesignerRunner& runner() {
    static DesignerRunner current = [](ReportDesigner& designer) { designer.exec(); };
    return current;
}

// Shared set-up of the four margin spins. One decimal is kept, so a margin of 12.34 is shown, and
// written back by applyPage(), as 12.3.
QDoubleSpinBox* millimetres(QWidget* parent, const char* name) {
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(0, 100);
    spin->setDecimals(1);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
}

// A name no object of the page has yet: "Memo" and the next free number.
QString freeMemoName(const ReportPage& page) {
    // Numbers are tried from 1 upwards, so gaps are filled: with Memo1 and Memo3 on the page the
    // result is Memo2. All bands are searched, since the name must be free in the whole page and
    // not just in the band that receives the memo.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Memo%1").arg(n);
        bool taken = false;
        for (const auto& band : page.bands()) {
            taken = taken || band->findObject(name) != nullptr;
        }
        if (!taken) {
            return name;
        }
    }
}

} // namespace

// The current runner is moved into m_previous before the replacement is installed. Nested
// overrides must end in reverse order: if A is made before B and A is destroyed first, the default
// returns, but B's destructor then installs A's runner again.
DesignerRunnerOverride::DesignerRunnerOverride(DesignerRunner replacement)
    : m_previous(std::move(runner())) {
    runner() = std::move(replacement);
}

DesignerRunnerOverride::~DesignerRunnerOverride() {
    runner() = std::move(m_previous);
}

bool ReportDesigner::execute(Report& report, QWidget* parent) {
    ReportDesigner designer(report, parent);
    // The runner is expected to return once the dialog is finished, because the result is read
    // right after it. One that neither accepts nor rejects leaves result() at its initial value,
    // Rejected, and so counts as a cancel.
    runner()(designer);
    if (designer.result() == QDialog::Accepted) {
        report.assignDesign(designer.m_work);
        return true;
    }
    // Restoring is needed even though edits go to m_work, because showPreview() may have put the
    // working design into the report. The queries need their own revert(): the panel is built on
    // the real report, and m_original holds only the design.
    report.assignDesign(designer.m_original);
    designer.PnlConsultas->revert();
    return false;
}

ReportDesigner::ReportDesigner(Report& report, QWidget* parent)
    : QDialog(parent), m_report(report) {
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("Diseñador de Reportes"));
    // Two separate copies are taken before anything can be edited: m_original stays untouched for
    // the cancel path, while m_work receives the edits.
    m_original.assignDesign(report);
    m_work.assignDesign(report);

    // The canvas receives the dialog while the control pointers below are still null, so its
    // constructor can't use them; m_work is already filled by now.
    m_canvas = new DesignCanvas(*this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    // The canvas keeps its own size and is scrolled, instead of being stretched to the viewport.
    scroll->setWidgetResizable(false);

    LblSeleccion = new QLabel(QStringLiteral("Ningún objeto seleccionado"), this);
    LblSeleccion->setObjectName(QStringLiteral("LblSeleccion"));
    EdtTexto = new QPlainTextEdit(this);
    EdtTexto->setObjectName(QStringLiteral("EdtTexto"));
    EdtTexto->setToolTip(QStringLiteral("Texto del memo; una expresión va entre corchetes: "
                                        "[QryDatos.\"CAMPO\"], [ValorEscrito(...)]"));
    EdtTexto->setMaximumHeight(80);
    CmbCampo = new QComboBox(this);
    CmbCampo->setObjectName(QStringLiteral("CmbCampo"));
    // Needs only CmbCampo and the report, so it can run before the other controls exist.
    refillFields();
    PnlConsultas = new ReportQueryPanel(report, this);
    BtnAgregarCampo = new QPushButton(QStringLiteral("Agregar &Campo"), this);
    BtnAgregarCampo->setObjectName(QStringLiteral("BtnAgregarCampo"));
    CmbFuente = new QFontComboBox(this);
    CmbFuente->setObjectName(QStringLiteral("CmbFuente"));
    SpnTamano = new QSpinBox(this);
    SpnTamano->setObjectName(QStringLiteral("SpnTamano"));
    SpnTamano->setRange(4, 72);
    ChkNegrita = new QCheckBox(QStringLiteral("&Negrita"), this);
    ChkNegrita->setObjectName(QStringLiteral("ChkNegrita"));
    ChkCursiva = new QCheckBox(QStringLiteral("C&ursiva"), this);
    ChkCursiva->setObjectName(QStringLiteral("ChkCursiva"));
    CmbAlineacion = new QComboBox(this);
    CmbAlineacion->setObjectName(QStringLiteral("CmbAlineacion"));
    // The index is cast straight to HAlign in applyAlignment() and back in refreshPanel(), so
    // these entries must keep the order of the enum's values.
    CmbAlineacion->addItems({QStringLiteral("Izquierda"), QStringLiteral("Centro"),
                             QStringLiteral("Derecha"), QStringLiteral("Justificado")});
    SpnAlturaBanda = new QDoubleSpinBox(this);
    SpnAlturaBanda->setObjectName(QStringLiteral("SpnAlturaBanda"));
    SpnAlturaBanda->setRange(0, 2000);
    SpnAlturaBanda->setDecimals(2);
    CmbOrientacion = new QComboBox(this);
    CmbOrientacion->setObjectName(QStringLiteral("CmbOrientacion"));
    // Index 0 is read as portrait and any other as landscape, in both applyPage() and
    // refreshPanel().
    CmbOrientacion->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
    SpnMargenIzquierdo = millimetres(this, "SpnMargenIzquierdo");
    SpnMargenSuperior = millimetres(this, "SpnMargenSuperior");
    SpnMargenDerecho = millimetres(this, "SpnMargenDerecho");
    SpnMargenInferior = millimetres(this, "SpnMargenInferior");
    BtnEliminar = new QPushButton(QStringLiteral("&Eliminar"), this);
    BtnEliminar->setObjectName(QStringLiteral("BtnEliminar"));
    BtnVistaPrevia = new QPushButton(QStringLiteral("Vista &Previa"), this);
    BtnVistaPrevia->setObjectName(QStringLiteral("BtnVistaPrevia"));
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));

    auto* objectBox = new QGroupBox(QStringLiteral("Objeto"), this);
    auto* objectForm = new QFormLayout(objectBox);
    objectForm->addRow(LblSeleccion);
    objectForm->addRow(QStringLiteral("&Texto:"), EdtTexto);
    objectForm->addRow(QStringLiteral("&Fuente:"), CmbFuente);
    objectForm->addRow(QStringLiteral("&Tamaño:"), SpnTamano);
    auto* styles = new QHBoxLayout;
    styles->addWidget(ChkNegrita);
    styles->addWidget(ChkCursiva);
    objectForm->addRow(styles);
    objectForm->addRow(QStringLiteral("A&lineación:"), CmbAlineacion);
    objectForm->addRow(BtnEliminar);
    auto* fieldBox = new QGroupBox(QStringLiteral("Campos"), this);
    auto* fieldForm = new QFormLayout(fieldBox);
    fieldForm->addRow(CmbCampo);
    fieldForm->addRow(BtnAgregarCampo);
    auto* bandBox = new QGroupBox(QStringLiteral("Banda"), this);
    auto* bandForm = new QFormLayout(bandBox);
    bandForm->addRow(QStringLiteral("Al&tura:"), SpnAlturaBanda);
    auto* pageBox = new QGroupBox(QStringLiteral("Página"), this);
    auto* pageForm = new QFormLayout(pageBox);
    pageForm->addRow(QStringLiteral("&Orientación:"), CmbOrientacion);
    pageForm->addRow(QStringLiteral("Margen izquierdo:"), SpnMargenIzquierdo);
    pageForm->addRow(QStringLiteral("Margen superior:"), SpnMargenSuperior);
    pageForm->addRow(QStringLiteral("Margen derecho:"), SpnMargenDerecho);
    pageForm->addRow(QStringLiteral("Margen inferior:"), SpnMargenInferior);

    auto* panel = new QVBoxLayout;
    // The cast gives the braced list a single element type, which the range loop needs to deduce
    // it.
    for (QGroupBox* box :
         {objectBox, fieldBox, static_cast<QGroupBox*>(PnlConsultas), bandBox, pageBox}) {
        panel->addWidget(box);
    }
    panel->addStretch();
    auto* help = new QLabel(
        QStringLiteral("Arrastre un objeto para moverlo, su esquina inferior derecha para "
                       "cambiar su tamaño y el borde inferior de una banda para cambiar su "
                       "altura. Flechas: mover (Ctrl: de a 10); Mayús+flechas: tamaño; Supr: "
                       "eliminar; Tab: siguiente objeto."),
        this);
    help->setObjectName(QStringLiteral("LblAyuda"));
    help->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnVistaPrevia);
    buttons->addStretch();
    buttons->addWidget(BtnAceptar);
    buttons->addWidget(BtnCancelar);
    auto* body = new QHBoxLayout;
    body->addWidget(scroll, 1);
    // The panel scrolls on its own when the window is shorter than its boxes.
    auto* side = new QWidget;
    side->setLayout(panel);
    auto* sideScroll = new QScrollArea(this);
    sideScroll->setObjectName(QStringLiteral("ScrPanel"));
    sideScroll->setWidget(side);
    sideScroll->setWidgetResizable(true);
    // The size hint is read after the panel's layout is set, so the minimum width follows the
    // widest box.
    sideScroll->setMinimumWidth(side->sizeHint().width() + 24);
    body->addWidget(sideScroll);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(help);
    layout->addLayout(buttons);
    resize(1100, 700);

    // Signals are connected only after every control exists and has its items. Adding the first
    // item to a combo already changes its current index, and for CmbOrientacion that would call
    // applyPage() while the margin spins are still null.
    connect(EdtTexto, &QPlainTextEdit::textChanged, this, [this] { applyText(); });
    connect(CmbFuente, &QFontComboBox::currentFontChanged, this, [this] { applyFont(); });
    connect(SpnTamano, &QSpinBox::valueChanged, this, [this] { applyFont(); });
    connect(ChkNegrita, &QCheckBox::toggled, this, [this] { applyFont(); });
    connect(ChkCursiva, &QCheckBox::toggled, this, [this] { applyFont(); });
    connect(CmbAlineacion, &QComboBox::currentIndexChanged, this, [this] { applyAlignment(); });
    connect(SpnAlturaBanda, &QDoubleSpinBox::valueChanged, this, [this] { applyBandHeight(); });
    connect(CmbOrientacion, &QComboBox::currentIndexChanged, this, [this] { applyPage(); });
    for (QDoubleSpinBox* spin :
         {SpnMargenIzquierdo, SpnMargenSuperior, SpnMargenDerecho, SpnMargenInferior}) {
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { applyPage(); });
    }
    connect(BtnAgregarCampo, &QPushButton::clicked, this, [this] {
        // With no field to choose, currentData() is invalid and converts to an empty list, so the
        // size test turns the click into no action.
        const QStringList field = CmbCampo->currentData().toStringList();
        if (field.size() == 2) {
            addFieldMemo(field[0], field[1]);
        }
    });
    connect(PnlConsultas, &ReportQueryPanel::fieldsChanged, this, [this] { refillFields(); });
    connect(BtnEliminar, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(BtnVistaPrevia, &QPushButton::clicked, this, [this] { showPreview(); });
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last because it touches every editing control; with nothing selected yet it disables
    // the memo and band controls and loads the page settings.
    refreshPanel();
}

ReportDesigner::~ReportDesigner() = default;

// Lists the fields of the real report's datasets, since assignDesign() copies pages, variables and
// options but no datasets. Each item carries the dataset name and field as a pair, so
// "QryDatos.CAMPO" never has to be split at a dot.
void ReportDesigner::refillFields() {
    const QString current = CmbCampo->currentText();
    CmbCampo->clear();
    for (ReportDataSet* dataSet : m_report.dataSets()) {
        for (const QString& field : dataSet->fieldNames()) {
            CmbCampo->addItem(dataSet->userName() + QStringLiteral(".") + field,
                              QStringList{dataSet->userName(), field});
        }
    }
    // clear() dropped the choice, so it is looked up again by its text; if that field is gone, the
    // combo stays on the first item.
    CmbCampo->setCurrentText(current);
}

ReportObject* ReportDesigner::selectedObject() const {
    return m_object;
}

Band* ReportDesigner::selectedBand() const {
    return m_band;
}

// Either argument may be null: a band alone allows its height to be edited, and two nulls clear
// the selection. The pointers are borrowed, not owned, and edits are written through them, so both
// must belong to m_work and be replaced before their target is destroyed.
void ReportDesigner::select(Band* band, ReportObject* object) {
    m_band = band;
    m_object = object;
    refreshPanel();
    m_canvas->update();
}

void ReportDesigner::refreshPanel() {
    // The setters below emit the same signals as a user's edit. Without the flag, merely selecting
    // a bound memo would run applyText() and erase its data field, and setting the font would run
    // applyFont() with the size and styles of the previously selected memo.
    m_updating = true;
    // Stays null for no object and for other kinds of object, which makes the cast valid wherever
    // memo is used.
    auto* memo = m_object && m_object->kind() == ReportObject::Kind::Memo
                     ? static_cast<MemoView*>(m_object)
                     : nullptr;
    LblSeleccion->setText(m_object ? m_object->name()
                          : m_band ? m_band->name()
                                   : QStringLiteral("Ningún objeto seleccionado"));
    for (QWidget* w : std::initializer_list<QWidget*>{EdtTexto, CmbFuente, SpnTamano, ChkNegrita,
                                                      ChkCursiva, CmbAlineacion}) {
        w->setEnabled(memo != nullptr);
    }
    BtnEliminar->setEnabled(m_object != nullptr);
    SpnAlturaBanda->setEnabled(m_band != nullptr);
    if (memo) {
        EdtTexto->setPlainText(memo->effectiveText());
        CmbFuente->setCurrentFont(memo->font());
        // The spin holds whole points from 4 to 72, so a size of 9.6 is shown as 10.
        SpnTamano->setValue(int(std::lround(memo->font().pointSizeF())));
        ChkNegrita->setChecked(memo->font().bold());
        ChkCursiva->setChecked(memo->font().italic());
        CmbAlineacion->setCurrentIndex(int(memo->hAlign()));
    } else {
        // Only the text is emptied; the other memo controls keep their last values but are
        // disabled.
        EdtTexto->clear();
    }
    if (m_band) {
        SpnAlturaBanda->setValue(m_band->height());
    }
    // Page settings always come from the first page, the same one applyPage() writes to.
    if (!m_work.pages().empty()) {
        const ReportPage& page = *m_work.pages().front();
        CmbOrientacion->setCurrentIndex(page.orientation() == Orientation::Portrait ? 0 : 1);
        SpnMargenIzquierdo->setValue(page.leftMarginMm());
        SpnMargenSuperior->setValue(page.topMarginMm());
        SpnMargenDerecho->setValue(page.rightMarginMm());
        SpnMargenInferior->setValue(page.bottomMarginMm());
    }
    m_updating = false;
}

// Brings the view and the height spin up to date after the design was changed other than through
// the panel. The flag keeps setValue() from calling applyBandHeight(), which would write the
// spin's two-decimal value back: a height of 12.346 would become 12.35.
void ReportDesigner::designChanged() {
    m_canvas->relayout();
    if (m_band) {
        m_updating = true;
        SpnAlturaBanda->setValue(m_band->height());
        m_updating = false;
    }
}

void ReportDesigner::applyText() {
    // The kind is tested before the cast because the selection can be any report object, and
    // static_cast makes no check of its own.
    if (m_updating || !m_object || m_object->kind() != ReportObject::Kind::Memo) {
        return;
    }
    auto* memo = static_cast<MemoView*>(m_object);
    // Typed text replaces a bound field: the memo then shows what is written.
    memo->setDataField(QString(), QString());
    memo->setText(EdtTexto->toPlainText());
    m_canvas->update();
}

void ReportDesigner::applyFont() {
    if (m_updating || !m_object || m_object->kind() != ReportObject::Kind::Memo) {
        return;
    }
    auto* memo = static_cast<MemoView*>(m_object);
    // Starting from the memo's own font keeps attributes the panel doesn't show, such as
    // underline. All four controls are read on every call, so one method can serve the signals of
    // each of them.
    QFont font = memo->font();
    font.setFamily(CmbFuente->currentFont().family());
    font.setPointSizeF(SpnTamano->value());
    font.setBold(ChkNegrita->isChecked());
    font.setItalic(ChkCursiva->isChecked());
    memo->setFont(font);
    m_canvas->update();
}

void ReportDesigner::applyAlignment() {
    if (m_updating || !m_object || m_object->kind() != ReportObject::Kind::Memo) {
        return;
    }
    static_cast<MemoView*>(m_object)->setHAlign(HAlign(CmbAlineacion->currentIndex()));
    m_canvas->update();
}

void ReportDesigner::applyBandHeight() {
    if (m_updating || !m_band) {
        return;
    }
    m_band->setHeight(SpnAlturaBanda->value());
    // A new height can shift the bands around it, so the canvas is laid out again rather than just
    // repainted.
    m_canvas->relayout();
}

void ReportDesigner::applyPage() {
    if (m_updating || m_work.pages().empty()) {
        return;
    }
    ReportPage& page = *m_work.pages().front();
    // Orientation and all four margins are written together whichever control changed, which is
    // why refreshPanel() must have loaded every one of them first.
    page.setOrientation(CmbOrientacion->currentIndex() == 0 ? Orientation::Portrait
                                                            : Orientation::Landscape);
    page.setMargins(SpnMargenIzquierdo->value(), SpnMargenSuperior->value(),
                    SpnMargenDerecho->value(), SpnMargenInferior->value());
    m_canvas->relayout();
}

// Returns null, with the design unchanged, when there is no page or no band to take the memo. The
// pointer returned is owned by the band.
MemoView* ReportDesigner::addFieldMemo(const QString& dataSetName, const QString& field) {
    if (m_work.pages().empty()) {
        return nullptr;
    }
    ReportPage& page = *m_work.pages().front();
    Band* band = m_band;
    if (!band) {
        for (const auto& b : page.bands()) {
            // The loop doesn't stop at a match, so with several master bands the last one is used.
            if (b->type() == BandType::MasterData) {
                band = b.get();
            }
        }
    }
    if (!band) {
        return nullptr;
    }
    auto memo = std::make_unique<MemoView>();
    memo->setName(freeMemoName(page));
    memo->setDataField(dataSetName, field);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    memo->setFont(font);
    // The height follows the band within limits: a band of 10 gives 10, one of 2 gives 4 and one
    // of 30 gives 15.12.
    memo->setGeometry(QRectF(0, 0, 100, std::min(15.12, std::max(4.0, band->height()))));
    // Ownership passes to the band here, so the code goes on with the plain pointer that add()
    // returns.
    MemoView* added = band->add(std::move(memo));
    select(band, added);
    return added;
}

// Needs both a band and an object: the band owns the object and is searched by address for its
// position, because take() works by index.
void ReportDesigner::deleteSelected() {
    if (!m_band || !m_object) {
        return;
    }
    const auto& objects = m_band->objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].get() == m_object) {
            // The loop ends at once, since taking an object out changes the list being walked.
            m_band->take(int(i));
            break;
        }
    }
    // m_object is only compared above and is replaced here before the panel refreshes, as the
    // object may no longer exist. The band stays selected, so its height can still be edited.
    select(m_band, nullptr);
}

void ReportDesigner::showPreview() {
    // The preview runs the report on the design as it stands; cancelling the designer
    // puts the original design back.
    m_report.assignDesign(m_work);
    // The real report is run instead of m_work because it has the datasets, declared functions and
    // handlers, which a design copy doesn't carry. If prepareReport() throws, the preview call
    // below is not reached.
    m_report.prepareReport();
    m_report.showPreparedReport(this);
}

} // namespace tarvik::report
