// The small option dialog of every client form, built at run time.
#include "CliAncestro.h"

#include "framework/dialogs/ModalForm.h"
#include "platform/core/DialogService.h"
#include "platform/ui/RadioGroup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>

namespace tarvik {

namespace {

// A form is no dialog: Enter and Escape reach no button of it by themselves. The keys no
// control of the form took answer the dialog as its buttons do.
class DialogKeys : public QObject {
public:
    DialogKeys(QWidget& form, QPushButton& ok, QPushButton& cancel)
        : QObject(&form), m_ok(ok), m_cancel(cancel) {
        // The filter sees a key only when it reaches the form itself, which Qt arranges by passing
        // a key event that the focused control ignored up to its parents. The form owns this
        // object as its child, so nobody else has to delete it.
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter key of the numeric pad carries the keypad modifier, so that one is allowed;
        // with Ctrl, Alt or Shift the key is left to the form.
        if (key->modifiers() & ~(Qt::KeypadModifier)) {
            return false;
        }
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Clicking the button, rather than closing the form here, keeps the keyboard on the
            // same path as the mouse, including the accepted flag.
            m_ok.click();
            return true;
        case Qt::Key_Escape:
            m_cancel.click();
            return true;
        default:
            return false;
        }
    }

private:
    QPushButton& m_ok;
    QPushButton& m_cancel;
};

class OptionDialog {
public:
    OptionDialog(const QString& title, const QStringList& options, int defaultIndex,
                 const QString& prompt);

    int run();

private:
    int textWidth(const QString& text) const {
        return QFontMetrics(m_form.font()).horizontalAdvance(text);
    }

    // The group and the buttons are children of this form and are destroyed with it; the pointers
    // below do not own them.
    TForm m_form;
    TRadioGroup* m_group;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_accepted = false;
};

OptionDialog::OptionDialog(const QString& title, const QStringList& options, int defaultIndex,
                           const QString& prompt) {
    if (QWidget* owner = QApplication::activeWindow()) {
        // Without the window flag, setParent would embed the form inside its owner instead of
        // keeping it a separate window.
        m_form.setParent(owner, Qt::Dialog);
    }
    m_form.setObjectName(QStringLiteral("dlgInputSelect"));
    m_form.setBorderStyle(TFormBorderStyle::bsDialog);
    m_form.setMinimumSize(287, 102);
    m_form.resize(287, 102);
    const QString caption = title.trimmed();
    m_form.setCaption(caption);

    m_group = new TRadioGroup(&m_form);
    m_group->setObjectName(QStringLiteral("rdgTipSele"));
    m_group->setGeometry(8, 8, 185, 24);
    const QString groupCaption =
        prompt.trimmed().isEmpty() ? QStringLiteral("Seleccione una opción") : prompt.trimmed();
    m_group->setCaption(groupCaption);
    // The group only ever grows: it starts at 185 wide and is widened for the prompt, the title
    // and each option in turn. The buttons are placed from its final width, so this must all come
    // before them.
    if (textWidth(groupCaption) + 32 > m_group->width()) {
        m_group->resize(textWidth(groupCaption) + 32, m_group->height());
    }
    if (textWidth(caption) > m_group->width()) {
        m_group->resize(textWidth(caption), m_group->height());
    }
    for (const QString& option : options) {
        const QString item = option.trimmed();
        m_group->addItem(item);
        // Height follows the number of options, 28 for each: three options make 84. With no
        // options the initial 24 stays.
        m_group->resize(m_group->width(), 28 * int(m_group->Items().size()));
        if (textWidth(item) + 32 > m_group->width()) {
            m_group->resize(textWidth(item) + 32, m_group->height());
        }
    }
    // An index out of range leaves the group without a choice of its own from here.
    if (defaultIndex >= 0 && defaultIndex <= int(m_group->Items().size()) - 1) {
        m_group->setItemIndex(defaultIndex);
    }

    m_ok = new QPushButton(QStringLiteral("Aceptar"), &m_form);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_ok->setGeometry(m_group->x() + m_group->width() + 8, 8, 75, 25);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), &m_form);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setGeometry(m_ok->x(), m_ok->y() + m_ok->height() + 8, 75, 25);
    QWidget::setTabOrder(m_group, m_ok);
    QWidget::setTabOrder(m_ok, m_cancel);
    QObject::connect(m_ok, &QPushButton::clicked, &m_form, [this] {
        // The flag is set only here, so Cancel, Escape and closing the window all count as no
        // choice.
        m_accepted = true;
        m_form.close();
    });
    QObject::connect(m_cancel, &QPushButton::clicked, &m_form, [this] { m_form.close(); });
    new DialogKeys(m_form, *m_ok, *m_cancel);

    const int neededHeight = m_group->y() + m_group->height() + 8;
    // The 24 is three gaps of 8: left of the group, between group and buttons, and right of the
    // buttons. A group of 185 needs 185 + 75 + 24 = 284, so with a short title the minimum of 287
    // wins. Five options need 8 + 140 + 8 = 156 in height, above the minimum of 102.
    const int wantedWidth =
        std::max(textWidth(caption) + 64, m_group->width() + m_ok->width() + 24);
    m_form.resize(std::max(m_form.width(), wantedWidth), std::max(m_form.height(), neededHeight));

    // Centred on the form that asks.
    if (const QWidget* owner = m_form.parentWidget()) {
        // The form is a window, so it is placed in screen coordinates; this needs its final size
        // and so follows the resize.
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        m_form.move(centre - QPoint(m_form.width() / 2, m_form.height() / 2));
    }
}

int OptionDialog::run() {
    m_accepted = false;
    ShowModal(m_form);
    return m_accepted ? m_group->ItemIndex() : -1;
}

} // namespace

// Gives the dialog service the texts, trimmed as the dialog trims them, together with a callback
// that runs the dialog. The dialog is built before the service is asked, and the callback refers
// to this local object, so it may be called only while selectOptionIn is running.
int TFrmCliAncestro::InputOptionSelect(const QString& title, const QStringList& options,
                                       int defaultIndex, const QString& prompt) {
    OptionDialog dialog(title, options, defaultIndex, prompt);
    QStringList items;
    for (const QString& option : options) {
        items.append(option.trimmed());
    }
    const QString question =
        prompt.trimmed().isEmpty() ? QStringLiteral("Seleccione una opción") : prompt.trimmed();
    const int preselected = defaultIndex >= 0 && defaultIndex < items.size() ? defaultIndex : -1;
    const int chosen = dialogService().selectOptionIn(title.trimmed(), question, items, preselected,
                                                      [&dialog] { return dialog.run(); });
    // An answer outside the options becomes -1, so a caller can index its list with any result
    // that is not negative.
    return chosen >= 0 && chosen < items.size() ? chosen : -1;
}

} // namespace tarvik
