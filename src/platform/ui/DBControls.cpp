/*
 * Edit box, memo and label that show a dataset field and, except for the label, write it. The edit
 * widgets stay read-only until a key that would change the text gets the link into edit state;
 * typing then marks the link modified, and leaving the widget calls UpdateRecord(). OnUpdateData
 * carries text to the field, and OnDataChange brings it back to the screen.
 */
#include "DBControls.h"

#include "platform/core/Application.h"
#include "platform/core/FormatSettings.h"

#include <QApplication>
#include <QKeyEvent>

namespace tarvik {

namespace {

bool isTextType(TFieldType type) {
    return type == TFieldType::ftString || type == TFieldType::ftFixedChar ||
           type == TFieldType::ftMemo;
}

Qt::Alignment fieldAlignment(const TField* field) {
    if (!field) {
        return Qt::AlignLeft;
    }
    switch (field->Alignment()) {
    case TAlignment::taRightJustify:
        return Qt::AlignRight;
    case TAlignment::taCenter:
        return Qt::AlignHCenter;
    case TAlignment::taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

bool tryEdit(TFieldDataLink& link, QObject* sender) {
    bool editing = false;
    // The result starts as false, so it becomes true only when Edit() itself returned true.
    Application::instance().guarded([&] { editing = link.Edit(); }, sender);
    return editing;
}

// Tells keys that would change the text from those that move or copy, which must not start an
// edit. Shift+Delete is covered by Delete; Tab and Enter carry control characters below the blank
// and do not count.
bool isEditingKey(const QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        return true;
    }
    if (mods.testFlag(Qt::ControlModifier) && (key == Qt::Key_V || key == Qt::Key_X)) {
        return true;
    }
    if (key == Qt::Key_Insert && mods.testFlag(Qt::ShiftModifier)) {
        return true;
    }
    const QString text = event->text();
    return !text.isEmpty() && text.at(0) >= QLatin1Char(' ') && !mods.testFlag(Qt::ControlModifier);
}

// Judges one character by itself, not the number it becomes part of: "1-2" passes here. Without a
// field everything is accepted.
bool fieldAcceptsChar(const TField* field, QChar c) {
    if (!field) {
        return true;
    }
    const auto& settings = FormatSettings();
    switch (field->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case TFieldType::ftFloat:
        // The point is accepted beside the configured decimal separator.
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
               c == QLatin1Char('e') || c == QLatin1Char('E') || c == settings.DecimalSeparator ||
               c == QLatin1Char('.');
    default:
        return true;
    }
}

// --- TDBEdit ---

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    m_link.OnDataChange = [this] { dataChange(); };
    m_link.OnEditingChange = [this] { editingChange(); };
    m_link.OnActiveChange = [this] { editingChange(); };
    m_link.OnUpdateData = [this] { updateData(); };
    // textEdited comes from user edits and not from setText(), so a refresh does not mark the link
    // modified.
    connect(this, &QLineEdit::textEdited, this, [this] { m_link.Modified(); });
    editingChange();
}

void TDBEdit::setReadOnly(bool readOnly) {
    m_link.setReadOnly(readOnly);
    // The caller's wish is kept in the link; the widget's own flag follows the editing state.
    editingChange();
}

void TDBEdit::setBiDiMode(TBiDiMode mode) {
    m_biDiMode = mode;
    setLayoutDirection(mode == TBiDiMode::bdRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (mode == TBiDiMode::bdRightToLeft) {
        // AlignAbsolute is needed because Qt mirrors AlignRight in a right-to-left layout, which
        // would move the text to the left.
        setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    }
    dataChange();
}

void TDBEdit::dataChange() {
    const TField* field = m_link.Field();
    if (!field) {
        setMaxLength(32767);
        setText(QString());
        return;
    }
    const bool textual = isTextType(field->DataType()) && field->DataType() != TFieldType::ftMemo;
    // Setting the length re-sets the text, and with it the selection.
    if (const int length = textual && field->Size() > 0 ? field->Size() : 32767;
        length != maxLength()) {
        // A string field of size 20 limits typing to 20 characters, a number field to 32767. The
        // limit must be set before the text, since setText() cuts at the limit in force.
        setMaxLength(length);
    }
    if (m_biDiMode == TBiDiMode::bdLeftToRight) {
        setAlignment(fieldAlignment(field) | Qt::AlignVCenter);
    }
    // Leaving an equal text alone keeps the user's selection when editing starts.
    const QString shown = hasFocus() || m_link.Editing() ? field->Text() : field->DisplayText();
    if (shown != text()) {
        setText(shown);
    }
}

void TDBEdit::editingChange() {
    QLineEdit::setReadOnly(!m_link.Editing());
}

void TDBEdit::updateData() {
    if (TField* field = m_link.Field()) {
        field->setText(text());
    }
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_link.Editing()) {
        // Drops the pending text. Accepting the event keeps Escape from also reaching the parent,
        // where it may close a dialog.
        m_link.Reset();
        selectAll();
        event->accept();
        return;
    }
    if (isEditingKey(event)) {
        const QString typed = event->text();
        // Tested before the edit starts, so a refused character leaves the dataset's state alone.
        // It sees a typed character, not the content of a paste.
        if (typed.size() == 1 && typed.at(0) >= QLatin1Char(' ') &&
            !fieldAcceptsChar(m_link.Field(), typed.at(0))) {
            QApplication::beep();
            event->accept();
            return;
        }
        // When editing is refused the key is swallowed here; otherwise it goes on to the base
        // class, which inserts it.
        if (!tryEdit(m_link, this)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Focus switches the box to the editable text, but text still waiting to be written must not
    // be replaced.
    if (!m_link.isModified()) {
        dataChange();
    }
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    try {
        m_link.UpdateRecord();
    } catch (const std::exception& e) {
        // The rejected text stays in the box, selected and with the focus back, so the user can
        // correct it.
        selectAll();
        setFocus();
        Application::instance().handleException(e, this);
        return;
    }
    if (!m_link.isModified()) {
        dataChange();
    }
}

// --- TDBMemo ---

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
    m_link.OnDataChange = [this] { dataChange(); };
    m_link.OnEditingChange = [this] { editingChange(); };
    m_link.OnActiveChange = [this] { editingChange(); };
    m_link.OnUpdateData = [this] { updateData(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Unlike textEdited, textChanged also fires for setPlainText(), so loads have to be told
        // from typing.
        if (!m_loading) {
            m_link.Modified();
        }
    });
    editingChange();
}

void TDBMemo::setReadOnly(bool readOnly) {
    m_link.setReadOnly(readOnly);
    editingChange();
}

void TDBMemo::dataChange() {
    const TField* field = m_link.Field();
    const QString shown = field ? field->Text() : QString();
    // Setting even an equal text would reset the cursor and the undo history.
    if (shown == toPlainText()) {
        return;
    }
    m_loading = true;
    setPlainText(shown);
    m_loading = false;
}

void TDBMemo::editingChange() {
    QPlainTextEdit::setReadOnly(!m_link.Editing());
}

void TDBMemo::updateData() {
    if (TField* field = m_link.Field()) {
        field->setText(toPlainText());
    }
}

void TDBMemo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_link.Editing()) {
        m_link.Reset();
        selectAll();
        event->accept();
        return;
    }
    const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter changes a memo but is no editing key by itself, so it is added here. Because of the
    // short circuit, cursor keys do not ask for an edit.
    if ((isEditingKey(event) || newLine) && !tryEdit(m_link, this)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    try {
        // No refresh is needed afterwards, as in the edit box, because the memo shows the same
        // text with and without focus.
        m_link.UpdateRecord();
    } catch (const std::exception& e) {
        selectAll();
        setFocus();
        Application::instance().handleException(e, this);
    }
}

// --- TDBText ---

TDBText::TDBText(QWidget* parent) : QLabel(parent) {
    // The label has no way to enter text, so its link is read-only and just the data event is
    // handled.
    m_link.setReadOnly(true);
    m_link.OnDataChange = [this] {
        const TField* field = m_link.Field();
        setText(field ? field->DisplayText() : QString());
    };
}

} // namespace tarvik
