/*
 * Keeps one radio button per item in a button group, where a button's id is its index in m_items;
 * selection, lookup and layout all rest on that id. Replacing the items recreates the buttons,
 * while adding one keeps those present. Each change of the items or the size ends in placeButtons,
 * which sets the geometry by hand instead of using a layout.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QStyle>

namespace tarvik {

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), m_buttons(new QButtonGroup(this)) {}

void TRadioGroup::setItems(const QStringList& items) {
    // Read before rebuild deletes the checked button. The choice is kept by position, not by text:
    // with index 2 chosen, a new list of two items leaves none chosen.
    const int index = ItemIndex();
    m_items = items;
    rebuild();
    setItemIndex(index < m_items.size() ? index : -1);
}

void TRadioGroup::addItem(const QString& item) {
    m_items.append(item);
    auto* radio = new QRadioButton(item, this);
    m_buttons->addButton(radio, int(m_items.size()) - 1);
    radio->show();
    placeButtons();
}

int TRadioGroup::ItemIndex() const {
    return m_buttons->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    // An index without a button, -1 included, falls through and clears the choice.
    if (QAbstractButton* radio = m_buttons->button(index)) {
        radio->setChecked(true);
        return;
    }
    // Unchecking the checked button of an exclusive group needs the group out of the way.
    if (QAbstractButton* checked = m_buttons->checkedButton()) {
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
    }
}

QRadioButton* TRadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    placeButtons();
}

void TRadioGroup::rebuild() {
    for (QAbstractButton* radio : m_buttons->buttons()) {
        m_buttons->removeButton(radio);
        delete radio;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        auto* radio = new QRadioButton(m_items.at(i), this);
        m_buttons->addButton(radio, i);
        // A child added to a parent already on screen stays hidden until shown.
        radio->show();
    }
    placeButtons();
}

void TRadioGroup::placeButtons() {
    const QList<QAbstractButton*> radios = m_buttons->buttons();
    if (radios.isEmpty()) {
        return;
    }
    const QRect inner = contentsRect();
    const int rows = int(radios.size());
    // Integer division leaves spare pixels at the bottom: three rows in 100 pixels are 33 high and
    // start at 0, 33 and 66. The floor of 1 keeps a row from vanishing in a very low group.
    const int rowHeight = std::max(inner.height() / rows, 1);
    for (QAbstractButton* radio : radios) {
        const int row = m_buttons->id(radio);
        radio->setGeometry(inner.left() + 8, inner.top() + row * rowHeight,
                           std::max(inner.width() - 16, 1), rowHeight);
    }
}

} // namespace tarvik
