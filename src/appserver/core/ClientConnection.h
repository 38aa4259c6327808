#pragma once

#include "SqlText.h"

#include "platform/db/DataPacket.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <functional>

namespace tarvik::appserver {

// The one write a group statement makes, as the engine parsed it.
struct GroupWrite {
    TUpdateKind kind = TUpdateKind::ukModify; // ukModify for UPDATE, ukDelete for DELETE
    QString table;                            // upper-cased
};

// The rows of an executed query read straight from the engine into a row store, no
// value passing through a QVariant on the way. An engine that has no such way hands
// none, and the rows are read through the query.
class EngineRows {
public:
    virtual ~EngineRows() = default;
    // Appends the next row (beginRow to endRow) with every value converted to its
    // column's type; false after the last row. Throws EServerError when the engine
    // fails; column tells, when a value does not fit its column, which one it was.
    virtual bool appendNext(RowStore& rows, int& column) = 0;
};

// Where the SQL text a client sends runs: a database session of its own that the
// engine itself confines, so quoting or clever text cannot reach past it. Reads see
// only the rows of the session's companies and never the protected columns; the one
// write allowed is a single DELETE or UPDATE on a table clients may write.
// Every refusal is an EServerError with a Spanish message, and changes nothing.
class ClientConnection {
public:
    virtual ~ClientConnection() = default;

    // Stops, from any thread, whatever statement runs on the connection; usable while
    // this object lives.
    virtual std::function<void()> canceller() = 0;

    // The session's user (empty before a login), the program it logged in to, and
    // the companies whose rows it sees (empty shows no company rows at all). Beyond
    // the companies, it sees only the rows of the tables with a RowScope that are its.
    virtual void setSession(const QString& user, const QString& program,
                            const QList<int>& companies) = 0;

    // Prepares, binds and runs a reading statement, hands the executed query to
    // consume with the table the engine names for each result column (empty for an
    // expression) and, where the engine has one, its own way to the rows; then ends
    // the read. Nothing it runs can change data or take locks.
    using Consumer = std::function<void(QSqlQuery& query, const QStringList& columnTables,
                                        EngineRows* engineRows)>;
    virtual void read(const ParsedStatement& statement, const ParamList& params,
                      const QString& failureMessage, const QString& originalText,
                      const Consumer& consume) = 0;

    // Runs one group statement in a transaction of its own. approve sees the write
    // the engine found before anything runs and throws to refuse it. Returns the
    // number of rows changed.
    virtual int write(const ParsedStatement& statement, const ParamList& params,
                      const QString& failureMessage, const QString& originalText,
                      const std::function<void(const GroupWrite&)>& approve) = 0;
};

} // namespace tarvik::appserver
