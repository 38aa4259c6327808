// Many sessions at once on PostgreSQL behind one daemon: each logs in, opens its part
// of the log and edits it row by row, writing an audit row for every edit, as the
// log form does. Bounded: loopback, fixed counts and a call time-out.
#include "DaemonFixture.h"
#include "TestDatabase.h"

#include "appserver/core/PasswordHash.h"
#include "appserver/net/RemoteAppServer.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

namespace tarvik::appserver::net::test {
namespace {

using appserver::testing::TestDatabase;
using appserver::testing::TestEngine;

// Together these give the table its size, 50 * 100 = 5000 rows, one slice per session with no row
// shared. The last query of the test has the 100 written into its SQL, so a change to kEdits must
// be made there too.
constexpr int kSessions = 50;
constexpr int kEdits = 100;
const QString kLog = QStringLiteral("SELECT * FROM GN_REXAN WHERE RMT_LOGE > :P_DESDE AND "
                                    "RMT_LOGE <= :P_HASTA ORDER BY RMT_LOGE");

// Depends on nothing but session and row, so the text can be worked out again when reading back.
// The final SQL check builds the same sentence and has to change along with it.
QString editText(int session, int row) {
    return QStringLiteral("Editado por la sesión %1, fila %2").arg(session).arg(row);
}

// One session's work; returns what went wrong, empty when nothing did.
QString runSession(quint16 port, const QString& password, int session) {
    // Runs in a thread of its own with its own connection. Problems are returned as text, which
    // lets the session stop at the first one and the test report it under the session's number.
    RemoteSettings settings;
    settings.port = port;
    settings.callTimeoutSeconds = 120;
    RemoteAppServer server(QStringLiteral("127.0.0.1"), settings);
    QVariantList login{QVariantList{QStringLiteral("L"), QStringLiteral("TARVIK"), password,
                                    QStringLiteral("U"), 1, QStringLiteral("QGnRexan"),
                                    QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")},
                       QVariant(), QVariant()};
    if (server.invoke(QStringLiteral("ProgramLogin"), login).toInt() != 0) {
        return QStringLiteral("login: %1").arg(login.value(2).toString());
    }
    // The lower end is excluded and the upper included: session 0 gets rows 1 to 100, session 1
    // rows 101 to 200. Neighbouring slices meet without overlapping, so no two sessions edit the
    // same row.
    const ParamList slice{
        {QStringLiteral("P_DESDE"), TFieldType::ftInteger, session * kEdits},
        {QStringLiteral("P_HASTA"), TFieldType::ftInteger, (session + 1) * kEdits}};
    const DataPacket log = server.AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), kLog, slice);
    if (log.rows.rowCount() != kEdits) {
        return QStringLiteral("opened %1 rows").arg(log.rows.rowCount());
    }
    // Fetches no rows, only the columns of the audit table, once per session; every audit insert
    // below is built on them.
    const DataPacket audit = server.AS_GetRecords(
        QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM GN_LOGBO WHERE 1 = 0"), {});
    const int message = log.indexOf(QStringLiteral("MEN_RETO"));
    const int key = log.indexOf(QStringLiteral("RMT_LOGE"));
    for (qsizetype r = 0; r < log.rows.rowCount(); ++r) {
        const int rmt = log.rows.value(r, key).toInt();
        Delta edit;
        edit.tableName = log.tableName;
        edit.fields = log.fields;
        // Starts as two copies of the row as it was read; only the message in the new copy is then
        // replaced, and only that column is flagged as changed.
        DeltaRow row{TUpdateKind::ukModify, log.rows.row(r), log.rows.row(r), {}};
        row.newValues[message] = editText(session, rmt);
        for (int c = 0; c < log.fields.size(); ++c) {
            row.changed.append(c == message);
        }
        edit.rows.append(row);

        Delta trail;
        trail.tableName = audit.tableName;
        trail.fields = audit.fields;
        const QVariantMap values{
            {QStringLiteral("LOG_TIPO"), QStringLiteral("E")},
            {QStringLiteral("LOG_USUA"), QStringLiteral("TARVIK")},
            {QStringLiteral("LOG_TABL"), QStringLiteral("GN_REXAN")},
            {QStringLiteral("LOG_REGI"),
             QStringLiteral("MEN_RETO: Anterior = %1, Actual = %2")
                 .arg(log.rows.value(r, message).toString(), editText(session, rmt))},
            {QStringLiteral("LOG_NMBM"), QStringLiteral("carga-%1").arg(session)},
            {QStringLiteral("COD_EMPL"), double(rmt)}};
        DeltaRow entry;
        entry.kind = TUpdateKind::ukInsert;
        // Values and flags must line up with the audit table's columns, so columns without an
        // entry in the map still get an empty value and a false flag.
        for (const FieldInfo& f : audit.fields) {
            entry.newValues.append(values.value(f.name));
            entry.changed.append(values.contains(f.name));
        }
        trail.rows.append(entry);

        // The audit row goes first, in a call separate from the edit, and a refusal ends the
        // session at once. An edit refused afterwards would leave its audit row behind, which the
        // reported failure makes visible.
        if (!server.AS_ApplyUpdates(QStringLiteral("DtsPTemporal"), trail, 0).ok()) {
            return QStringLiteral("audit row of %1 refused").arg(rmt);
        }
        const ApplyResult result = server.AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"), edit, 0);
        if (!result.ok()) {
            return QStringLiteral("edit of %1 refused: %2").arg(rmt).arg(result.errors[0].message);
        }
    }
    // A new query after the last edit, so the comparison is with what the server now returns and
    // not with the rows held here.
    const DataPacket after = server.AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), kLog, slice);
    for (qsizetype r = 0; r < after.rows.rowCount(); ++r) {
        const int rmt = after.rows.value(r, key).toInt();
        if (after.rows.value(r, message).toString() != editText(session, rmt)) {
            return QStringLiteral("row %1 reads back %2")
                .arg(rmt)
                .arg(after.rows.value(r, message).toString());
        }
    }
    return {};
}

