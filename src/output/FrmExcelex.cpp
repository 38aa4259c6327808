/*
 * Shows a modal dialog in which dataset fields are moved between an available and a chosen list,
 * then exports the chosen ones to Excel or MS Access. PStGn_CamposExp and AccessExport take the
 * same path: store the user type, fill the available list, run the dialog and, if it was accepted,
 * give the exporter the chosen field names and the dataset. Both lists hold two parallel
 * sequences, labels in Items and field names in Codigos, which have to change together. The user
 * type must be stored before filling, because the field filter reads it.
 */
#include "FrmExcelex.h"

#include "ExcelExport.h"
#include "QAccessExport.h"
#include "controls/CodeLists.h"
#include "framework/dialogs/ModalForm.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <vector>

namespace tarvik {

namespace {

TLabel* label(QWidget* parent, const char* name, const QString& caption, const char* family,
              int size) {
    auto* created = new TLabel(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setCaption(caption);
    QFont font(QString::fromLatin1(family), size);
    font.setBold(true);
    created->setFont(font);
    return created;
}

// Extended selection lets several entries be highlighted at once, which the single-arrow handlers
// rely on. Uniform sizes let Qt measure one entry for all, so entries of differing heights would
// be drawn wrongly.
TQsListCodigo* list(QWidget* parent, const char* name) {
    auto* created = new TQsListCodigo(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setSelectionMode(QAbstractItemView::ExtendedSelection);
    created->setFrameShape(QFrame::NoFrame);
    created->setUniformItemSizes(true);
    return created;
}

TSpeedButton* arrow(QWidget* parent, const char* name, const QString& caption) {
    auto* created = new TSpeedButton(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setCaption(caption);
    created->setFlat(true);
    // Never narrower than its caption asks, however long translation makes it.
    created->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    created->setMinimumHeight(26);
    return created;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* created = new QPushButton(caption, parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    created->setMinimumHeight(28);
    return created;
}

// Copies the highlighting by row into plain flags, which stay valid while the list itself is being
// changed.
std::vector<bool> highlightedEntries(const QListWidget& box) {
    std::vector<bool> result;
    for (int i = 0; i < box.count(); ++i) {
        result.push_back(box.item(i)->isSelected());
    }
    return result;
}

// Paints the banner in code, at the dialog's designed width and the height of Panel3. The gradient
// fills the whole rectangle, which matters because a new QPixmap starts with undefined content.
QPixmap productPicture() {
    QPixmap picture(432, 40);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, picture.width(), 0);
    gradient.setColorAt(0, QColor(0x1f, 0x3b, 0x63));
    gradient.setColorAt(1, QColor(0x7d, 0xa4, 0xcf));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans Serif"), 14, QFont::Bold));
    painter.drawText(picture.rect().adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("TarviK  YXM"));
    return picture;
}

} // namespace

TFrmExcelex::TFrmExcelex(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("FrmExcelex"));
    // The close box cancels: the result stays "not accepted" unless Aceptar was pressed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setBorderStyle(TFormBorderStyle::bsSingle);
    setCaption(QStringLiteral("TarviK - Exportar Excel"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    Panel3 = new TPanel(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // The picture covers the whole panel, its frame included.
    Panel3->setFrameShape(QFrame::NoFrame);
    Panel3->setFixedHeight(40);
    ImgTarvik = new QLabel(Panel3);
    ImgTarvik->setObjectName(QStringLiteral("ImgTarvik"));
    ImgTarvik->setPixmap(productPicture());
    ImgTarvik->setScaledContents(true);
    ImgTarvik->setToolTip(QStringLiteral("Acerca de TarviK"));
    // Stretched over a window widened by its captions, never widening it itself.
    ImgTarvik->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* picture = new QHBoxLayout(Panel3);
    picture->setContentsMargins(0, 0, 0, 0);
    picture->addWidget(ImgTarvik);

    Panel2 = new TPanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Panel2->setMinimumHeight(30);
    Label2 = label(Panel2, "Label2", QStringLiteral("Exportar"), "Arial", 12);
    Label3 = label(Panel2, "Label3", QStringLiteral("Selección de Datos"), "Arial", 12);
    // Designed widths are the columns' least widths: a minimum set on a control
    // would cut a caption longer than that.
    auto* title = new QGridLayout(Panel2);
    title->setContentsMargins(7, 3, 7, 3);
    title->setHorizontalSpacing(2);
    title->addWidget(Label2, 0, 0);
    title->addWidget(Label3, 0, 1);
    title->setColumnMinimumWidth(0, 100);
    title->setColumnStretch(1, 1);

    Label1 = label(this, "Label1", QStringLiteral("Datos Disponibles"), "Arial", 10);
    Label4 = label(this, "Label4", QStringLiteral("Datos Seleccionados"), "Arial", 10);
    LstCdgDatos = list(this, "LstCdgDatos");
    LstCdgSeleccion = list(this, "LstCdgSeleccion");
    // The helper switched the native frame off; this rule draws a one-pixel border in its place.
    for (TQsListCodigo* box : {LstCdgDatos, LstCdgSeleccion}) {
        box->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid gray; }"));
    }
    SpdBttnAsociaUno = arrow(this, "SpdBttnAsociaUno", QStringLiteral(">"));
    SpdBttnAsociaTodo = arrow(this, "SpdBttnAsociaTodo", QStringLiteral(">>"));
    SpdBttnDisponerUno = arrow(this, "SpdBttnDisponerUno", QStringLiteral("<"));
    SpdBttnDisponerTodo = arrow(this, "SpdBttnDisponerTodo", QStringLiteral("<<"));
    SpdBttnAsociaUno->OnClick = [this](QObject*) { SpdBttnAsociaUnoClick(); };
    SpdBttnAsociaTodo->OnClick = [this](QObject*) { SpdBttnAsociaTodoClick(); };
    SpdBttnDisponerUno->OnClick = [this](QObject*) { SpdBttnDisponerUnoClick(); };
    SpdBttnDisponerTodo->OnClick = [this](QObject*) { SpdBttnDisponerTodoClick(); };
    // Double clicks go through the arrow buttons, so they end in the same handlers and move the
    // highlighted entries.
    connect(LstCdgDatos, &QListWidget::itemDoubleClicked, this,
            [this] { SpdBttnAsociaUno->Click(); });
    connect(LstCdgSeleccion, &QListWidget::itemDoubleClicked, this,
            [this] { SpdBttnDisponerUno->Click(); });
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addSpacing(24);
    arrows->addWidget(SpdBttnAsociaUno);
    arrows->addSpacing(6);
    arrows->addWidget(SpdBttnAsociaTodo);
    arrows->addSpacing(18);
    arrows->addWidget(SpdBttnDisponerUno);
    arrows->addSpacing(6);
    arrows->addWidget(SpdBttnDisponerTodo);
    arrows->addStretch();
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(8);
    lists->setVerticalSpacing(2);
    lists->addWidget(Label1, 0, 0);
    lists->addWidget(Label4, 0, 2);
    lists->addWidget(LstCdgDatos, 1, 0);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(LstCdgSeleccion, 1, 2);
    // The arrow column keeps a least width and has no stretch, while the two list columns share
    // the remaining width equally.
    lists->setColumnMinimumWidth(1, 32);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);

    BitBtn1 = button(this, "BitBtn1", QStringLiteral("&Aceptar"));
    BitBtn1->setDefault(true);
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("&Cerrar"));
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(8);
    buttons->setColumnStretch(0, 1);
    buttons->addWidget(BitBtn1, 0, 1);
    buttons->addWidget(BitBtn2, 0, 2);
    buttons->setColumnMinimumWidth(1, 80);
    buttons->setColumnMinimumWidth(2, 80);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 6, 8, 8);
    body->setSpacing(10);
    body->addLayout(lists, 1);
    body->addLayout(buttons);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(Panel3);
    whole->addWidget(Panel2);
    whole->addLayout(body, 1);
    // Called once the outer layout is installed, because the minimum size hint is computed from
    // it.
    fitCaptions();

    // The flag is set before closing, since run() reads it as soon as the modal loop ends.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        m_accepted = true;
        close();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        m_accepted = false;
        close();
    });

