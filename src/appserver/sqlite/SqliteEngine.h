#pragma once

#include "appserver/core/Engine.h"

namespace tarvik::appserver {

// The embedded engine: one database file, opened through Qt's QSQLITE driver.
// Columns keep their declared types in the schema; values are stored as SQLite
// types them, so the server reads types from the schema, never from the values.
class SqliteEngine : public Engine {
public:
    SqliteEngine();
    QString loginName() const override { return QStringLiteral("SQLITE"); }
    QString databaseName(const DatabaseSettings& settings) const override;
    QString serverName(const DatabaseSettings& settings) const override;
    QSqlDatabase open(const DatabaseSettings& settings, const QString& connectionName,
                      OpenMode mode) const override;
    QString blobTypeName() const override;
    QDateTime serverNow(QSqlDatabase& db) const override;
    void prepareClientAccess(QSqlDatabase& db, const DatabaseSettings& settings) const override;
    std::unique_ptr<ClientConnection> openClient(const DatabaseSettings& settings,
                                                 const QString& connectionName,
                                                 QSqlDatabase& server) const override;
    bool needsSavepoints() const override { return false; }
    ErrorKind classify(const QSqlError& error) const override;
    // Stored text may lack milliseconds or have a "T" or a blank between date and time.
    QString sameReadTimeStamp(const QString& column) const override {
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', %1) = "
                              "strftime('%Y-%m-%d %H:%M:%f', ?)")
            .arg(column);
    }
    std::function<void()> canceller(QSqlDatabase& db) const override;
    bool transactionOpen(QSqlDatabase& db) const override;
};

} // namespace tarvik::appserver
