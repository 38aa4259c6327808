#pragma once

#include "../appserver/TestDatabase.h"

#include "data/SDCOMConnection.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tarvik::notes::testing {

using appserver::testing::engineParamName;
using appserver::testing::TestEngine;

// A demo database on one engine whose server seals mailbox passwords with a key of its
// own settings, registered for in-process activation so that client datasets reach
// it through SDCOMConnection as the forms do.
class NotesServer {
public:
    static std::unique_ptr<NotesServer> start(TestEngine engine, QString& reason);
    ~NotesServer();

    appserver::testing::TestDatabase& database() { return *m_database; }
    const appserver::DatabaseSettings& settings() const { return m_settings; }
    TestEngine engine() const { return m_database->engine(); }
    // The demo users' password.
    QString password() const { return m_password; }

    // Connects and logs in as a demo user; false with the refusal reported.
    bool connect(SDCOMConnection& connection, const QString& user);
    // A statement on the direct connection (fixture rows); fails the test when it
    // does not run.
    void exec(const QString& sql, const QVariantList& values = {});
    QVariant scalar(const QString& sql) { return m_database->scalar(sql); }
    // Empties the notes tables and the users' mailboxes.
    void reset();
    // Stores a user's mailbox and its password sealed as the server keeps it.
    void setMailbox(const QString& user, const QString& mailbox, const QString& password);

private:
    std::unique_ptr<appserver::testing::TestDatabase> m_database;
    appserver::DatabaseSettings m_settings;
    QString m_classId;
    QString m_progId;
    QString m_password;
};

// A test body run on each engine that can run here; PostgreSQL fails instead of
// skipping when it is required. The server is shared by the suite; every test starts
// with empty notes tables.
class EngineTest : public ::testing::TestWithParam<TestEngine> {
protected:
    static void TearDownTestSuite();
    void SetUp() override;
    NotesServer& server() { return *m_server; }

private:
    NotesServer* m_server = nullptr;
};

} // namespace tarvik::notes::testing
