#pragma once

#include "appserver/core/ClientConnection.h"
#include "appserver/core/DatabaseSettings.h"

#include <QHash>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvik::appserver {

// The client's SQL on PostgreSQL: a connection of its own logged in as the client
// role, which may read every table but the protected columns and write only the
// tables clients write, with row-level security keeping it to the session's
// companies (listed by the server in AS_SESIO under this connection's backend).
// Reads run in read-only transactions, so they take no row locks and store nothing;
// a group statement is checked on the engine's own plan before it runs.
class PostgresClientConnection : public ClientConnection {
public:
    PostgresClientConnection(const DatabaseSettings& settings, const QString& connectionName,
                             QSqlDatabase& server);
    ~PostgresClientConnection() override;
    PostgresClientConnection(const PostgresClientConnection&) = delete;
    PostgresClientConnection& operator=(const PostgresClientConnection&) = delete;

    std::function<void()> canceller() override;
    void setSession(const QString& user, const QString& program,
                    const QList<int>& companies) override;
    void read(const ParsedStatement& statement, const ParamList& params,
              const QString& failureMessage, const QString& originalText,
              const Consumer& consume) override;
    int write(const ParsedStatement& statement, const ParamList& params,
              const QString& failureMessage, const QString& originalText,
              const std::function<void(const GroupWrite&)>& approve) override;

private:
    void connect();
    void disconnect();
    void publishCompanies();
    // What the next client statement may write, in bytes (see AS_ESCRI).
    void setWriteBudget(qint64 bytes);
    // Opens the server's connection again when it was lost; true when it was.
    bool reviveServer();
    // Publishes the session again when it is not on record, or throws.
    void requirePublished(const QString& originalText);
    // After a failure: when the connection itself was lost, opens a new one and
    // throws the Spanish message that says so; otherwise returns.
    void recoverLostConnection(const QString& originalText);
    QStringList columnTables(const QSqlQuery& query);
    GroupWrite plannedWrite(const ParsedStatement& statement, const ParamList& params,
                            const QString& failureMessage, const QString& originalText);

    DatabaseSettings m_settings;
    QString m_name;
    QSqlDatabase& m_server;
    QSqlDatabase m_db;
    int m_backend = 0;
    // The cancel request of the connection now open; replaced when it reconnects.
    struct CancelSlot {
        std::mutex mutex;
        std::function<void()> cancel;
    };
    std::shared_ptr<CancelSlot> m_cancel = std::make_shared<CancelSlot>();
    QList<int> m_companies;
    QString m_user;
    QString m_program;
    bool m_published = false;
    QHash<quint32, QString> m_tableNames; // relation oid -> upper-cased name
};

} // namespace tarvik::appserver
