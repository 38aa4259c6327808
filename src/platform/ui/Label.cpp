/*
 * Keeps FocusControl and QLabel's buddy on the same widget, set together.
 */
#include "Label.h"

namespace tarvik {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::setFocusControl(QWidget* control) {
    m_focusControl = control;
    setBuddy(control);
}

} // namespace tarvik
