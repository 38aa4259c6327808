/*
 * Keeps an ordered list of entries that each tie a control to its look-up texts. The base
 * collection creates entries through the virtual createItem, stores them by unique_ptr and checks
 * indexes; the control list overrides createItem and casts the results back to its own entry type.
 * An entry holds a raw pointer to its collection and asks it for its position, so it must not
 * outlive the collection.
 */
#include "TQLngCollection.h"

#include "LanguageDictionary.h"
#include "platform/core/Exception.h"

#include <algorithm>

namespace tarvik {

namespace {

[[noreturn]] void throwIndexError(int index) {
    throw Exception(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
}

} // namespace

int TQLngCollectionItem::Index() const {
    return m_collection ? m_collection->indexOf(this) : -1;
}

QString TQLngCollectionItem::DisplayName() const {
    return QString::fromLatin1(className());
}

void TQLngCollectionItem::Assign(const TQLngCollectionItem& source) {
    throw EConvertError(
        QStringLiteral("No se puede asignar un %1 a un %2")
            .arg(QString::fromLatin1(source.className()), QString::fromLatin1(className())));
}

int TQLngOwnedCollection::CountActivos() const {
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const auto& item) { return item->Activo(); }));
}

int TQLngOwnedCollection::indexOf(const TQLngCollectionItem* item) const {
    // Compares addresses, so the position is searched anew at each call and follows insertions; an
    // entry not yet stored gives -1.
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [item](const auto& own) { return own.get() == item; });
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

std::unique_ptr<TQLngCollectionItem> TQLngOwnedCollection::createItem() {
    return std::make_unique<TQLngCollectionItem>(this);
}

TQLngCollectionItem& TQLngOwnedCollection::addItem() {
    return insertItem(Count());
}

TQLngCollectionItem& TQLngOwnedCollection::insertItem(int index) {
    if (index < 0 || index > Count()) {
        throwIndexError(index);
    }
    // Entries live on the heap, so references handed out earlier stay valid when the vector grows
    // or shifts.
    const auto it = m_items.insert(m_items.begin() + index, createItem());
    return **it;
}

TQLngCollectionItem& TQLngOwnedCollection::item(int index) const {
    if (index < 0 || index >= Count()) {
        throwIndexError(index);
    }
    return *m_items[std::size_t(index)];
}

void TQLngGdControlItem::setControl(QObject* control) {
    m_control = control;
    // A null control leaves Etiqueta and the stored owner as they were, and Owner then returns
    // that stored one.
    if (control) {
        if (m_etiqueta.isEmpty()) {
            m_etiqueta = control->objectName();
        }
        m_owner = control->parent();
    }
}

QObject* TQLngGdControlItem::Owner() const {
    return m_control ? m_control->parent() : m_owner.data();
}

QString TQLngGdControlItem::DisplayName() const {
    if (m_control && !trimBlanks(m_etiqueta).isEmpty()) {
        return QStringLiteral("%1 (%2)").arg(m_etiqueta, m_control->objectName());
    }
    return QStringLiteral("Control %1").arg(Index());
}

void TQLngGdControlItem::Assign(const TQLngCollectionItem& source) {
    if (const auto* other = dynamic_cast<const TQLngGdControlItem*>(&source)) {
        // Going through setControl also fills an empty Etiqueta here and updates the owner;
        // Strings and Activo keep their values.
        setControl(other->Control());
        return;
    }
    TQLngCollectionItem::Assign(source);
}

TQLngGdControlItem& TQLngGdControlList::Add() {
    // The cast holds because createItem below makes each entry of this list a TQLngGdControlItem.
    return static_cast<TQLngGdControlItem&>(addItem());
}

TQLngGdControlItem& TQLngGdControlList::Insert(int index) {
    return static_cast<TQLngGdControlItem&>(insertItem(index));
}

TQLngGdControlItem& TQLngGdControlList::Items(int index) const {
    return static_cast<TQLngGdControlItem&>(item(index));
}

void TQLngGdControlList::setItems(int index, const TQLngGdControlItem& value) {
    Items(index).Assign(value);
}

std::unique_ptr<TQLngCollectionItem> TQLngGdControlList::createItem() {
    return std::make_unique<TQLngGdControlItem>(this);
}

} // namespace tarvik
