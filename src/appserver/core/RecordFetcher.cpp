/*
 * Turns an executed query into a typed data packet and stops it when it grows too large.
 * describe() first settles the type and rights of each column, fetch() then builds a row store of
 * those types and fills it, and checkLimits() runs after each row and once more at the end. Two
 * free functions find the schema tables among a statement's words; their results have the form the
 * constructor takes.
 */
#include "RecordFetcher.h"

#include "Engine.h"
#include "StoredDateTime.h"

#include "platform/core/Exception.h"
#include "platform/db/IAppServer.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <vector>

namespace tarvik::appserver {

namespace {
TFieldType typeOfMeta(QMetaType type) {
    switch (type.id()) {
    // Engines disagree on the width of integer expressions (COUNT is 64-bit in one,
    // "integer" in the other), so every integer expression is 64-bit.
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return TFieldType::ftLargeint;
    case QMetaType::Bool:
        return TFieldType::ftBoolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return TFieldType::ftFloat;
    case QMetaType::QDate:
        return TFieldType::ftDate;
    case QMetaType::QTime:
        return TFieldType::ftTime;
    case QMetaType::QDateTime:
        return TFieldType::ftDateTime;
    case QMetaType::QByteArray:
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftString;
    }
}
// Stored date-time text read the general way would cost a time-zone look-up per
// value; the wall-clock fields go straight into a date-time that needs none. Any other
// text is left to the store. A driver's local date-time for a wall-clock time the
// server's zone skips is invalid but keeps its fields: the time stored is kept, not
// refused.
QVariant readStoredDateTime(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        // If clocks jump from 02:00 to 03:00, a stored 02:30 arrives invalid although its date and
        // time are each valid. Labelled as UTC, which skips no hours, the same fields make a valid
        // value.
        if (!moment.isValid() && moment.date().isValid() && moment.time().isValid()) {
            return QDateTime(moment.date(), moment.time(), Qt::UTC);
        }
        return value;
    }
    if (value.metaType().id() != QMetaType::QString) {
        return value;
    }
    const QString text = value.toString();
    QDate date;
    QTime time;
    if (!parseStoredDateTime(text.constData(), text.size(), date, time)) {
        return value;
    }
    return QDateTime(date, time, Qt::UTC);
}
} // namespace

QList<const TableDef*> tablesNamedIn(const QStringList& words) {
    QList<const TableDef*> tables;
    for (const QString& w : words) {
        const TableDef* t = findTable(w);
        if (t != nullptr && !tables.contains(t)) {
            tables.append(t);
        }
    }
    return tables;
}

const TableDef* firstTableAfterFrom(const QStringList& words) {
    const qsizetype from = words.indexOf(QStringLiteral("FROM"));
    // Without a FROM, the index is -1 and i starts at 0, so the test on from is what prevents a
    // search of the whole statement. The comparison is case-sensitive: the words must carry FROM
    // in capitals. Words that are not schema tables are passed over.
    for (qsizetype i = from + 1; from >= 0 && i < words.size(); ++i) {
        if (const TableDef* t = findTable(words[i])) {
            return t;
        }
    }
    return nullptr;
}

RecordFetcher::RecordFetcher(const TableDef* targetTable, QList<const TableDef*> namedTables)
    : m_target(targetTable), m_named(std::move(namedTables)) {}

// Finds each column's declaration in the schema and derives from it the type, the size and whether
// it may be written. The result has one field per record column, in the same order, as fetch()
// reads values by position.
QList<FieldInfo> RecordFetcher::describe(const QSqlRecord& record,
                                         const QStringList& columnTables) const {
    QList<FieldInfo> fields;
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const TableDef* owner = nullptr;
        const ColumnDef* column = nullptr;
        // A columnTables list shorter than the record is accepted: the remaining columns use the
        // driver's table name.
        const QString engineTable = i < columnTables.size() ? columnTables[i] : f.tableName();
        if (!engineTable.isEmpty()) {
            owner = findTable(engineTable);
            column = owner != nullptr ? owner->column(f.name()) : nullptr;
        }
        // Also reached when the engine names a table that the schema lacks, or one without this
        // column, as with an alias.
        if (column == nullptr && m_target != nullptr) {
            owner = m_target;
            column = m_target->column(f.name());
        }
        // Stops at the first table that has the column, leaving owner on it. If two named tables
        // share a column name, the one listed first wins.
        for (qsizetype t = 0; column == nullptr && t < m_named.size(); ++t) {
            owner = m_named[t];
            column = owner->column(f.name());
        }
        FieldInfo info;
        if (column != nullptr) {
            info.name = column->name;
            info.type = column->type;
            info.size = column->size;
            info.required = column->required;
        } else {
            info.name = f.name().toUpper();
            info.type = typeOfMeta(f.metaType());
            // A driver may report a negative length for an unknown size, which becomes 0.
            info.size = info.type == TFieldType::ftString ? qMax(0, f.length()) : 0;
        }
        // owner alone proves nothing: after a failed search it still points to the last table
        // tried, which may be the target. Testing column too keeps an expression from being marked
        // as writable.
        if (column != nullptr && owner == m_target) {
            info.providerFlags = pfInUpdate | pfInWhere;
            if (m_target->primaryKey.contains(column->name)) {
                info.providerFlags |= pfInKey;
            }
        } else {
            info.readOnly = true;
            info.providerFlags = 0;
        }
        fields.append(info);
    }
    return fields;
}

