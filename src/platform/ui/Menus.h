#pragma once

#include "platform/core/Event.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tarvik {

// A menu item. Sub-items are Qt children of their item and are kept in menu order,
// so an item is found by name from its form (findChild) and the translation reaches
// its Caption and Hint. Adding an item to another moves it there, with its own
// sub-items. A Caption of "-" makes a separator.
class TMenuItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)
    Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(bool Checked READ Checked WRITE setChecked)
    Q_PROPERTY(int Tag READ Tag WRITE setTag)

public:
    explicit TMenuItem(QObject* owner = nullptr);
    ~TMenuItem() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QString Hint() const { return m_hint; }
    void setHint(const QString& hint);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool Checked() const { return m_checked; }
    void setChecked(bool checked);
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QPixmap Bitmap() const { return m_bitmap; }
    void setBitmap(const QPixmap& bitmap);
    bool IsLine() const { return m_caption == QLatin1String("-"); }

    // The item this one stands under, or null.
    TMenuItem* Parent() const { return m_parent; }
    int Count() const { return int(m_items.size()); }
    TMenuItem* Items(int index) const { return m_items.at(index); }
    TMenuItem* operator[](int index) const { return Items(index); }
    // -1 when item is not directly under this one.
    int IndexOf(const TMenuItem* item) const;
    // The first sub-item whose caption, without "&", equals caption (ignoring case).
    TMenuItem* Find(const QString& caption) const;
    void Add(TMenuItem* item);
    // index is clamped to 0..Count().
    void Insert(int index, TMenuItem* item);
    // Takes the item out of this one; it stays owned by the owner of the whole menu.
    void Remove(TMenuItem* item);
    // Frees every sub-item.
    void Clear();
    // Position under the parent; setting it moves the item there (clamped), so
    // setMenuIndex(other->MenuIndex()) puts the item just before other.
    int MenuIndex() const;
    void setMenuIndex(int index);

    // Runs OnClick; what it throws goes to the caller.
    void Click();
    Event<TMenuItem*> OnClick;

    QAction* action() const { return m_action; }
    // The menu that shows the sub-items; null while there are none.
    QMenu* menu() const { return m_menu.get(); }

private:
    friend class TMainMenu;
    friend class TPopupMenu;
    void rebuild();
    void detach(TMenuItem* item);
    QWidget* container() const;

    QString m_caption;
    QString m_hint;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_checked = false;
    int m_tag = 0;
    QPixmap m_bitmap;
    TMenuItem* m_parent = nullptr;
    QList<TMenuItem*> m_items;
    QAction* m_action = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QWidget> m_bar; // the menu bar or popup a root item fills
};

// The main menu of a form: a menu bar whose top-level entries are Items().
class TMainMenu : public QObject {
    Q_OBJECT

public:
    // The menu bar becomes a child widget of owner when owner is a widget.
    explicit TMainMenu(QObject* owner = nullptr);
    ~TMainMenu() override;

    TMenuItem* Items() const { return m_root; }
    QMenuBar* menuBar() const;

private:
    QPointer<QMenuBar> m_bar;
    std::unique_ptr<QMenuBar> m_ownBar;
    TMenuItem* m_root = nullptr;
};

// A context menu, as the grid's.
class TPopupMenu : public QObject {
    Q_OBJECT

public:
    explicit TPopupMenu(QObject* owner = nullptr);
    ~TPopupMenu() override;

    TMenuItem* Items() const { return m_root; }
    QMenu* menu() const { return m_menu.get(); }
    void Popup(const QPoint& globalPos);

private:
    std::unique_ptr<QMenu> m_menu;
    TMenuItem* m_root = nullptr;
};

} // namespace tarvik