TEST(LoadTest, FiftySessionsOnPostgresqlEditTheirRowsWithAnAuditRowEach) {
    const QString reason = appserver::testing::unavailableReason(TestEngine::Postgresql);
    if (!reason.isEmpty()) {
        if (appserver::testing::isRequired(TestEngine::Postgresql)) {
            FAIL() << "required database engine not available: " << reason.toStdString();
        }
        GTEST_SKIP() << reason.toStdString();
    }
    TestDatabase database(TestEngine::Postgresql);
    initDatabase(database.settings());
    DemoOptions options;
    options.rexanRows = kSessions * kEdits;
    options.password = randomPassword();
    fillDemoData(database.settings(), options);
    // Rows may already be in the audit table after the setup, so the final count is compared with
    // this one instead of with zero.
    const int auditBefore =
        database.scalar(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")).toInt();

    ServeSettings serve = loopbackSettings();
    serve.maxSessions = kSessions;
    serve.maxSessionsPerUser = kSessions; // every session is TARVIK's
    const DatabaseSettings db = database.settings();
    // Declared after the database and therefore destroyed before it. The factory keeps its own
    // copy of the settings.
    DaemonThread daemon(serve, [db] { return createAppServer(db); });

    // One slot per session, allocated up front, so each thread writes only its own without a lock.
    // The session number is captured by value, since the loop variable moves on while threads
    // start.
    std::vector<QString> failures(kSessions);
    std::vector<std::thread> sessions;
    for (int s = 0; s < kSessions; ++s) {
        sessions.emplace_back([&, s] {
            try {
                // An exception that left the thread's function would end the whole test program,
                // so it's turned into that session's failure text.
                failures[s] = runSession(daemon.port(), options.password, s);
            } catch (const Exception& e) {
                failures[s] = e.message();
            }
        });
    }
    for (std::thread& t : sessions) {
        t.join();
    }
    for (int s = 0; s < kSessions; ++s) {
        EXPECT_TRUE(failures[s].isEmpty()) << "session " << s << ": " << failures[s].toStdString();
    }

    // The edits must change rows and not add any, so the count stays at 5000.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")).toInt(),
              kSessions * kEdits);
    // The total rules out extra or missing audit rows; the distinct count after it, over pairs
    // such as "carga-3/305", rules out a duplicate making up for a loss.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")).toInt(),
              auditBefore + kSessions * kEdits);
    // One audit row per edited row: none lost, none written twice.
    EXPECT_EQ(database
                  .scalar(QStringLiteral("SELECT COUNT(DISTINCT LOG_NMBM || '/' || "
                                         "CAST(COD_EMPL AS INTEGER)) FROM GN_LOGBO WHERE "
                                         "LOG_NMBM LIKE 'carga-%'"))
                  .toInt(),
              kSessions * kEdits);
    // Checks in the database that every row carries its own session's text. The integer division
    // recovers the session: row 100 gives 99 / 100 = 0 and row 305 gives 304 / 100 = 3. Without
    // the minus 1, row 100 would be put down to session 1.
    EXPECT_EQ(database
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE MEN_RETO = "
                                         "'Editado por la sesión ' || ((RMT_LOGE - 1) / 100) || "
                                         "', fila ' || RMT_LOGE"))
                  .toInt(),
              kSessions * kEdits);
}

} // namespace
} // namespace tarvik::appserver::net::test
