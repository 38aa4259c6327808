#pragma once

#include "appserver/AppServer.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tarvik::appserver::testing {

enum class TestEngine { Sqlite, Postgresql };

// Why the engine cannot run here; empty when it can. PostgreSQL needs the server
// named by TARVIK_TEST_PG_HOST, TARVIK_TEST_PG_PORT and TARVIK_TEST_PG_USER.
QString unavailableReason(TestEngine engine);
// PostgreSQL must run (not skip) when TARVIK_REQUIRE_PG=1.
bool isRequired(TestEngine engine);

// The engine as test names show it: "SQLite", "PostgreSQL".
std::string engineName(TestEngine engine);
// Names the rows of a table of engines.
std::string engineParamName(const ::testing::TestParamInfo<TestEngine>& row);

// The [Database] section of a server settings file that names the database `db`.
QString databaseSection(const DatabaseSettings& db);

// A fresh, empty database of its own, removed again on destruction: a temporary
// file for SQLite, a new database on the test server for PostgreSQL.
class TestDatabase {
public:
    explicit TestDatabase(TestEngine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    TestEngine engine() const { return m_engine; }
    const DatabaseSettings& settings() const { return m_settings; }

    // A connection of its own as the database's owner (on PostgreSQL a role with no
    // superuser rights, as the README sets it up), for checking what the server wrote.
    QSqlDatabase direct();
    // The first column of the first row of a query on the direct connection.
    QVariant scalar(const QString& sql);
    // A statement on the direct connection, as the database's administrator would
    // run it (the server's own data is not written by clients).
    void execute(const QString& sql);

    // PostgreSQL: a statement in this database as the test server's superuser.
    void asSuperuser(const QString& sql);

private:
    TestEngine m_engine;
    DatabaseSettings m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_directName;
};

} // namespace tarvik::appserver::testing
