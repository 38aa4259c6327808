/*
 * Changes rows of a SQLite database file through a short-lived connection of its own, separate
 * from the one under test.
 */
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace tarvik::test {

// Runs statements straight on a demo database file, for rows the demo data lack.
inline void execSqlOnFile(const QString& databasePath, const QStringList& statements) {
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
    // The QSqlDatabase and QSqlQuery objects must be gone before the connection is removed, which
    // is why they live in the inner block.
    QSqlDatabase::removeDatabase(name);
}

inline void execSqlOnFile(const QString& databasePath, const QString& statement) {
    execSqlOnFile(databasePath, QStringList{statement});
}

} // namespace tarvik::test
