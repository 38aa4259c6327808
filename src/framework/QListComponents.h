#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

namespace tarvik {

// The registry of components a form creates at run time (menu items, the translation
// component), looked up by name. It owns what it holds: destroying the registry frees
// every entry still alive, the last first. A registered component may also have a
// form as its Qt parent; whichever goes first, the other never frees it twice.
class TQListComponents {
public:
    TQListComponents() = default;
    TQListComponents(const TQListComponents&) = delete;
    TQListComponents& operator=(const TQListComponents&) = delete;
    ~TQListComponents();

    int Count() const { return int(m_items.size()); }
    // Null for an empty slot, or for a component already freed by its owner.
    QObject* Items(int index) const;
    void setItems(int index, QObject* component);

    // Adds an empty slot, for the registering code to fill, and returns its index.
    int Add();
    // Adds a component and returns its index.
    int Add(QObject* component);

    // The first entry whose name, trimmed and with the letters a to z upper-cased,
    // equals aName treated the same way; null when there is none.
    QObject* ItemByName(const QString& aName) const;
    // True when the entry exists and is of the class or a descendant of it.
    bool ItemIs(const QString& aName, const QMetaObject& aClass) const;
    bool ItemIs(int aIndex, const QMetaObject& aClass) const;
    template <typename T>
    T* ItemByName(const QString& aName) const {
        return qobject_cast<T*>(ItemByName(aName));
    }

    // Frees every entry, the last first, and empties the registry.
    void Clear();

private:
    QList<QPointer<QObject>> m_items;
};

// Names compared the way the registry and the translation keys do.
QString registryKey(const QString& name);

} // namespace tarvik
