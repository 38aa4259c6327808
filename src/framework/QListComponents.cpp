/*
 * Holds guarded pointers to Qt objects in a list and finds them by position or by normalised name.
 * Both ItemIs overloads reach their object through the matching lookup and then ask its
 * meta-object, so a missing entry simply answers false. Slots are never removed one at a time, so
 * an index returned by Add stays valid until Clear.
 */
#include "QListComponents.h"

namespace tarvik {

QString registryKey(const QString& name) {
    QString key = name.trimmed();
    for (QChar& c : key) {
        // Other letters stay as they are: "título" becomes "TíTULO", which does not match
        // "TÍTULO".
        if (c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - u'a' + u'A');
        }
    }
    return key;
}

TQListComponents::~TQListComponents() {
    Clear();
}

QObject* TQListComponents::Items(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index).data() : nullptr;
}

void TQListComponents::setItems(int index, QObject* component) {
    if (index >= 0 && index < m_items.size()) {
        // The object that was in the slot is dropped from the registry, not deleted.
        m_items[index] = component;
    }
}

int TQListComponents::Add() {
    m_items.append(QPointer<QObject>());
    return int(m_items.size()) - 1;
}

int TQListComponents::Add(QObject* component) {
    m_items.append(QPointer<QObject>(component));
    return int(m_items.size()) - 1;
}

QObject* TQListComponents::ItemByName(const QString& aName) const {
    const QString wanted = registryKey(aName);
    for (const QPointer<QObject>& item : m_items) {
        if (item && registryKey(item->objectName()) == wanted) {
            return item.data();
        }
    }
    return nullptr;
}

bool TQListComponents::ItemIs(const QString& aName, const QMetaObject& aClass) const {
    const QObject* item = ItemByName(aName);
    return item && item->metaObject()->inherits(&aClass);
}

bool TQListComponents::ItemIs(int aIndex, const QMetaObject& aClass) const {
    const QObject* item = Items(aIndex);
    return item && item->metaObject()->inherits(&aClass);
}

void TQListComponents::Clear() {
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        // Freeing one component may free others registered after it (its children).
        QPointer<QObject> item = m_items[i];
        // Emptied before the delete, so a destructor that searches the registry no longer finds
        // the object being destroyed.
        m_items[i] = nullptr;
        delete item.data();
    }
    m_items.clear();
}

} // namespace tarvik
