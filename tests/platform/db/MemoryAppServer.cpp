/*
 * Answers dataset requests from tables held in a map by provider name. A fetch looks up the table
 * and copies its fields, keys and rows into a packet. An apply resolves the delta row by row
 * against a working copy, matching rows through the key columns, and stores the copy back when
 * nothing was refused. Both requests are recorded before the provider is looked up, so tests can
 * inspect even those that end in an exception.
 */
#include "MemoryAppServer.h"

namespace tarvik::test {

// Adding a name again replaces its fields and keys and drops its rows. The reference points at the
// stored table, so the caller fills the rows through it.
MemoryAppServer::Table& MemoryAppServer::addProvider(const QString& name, QList<FieldInfo> fields,
                                                     QStringList keyFields) {
    Table& t = m_tables[name];
    t.fields = std::move(fields);
    t.keyFields = std::move(keyFields);
    t.rows.clear();
    return t;
}

// Checks first because operator[] would create an empty table for an unknown name, which would
// then show up among the provider names.
MemoryAppServer::Table& MemoryAppServer::find(const QString& provider) {
    if (!m_tables.contains(provider)) {
        throw EServerError(
            ServerError{QStringLiteral("Proveedor desconocido: %1").arg(provider), {}, {}});
    }
    return m_tables[provider];
}

DataPacket MemoryAppServer::AS_GetRecords(const QString& provider, const QString& commandText,
                                          const ParamList& params) {
    ++getRecordsCalls;
    lastCommandText = commandText;
    lastParams = params;
    const Table& t = find(provider);
    DataPacket packet;
    packet.fields = t.fields;
    packet.keyFields = t.keyFields;
    QList<TFieldType> types;
    for (const FieldInfo& f : t.fields) {
        types.append(f.type);
    }
    // The store takes its column types in field order, so the values of a table row must stand in
    // that same order.
    packet.rows = RowStore(types);
    for (const QVariantList& row : t.rows) {
        packet.rows.appendRow(row);
    }
    return packet;
}

QList<int> MemoryAppServer::keyColumns(const Table& t) const {
    QList<int> columns;
    for (const QString& key : t.keyFields) {
        for (int c = 0; c < t.fields.size(); ++c) {
            if (t.fields[c].name.compare(key, Qt::CaseInsensitive) == 0) {
                columns.append(c);
            }
        }
    }
    return columns;
}

// Takes a full row in field order and compares the key columns alone. At least one key column must
// resolve, because with none the first row matches whatever the values are.
int MemoryAppServer::findRow(const Table& t, const QVariantList& values) const {
    const QList<int> keys = keyColumns(t);
    for (int r = 0; r < t.rows.size(); ++r) {
        bool same = true;
        for (int c : keys) {
            same = same && t.rows[r][c] == values.value(c);
        }
        if (same) {
            return r;
        }
    }
    return -1;
}

ApplyResult MemoryAppServer::AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                             int maxErrors) {
    deltas.append(delta);
    Table& t = find(provider);
    if (!failApplyWith.isEmpty()) {
        throw EServerError(ServerError{failApplyWith, QStringLiteral("engine"), {}});
    }
    // Later delta rows see the effect of earlier ones: deleting key 5 and then inserting key 5 in
    // one delta is accepted.
    Table work = t;
    ApplyResult result;
    const auto refuse = [&](int row, TUpdateKind kind, const QString& message,
                            const QVariantList& current) {
        ++result.errorCount;
        result.errors.append(ApplyError{row, kind, message, QStringLiteral("engine"), current});
    };
    for (int i = 0; i < delta.rows.size(); ++i) {
        // A negative maxErrors sets no limit. With 0 the first refusal ends the loop before the
        // next row; with 2, three refusals are reported.
        if (maxErrors >= 0 && result.errorCount > maxErrors) {
            break;
        }
        const DeltaRow& d = delta.rows[i];
        if (d.kind == TUpdateKind::ukInsert) {
            if (findRow(work, d.newValues) >= 0) {
                refuse(i, d.kind, QStringLiteral("Clave duplicada"),
                       work.rows[findRow(work, d.newValues)]);
            } else {
                work.rows.append(d.newValues);
            }
            continue;
        }
        // The old values find the row, so an update that changes the key still reaches the stored
        // record.
        const int at = findRow(work, d.oldValues);
        if (at < 0) {
            refuse(i, d.kind, QStringLiteral("Registro no encontrado en el servidor"), {});
            continue;
        }
        if (work.rows[at] != d.oldValues) {
            refuse(i, d.kind, QStringLiteral("El registro fue modificado por otro usuario"),
                   work.rows[at]);
            continue;
        }
        if (d.kind == TUpdateKind::ukDelete) {
            work.rows.removeAt(at);
        } else {
            for (int c = 0; c < d.newValues.size(); ++c) {
                if (d.changed.value(c)) {
                    work.rows[at][c] = d.newValues[c];
                }
            }
        }
    }
    // t refers to the stored table, so this assignment is the commit. Refusals of single rows
    // travel in the result and are not thrown.
    if (result.errorCount == 0) {
        t = work;
    }
    return result;
}

QVariant MemoryAppServer::invoke(const QString& method, QVariantList& args) {
    Q_UNUSED(args);
    throw EServerError(ServerError{QStringLiteral("Método desconocido: %1").arg(method), {}, {}});
}

} // namespace tarvik::test
