/*
 * Builds menus as a tree of items, each wrapping one QAction, and mirrors every change of the tree
 * into Qt's menus. An item's m_items holds the order; Insert, detach and setMenuIndex change it
 * and then call rebuild, which refills the widget that shows the sub-items. That widget is a QMenu
 * the item makes on demand, or, for the root item of a main or popup menu, the bar or popup given
 * to it in m_bar. A triggered action reaches OnClick through Click.
 */
#include "Menus.h"

#include "platform/core/Application.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tarvik {

namespace {
QString withoutHotKeys(QString caption) {
    return caption.remove(QLatin1Char('&'));
}
} // namespace

// The owner is only the QObject parent: m_parent stays null and the item shows in no menu until
// Add or Insert places it.
TMenuItem::TMenuItem(QObject* owner) : QObject(owner) {
    m_action = new QAction(this);
    // Named so that whatever walks the components by text leaves it alone: the
    // item's own Caption is the text to translate.
    m_action->setObjectName(QStringLiteral("qt_action"));
    QObject::connect(m_action, &QAction::triggered, this,
                     [this] { Application::instance().guarded([this] { Click(); }, this); });
}

TMenuItem::~TMenuItem() {
    // Sub-items go first, while the list they detach from still exists.
    for (TMenuItem* item : QList<TMenuItem*>(m_items)) {
        delete item;
    }
    if (m_parent) {
        m_parent->detach(this);
    }
    if (m_menu) {
        m_action->setMenu(static_cast<QMenu*>(nullptr));
    }
}

void TMenuItem::setCaption(const QString& caption) {
    m_caption = caption;
    m_action->setText(caption);
    // IsLine reads m_caption, so the caption has to be stored before this.
    m_action->setSeparator(IsLine());
    if (m_menu) {
        m_menu->setTitle(caption);
    }
}

void TMenuItem::setHint(const QString& hint) {
    m_hint = hint;
    m_action->setStatusTip(hint);
    m_action->setToolTip(hint);
}

void TMenuItem::setVisible(bool visible) {
    m_visible = visible;
    m_action->setVisible(visible);
}

void TMenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    m_action->setEnabled(enabled);
}

void TMenuItem::setChecked(bool checked) {
    m_checked = checked;
    // The first check makes the action checkable, and it stays so after being unchecked.
    m_action->setCheckable(checked || m_action->isCheckable());
    m_action->setChecked(checked);
}

void TMenuItem::setBitmap(const QPixmap& bitmap) {
    m_bitmap = bitmap;
    m_action->setIcon(bitmap.isNull() ? QIcon() : QIcon(bitmap));
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    return int(m_items.indexOf(const_cast<TMenuItem*>(item)));
}

TMenuItem* TMenuItem::Find(const QString& caption) const {
    const QString wanted = withoutHotKeys(caption);
    for (TMenuItem* item : m_items) {
        if (withoutHotKeys(item->Caption()).compare(wanted, Qt::CaseInsensitive) == 0) {
            return item;
        }
    }
    return nullptr;
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this) {
        return;
    }
    // Detaching comes before the clamp below, so index counts the list without the item. Adding
    // again the first of three items passes 3, which is clamped to 2, the new end.
    if (item->m_parent) {
        item->m_parent->detach(item);
    }
    item->setParent(this);
    item->m_parent = this;
    m_items.insert(std::clamp(index, 0, Count()), item);
    rebuild();
}

void TMenuItem::Remove(TMenuItem* item) {
    if (!item || item->m_parent != this) {
        return;
    }
    detach(item);
    QObject* owner = this;
    // Climbs past items and menus to the first other ancestor. If there is none the item ends up
    // without a parent, and the caller has to delete it.
    while (qobject_cast<TMenuItem*>(owner) || qobject_cast<TMainMenu*>(owner) ||
           qobject_cast<TPopupMenu*>(owner)) {
        owner = owner->parent();
    }
    item->setParent(owner);
}

void TMenuItem::Clear() {
    for (TMenuItem* item : QList<TMenuItem*>(m_items)) {
        delete item;
    }
}

int TMenuItem::MenuIndex() const {
    return m_parent ? m_parent->IndexOf(this) : -1;
}

void TMenuItem::setMenuIndex(int index) {
    if (!m_parent) {
        return;
    }
    TMenuItem* parent = m_parent;
    const int from = parent->IndexOf(this);
    // The target is the final position: in A, B, C, moving A to 2 gives B, C, A.
    const int to = std::clamp(index, 0, parent->Count() - 1);
    if (from != to) {
        parent->m_items.move(from, to);
        parent->rebuild();
    }
}

void TMenuItem::Click() {
    OnClick(this);
}

// Unlinks the item from the list and the display only; its QObject parent is left for the caller
// to change.
void TMenuItem::detach(TMenuItem* item) {
    m_items.removeAll(item);
    item->m_parent = nullptr;
    rebuild();
}

QWidget* TMenuItem::container() const {
    return m_bar ? m_bar.data() : m_menu.get();
}

// Puts the sub-items' actions into the menu (or bar) in menu order.
void TMenuItem::rebuild() {
    if (!m_bar) {
        if (m_items.isEmpty() && m_menu) {
            // The action lets go of the menu before the menu is destroyed. A root item skips this
            // block, as its m_bar stands in for the menu.
            m_action->setMenu(static_cast<QMenu*>(nullptr));
            m_menu.reset();
        } else if (!m_items.isEmpty() && !m_menu) {
            m_menu = std::make_unique<QMenu>(m_caption);
            m_action->setMenu(m_menu.get());
        }
    }
    QWidget* target = container();
    if (!target) {
        return;
    }
    for (QAction* action : target->actions()) {
        target->removeAction(action);
    }
    for (TMenuItem* item : m_items) {
        target->addAction(item->m_action);
    }
}

TMainMenu::TMainMenu(QObject* owner) : QObject(owner) {
    if (auto* widget = qobject_cast<QWidget*>(owner)) {
        m_bar = new QMenuBar(widget);
    } else {
        m_ownBar = std::make_unique<QMenuBar>();
        m_bar = m_ownBar.get();
    }
    // The "qt_" prefix keeps the bar out of ui::components, while named items are still listed.
    m_bar->setObjectName(QStringLiteral("qt_menubar"));
    m_root = new TMenuItem(this);
    m_root->m_bar = m_bar.data();
}

TMainMenu::~TMainMenu() {
    // The root goes first, while the bar it fills exists; left to QObject's destructor, it would
    // go after the members.
    delete m_root;
    m_root = nullptr;
    // The bar belongs to the owner widget here. If that widget has already deleted it, the
    // QPointer is null and the delete does nothing.
    if (!m_ownBar) {
        delete m_bar.data();
    }
}

QMenuBar* TMainMenu::menuBar() const {
    return m_bar.data();
}

TPopupMenu::TPopupMenu(QObject* owner) : QObject(owner), m_menu(std::make_unique<QMenu>()) {
    m_root = new TMenuItem(this);
    m_root->m_bar = m_menu.get();
}

TPopupMenu::~TPopupMenu() {
    // Deleted by hand because QObject would free the root only after m_menu, which it fills.
    delete m_root;
    m_root = nullptr;
}

void TPopupMenu::Popup(const QPoint& globalPos) {
    m_menu->popup(globalPos);
}

} // namespace tarvik
