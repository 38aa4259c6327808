#include "TarvikDBgrid.h"

#include "controls/GridLinks.h"
#include "controls/HostParamsLibrary.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/Shell.h"
#include "platform/ui/Menus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace tarvik {

namespace {

constexpr TColor kReservedGrey = rgbColor(0xE9, 0xE9, 0xE9);

// Cell editors report their keys to the grid, so OnKeyPress sees what is typed.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TTarvikDBgrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            editor->installEventFilter(m_grid);
        }
        return editor;
    }

private:
    TTarvikDBgrid* m_grid;
};

void throwOnFailure(const ShellResult& result) {
    if (!result.ok) {
        throw Exception(result.message);
    }
}

} // namespace

TTarvikDBgrid::TTarvikDBgrid(QWidget* parent)
    : QTableView(parent), m_columns([this](bool layout) { columnsChanged(layout); }),
      m_model(*this) {
    setModel(&m_model);
    setItemDelegate(new GridDelegate(this));
    // The current record is painted by the grid itself, so Qt's selection stays off.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setMouseTracking(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->viewport()->setMouseTracking(true);
    horizontalHeader()->viewport()->installEventFilter(this);
}

TTarvikDBgrid::~TTarvikDBgrid() {
    m_link.setDataSource(nullptr);
    setModel(nullptr);
}

void TTarvikDBgrid::setDataSource(TDataSource* source) {
    m_link.setDataSource(source);
    layoutChanged();
}

bool TTarvikDBgrid::isReservedColor(TColor color) {
    return color == kReservedGrey || color == clInactiveCaption || color == clScrollBar ||
           color == clGray;
}

void TTarvikDBgrid::setColorFilaA(TColor color) {
    m_colorA = color;
    repaintRows();
}

void TTarvikDBgrid::setColorFilaB(TColor color) {
    m_colorB = color;
    repaintRows();
}

void TTarvikDBgrid::setColorFoco(TColor color) {
    m_colorF = color;
    repaintRows();
}

void TTarvikDBgrid::EstablecerColores(bool pBoDefault, QChar pChItem, const QVariant& pColor) {
    switch (pChItem.unicode()) {
    case u'A':
        m_colorA = TColor(pColor.toLongLong());
        break;
    case u'B':
        m_colorB = TColor(pColor.toLongLong());
        break;
    case u'F':
        m_colorF = TColor(pColor.toLongLong());
        break;
    case u'G':
        if (pBoDefault) {
            m_colorA = clInfoBk;
            m_colorB = clInfoBk;
        } else {
            m_colorA = clWhite;
            m_colorB = clInfoBk;
            m_colorF = clHighlight;
        }
        break;
    default:
        break;
    }
    repaintRows();
}

void TTarvikDBgrid::repaintRows() {
    m_model.refreshRows();
    viewport()->update();
}

void TTarvikDBgrid::CrearVinculos(const QStringList& campos, const QVariant& paths) {
    const QVariantList texts = paths.toList();
    if (texts.size() != campos.size()) {
        return;
    }
    m_vincular = true;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        m_campos.Add(campos.at(i));
        m_paths.Add(texts.at(i).toString());
    }
}

void TTarvikDBgrid::HoverTitle(int column) {
    if (!m_vincular || !isVisible() || column < 0 || column >= m_columns.Count()) {
        return;
    }
    const bool linked = m_campos.IndexOf(m_columns[column].FieldName()) >= 0;
    for (int i = 0; i < m_columns.Count(); ++i) {
        TColumnTitle& title = m_columns[i].Title();
        QFont font = title.Font();
        font.setBold(true);
        font.setUnderline(linked && i == column);
        title.setFont(font);
        title.setFontColor(linked && i == column ? clBlue : clBlack);
    }
}

void TTarvikDBgrid::OpenLink(int column) {
    if (!m_vincular || !isVisible() || column < 0 || column >= m_columns.Count()) {
        return;
    }
    const QString fieldName = m_columns[column].FieldName();
    const int link = m_campos.IndexOf(fieldName);
    if (link < 0) {
        return;
    }
    const QString path = m_paths[link];
    TDataSet* ds = DataSet();
    const TField* field = ds ? ds->FindField(fieldName) : nullptr;
    const QString value = field ? field->Text() : QString();
    const QString condition = LinkCondition(field, fieldName, value);

    if (!path.toUpper().contains(QLatin1String("HTTP"))) {
        throwOnFailure(shellService().startProgram({path, condition}));
        return;
    }
    const TField* companyField = ds ? ds->FindField(QStringLiteral("COD_EMPR")) : nullptr;
    const auto company =
        qint16(companyField ? companyField->AsInteger() : Application::instance().Tag());
    const QString target = BuildWebLink(path, condition, company);
    hostParamsLibrary().SetParams(kLinkHostIdentity);
    throwOnFailure(shellService().openDocument(target));
}

