#pragma once

#include "output/MontoEscrito.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace tarvik::test {

// Runs statements straight on a demo database file, for rows the demo data lack.
inline void execSql(const QString& databasePath, const QStringList& statements) {
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement))
                << statement.toStdString() << ": " << query.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// Puts the words of the amount back as they were before the test.
class ScopedMontoWords {
public:
    ScopedMontoWords() : m_saved(montoEscrito()) {}
    ~ScopedMontoWords() { montoEscrito() = m_saved; }
    ScopedMontoWords(const ScopedMontoWords&) = delete;
    ScopedMontoWords& operator=(const ScopedMontoWords&) = delete;

private:
    MontoEscritoState m_saved;
};

} // namespace tarvik::test
