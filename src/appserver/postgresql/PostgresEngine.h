#pragma once

#include "appserver/core/Engine.h"

namespace tarvik::appserver {

// Where the client role finds its own views of the tables with columns it may not
// read whole (searched before public).
inline const QString kClientViewSchema = QStringLiteral("tarvik_vistas");

// PostgreSQL through Qt's QPSQL driver. Sessions run in UTC so that date-times
// written and read through the driver keep their wall-clock value.
class PostgresEngine : public Engine {
public:
    QString loginName() const override { return QStringLiteral("PG"); }
    QString databaseName(const DatabaseSettings& settings) const override { return settings.name; }
    QString serverName(const DatabaseSettings& settings) const override { return settings.host; }
    QSqlDatabase open(const DatabaseSettings& settings, const QString& connectionName,
                      OpenMode mode) const override;
    QString blobTypeName() const override;
    QDateTime serverNow(QSqlDatabase& db) const override;
    void prepareClientAccess(QSqlDatabase& db, const DatabaseSettings& settings) const override;
    std::unique_ptr<ClientConnection> openClient(const DatabaseSettings& settings,
                                                 const QString& connectionName,
                                                 QSqlDatabase& server) const override;
    int sessionRoom(QSqlDatabase& db, const DatabaseSettings& settings) const override;
    // What a superuser runs in the database so that clients cannot run `functions` (by
    // default every function they must not run), which only a superuser may revoke.
    static QStringList superuserStatements(const QStringList& functions = {});
    bool needsSavepoints() const override { return true; }
    ErrorKind classify(const QSqlError& error) const override;
    // Stored stamps may carry microseconds.
    QString sameReadTimeStamp(const QString& column) const override {
        return QStringLiteral("date_trunc('milliseconds', %1) = ?").arg(column);
    }
    std::function<void()> canceller(QSqlDatabase& db) const override;
    bool revive(QSqlDatabase& db) const override;
};

} // namespace tarvik::appserver