int TTarvikDBgrid::SelectedIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : (m_columns.Count() > 0 ? 0 : -1);
}

void TTarvikDBgrid::setSelectedIndex(int column) {
    if (column < 0 || column >= m_columns.Count()) {
        return;
    }
    const int row = std::max(m_model.currentRow(), 0);
    m_syncing = true;
    setCurrentIndex(m_model.index(row, column));
    m_syncing = false;
}

TField* TTarvikDBgrid::SelectedField() const {
    return m_model.columnField(SelectedIndex());
}

void TTarvikDBgrid::setTabStop(bool tabStop) {
    setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
}

QStringList TTarvikDBgrid::titleCaptions() const {
    QStringList captions;
    for (int i = 0; i < m_columns.Count(); ++i) {
        captions.append(m_columns[i].Title().Caption());
    }
    return captions;
}

void TTarvikDBgrid::setTitleCaptions(const QStringList& captions) {
    for (int i = 0; i < m_columns.Count() && i < captions.size(); ++i) {
        m_columns[i].Title().setCaption(captions.at(i));
    }
}

void TTarvikDBgrid::columnsChanged(bool layout) {
    if (m_buildingColumns) {
        return;
    }
    if (layout) {
        m_model.reset();
        applyColumnLayout();
        syncCurrentRow();
    } else {
        m_model.refreshHeaders();
        // A title that grew, a translated one say, still shows whole.
        fitColumnTitles();
        viewport()->update();
    }
}

// Without columns of its own the grid shows every visible field.
void TTarvikDBgrid::buildDefaultColumns() {
    if (m_columns.isCustomized()) {
        return;
    }
    m_buildingColumns = true;
    m_columns.Clear();
    if (TDataSet* ds = m_link.Active() ? DataSet() : nullptr) {
        for (const TField* field : ds->Fields()) {
            TColumn& column = m_columns.Add();
            column.setFieldName(field->FieldName());
            column.Title().setCaption(field->DisplayLabel());
            column.setVisible(field->Visible());
        }
    }
    m_columns.setCustomized(false);
    m_buildingColumns = false;
}

// A column without a width of its own fits the field's display width in the grid's font and
// the whole title the header shows (the title's caption or the field's label) in its font.
int TTarvikDBgrid::autoColumnWidth(int column) const {
    const TField* field = m_model.columnField(column);
    const int chars = std::clamp(field ? field->DisplayWidth() : 10, 4, 40);
    // Codes and numbers are digits and capitals, wider than the font's average letter.
    const int charWidth = std::max(fontMetrics().averageCharWidth(),
                                   fontMetrics().horizontalAdvance(QLatin1Char('0')));
    const int data = chars * charWidth + 8;
    const QString title = m_model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    QFont font = horizontalHeader()->font();
    if (const QVariant own = m_model.headerData(column, Qt::Horizontal, Qt::FontRole);
        own.canConvert<QFont>()) {
        font = qvariant_cast<QFont>(own).resolve(font);
    }
    const int margin =
        2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 8;
    return std::max(data, QFontMetrics(font).horizontalAdvance(title) + margin);
}

void TTarvikDBgrid::applyColumnLayout() {
    for (int i = 0; i < m_columns.Count(); ++i) {
        const TColumn& column = m_columns[i];
        setColumnHidden(i, !column.Visible());
        setColumnWidth(i, column.Width() < 0 ? autoColumnWidth(i) : column.Width());
    }
}

void TTarvikDBgrid::fitColumnTitles() {
    for (int i = 0; i < m_columns.Count(); ++i) {
        if (m_columns[i].Width() < 0) {
            setColumnWidth(i, std::max(columnWidth(i), autoColumnWidth(i)));
        }
    }
}

void TTarvikDBgrid::layoutChanged() {
    buildDefaultColumns();
    m_model.reset();
    applyColumnLayout();
    syncCurrentRow();
}

