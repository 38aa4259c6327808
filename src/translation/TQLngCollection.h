#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tarvik {

class TQLngOwnedCollection;

// An entry of a collection of the translation component; an inactive entry is
// ignored. The collection owns its entries.
class TQLngCollectionItem {
public:
    explicit TQLngCollectionItem(TQLngOwnedCollection* collection) : m_collection(collection) {}
    TQLngCollectionItem(const TQLngCollectionItem&) = delete;
    TQLngCollectionItem& operator=(const TQLngCollectionItem&) = delete;
    virtual ~TQLngCollectionItem() = default;

    bool Activo() const { return m_activo; }
    void setActivo(bool activo) { m_activo = activo; }

    TQLngOwnedCollection* Collection() const { return m_collection; }
    int Index() const;
    virtual QString DisplayName() const;
    virtual const char* className() const { return "TQLngCollectionItem"; }

    // Throws EConvertError: an entry of this kind copies nothing from another.
    virtual void Assign(const TQLngCollectionItem& source);

private:
    TQLngOwnedCollection* m_collection;
    bool m_activo = true;
};

// A collection that knows the component it belongs to. It makes its entries through
// createItem, so a subclass decides their kind.
class TQLngOwnedCollection {
public:
    explicit TQLngOwnedCollection(QObject* owner) : m_owner(owner) {}
    TQLngOwnedCollection(const TQLngOwnedCollection&) = delete;
    TQLngOwnedCollection& operator=(const TQLngOwnedCollection&) = delete;
    virtual ~TQLngOwnedCollection() = default;

    QObject* CollectionOwner() const { return m_owner; }
    int Count() const { return int(m_items.size()); }
    int CountActivos() const;
    int indexOf(const TQLngCollectionItem* item) const;

protected:
    virtual std::unique_ptr<TQLngCollectionItem> createItem();
    TQLngCollectionItem& addItem();
    // index from 0 to Count(); anything else throws Exception.
    TQLngCollectionItem& insertItem(int index);
    // Throws Exception for an index out of range.
    TQLngCollectionItem& item(int index) const;

private:
    QObject* m_owner;
    std::vector<std::unique_ptr<TQLngCollectionItem>> m_items;
};

// An entry of Controles: names a control whose caption or hint is looked up by
// Etiqueta in the label dictionary, and whose list items are looked up by the lines
// of Strings, by position.
class TQLngGdControlItem : public TQLngCollectionItem {
public:
    using TQLngCollectionItem::TQLngCollectionItem;

    QObject* Control() const { return m_control; }
    // Also fills an empty Etiqueta with the control's name and takes the control's
    // owner as the entry's Owner.
    void setControl(QObject* control);

    const QString& Etiqueta() const { return m_etiqueta; }
    void setEtiqueta(const QString& etiqueta) { m_etiqueta = etiqueta; }

    const QStringList& Strings() const { return m_strings; }
    void setStrings(const QStringList& strings) { m_strings = strings; }

    // The owner of Control when one is set, else the stored value.
    QObject* Owner() const;
    void setOwner(QObject* owner) { m_owner = owner; }

    // "Control <index>", or "<Etiqueta> (<control name>)" once both are known.
    QString DisplayName() const override;
    const char* className() const override { return "TQLngGdControlItem"; }

    // From another control entry, copies its Control only.
    void Assign(const TQLngCollectionItem& source) override;

private:
    QPointer<QObject> m_control;
    QPointer<QObject> m_owner;
    QString m_etiqueta;
    QStringList m_strings;
};

// The Controles of a translation component.
class TQLngGdControlList : public TQLngOwnedCollection {
public:
    using TQLngOwnedCollection::TQLngOwnedCollection;

    TQLngGdControlItem& Add();
    TQLngGdControlItem& Insert(int index);
    TQLngGdControlItem& Items(int index) const;
    void setItems(int index, const TQLngGdControlItem& value);

protected:
    std::unique_ptr<TQLngCollectionItem> createItem() override;
};

} // namespace tarvik
