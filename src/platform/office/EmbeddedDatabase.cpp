#include "EmbeddedDatabase.h"

#include "platform/core/Exception.h"
#include "platform/db/SqliteHandles.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUuid>
#include <sqlite3.h>

namespace tarvik {

namespace {

QString quoted(const QString& name) {
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// The engine's English text only for what a user cannot act on; a full disk is said in
// Spanish (the engine reports a file grown past the allowed size the same way).
Exception engineError(const QSqlError& error) {
    constexpr int kFull = 13;
    constexpr int kIoError = 10;
    // A failed commit carries no code of its own, only the engine's text.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString text = error.text();
    if (code == kFull || text.contains(QStringLiteral("database or disk is full"))) {
        return Exception(QStringLiteral("No se pudo escribir la base de datos: no queda espacio "
                                        "en el disco."));
    }
    if (code == kIoError || text.contains(QStringLiteral("disk I/O error"))) {
        return Exception(QStringLiteral("No se pudo escribir la base de datos: error de lectura o "
                                        "escritura en el disco."));
    }
    return Exception(text);
}

enum class Bound { Done, Failed, Unusual };

// Binds one value as the Qt driver binds it; Unusual for the types it first turns into
// text of its own (dates and times, among others), which stay with the driver.
Bound bindValue(sqlite3_stmt* statement, int at, const QVariant& value) {
    if (value.isNull()) {
        return sqlite3_bind_null(statement, at) == SQLITE_OK ? Bound::Done : Bound::Failed;
    }
    int status = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(value.constData());
        status = text->isNull() ? sqlite3_bind_null(statement, at)
                                : sqlite3_bind_text16(statement, at, text->utf16(),
                                                      int(text->size() * qsizetype(sizeof(QChar))),
                                                      SQLITE_STATIC);
        break;
    }
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        status = bytes->isNull() ? sqlite3_bind_null(statement, at)
                                 : sqlite3_bind_blob(statement, at, bytes->constData(),
                                                     int(bytes->size()), SQLITE_STATIC);
        break;
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        status = sqlite3_bind_int(statement, at, value.toInt());
        break;
    case QMetaType::Double:
        status = sqlite3_bind_double(statement, at, value.toDouble());
        break;
    case QMetaType::UInt:
    case QMetaType::LongLong:
        status = sqlite3_bind_int64(statement, at, value.toLongLong());
        break;
    default:
        return Bound::Unusual;
    }
    return status == SQLITE_OK ? Bound::Done : Bound::Failed;
}

// The error the Qt driver reports for a failed step, with the same text.
QSqlError stepError(sqlite3* db, int status) {
    return QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                     QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db))),
                     QSqlError::ConnectionError, QString::number(status));
}

} // namespace

struct EmbeddedDatabase::Insert::Query {
    QSqlQuery query;
    sqlite3_stmt* statement = nullptr;
};

EmbeddedDatabase::EmbeddedDatabase(const QString& fileName)
    : m_connection(QStringLiteral("export-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_fileName(fileName) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(fileName);
    if (!db.open()) {
        const QString reason = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw Exception(QStringLiteral("No se pudo crear la base de datos %1: %2")
                            .arg(QDir::toNativeSeparators(fileName), reason));
    }
}

EmbeddedDatabase::~EmbeddedDatabase() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void EmbeddedDatabase::Exec(const QString& statement) {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(statement)) {
        throw engineError(query.lastError());
    }
}

void EmbeddedDatabase::Begin() {
    if (!QSqlDatabase::database(m_connection, false).transaction()) {
        throw engineError(QSqlDatabase::database(m_connection, false).lastError());
    }
}

void EmbeddedDatabase::Commit() {
    if (!QSqlDatabase::database(m_connection, false).commit()) {
        throw engineError(QSqlDatabase::database(m_connection, false).lastError());
    }
}

EmbeddedDatabase::Insert::Insert(EmbeddedDatabase& database, const QString& table,
                                 const QStringList& columns)
    : m_query(std::make_unique<Query>(
          Query{QSqlQuery(QSqlDatabase::database(database.m_connection, false))})) {
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names << quoted(column);
        marks << QStringLiteral("?");
    }
    const QString statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(table), names.join(u','), marks.join(u','));
    if (!m_query->query.prepare(statement)) {
        throw engineError(m_query->query.lastError());
    }
    m_query->statement = sqliteStatementOf(m_query->query);
}

EmbeddedDatabase::Insert::~Insert() = default;

// Exports write every row of a dataset here: the values are bound straight on the
// driver's prepared statement, as the driver itself would bind them, without its
// copies of every value per row. A row with a value the driver formats itself goes
// through the driver.
void EmbeddedDatabase::Insert::Row(const QVariantList& values) {
    if (sqlite3_stmt* statement = m_query->statement;
        statement != nullptr && sqlite3_bind_parameter_count(statement) == values.size()) {
        sqlite3_reset(statement);
        Bound bound = Bound::Done;
        for (int i = 0; i < values.size() && bound == Bound::Done; ++i) {
            bound = bindValue(statement, i + 1, values.at(i));
        }
        if (bound == Bound::Done) {
            int status = sqlite3_step(statement);
            if (status == SQLITE_DONE || status == SQLITE_ROW) {
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
                return;
            }
            sqlite3* db = sqlite3_db_handle(statement);
            if (status == SQLITE_ERROR) {
                status = sqlite3_reset(statement);
            }
            const QSqlError error = stepError(db, status);
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
            throw engineError(error);
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    for (int i = 0; i < values.size(); ++i) {
        m_query->query.bindValue(i, values.at(i));
    }
    if (!m_query->query.exec()) {
        throw engineError(m_query->query.lastError());
    }
}

} // namespace tarvik