void TTarvikDBgrid::dataChanged() {
    m_model.refreshRows();
    syncCurrentRow();
}

void TTarvikDBgrid::syncCurrentRow() {
    const int row = m_model.currentRow();
    const QModelIndex current = currentIndex();
    if (row < 0 || m_model.columnCount() == 0) {
        return;
    }
    if (!current.isValid() || current.row() != row) {
        const int column = current.isValid() ? current.column() : 0;
        m_syncing = true;
        setCurrentIndex(m_model.index(row, column));
        m_syncing = false;
    }
}

// A row chosen in the grid becomes the dataset's current record; when the dataset
// refuses to move (a post that fails), the grid goes back to its record.
void TTarvikDBgrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid()) {
        return;
    }
    TDataSet* ds = m_link.Active() ? DataSet() : nullptr;
    if (!ds || current.row() == m_model.currentRow()) {
        return;
    }
    const int row = current.row();
    Application::instance().guarded(
        [ds, row, this] {
            if (ds->State() != TDataSetState::dsInsert) {
                ds->setRecNo(row + 1);
                return;
            }
            // Leaving an inserted row: a cancelled one takes its row away again.
            const int insertRow = m_model.currentRow();
            const bool posting = ds->Modified();
            ds->CheckBrowseMode();
            ds->setRecNo(!posting && row > insertRow ? row : row + 1);
        },
        this);
    if (m_model.currentRow() != current.row()) {
        syncCurrentRow();
    }
}

bool TTarvikDBgrid::keyPress(QObject* target, QKeyEvent* event) {
    int key = event->key();
    Application::instance().guarded([&] { OnKeyDown(this, key, event->modifiers()); }, this);
    if (key == 0) {
        return true;
    }
    if (!OnKeyPress || event->text().size() != 1 || event->text().at(0) < QLatin1Char(' ')) {
        return false;
    }
    const QChar typed = event->text().at(0);
    QChar changed = typed;
    Application::instance().guarded([&] { OnKeyPress(this, changed); }, this);
    if (changed.isNull()) {
        return true;
    }
    if (changed != typed) {
        QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), QString(changed));
        m_inKeyPress = true;
        if (target == this) {
            QTableView::keyPressEvent(&replaced);
        } else {
            QApplication::sendEvent(target, &replaced);
        }
        m_inKeyPress = false;
        return true;
    }
    return false;
}

void TTarvikDBgrid::keyPressEvent(QKeyEvent* event) {
    if (!m_inKeyPress && keyPress(this, event)) {
        event->accept();
        return;
    }
    TDataSet* ds = m_link.Active() ? DataSet() : nullptr;
    if (ds && event->modifiers() == Qt::NoModifier) {
        const int row = currentIndex().row();
        if (event->key() == Qt::Key_Down && row == m_model.rowCount() - 1 && ds->CanModify() &&
            !m_link.ReadOnly()) {
            Application::instance().guarded(
                [ds] {
                    if (ds->State() != TDataSetState::dsInsert || ds->Modified()) {
                        ds->Append();
                    }
                },
                this);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState &&
            m_link.Editing()) {
            Application::instance().guarded([ds] { ds->Cancel(); }, this);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Insert && ds->CanModify() && !m_link.ReadOnly()) {
            Application::instance().guarded([ds] { ds->Insert(); }, this);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TTarvikDBgrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    Application::instance().guarded([this] { OnDblClick(this); }, this);
}

void TTarvikDBgrid::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    Application::instance().guarded(
        [this, event] { OnMouseMove(this, event->modifiers(), event->position().toPoint()); },
        this);
}

void TTarvikDBgrid::contextMenuEvent(QContextMenuEvent* event) {
    if (m_popup) {
        m_popup->Popup(event->globalPos());
        event->accept();
        return;
    }
    QTableView::contextMenuEvent(event);
}

bool TTarvikDBgrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            HoverTitle(horizontalHeader()->logicalIndexAt(pos));
            Application::instance().guarded(
                [this, mouse, pos] { OnMouseMove(this, mouse->modifiers(), pos); }, this);
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton && mouse->buttons() == Qt::RightButton &&
                mouse->modifiers() == Qt::NoModifier) {
                const int column = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
                Application::instance().guarded([this, column] { OpenLink(column); }, this);
            }
        }
        return QTableView::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && !m_inKeyPress && qobject_cast<QWidget*>(watched)) {
        if (keyPress(watched, static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace tarvik
