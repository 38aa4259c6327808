/*
 * Keeps ordered lists of field and index definitions, finds them by name and converts field
 * definitions to and from FieldInfo. Each definition is allocated on its own, so references from
 * Add and pointers from Find survive later additions; the list remains the owner.
 */
#include "FieldDefs.h"

namespace tarvik {

FieldInfo TFieldDef::toFieldInfo() const {
    FieldInfo info;
    info.name = m_name;
    info.type = m_dataType;
    info.size = m_size;
    info.required = m_required;
    info.readOnly = m_readOnly;
    return info;
}

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
    // Duplicate names are not refused; IndexOf and Find then give the first one.
    m_items.push_back(std::make_unique<TFieldDef>(name, type, size, required));
    return *m_items.back();
}

int TFieldDefs::IndexOf(const QString& name) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Case is ignored: "codigo" finds "CODIGO".
        if (m_items[i]->Name().compare(name, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

TFieldDef* TFieldDefs::Find(const QString& name) const {
    const int index = IndexOf(name);
    return index < 0 ? nullptr : m_items[std::size_t(index)].get();
}

QList<FieldInfo> TFieldDefs::toFieldInfos() const {
    QList<FieldInfo> infos;
    infos.reserve(Count());
    for (const auto& def : m_items) {
        infos.append(def->toFieldInfo());
    }
    return infos;
}

void TFieldDefs::assign(const QList<FieldInfo>& fields) {
    // Replaces the whole list, so earlier references and pointers to its definitions must not be
    // used afterwards.
    Clear();
    for (const FieldInfo& info : fields) {
        TFieldDef& def = Add(info.name, info.type, info.size, info.required);
        // Add takes no read-only flag, so it is set separately to keep all that toFieldInfo
        // writes.
        def.setReadOnly(info.readOnly);
    }
}

TIndexDef& TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options) {
    m_items.push_back(std::make_unique<TIndexDef>(name, fields, options));
    return *m_items.back();
}

int TIndexDefs::IndexOf(const QString& name) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->Name().compare(name, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

TIndexDef* TIndexDefs::Find(const QString& name) const {
    const int index = IndexOf(name);
    return index < 0 ? nullptr : m_items[std::size_t(index)].get();
}

QStringList splitFieldNames(const QString& fields) {
    QStringList names;
    for (const QString& part : fields.split(u';')) {
        const QString name = part.trimmed();
        // "A; B;;" splits into "A", " B" and two empty parts, giving A and B. Order and repeated
        // names are kept, and empty input gives an empty list.
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}

} // namespace tarvik
