#pragma once

#include "ResultBudget.h"

#include "ClientConnection.h"
#include "Schema.h"

#include "platform/db/DataPacket.h"

#include <QSqlQuery>

namespace tarvik::appserver {

// Reads an executed forward-only query into a data packet. Column types come from
// the declared schema, never from the values (SQLite types values, not columns):
// first the table the engine names for the column, then the target table, then the
// other tables the statement names, and only for expressions the engine's own type.
// Columns of the target table are writable; its primary key is the packet's key.
class RecordFetcher {
public:
    // A result past either bound is refused while it arrives; 0 is no bound.
    struct Limits {
        qint64 maxRows = 0;
        qint64 maxBytes = 0;
        // The result's share of the process's results, held in `lease`.
        ResultLease* lease = nullptr;
        qint64 maxServerBytes = 0;
    };

    RecordFetcher(const TableDef* targetTable, QList<const TableDef*> namedTables);
    void setLimits(Limits limits) { m_limits = limits; }

    // Throws EServerError when the engine fails while rows arrive. columnTables, when
    // given, is the table the engine names for each column (instead of the driver's);
    // engineRows, when given, reads the rows instead of the query.
    DataPacket fetch(QSqlQuery& query, const QString& failureMessage, const QString& statement,
                     const QStringList& columnTables = {}, EngineRows* engineRows = nullptr) const;

    QList<FieldInfo> describe(const QSqlRecord& record, const QStringList& columnTables = {}) const;

private:
    void checkLimits(const RowStore& rows, const QString& statement, bool last) const;

    const TableDef* m_target;
    QList<const TableDef*> m_named;
    Limits m_limits;
};

// The tables of the schema the statement names, in order of first mention, and the
// first one named after FROM (nullptr when none).
QList<const TableDef*> tablesNamedIn(const QStringList& words);
const TableDef* firstTableAfterFrom(const QStringList& words);

} // namespace tarvik::appserver