    // Both exporters are owned by the form and receive their fields and dataset only right before
    // an export.
    scExcelExport1 = new TscExcelExport(this);
    scExcelExport1->setObjectName(QStringLiteral("scExcelExport1"));
    scExcelExport1->setShowExcelAfterExport(true);
    QAccessExport1 = new TQAccessExport(this);
    QAccessExport1->setObjectName(QStringLiteral("QAccessExport1"));
}

// Takes the larger value in each direction: a hint of 500 x 320 gives a window of 500 x 348.
void TFrmExcelex::fitCaptions() {
    // The designed client area, fixed as the single border asks, unless translated
    // captions need more.
    setFixedSize(QSize(432, 348).expandedTo(minimumSizeHint()));
}

// Qt sends LayoutRequest when a child's size needs change, for example after a caption is
// translated. The base class handles it first, then the fixed size is computed again; without this
// a longer caption would be cut.
bool TFrmExcelex::event(QEvent* event) {
    const bool handled = TForm::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        fitCaptions();
    }
    return handled;
}

void TFrmExcelex::keyPressEvent(QKeyEvent* event) {
    // Keys pressed with Shift, Ctrl or Alt go to the base class. The keypad modifier is masked out
    // because the numeric keypad's Enter carries it.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        TForm::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the focus on the cancel button Enter therefore cancels; with the focus on a list it
        // accepts.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
            focused->click();
        } else {
            BitBtn1->click();
        }
        return;
    case Qt::Key_Escape:
        // Clicking the button, rather than closing directly, runs the handler that also clears
        // m_accepted.
        BitBtn2->click();
        return;
    default:
        TForm::keyPressEvent(event);
    }
}