// Called after each row and, with last set, once at the end. The row bound is tested each time:
// with maxRows at 1000, row 1001 is refused. Memory is measured less often: a result of 1500 rows
// is measured at row 1024 and at the end, so it can pass a byte bound for a while before it is
// refused.
void RecordFetcher::checkLimits(const RowStore& rows, const QString& statement, bool last) const {
    const qsizetype count = rows.rowCount();
    if (m_limits.maxRows > 0 && count > m_limits.maxRows) {
        throw EServerError({QStringLiteral("La consulta devuelve más de %1 filas, el máximo que "
                                           "atiende el servidor; acótela con un filtro")
                                .arg(m_limits.maxRows),
                            {},
                            statement});
    }
    // The size is summed over the store's blocks; every 1024 rows is often enough.
    if (m_limits.lease != nullptr && (last || count % 1024 == 0) &&
        !m_limits.lease->resize(qint64(rows.memoryUsage()), m_limits.maxServerBytes)) {
        throw EServerError({QStringLiteral("El servidor no tiene ahora memoria para esta consulta: "
                                           "atiende otras muy grandes; inténtelo en unos minutos "
                                           "o acótela con un filtro"),
                            {},
                            statement});
    }
    // Separate from the lease above: this bounds one result alone, however little the rest of the
    // process holds.
    if (m_limits.maxBytes > 0 && (last || count % 1024 == 0) &&
        qint64(rows.memoryUsage()) > m_limits.maxBytes) {
        throw EServerError({QStringLiteral("La consulta ocupa más de %1 KB, el máximo que "
                                           "atiende el servidor; acótela con un filtro")
                                .arg(m_limits.maxBytes / 1024),
                            {},
                            statement});
    }
}

DataPacket RecordFetcher::fetch(QSqlQuery& query, const QString& failureMessage,
                                const QString& statement, const QStringList& columnTables,
                                EngineRows* engineRows) const {
    DataPacket packet;
    // The record is known before the first row is read, so an empty result still carries its full
    // list of fields.
    packet.fields = describe(query.record(), columnTables);
    QList<TFieldType> types;
    types.reserve(packet.fields.size());
    for (const FieldInfo& f : packet.fields) {
        types.append(f.type);
    }
    if (m_target != nullptr) {
        packet.tableName = m_target->name;
        packet.keyFields = m_target->primaryKey;
    }
    packet.rows = RowStore(types);
    const int columns = int(types.size());
    RowStore& rows = packet.rows;
    // Worked out once per column, so that the loop over the values tests a flag and sends only
    // date-time columns through readStoredDateTime().
    std::vector<char> dateTimes(std::size_t(columns), 0);
    for (int i = 0; i < columns; ++i) {
        dateTimes[std::size_t(i)] = types[i] == TFieldType::ftDateTime;
    }
    // Declared outside the try because the handler uses it to name the column whose value failed
    // to convert.
    int c = 0;
    try {
        // Only one of the two loops runs: this one when the engine supplies its own row reader,
        // the next one otherwise.
        while (engineRows != nullptr && engineRows->appendNext(rows, c)) {
            checkLimits(rows, statement, false);
        }
        while (engineRows == nullptr && query.next()) {
            rows.beginRow();
            for (c = 0; c < columns; ++c) {
                if (dateTimes[std::size_t(c)]) {
                    rows.addValue(readStoredDateTime(query.value(c)));
                } else {
                    rows.addValue(query.value(c));
                }
            }
            rows.endRow();
            checkLimits(rows, statement, false);
        }
    } catch (const EConvertError& e) {
        throw EServerError({QStringLiteral("%1: el valor de la columna %2 no corresponde a su tipo")
                                .arg(failureMessage, packet.fields[c].name),
                            e.message(), statement});
    }
    // next() returns false both at the end of the rows and on a failure, so only the query's error
    // tells a complete result from one cut short.
    if (query.lastError().isValid()) {
        throw EServerError({failureMessage, engineText(query.lastError()), statement});
    }
    // Measures the rows added since the last multiple of 1024, and the whole of a result too short
    // to reach the first.
    checkLimits(packet.rows, statement, true);
    return packet;
}

} // namespace tarvik::appserver
