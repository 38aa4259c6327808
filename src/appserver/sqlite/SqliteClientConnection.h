#pragma once

#include "appserver/core/ClientConnection.h"
#include "appserver/core/DatabaseSettings.h"

#include <QSqlDatabase>
#include <memory>

namespace tarvik::appserver {

// The client's SQL on SQLite: connections of its own whose authorizer callback
// decides on every action, table and column the engine resolves, so no spelling of
// a name gets past it. Reads run on a read-only connection and may not touch the
// protected columns; every table with a company column is shadowed by a
// temporary view of the same name holding only the session's companies, and a read
// of the main table that does not come through that view is refused. A group
// statement on such a table runs through the view's INSTEAD OF triggers, which keep
// it to those companies as well.
class SqliteClientConnection : public ClientConnection {
public:
    SqliteClientConnection(const DatabaseSettings& settings, const QString& connectionName);
    ~SqliteClientConnection() override;
    SqliteClientConnection(const SqliteClientConnection&) = delete;
    SqliteClientConnection& operator=(const SqliteClientConnection&) = delete;

    std::function<void()> canceller() override;
    void setSession(const QString& user, const QString& program,
                    const QList<int>& companies) override;
    void read(const ParsedStatement& statement, const ParamList& params,
              const QString& failureMessage, const QString& originalText,
              const Consumer& consume) override;
    int write(const ParsedStatement& statement, const ParamList& params,
              const QString& failureMessage, const QString& originalText,
              const std::function<void(const GroupWrite&)>& approve) override;

    struct Guard;

private:
    void close();
    static void serverExec(QSqlDatabase& db, const QString& sql);
    void prepare(QSqlQuery& query, const ParsedStatement& statement, const ParamList& params,
                 const QString& failureMessage, const QString& originalText);

    QString m_name;
    int m_groupSeconds = 30; // a group statement's bound
    qint64 m_writeBytes = 0; // the bytes a group statement may write
    QSqlDatabase m_read;     // opened read-only: the providers' opens
    QSqlDatabase m_write;    // the group statements
    std::unique_ptr<Guard> m_guard;
};

} // namespace tarvik::appserver
