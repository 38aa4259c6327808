/*
 * Keeps the rows of the combo and the list box in step with the string lists behind them, and
 * passes user actions on to the form's events. A change to a text list rebuilds the rows with
 * signals blocked, so filling a control does not look like a user's choice. Codes are never put
 * into the widget: they are looked up by the current row when asked for.
 */
#include "CodeLists.h"

#include "platform/core/Application.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace tarvik {

TCodeComboBox::TCodeComboBox(QWidget* parent) : QComboBox(parent) {
    setStyle(TComboBoxStyle::csDropDown);
    m_items.OnChange = [this] {
        rebuildItems();
        listsChanged();
    };
    m_codigos.OnChange = [this] { listsChanged(); };
    connect(this, &QComboBox::activated, this, [this] { userChange(); });
}

// Both handlers capture this; detaching them first keeps a list change during destruction from
// calling into a half-destroyed control.
TCodeComboBox::~TCodeComboBox() {
    m_items.OnChange = nullptr;
    m_codigos.OnChange = nullptr;
}

void TCodeComboBox::setStyle(TComboBoxStyle style) {
    m_style = style;
    const bool editable = style != TComboBoxStyle::csDropDownList;
    // Turning editing on creates a new line edit, so textEdited is connected only at that switch
    // and never twice to the same edit. Going from csDropDown to csSimple returns here, as both
    // are editable.
    if (editable == isEditable()) {
        return;
    }
    setEditable(editable);
    if (QLineEdit* edit = lineEdit()) {
        connect(edit, &QLineEdit::textEdited, this, [this] { userChange(); });
    }
}

void TCodeComboBox::setItemIndex(int index) {
    const QSignalBlocker blocker(this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

QString TCodeComboBox::SelectedCode() const {
    const int index = currentIndex();
    // Codigos may be shorter than Items: with three items and two codes, row 2 gives an empty
    // string.
    return index >= 0 && index < m_codigos.Count() ? m_codigos[index] : QString();
}

void TCodeComboBox::userChange() {
    Application::instance().guarded([this] { OnChange(this); }, this);
}

// Keeps the selection when it still exists.
void TCodeComboBox::rebuildItems() {
    const QSignalBlocker blocker(this);
    // Must be read before clear(), which drops the selection. The position is kept, not the text:
    // row 4 of a list refilled with three lines becomes -1.
    const int index = currentIndex();
    clear();
    addItems(m_items.lines());
    setCurrentIndex(index < count() ? index : -1);
}

TQsCmbCodigo::TQsCmbCodigo(QWidget* parent) : TCodeComboBox(parent) {}

TQsListCodigo::TQsListCodigo(QWidget* parent) : QListWidget(parent) {
    m_items.OnChange = [this] { rebuildItems(); };
    const auto click = [this] { Application::instance().guarded([this] { OnClick(this); }, this); };
    connect(this, &QListWidget::itemClicked, this, click);
    connect(this, &QListWidget::itemActivated, this, click);
}

TQsListCodigo::~TQsListCodigo() {
    m_items.OnChange = nullptr;
}

QString TQsListCodigo::SelectedCode() const {
    const int index = currentRow();
    return index >= 0 && index < m_codigos.Count() ? m_codigos[index] : QString();
}

void TQsListCodigo::rebuildItems() {
    const QSignalBlocker blocker(this);
    const int index = currentRow();
    clear();
    addItems(m_items.lines());
    setCurrentRow(index < count() ? index : -1);
}

} // namespace tarvik
