#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <sqlite3.h>

namespace tarvik {

// The SQLite objects behind a connection or a prepared query of Qt's QSQLITE driver,
// for the calls the driver does not offer; null for any other driver.
inline sqlite3* sqliteHandleOf(const QSqlDatabase& db) {
    const QVariant v = db.driver() != nullptr ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(v.constData());
}

inline sqlite3_stmt* sqliteStatementOf(const QSqlQuery& query) {
    const QVariant v = query.result() != nullptr ? query.result()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3_stmt* const*>(v.constData());
}

} // namespace tarvik
