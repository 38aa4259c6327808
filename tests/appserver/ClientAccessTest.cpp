// What init leaves in place for the clients' own statements, checked on the database
// itself: the SQLite file private to the server's account; on PostgreSQL the client
// role with only its grants, the company policies, and no way to reach other
// sessions; and a session whose client connection was cut gets a new one.
#include "TestDatabase.h"

#include "appserver/core/PasswordHash.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::appserver;
using namespace tarvik::appserver::testing;

namespace {
// Tells the caller whether to go on. It cannot skip the test itself, since GTEST_SKIP only returns
// from the function it stands in; callers skip when this gives false. A missing required engine is
// recorded as a failure first, and the later skip does not hide it.
bool usable(TestEngine engine) {
    const QString reason = unavailableReason(engine);
    if (reason.isEmpty()) {
        return true;
    }
    if (isRequired(engine)) {
        ADD_FAILURE() << "required database engine not available: " << reason.toStdString();
    }
    return false;
}

// The SQL must yield a single boolean value, as the has_..._privilege functions and the
// comparisons below do.
bool truth(TestDatabase& db, const QString& sql) {
    return db.scalar(sql).toBool();
}
} // namespace

TEST(ClientAccess, SqliteDatabaseFileIsPrivateToTheServersAccount) {
    TestDatabase database(TestEngine::Sqlite);
    initDatabase(database.settings());
    const QFileDevice::Permissions p = QFileInfo(database.settings().path).permissions();
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
    EXPECT_TRUE(p & QFileDevice::WriteOwner);
    // Any one of the four bits is enough to fail: 0600 passes, 0640 does not because of ReadGroup.
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther));
}

TEST(ClientAccess, PostgresqlClientRoleHoldsOnlyWhatClientsNeed) {
    if (!usable(TestEngine::Postgresql)) {
        GTEST_SKIP();
    }
    TestDatabase database(TestEngine::Postgresql);
    initDatabase(database.settings());
    initDatabase(database.settings()); // a second init finds everything in place
    const QString role = database.settings().clientRole();
    // One question to the database and the answer it must give; the name only labels a failure.
    struct Case {
        const char* name;
        QString sql;
        bool expected;
    };
    // Builds the query text and does not run it. The role is an argument of the SQL function, so
    // the check needs no login as the client. The signature must carry the argument types, as in
    // lo_create(oid), because PostgreSQL tells overloads apart by them.
    const auto fn = [&](const char* signature) {
        return QStringLiteral("SELECT has_function_privilege('%1', '%2', 'EXECUTE')")
            .arg(role, QString::fromLatin1(signature));
    };
    const auto table = [&](const char* name, const char* privilege) {
        return QStringLiteral("SELECT has_table_privilege('%1', '%2', '%3')")
            .arg(role, QString::fromLatin1(name), QString::fromLatin1(privilege));
    };
    // Rights that must be present are listed beside those that must be absent, so a role with no
    // grants at all would fail too. rolbypassrls is checked with rolsuper because either one makes
    // PostgreSQL ignore the company policies. Names compared with catalog columns such as relname
    // have to be in lower case, as unquoted names are stored.
    const QList<Case> cases{
        {"NoSuperuser",
         QStringLiteral("SELECT rolsuper OR rolbypassrls FROM pg_roles WHERE "
                        "rolname = '%1'")
             .arg(role),
         false},
        {"TerminateBackend", fn("pg_terminate_backend(integer, bigint)"), false},
        {"CancelBackend", fn("pg_cancel_backend(integer)"), false},
        {"LargeObjectFromBytes", fn("lo_from_bytea(oid, bytea)"), false},
        {"LargeObjectCreate", fn("lo_create(oid)"), false},
        {"ReadsTheLog", table("gn_rexan", "SELECT"), true},
        {"DeletesFromTheLog", table("gn_rexan", "DELETE"), true},
        {"NeverInserts", table("gn_logbo", "INSERT"), false},
        {"HashesUnreadable", table("as_clave", "SELECT"), false},
        {"RightsReadOnly", table("as_permi", "UPDATE"), false},
        {"UsersReadOnly", table("gn_usuar", "DELETE"), false},
        {"SessionCompaniesUnreadable", table("as_sesio", "SELECT"), false},

        {"UserNamesReadable",
         QStringLiteral("SELECT has_column_privilege('%1', 'gn_usuar', 'nom_usua', 'SELECT')")
             .arg(role),
         true},
        {"CompanyPolicyOnTheLog",
         QStringLiteral("SELECT relrowsecurity FROM pg_class WHERE relname = 'gn_rexan'"), true},
        {"CompanyPolicyOnTheServices",
         QStringLiteral("SELECT COUNT(*) = 1 FROM pg_policies WHERE tablename = 'gn_webse'"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(truth(database, c.sql), c.expected);
    }
}

TEST(ClientAccess, PostgresqlSessionWhoseClientConnectionWasCutGetsANewOne) {
    if (!usable(TestEngine::Postgresql)) {
        GTEST_SKIP();
    }
    TestDatabase database(TestEngine::Postgresql);
    initDatabase(database.settings());
    DemoOptions options;
    // The two counts of GN_REXAN below expect exactly this number.
    options.rexanRows = 20;
    options.password = randomPassword();
    fillDemoData(database.settings(), options);
    auto server = createAppServer(database.settings());
    // The password is the random one given to fillDemoData, so the demo data must be loaded before
    // this login.
    QVariantList args{QVariantList{QStringLiteral("login"), QStringLiteral("TARVIK"),
                                   options.password, QStringLiteral("C"), 1,
                                   QStringLiteral("QGnRexan"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("LOCAL")},
                      QVariantList(), QString()};
    ASSERT_EQ(server->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    const QString text = QStringLiteral("SELECT COUNT(*) AS N FROM GN_REXAN");
    // Shows that the session works before the cut; without it, the error expected later could have
    // another cause.
    ASSERT_EQ(server->AS_GetRecords(QStringLiteral("DtsPTemporal"), text, {}).rows.value(0, 0), 20);
    // Cut by the server's superuser, as an administrator or a failover would.
    database.asSuperuser(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM "
                                        "pg_stat_activity WHERE usename = '%1' AND datname = "
                                        "current_database()")
                             .arg(database.settings().clientRole()));
    try {
        // The first call after the cut must throw even though the session is restored: the
        // statement is not repeated silently, and the message asks the user to do it. Returning
        // normally is therefore a failure.
        server->AS_GetRecords(QStringLiteral("DtsPTemporal"), text, {});
        ADD_FAILURE() << "the cut connection went unnoticed";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message,
                  QStringLiteral("Se perdió la conexión con la base de datos; se restableció la "
                                 "sesión, repita la operación"));
    }
    // The new connection sees the session's companies again.
    EXPECT_EQ(server->AS_GetRecords(QStringLiteral("DtsPTemporal"), text, {}).rows.value(0, 0), 20);
}
