#include "PostgresEngine.h"

#include "platform/remote/IAppServer.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <memory>

namespace tarvik::appserver {

QSqlDatabase PostgresEngine::open(const DatabaseSettings& settings, const QString& connectionName,
                                  OpenMode) const {
    const QString where =
        QStringLiteral("%1:%2/%3").arg(settings.host).arg(settings.port).arg(settings.name);
    if (settings.name.trimmed().isEmpty()) {
        throw EServerError(
            {QStringLiteral("No se ha indicado el nombre de la base de datos"), {}, {}});
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.name);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
        const QString text = engineText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EServerError(
            {QStringLiteral("No fue posible conectar con la base de datos %1").arg(where),
             text,
             {}});
    }
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET TIME ZONE 'UTC'"));
    return db;
}

QString PostgresEngine::blobTypeName() const {
    return QStringLiteral("BYTEA");
}

QDateTime PostgresEngine::serverNow(QSqlDatabase& db) const {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT LOCALTIMESTAMP(3)")) || !q.next()) {
        throw EServerError({QStringLiteral("No fue posible leer la fecha del servidor"),
                            engineText(q.lastError()), q.lastQuery()});
    }
    return q.value(0).toDateTime();
}

Engine::ErrorKind PostgresEngine::classify(const QSqlError& error) const {
    const QString code = error.nativeErrorCode();
    if (code == u"23505") {
        return ErrorKind::DuplicateKey;
    }
    if (code == u"23502") {
        return ErrorKind::MissingValue;
    }
    return ErrorKind::Other;
}

std::function<void()> PostgresEngine::canceller(QSqlDatabase& db) const {
    const QVariant handle = db.driver()->handle();
    // The driver names the handle by libpq's struct, "pg_conn*".
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                              qstrcmp(handle.typeName(), "pg_conn*") != 0)) {
        return {};
    }
    PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    // A cancel request travels on a connection of its own, so any thread may send it.
    const std::shared_ptr<PGcancel> cancel(PQgetCancel(connection), PQfreeCancel);
    if (!cancel) {
        return {};
    }
    return [cancel] {
        char error[256];
        PQcancel(cancel.get(), error, int(sizeof error));
    };
}

} // namespace tarvik::appserver
