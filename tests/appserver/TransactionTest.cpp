// The engine layer's transaction guard on a database of its own.
#include "appserver/core/Engine.h"

#include "platform/db/IAppServer.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvik::appserver {
namespace {

// Exercises Transaction against a throwaway SQLite file that is made anew for each test, with the
// guard and the helper queries sharing one connection, m_db. Leaving the scope by an exception or
// without commit() must undo the insert, and a committed insert must stay. rows() after each scope
// tells the two apart, and a second begin on the same connection must report the message and
// statement it was given.
class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("t.sqlite")));
        ASSERT_TRUE(m_db.open());
        run(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    }
    void TearDown() override {
        m_db.close();
        // Qt wants no QSqlDatabase handle left on a connection when it is removed, so the member
        // is emptied first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    void run(const QString& sql) {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    int rows() {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SELECT COUNT(*) FROM T"));
        q.next();
        return q.value(0).toInt();
    }

    QTemporaryDir m_dir;
    QString m_name = QStringLiteral("transaction-test");
    QSqlDatabase m_db;
};

TEST_F(TransactionTest, WhatLeavesTheScopeUncommittedIsRolledBack) {
    EXPECT_THROW(
        {
            Transaction transaction(m_db);
            run(QStringLiteral("INSERT INTO T VALUES (1)"));
            throw std::runtime_error("a row that throws");
        },
        std::runtime_error);
    EXPECT_EQ(rows(), 0);
    {
        Transaction transaction(m_db);
        run(QStringLiteral("INSERT INTO T VALUES (2)"));
    }
    EXPECT_EQ(rows(), 0);
    // The connection is free for the next one.
    {
        Transaction transaction(m_db);
        run(QStringLiteral("INSERT INTO T VALUES (3)"));
        transaction.commit(QStringLiteral("No se confirmó"));
    }
    // Of the inserts of 1, 2 and 3 only the last was committed, so the count is 1.
    EXPECT_EQ(rows(), 1);
}

TEST_F(TransactionTest, ABeginThatFailsSaysSoWithTheStatement) {
    // This guard has to outlive the try block: SQLite accepts no BEGIN inside an open transaction,
    // which is what makes the nested one fail.
    const Transaction open(m_db);
    try {
        const Transaction nested(m_db, QStringLiteral("No se pudo empezar"),
                                 QStringLiteral("UPDATE T"));
        ADD_FAILURE() << "a second transaction began on the same connection";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message, QStringLiteral("No se pudo empezar"));
        EXPECT_EQ(e.error().statement, QStringLiteral("UPDATE T"));
        EXPECT_FALSE(e.error().engineMessage.isEmpty());
    }
}

} // namespace
} // namespace tarvik::appserver
