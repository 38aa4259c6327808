/*
 * Ties the combo to one dataset field through a data link whose callbacks work in both directions.
 * A data change selects the row whose code equals the field's text. A user's choice enters edit
 * state and marks the link modified; the field itself is set only when the link asks for the data,
 * and losing focus calls for that update. Because entering edit state re-reads the field, the
 * choice and key handlers save the shown row first and put it back afterwards.
 */
#include "DBCmbCodigoBox.h"

#include "platform/core/Application.h"
#include "platform/ui/DBControls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tarvik {

TDBCmbCodigoBox::TDBCmbCodigoBox(QWidget* parent) : TCodeComboBox(parent) {
    m_link.OnDataChange = [this] { dataChange(); };
    m_link.OnEditingChange = [this] { editingChange(); };
    m_link.OnActiveChange = [this] { editingChange(); };
    m_link.OnUpdateData = [this] { updateData(); };
    editingChange();
}

void TDBCmbCodigoBox::setReadOnly(bool readOnly) {
    m_link.setReadOnly(readOnly);
    editingChange();
}

void TDBCmbCodigoBox::dataChange() {
    const TField* field = m_link.Field();
    SetComboText(field ? field->Text() : QString());
}

void TDBCmbCodigoBox::SetComboText(const QString& code) {
    if (code == SelectedCode() && (currentIndex() >= 0 || code.isEmpty())) {
        return;
    }
    const QSignalBlocker blocker(this);
    // With codes 10, 20 and 30, the code 20 selects row 1; a code that is not listed clears the
    // selection.
    setCurrentIndex(code.isEmpty() ? -1 : Codigos().IndexOf(code));
}

void TDBCmbCodigoBox::editingChange() {
    if (QLineEdit* edit = lineEdit()) {
        edit->setReadOnly(!m_link.Editing());
    }
}

void TDBCmbCodigoBox::updateData() {
    if (TField* field = m_link.Field()) {
        // The field gets the current row's code, not the text in the line edit; with no row
        // selected it gets an empty string.
        field->setText(SelectedCode());
    }
}

void TDBCmbCodigoBox::listsChanged() {
    // The lists may be filled after the field was read, so its code is looked up again.
    dataChange();
}

void TDBCmbCodigoBox::userChange() {
    const int chosen = currentIndex();
    if (!tryEdit(m_link, this)) {
        m_link.Reset();
        return;
    }
    // Entering edit state re-reads the field; the user's choice stands.
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(chosen);
    }
    // OnChange runs once the choice is back in place, so a handler that calls SelectedCode() gets
    // the new code.
    TCodeComboBox::userChange();
    m_link.Modified();
}

void TDBCmbCodigoBox::showPopup() {
    tryEdit(m_link, this);
    TCodeComboBox::showPopup();
}

void TDBCmbCodigoBox::hidePopup() {
    TCodeComboBox::hidePopup();
    if (!m_link.Editing()) {
        m_link.Reset();
    }
}

void TDBCmbCodigoBox::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        m_link.Reset();
        if (QLineEdit* edit = lineEdit()) {
            edit->selectAll();
        }
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Control characters such as Backspace sort below the blank and skip this check.
    if (typed.size() == 1 && typed.at(0) >= QLatin1Char(' ') &&
        !fieldAcceptsChar(m_link.Field(), typed.at(0))) {
        QApplication::beep();
        event->accept();
        return;
    }
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    if (upDown || isEditingKey(event)) {
        const int shown = currentIndex();
        if (!tryEdit(m_link, this)) {
            event->accept();
            return;
        }
        // Entering edit state re-read the field; the key moves from what was shown.
        const QSignalBlocker blocker(this);
        setCurrentIndex(shown);
    }
    // The blocker's scope has ended, so a row change made by the key still emits activated and
    // reaches userChange().
    TCodeComboBox::keyPressEvent(event);
}

void TDBCmbCodigoBox::focusOutEvent(QFocusEvent* event) {
    TCodeComboBox::focusOutEvent(event);
    try {
        // Exceptions must not leave a Qt event handler: a failed update returns the focus here and
        // goes to Application.
        m_link.UpdateRecord();
    } catch (const std::exception& e) {
        if (QLineEdit* edit = lineEdit()) {
            edit->selectAll();
        }
        setFocus();
        Application::instance().handleException(e, this);
    }
}

} // namespace tarvik
