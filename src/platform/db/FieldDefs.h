/*
 * Keeps editable lists of column and index descriptions, looked up by position or by name. Each
 * list owns its entries through unique pointers, so a reference handed out stays good while the
 * vector grows, but clearing the list ends it. Column definitions can be exchanged with FieldInfo
 * lists; index definitions have no such conversion here.
 */
#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/FieldType.h"

#include <QFlags>
#include <QString>
#include <memory>
#include <vector>

namespace tarvik {

// The description of a column a dataset holds or will hold, independent of the field
// objects that show it.
class TFieldDef {
public:
    // Read-only is not a constructor argument: a definition starts out writable and setReadOnly()
    // has to follow where that is not wanted.
    TFieldDef(const QString& name, TFieldType type, int size = 0, bool required = false)
        : m_name(name), m_dataType(type), m_size(size), m_required(required) {}

    QString Name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    TFieldType DataType() const { return m_dataType; }
    void setDataType(TFieldType type) { m_dataType = type; }
    int Size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    bool Required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    FieldInfo toFieldInfo() const;

private:
    QString m_name;
    TFieldType m_dataType;
    int m_size;
    bool m_required;
    bool m_readOnly = false;
};

class TFieldDefs {
public:
    int Count() const { return int(m_items.size()); }
    // The const covers the list only, so callers may edit the entry through the reference. A
    // negative index becomes a huge std::size_t, so at() throws std::out_of_range for it just as
    // for an index past the end.
    TFieldDef& Items(int index) const { return *m_items.at(std::size_t(index)); }
    TFieldDef& operator[](int index) const { return Items(index); }
    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    // Case-insensitive; -1 or nullptr when absent.
    int IndexOf(const QString& name) const;
    TFieldDef* Find(const QString& name) const;
    void Clear() { m_items.clear(); }

    QList<FieldInfo> toFieldInfos() const;
    void assign(const QList<FieldInfo>& fields);

private:
    // Owning pointers make the list movable but not copyable.
    std::vector<std::unique_ptr<TFieldDef>> m_items;
};

// Each value is a bit of its own, so options combine without loss: ixPrimary | ixUnique is 1 | 2 =
// 3. A further option would need the next free power of two, 16.
enum class TIndexOption : quint8 {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,
    ixCaseInsensitive = 8,
};
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

// An index of a dataset: Fields lists the field names separated by ";".
class TIndexDef {
public:
    TIndexDef(const QString& name, const QString& fields, TIndexOptions options)
        : m_name(name), m_fields(fields), m_options(options) {}

    QString Name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString Fields() const { return m_fields; }
    void setFields(const QString& fields) { m_fields = fields; }
    TIndexOptions Options() const { return m_options; }
    void setOptions(TIndexOptions options) { m_options = options; }

private:
    QString m_name;
    QString m_fields;
    TIndexOptions m_options;
};

class TIndexDefs {
public:
    int Count() const { return int(m_items.size()); }
    TIndexDef& Items(int index) const { return *m_items.at(std::size_t(index)); }
    TIndexDef& operator[](int index) const { return Items(index); }
    TIndexDef& Add(const QString& name, const QString& fields, TIndexOptions options = {});
    int IndexOf(const QString& name) const;
    TIndexDef* Find(const QString& name) const;
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TIndexDef>> m_items;
};

// Splits a "A;B" field list into trimmed names, dropping empty ones.
QStringList splitFieldNames(const QString& fields);

} // namespace tarvik