// The reset matters when the form is shown more than once: the title bar's close box sets no flag,
// so an earlier acceptance would otherwise count again.
bool TFrmExcelex::run() {
    m_accepted = false;
    ShowModal(*this);
    return m_accepted;
}

void TFrmExcelex::PStGn_CamposExp(TDataSet* FDataset, const QString& pStTipoUsuario) {
    setCaption(QStringLiteral("TarviK YXM - Exportar Excel"));
    FUsuario = pStTipoUsuario;
    FillExcelFields(FDataset);
    if (run()) {
        // Field names are passed, not labels, in the order of the chosen list.
        scExcelExport1->setCampos(LstCdgSeleccion->Codigos());
        scExcelExport1->setDataset(FDataset);
        scExcelExport1->ExportDataSet();
    }
}

// Differs from the Excel path in its exporter, its caption and the stricter field filter of
// FillAccessFields.
void TFrmExcelex::AccessExport(TDataSet* FDataset, const QString& pStTipoUsuario) {
    setCaption(QStringLiteral("TarviK YXM - Exportar MS Access"));
    FUsuario = pStTipoUsuario;
    FillAccessFields(FDataset);
    if (run()) {
        QAccessExport1->setCampos(LstCdgSeleccion->Codigos());
        QAccessExport1->setDataset(FDataset);
        QAccessExport1->ExportarDataSet();
    }
}

// The three ACT_ columns are always rejected, whatever their case, so "act_hora" gives false.
// CAS_CONT is rejected only while it is hidden; a visible one passes.
bool TFrmExcelex::IsNotAuditField(const TField& field) {
    const QString name = field.FieldName().toUpper();
    if (name == u"ACT_USUA" || name == u"ACT_HORA" || name == u"ACT_ESTA") {
        return false;
    }
    return !(name == u"CAS_CONT" && !field.Visible());
}

// The comparison is exact: only "C" and "D" in capitals get the audit filter, and another user
// type passes every field on to the remaining tests of the fill methods.
bool TFrmExcelex::IsExportableField(const TField& field) const {
    if (FUsuario == u"C" || FUsuario == u"D") {
        return IsNotAuditField(field);
    }
    return true;
}

