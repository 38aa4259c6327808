/*
 * Binds a check box and a group of radio buttons to a dataset field through a data link. The field
 * holds the truth: a click writes to it, and dataChange() then sets the buttons from what the
 * field contains, so a refused edit leaves them showing the old value.
 */
#include "DBCheckControls.h"

#include "platform/core/Application.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvik {

TDBCheckBox::TDBCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
    m_link.OnDataChange = [this] { dataChange(); };
    m_link.OnActiveChange = [this] { dataChange(); };
}

void TDBCheckBox::dataChange() {
    const TField* field = m_link.Field();
    // No field, a null or a text other than m_checked all show as unchecked, so the next click
    // writes m_checked.
    setChecked(field && !field->IsNull() && field->AsString().trimmed() == m_checked);
}

// The base method is not called, so the box does not toggle by itself.
void TDBCheckBox::nextCheckState() {
    Application::instance().guarded(
        [&] {
            if (!m_link.Edit()) {
                return;
            }
            TField* field = m_link.Field();
            if (!field) {
                return;
            }
            field->setAsString(isChecked() ? m_unchecked : m_checked);
            // Refreshed first, so that OnClick handlers find the box in step with the field.
            dataChange();
            OnClick(this);
        },
        this);
}

TDBRadioGroup::TDBRadioGroup(const QString& caption, const QStringList& items,
                             const QStringList& values, QWidget* parent)
    : QGroupBox(caption, parent), m_values(values) {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], this);
        radio->setAutoExclusive(true);
        layout->addWidget(radio);
        m_buttons.append(radio);
        connect(radio, &QRadioButton::toggled, this, [this, i](bool on) {
            // dataChange() also fires toggled; the flag keeps a refresh from being written back as
            // a choice.
            if (on && !m_loading) {
                choose(i);
            }
        });
    }
    m_link.OnDataChange = [this] { dataChange(); };
    m_link.OnActiveChange = [this] { dataChange(); };
}

int TDBRadioGroup::ItemIndex() const {
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked()) {
            return i;
        }
    }
    return -1;
}

void TDBRadioGroup::dataChange() {
    const TField* field = m_link.Field();
    const int index = field ? int(m_values.indexOf(field->AsString().trimmed())) : -1;
    m_loading = true;
    for (int i = 0; i < m_buttons.size(); ++i) {
        // An auto-exclusive group does not let its checked button be cleared, so the rule is
        // lifted while each one is set. With index -1 all end up clear.
        m_buttons[i]->setAutoExclusive(false);
        m_buttons[i]->setChecked(i == index);
        m_buttons[i]->setAutoExclusive(true);
    }
    m_loading = false;
}

void TDBRadioGroup::choose(int index) {
    Application::instance().guarded(
        [&] {
            if (m_link.Edit() && m_link.Field()) {
                m_link.Field()->setAsString(m_values.value(index));
            }
        },
        this);
    // Runs whether or not the write took place, which puts the buttons back when it did not.
    dataChange();
}

} // namespace tarvik
