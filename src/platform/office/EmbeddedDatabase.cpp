#include "EmbeddedDatabase.h"

#include "platform/core/Exception.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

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

} // namespace

struct EmbeddedDatabase::Insert::Query {
    QSqlQuery query;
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
}

EmbeddedDatabase::Insert::~Insert() = default;

void EmbeddedDatabase::Insert::Row(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        m_query->query.bindValue(i, values.at(i));
    }
    if (!m_query->query.exec()) {
        throw engineError(m_query->query.lastError());
    }
}

} // namespace tarvik