// A field is offered when it passes the user filter, is visible and is not a blob. The label goes
// to Items for the user and the name to Codigos for the exporter, in the same step, so the indexes
// match. A null dataset adds nothing.
void TFrmExcelex::FillExcelFields(TDataSet* dataSet) {
    if (!dataSet) {
        return;
    }
    for (TField* field : dataSet->Fields()) {
        if (IsExportableField(*field) && field->Visible() &&
            field->DataType() != TFieldType::ftBlob) {
            LstCdgDatos->Items().Add(field->DisplayLabel());
            LstCdgDatos->Codigos().Add(field->FieldName());
        }
    }
}

// Same rules as for Excel, plus isDataField(), so a field for which that is false can go to Excel
// but is not offered here.
void TFrmExcelex::FillAccessFields(TDataSet* dataSet) {
    if (!dataSet) {
        return;
    }
    for (TField* field : dataSet->Fields()) {
        if (IsExportableField(*field) && field->Visible() &&
            field->DataType() != TFieldType::ftBlob && field->isDataField()) {
            LstCdgDatos->Items().Add(field->DisplayLabel());
            LstCdgDatos->Codigos().Add(field->FieldName());
        }
    }
}

// Copies label and name before deleting them, as the index points at another entry afterwards.
// Entries are appended, so the chosen order is the order in which they were moved. The index must
// be valid in both sequences.
void TFrmExcelex::MoveToSelected(int index) {
    LstCdgSeleccion->Items().Add(LstCdgDatos->Items()[index]);
    LstCdgSeleccion->Codigos().Add(LstCdgDatos->Codigos()[index]);
    LstCdgDatos->Items().Delete(index);
    LstCdgDatos->Codigos().Delete(index);
}

// A field given back goes to the end of the available list, not to its former place.
void TFrmExcelex::MoveToAvailable(int index) {
    LstCdgDatos->Items().Add(LstCdgSeleccion->Items()[index]);
    LstCdgDatos->Codigos().Add(LstCdgSeleccion->Codigos()[index]);
    LstCdgSeleccion->Items().Delete(index);
    LstCdgSeleccion->Codigos().Delete(index);
}

void TFrmExcelex::SpdBttnAsociaUnoClick() {
    // The list is rebuilt on every move, so the highlighting is read first.
    std::vector<bool> highlighted = highlightedEntries(*LstCdgDatos);
    // After a move the next entry slides into position i, so i advances only past entries that
    // stay. With A, B, C, D and A and C highlighted, the flags are 1010: A moves and leaves 010, B
    // is passed, C moves at index 1 and leaves 00.
    size_t i = 0;
    while (i < highlighted.size()) {
        if (highlighted[i]) {
            MoveToSelected(int(i));
            // Keeps the flags aligned with the shortened list; without it the next test would read
            // the flag of the entry just moved.
            highlighted.erase(highlighted.begin() + qsizetype(i));
        } else {
            ++i;
        }
    }
}

// Taking the first entry each time keeps the relative order, and the loop ends because each move
// shortens the list by one.
void TFrmExcelex::SpdBttnAsociaTodoClick() {
    while (LstCdgDatos->Items().Count() > 0) {
        MoveToSelected(0);
    }
}

// Mirror of SpdBttnAsociaUnoClick, with the same rule that the index stays put after a move.
void TFrmExcelex::SpdBttnDisponerUnoClick() {
    // The list is rebuilt on every move, so the highlighting is read first.
    std::vector<bool> highlighted = highlightedEntries(*LstCdgSeleccion);
    size_t i = 0;
    while (i < highlighted.size()) {
        if (highlighted[i]) {
            MoveToAvailable(int(i));
            highlighted.erase(highlighted.begin() + qsizetype(i));
        } else {
            ++i;
        }
    }
}

// Appends the chosen fields behind those still available, in their chosen order.
void TFrmExcelex::SpdBttnDisponerTodoClick() {
    while (LstCdgSeleccion->Items().Count() > 0) {
        MoveToAvailable(0);
    }
}

} // namespace tarvik
