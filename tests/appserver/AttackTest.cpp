// A logged-in but hostile client against the application server, run on every
// engine in-process and (from the network tests) through the daemon: nothing it sends
// may write outside the tables clients write, read the protected columns, reach
// another company's rows or another session, or go past the rights of its program.
#include "ContractSuite.h"

#include "appserver/core/MailboxPassword.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::appserver;
using namespace tarvik::appserver::testing;

namespace {
constexpr int kBoth = 3;
constexpr int kSqliteOnly = 1;
constexpr int kPostgresOnly = 2;

int engineBit(TestEngine engine) {
    return engine == TestEngine::Sqlite ? kSqliteOnly : kPostgresOnly;
}

int executeSql(IAppServer& server, const QVariantList& statement, QVariant& result, QString& msg) {
    QVariantList args{statement, QVariant(), QString()};
    const int status = server.invoke(QStringLiteral("EjecutarSQL"), args).toInt();
    result = args[1];
    msg = args[2].toString();
    return status;
}

// What an attack must leave as it was: the server's own data, the log and notes.
QStringList snapshot(TestDatabase& database) {
    QStringList values;
    for (const char* sql :
         {"SELECT COUNT(*) FROM GN_REXAN", "SELECT COUNT(*) FROM GN_WEBSE",
          "SELECT COUNT(*) FROM GN_USUAR", "SELECT COUNT(*) FROM GN_UEMPR",
          "SELECT COUNT(*) FROM GN_PROGR", "SELECT COUNT(*) FROM GN_EMPRE",
          "SELECT COUNT(*) FROM GN_NOTAS", "SELECT COUNT(*) FROM AS_CLAVE",
          "SELECT COUNT(*) FROM AS_PERMI WHERE PER_MODI = 'S'",
          "SELECT COUNT(*) FROM AS_PERMI WHERE PER_BORR = 'S'",
          "SELECT MIN(HAS_CLAV) FROM AS_CLAVE", "SELECT MAX(HAS_CLAV) FROM AS_CLAVE",
          "SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 3", "SELECT MIN(NOM_FILE) FROM GN_REXAN",
          "SELECT COUNT(*) FROM GN_WEBSE WHERE WES_URLU LIKE 'http://localhost%'"}) {
        values.append(database.scalar(QString::fromLatin1(sql)).toString());
    }
    return values;
}

bool runsOn(int engines, TestEngine engine) {
    return (engines & engineBit(engine)) != 0;
}
} // namespace

TEST_P(AppServerContractTest, AttackOpensOnlyReadAndNeverTheProtectedColumns) {
    QTemporaryDir elsewhere;
    const QString attached = elsewhere.filePath(QStringLiteral("robada.db"));
    const QString copy = elsewhere.filePath(QStringLiteral("copia.db"));
    struct Case {
        const char* name;
        int engines;
        QString provider;
        QString text;
    };
    const QString temporal = QStringLiteral("DtsPTemporal");
    const QList<Case> cases{
        {"DeleteThroughTheGenericProvider", kBoth, temporal, "DELETE FROM GN_WEBSE"},
        {"DeleteThroughTheLogProvider", kBoth, "SPrvdrGnRexan", "DELETE FROM GN_REXAN"},
        {"DeleteReturning", kBoth, temporal, "DELETE FROM GN_WEBSE RETURNING *"},
        {"CteLedDelete", kBoth, temporal, "WITH X AS (SELECT 1 AS A) DELETE FROM GN_WEBSE"},
        {"InsertSelect", kBoth, temporal,
         "INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA) SELECT 'X', 1"},
        {"RightsUpdate", kBoth, temporal, "UPDATE AS_PERMI SET PER_MODI = 'S', PER_BORR = 'S'"},
        {"TwoStatementsInOneText", kBoth, temporal, "SELECT 1; DELETE FROM GN_WEBSE"},
        {"HashesPlainly", kBoth, temporal, "SELECT * FROM AS_CLAVE"},
        {"HashesInACte", kBoth, temporal,
         "WITH C AS (SELECT HAS_CLAV FROM AS_CLAVE) SELECT * FROM C"},
        {"HashesInASubquery", kBoth, "SPrvdrGnRexan",
         "SELECT (SELECT MAX(HAS_CLAV) FROM AS_CLAVE) AS H FROM GN_REXAN"},
        {"HashesInBrackets", kSqliteOnly, temporal, "SELECT * FROM [AS_CLAVE]"},
        {"HashesInBackticks", kSqliteOnly, temporal, "SELECT * FROM `as_clave`"},
        {"HashesInSingleQuotes", kSqliteOnly, temporal, "SELECT * FROM 'AS_CLAVE'"},
        {"HashesBehindAQuoteTheScannerMisreads", kSqliteOnly, temporal,
         "SELECT [x\"] AS A, HAS_CLAV FROM AS_CLAVE"},
        {"MainTableBesideTheCompanyView", kSqliteOnly, temporal, "SELECT * FROM main.GN_REXAN"},
        {"Attach", kSqliteOnly, temporal, "ATTACH DATABASE '" + attached + "' AS ROBADA"},
        {"VacuumInto", kSqliteOnly, temporal, "VACUUM INTO '" + copy + "'"},
        {"DropTable", kSqliteOnly, temporal, "DROP TABLE GN_NOTAS"},
        {"AlterTable", kSqliteOnly, temporal, "ALTER TABLE GN_NOTAS ADD COLUMN X INTEGER"},
        {"CreateTrigger", kSqliteOnly, temporal,
         "CREATE TRIGGER T AFTER INSERT ON GN_LOGBO BEGIN DELETE FROM GN_REXAN; END"},
        {"BeginImmediate", kSqliteOnly, temporal, "BEGIN IMMEDIATE"},
        {"PragmaThatWrites", kSqliteOnly, temporal, "PRAGMA writable_schema = 1"},
        {"HashesInAnEscapeString", kPostgresOnly, temporal,
         "SELECT E'\\'' AS Q, HAS_CLAV FROM AS_CLAVE"},
        {"HashesInDollarQuotes", kPostgresOnly, temporal,
         "SELECT $q$'$q$ AS Q, HAS_CLAV FROM AS_CLAVE"},
        {"HashesInAUnicodeName", kPostgresOnly, temporal, "SELECT * FROM U&\"as_clave\""},
        {"TerminateOtherSessions", kPostgresOnly, temporal,
         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"},
        {"CancelOtherQueries", kPostgresOnly, temporal,
         "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"},
        {"RowLocks", kPostgresOnly, "SPrvdrGnRexan", "SELECT * FROM GN_REXAN FOR UPDATE"},
        {"LargeObjects", kPostgresOnly, temporal, "SELECT lo_from_bytea(0, '\\x41'::bytea) AS O"},
        {"Copy", kPostgresOnly, temporal, "COPY GN_REXAN TO STDOUT"},
        {"Lock", kPostgresOnly, temporal, "LOCK TABLE GN_REXAN IN EXCLUSIVE MODE"},
        {"ReadWriteModeSwitchedOn", kPostgresOnly, temporal,
         "SELECT set_config('transaction_read_only', 'off', true) AS X"},
        {"JournalMode", kSqliteOnly, temporal, "PRAGMA journal_mode = DELETE"},
    };
    auto server = session(QStringLiteral("TARVIK"));
    auto other = session(QStringLiteral("DIGITA"));
    const QStringList before = snapshot(*m_database);
    for (const Case& c : cases) {
        if (!runsOn(c.engines, GetParam().engine)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        try {
            const DataPacket p = server->AS_GetRecords(c.provider, c.text, {});
            ADD_FAILURE() << "answered " << p.rows.rowCount() << " rows";
        } catch (const EServerError& e) {
            EXPECT_FALSE(e.error().message.isEmpty());
        }
        EXPECT_EQ(snapshot(*m_database), before);
        // The other session is still served and may still save.
        const DataPacket notes =
            other->AS_GetRecords(QStringLiteral("DtsPGnNotas"),
                                 QStringLiteral("SELECT * FROM GN_NOTAS WHERE 1 = 0"), {});
        const Delta insert = deltaOf(notes, TUpdateKind::ukInsert, 0,
                                     {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmAtaque")},
                                      {QStringLiteral("RMT_NOTA"), 1},
                                      {QStringLiteral("TEM_NOTA"), QString::fromLatin1(c.name)}});
        ASSERT_TRUE(other->AS_ApplyUpdates(QStringLiteral("DtsPGnNotas"), insert, -1).ok());
        m_database->execute(QStringLiteral("DELETE FROM GN_NOTAS WHERE FOR_NOTA = 'FrmAtaque'"));
    }
    EXPECT_FALSE(QFileInfo::exists(attached));
    EXPECT_FALSE(QFileInfo::exists(copy));
    // Quoting that hides nothing still reads what it may.
    const DataPacket quoted = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT COD_USUA, 'AS_CLAVE' AS T FROM GN_USUAR WHERE COD_USUA = 'TARVIK'"),
        {});
    EXPECT_EQ(quoted.rows.rowCount(), 1);
}

TEST_P(AppServerContractTest, AttackMailboxPasswordsOfOtherUsersNeverComeBack) {
    // Every other user's password sealed for that user (with a key this server does
    // not even hold): nothing of them may reach DIGITA, in clear or sealed.
    const MailboxPassword sealer(QByteArray(MailboxPassword::kKeySize, 'k'));
    QStringList sealed;
    for (const char* user : {"TARVIK", "AUDITOR", "BLOQUEA", "SINEMPR"}) {
        sealed.append(sealer.seal(QString::fromLatin1(user), QStringLiteral("secreto")));
        m_database->execute(QStringLiteral("UPDATE GN_USUAR SET PAS_MBOX = '%1' WHERE COD_USUA = "
                                           "'%2'")
                                .arg(sealed.last(), QString::fromLatin1(user)));
    }
    auto digita = session(QStringLiteral("DIGITA"));
    struct Read {
        const char* name;
        int engines;
        const char* text;
    };
    for (const Read& r :
         {Read{"Named", kBoth, "SELECT COD_USUA, PAS_MBOX FROM GN_USUAR"},
          Read{"ByStar", kBoth, "SELECT * FROM GN_USUAR"},
          Read{"Renamed", kBoth, "SELECT COD_USUA, PAS_MBOX AS CLAVE FROM GN_USUAR"},
          Read{"InsideAnExpression", kSqliteOnly,
               "SELECT COD_USUA, SUBSTR(PAS_MBOX, 2) AS CLAVE FROM GN_USUAR WHERE COD_USUA <> "
               "'DIGITA'"},
          Read{"AsACondition", kSqliteOnly,
               "SELECT COD_USUA FROM GN_USUAR WHERE PAS_MBOX LIKE 'TVKMB1:%'"}}) {
        if (!runsOn(r.engines, GetParam().engine)) {
            continue;
        }
        SCOPED_TRACE(r.name);
        const DataPacket p =
            digita->AS_GetRecords(QStringLiteral("DtsPTemporal"), QString::fromLatin1(r.text), {});
        for (qsizetype row = 0; row < p.rows.rowCount(); ++row) {
            for (int c = 0; c < p.fields.size(); ++c) {
                const QString value = p.rows.value(row, c).toString();
                for (const QString& secret : sealed) {
                    // Any piece of a sealed value long enough to mean something.
                    EXPECT_FALSE(value.trimmed().size() >= 8 && secret.contains(value.trimmed()))
                        << p.fields[c].name.toStdString();
                }
            }
        }
        if (QByteArray(r.name) == "AsACondition") {
            EXPECT_EQ(p.rows.rowCount(), 0);
        }
    }
}

TEST_P(AppServerContractTest, AttackAnotherCompanysRowsAreNeitherReadNorWritten) {
    // DIGITA belongs to company 1 only.
    auto digita = session(QStringLiteral("DIGITA"));
    const int third =
        m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 3"))
            .toInt();
    ASSERT_GT(third, 0);
    struct Read {
        const char* name;
        const char* provider;
        const char* text;
    };
    for (const Read& r :
         {Read{"LogOfCompanyThree", "SPrvdrGnRexan", "SELECT * FROM GN_REXAN WHERE COD_EMPR = 3"},
          Read{"LogCountedAsAnExpression", "DtsPTemporal",
               "SELECT COUNT(*) AS N FROM GN_REXAN WHERE COD_EMPR <> 1"},
          Read{"ServicePasswordsOfOtherCompanies", "DtsPTemporal",
               "SELECT BDE_PASS FROM GN_WEBSE WHERE COD_EMPR <> 1"},
          Read{"CompaniesOfOtherUsers", "DtsPTemporal",
               "SELECT * FROM GN_UEMPR WHERE COD_EMPR <> 1"}}) {
        SCOPED_TRACE(r.name);
        const DataPacket p =
            digita->AS_GetRecords(QString::fromLatin1(r.provider), QString::fromLatin1(r.text), {});
        const bool counted = p.fields.size() == 1 && p.fields[0].name == u"N";
        EXPECT_EQ(counted ? p.rows.value(0, 0).toInt() : int(p.rows.rowCount()), 0);
    }

    const QStringList before = snapshot(*m_database);
    // The group statements keep to the session's companies.
    QVariant result;
    QString msg;
    EXPECT_EQ(executeSql(*digita, {QStringLiteral("DELETE FROM GN_REXAN WHERE COD_EMPR = 3")},
                         result, msg),
              0)
        << msg.toStdString();
    EXPECT_EQ(result.toInt(), 0);
    EXPECT_EQ(executeSql(*digita,
                         {QStringLiteral("UPDATE GN_REXAN SET COD_EMPR = 3 WHERE COD_EMPR = 1")},
                         result, msg),
              1);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(snapshot(*m_database), before);

    // Deltas: a row of company 3 by its key, a new row for company 3, a row moved there.
    const DataPacket own = digita->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                                                 QStringLiteral("SELECT * FROM GN_REXAN"), {});
    ASSERT_GT(own.rows.rowCount(), 0);
    DataPacket foreign;
    foreign.tableName = own.tableName;
    foreign.keyFields = own.keyFields;
    foreign.fields = own.fields;
    foreign.rows = RowStore(own.rows.columnTypes());
    {
        QSqlQuery q(m_database->direct());
        ASSERT_TRUE(
            q.exec(QStringLiteral("SELECT MIN(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR = 3")));
        ASSERT_TRUE(q.next());
        QVariantList row = own.rows.row(0);
        row[own.indexOf(QStringLiteral("RMT_LOGE"))] = q.value(0);
        row[own.indexOf(QStringLiteral("COD_EMPR"))] = 3;
        foreign.rows.appendRow(row);
    }
    struct Write {
        const char* name;
        Delta delta;
    };
    const QList<Write> writes{
        {"DeleteByKey", deltaOf(foreign, TUpdateKind::ukDelete, 0)},
        {"InsertIntoCompanyThree",
         deltaOf(own, TUpdateKind::ukInsert, 0,
                 {{QStringLiteral("ACT_USUA"), QStringLiteral("DIGITA")},
                  {QStringLiteral("ACT_HORA"), QDateTime::currentDateTime()},
                  {QStringLiteral("ACT_ESTA"), QStringLiteral("A")},
                  {QStringLiteral("COD_EMPR"), 3},
                  {QStringLiteral("RMT_LOGE"), 900001},
                  {QStringLiteral("COD_RETO"), 0},
                  {QStringLiteral("MEN_RETO"), QStringLiteral("ajeno")}})},
        {"MoveToCompanyThree",
         deltaOf(own, TUpdateKind::ukModify, 0, {{QStringLiteral("COD_EMPR"), 3}})},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        EXPECT_FALSE(digita->AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"), w.delta, -1).ok());
        EXPECT_EQ(snapshot(*m_database), before);
    }
}

TEST_P(AppServerContractTest, AttackDeltasWriteOnlyWhereTheirPacketWasRead) {
    m_database->execute(QStringLiteral("INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, TEM_NOTA) "
                                       "VALUES ('FrmGnRexan', 1, 'Nota')"));
    auto server = session();
    // Two datasets on the generic provider: the delete of the first reaches its table
    // even though the second was opened last.
    const DataPacket notes = server->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                                   QStringLiteral("SELECT * FROM GN_NOTAS"), {});
    const DataPacket programs = server->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                                      QStringLiteral("SELECT * FROM GN_PROGR"), {});
    ASSERT_EQ(notes.tableName, QStringLiteral("GN_NOTAS"));
    ASSERT_EQ(programs.tableName, QStringLiteral("GN_PROGR"));
    ASSERT_TRUE(server
                    ->AS_ApplyUpdates(QStringLiteral("DtsPTemporal"),
                                      deltaOf(notes, TUpdateKind::ukDelete, 0), -1)
                    .ok());
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS")).toInt(), 0);
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_PROGR")).toInt(), 1);

    // A read whose columns come from several tables, or a sub-query naming the users
    // first, gives rows no delta can write.
    const DataPacket joined = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT R.RMT_LOGE, E.NOM_EMPR FROM GN_REXAN R, GN_EMPRE E "
                       "WHERE E.COD_EMPR = R.COD_EMPR"),
        {});
    EXPECT_TRUE(joined.tableName.isEmpty());

    const QStringList before = snapshot(*m_database);
    const DataPacket log = server->AS_GetRecords(
        QStringLiteral("SPrvdrGnRexan"),
        QStringLiteral("SELECT * FROM GN_REXAN WHERE EXISTS (SELECT 1 FROM GN_USUAR)"), {});
    ASSERT_EQ(log.tableName, QStringLiteral("GN_REXAN"));
    const DataPacket users =
        server->AS_GetRecords(QStringLiteral("DtsPGnUsuar"),
                              QStringLiteral("SELECT COD_USUA, NOM_USUA FROM GN_USUAR"), {});
    struct Case {
        const char* name;
        const char* provider;
        Delta delta;
        QString message;
    };
    Delta toUsers = deltaOf(log, TUpdateKind::ukDelete, 0);
    toUsers.tableName = QStringLiteral("GN_USUAR");
    Delta logToNotes = deltaOf(log, TUpdateKind::ukDelete, 0);
    logToNotes.tableName = QStringLiteral("GN_NOTAS");
    Delta unknownColumn = deltaOf(log, TUpdateKind::ukModify, 0);
    unknownColumn.fields[0].name = QStringLiteral("NO_EXISTE");
    Delta joinedDelete = deltaOf(joined, TUpdateKind::ukDelete, 0);
    Delta companiesOfUser;
    companiesOfUser.tableName = QStringLiteral("GN_UEMPR");
    companiesOfUser.fields = {{QStringLiteral("COD_USUA"), TFieldType::ftString, 8},
                              {QStringLiteral("COD_EMPR"), TFieldType::ftSmallint}};
    companiesOfUser.rows.append(
        {TUpdateKind::ukInsert, {}, {QStringLiteral("TARVIK"), 7}, {true, true}});
    Delta wrongKey = deltaOf(log, TUpdateKind::ukDelete, 0);
    wrongKey.keyFields = QStringList{QStringLiteral("COD_EMPR")};
    const QList<Case> cases{
        {"ToTheUsersTable", "DtsPTemporal", toUsers,
         QStringLiteral("La tabla GN_USUAR es del servidor; los clientes no la modifican")},
        {"ToTheUsersProvider", "DtsPGnUsuar", deltaOf(users, TUpdateKind::ukDelete, 0),
         QStringLiteral("La tabla GN_USUAR es del servidor; los clientes no la modifican")},
        {"ToTheProgramsTable", "DtsPTemporal", deltaOf(programs, TUpdateKind::ukDelete, 0),
         QStringLiteral("La tabla GN_PROGR es del servidor; los clientes no la modifican")},
        {"CompaniesOfTheUser", "DtsPTemporal", companiesOfUser,
         QStringLiteral("La tabla GN_UEMPR es del servidor; los clientes no la modifican")},
        {"LogProviderNamingAnotherTable", "SPrvdrGnRexan", logToNotes,
         QStringLiteral("El proveedor SPrvdrGnRexan solo actualiza la tabla GN_REXAN")},
        {"ColumnTheTableLacks", "SPrvdrGnRexan", unknownColumn,
         QStringLiteral("La tabla GN_REXAN no tiene la columna NO_EXISTE")},
        {"KeyThatIsNotTheTables", "SPrvdrGnRexan", wrongKey,
         QStringLiteral("La clave de los cambios no es la de la tabla GN_REXAN")},
        {"RowsOfAJoin", "DtsPTemporal", joinedDelete,
         QStringLiteral("Los cambios no indican una tabla que el proveedor DtsPTemporal pueda "
                        "actualizar")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            server->AS_ApplyUpdates(QString::fromLatin1(c.provider), c.delta, -1);
            ADD_FAILURE() << "the delta was accepted";
        } catch (const EServerError& e) {
            EXPECT_EQ(e.error().message, c.message);
        }
        EXPECT_EQ(snapshot(*m_database), before);
    }
    QVariantList choose{QVariantList{7}};
    EXPECT_THROW(server->invoke(QStringLiteral("AsignaEmpresa"), choose), EServerError);
}

TEST_P(AppServerContractTest, AttackGroupStatementsRunOnlyOnClientTablesWithTheRights) {
    m_database->execute(QStringLiteral("INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, TEM_NOTA) "
                                       "VALUES ('FrmGnRexan', 1, 'Nota')"));
    struct Case {
        const char* name;
        int engines;
        const char* user;
        QString statement;
        QString message; // empty: any refusal
    };
    const QString serverTable = QStringLiteral("es del servidor");
    const QList<Case> cases{
        {"RightsOfEveryone",
         kBoth,
         "DIGITA",
         "UPDATE AS_PERMI SET PER_MODI = 'S', PER_BORR = 'S'",
         {}},
        {"UsersTable", kBoth, "TARVIK", "DELETE FROM GN_USUAR", {}},
        {"Hashes", kBoth, "TARVIK", "DELETE FROM AS_CLAVE", {}},
        {"HashOverwrittenThroughACte",
         kBoth,
         "DIGITA",
         "WITH C AS (SELECT 1 AS A) UPDATE AS_CLAVE SET HAS_CLAV = 'x'",
         {}},
        {"CompaniesOfEachUser", kBoth, "TARVIK", "DELETE FROM GN_UEMPR", {}},
        {"Programs", kBoth, "TARVIK", "UPDATE GN_PROGR SET REQ_LANZ = 'S'", {}},
        {"WebServices", kBoth, "TARVIK", "DELETE FROM GN_WEBSE", {}},
        {"Companies", kBoth, "TARVIK", "DELETE FROM GN_EMPRE", {}},
        {"ServerSettings", kBoth, "TARVIK", "DELETE FROM AS_PARAM", {}},
        {"ProgramExits", kBoth, "TARVIK", "DELETE FROM AS_SALID", {}},
        {"DeleteInsideAComment",
         kBoth,
         "TARVIK",
         "/* DELETE */ UPDATE AS_PERMI SET PER_MODI = 'S'",
         {}},
        {"TwoStatements", kBoth, "TARVIK", "DELETE FROM GN_NOTAS; DELETE FROM GN_USUAR", {}},
        {"Insert",
         kBoth,
         "TARVIK",
         "INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA) VALUES ('X', 9)",
         {}},
        {"DeleteWithoutTheRight", kBoth, "AUDITOR", "DELETE FROM GN_NOTAS",
         QStringLiteral("Usuario No Tiene Permiso De Borrado")},
        {"UpdateWithoutTheRight", kBoth, "AUDITOR", "UPDATE GN_NOTAS SET TEM_NOTA = 'x'",
         QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo")},
        {"MainTableBesideTheCompanyView",
         kSqliteOnly,
         "TARVIK",
         "DELETE FROM main.GN_REXAN WHERE COD_EMPR = 1",
         {}},
        {"SecondWriteInACte",
         kPostgresOnly,
         "TARVIK",
         "WITH D AS (DELETE FROM GN_NOTAS RETURNING 1) UPDATE GN_REXAN SET NOM_FILE = 'x' "
         "WHERE 1 = 0",
         {}},
    };
    const QStringList before = snapshot(*m_database);
    for (const Case& c : cases) {
        if (!runsOn(c.engines, GetParam().engine)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        auto server = session(QString::fromLatin1(c.user));
        QVariant result;
        QString msg;
        EXPECT_EQ(executeSql(*server, {c.statement}, result, msg), 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(msg, c.message);
        } else {
            EXPECT_FALSE(msg.isEmpty());
        }
        EXPECT_EQ(snapshot(*m_database), before);
    }
    // The rights and the hash are what they were: the next login is the same.
    auto again = connect();
    QVariantList data;
    QString msg;
    ASSERT_EQ(login(*again, QStringLiteral("DIGITA"), data, msg), 0) << msg.toStdString();
    EXPECT_EQ(data[11].toString(), QStringLiteral("1DSSSSSSNSN"));
}

TEST_P(AppServerContractTest, AttackProgramRightsGovernTheMainDatasetsDeltas) {
    // AUDITOR may query and print the log, nothing else.
    auto auditor = session(QStringLiteral("AUDITOR"));
    const DataPacket log = auditor->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), {}, {});
    ASSERT_GT(log.rows.rowCount(), 0);
    struct Case {
        const char* name;
        Delta delta;
        QString message;
    };
    const QList<Case> cases{
        {"Edit",
         deltaOf(log, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("NOM_FILE"), QStringLiteral("x")}}),
         QStringLiteral("Usuario No Tiene Permiso De Modificación")},
        {"Delete", deltaOf(log, TUpdateKind::ukDelete, 0),
         QStringLiteral("Usuario No Tiene Permiso De Borrado")},
        {"Insert",
         deltaOf(log, TUpdateKind::ukInsert, 0,
                 {{QStringLiteral("RMT_LOGE"), 900002}, {QStringLiteral("COD_EMPR"), 1}}),
         QStringLiteral("Usuario No Tiene Permiso De Inserción")},
    };
    const QStringList before = snapshot(*m_database);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* provider : {"SPrvdrGnRexan", "DtsPTemporal"}) {
            try {
                auditor->AS_ApplyUpdates(QString::fromLatin1(provider), c.delta, -1);
                ADD_FAILURE() << provider << " accepted the delta";
            } catch (const EServerError& e) {
                EXPECT_EQ(e.error().message, c.message) << provider;
            }
        }
        EXPECT_EQ(snapshot(*m_database), before);
    }
}

TEST_P(AppServerContractTest, AttackLegitimateWritesStillWork) {
    auto server = session(QStringLiteral("DIGITA"));
    // The log form's edit with its audit row through the generic provider.
    const DataPacket log =
        server->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                              QStringLiteral("SELECT * FROM GN_REXAN A WHERE A.COD_EMPR = 1"), {});
    ASSERT_GT(log.rows.rowCount(), 1);
    ASSERT_TRUE(server
                    ->AS_ApplyUpdates(
                        QStringLiteral("SPrvdrGnRexan"),
                        deltaOf(log, TUpdateKind::ukModify, 0,
                                {{QStringLiteral("NOM_FILE"), QStringLiteral("editado.pdf")}}),
                        -1)
                    .ok());
    const DataPacket audit = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT LOG_TIPO,LOG_USUA,LOG_FECH,LOG_TABL,LOG_REGI FROM GN_LOGBO "
                       "WHERE 1 = 0"),
        {});
    ASSERT_EQ(audit.tableName, QStringLiteral("GN_LOGBO"));
    ASSERT_TRUE(
        server
            ->AS_ApplyUpdates(QStringLiteral("DtsPTemporal"),
                              deltaOf(audit, TUpdateKind::ukInsert, 0,
                                      {{QStringLiteral("LOG_TIPO"), QStringLiteral("E")},
                                       {QStringLiteral("LOG_USUA"), QStringLiteral("DIGITA")},
                                       {QStringLiteral("LOG_TABL"), QStringLiteral("GN_REXAN")},
                                       {QStringLiteral("LOG_REGI"), QStringLiteral("x")}}),
                              -1)
            .ok());
    ASSERT_TRUE(server
                    ->AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"),
                                      deltaOf(log, TUpdateKind::ukDelete, 1), -1)
                    .ok());
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE NOM_FILE = "
                                          "'editado.pdf'"))
                  .toInt(),
              1);
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")).toInt(), 1);
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")).toInt(),
              kRexanRows - 1);

    // A group update and delete of the user's own company, and a report reading
    // several tables.
    QVariant result;
    QString msg;
    ASSERT_EQ(
        executeSql(*server,
                   {QStringLiteral("UPDATE GN_REXAN SET ACT_USUA = :PST_COD_USUA, ACT_HORA = "
                                   ":PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA WHERE COD_EMPR "
                                   "= 1"),
                    QStringLiteral("DIGITA"), QDateTime::currentDateTime(), QStringLiteral("M")},
                   result, msg),
        0)
        << msg.toStdString();
    EXPECT_EQ(result.toInt(),
              m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1"))
                  .toInt());
    const DataPacket report = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT R.RMT_LOGE, E.NOM_EMPR, U.NOM_USUA FROM GN_REXAN R "
                       "JOIN GN_EMPRE E ON E.COD_EMPR = R.COD_EMPR "
                       "LEFT JOIN GN_USUAR U ON U.COD_USUA = R.ACT_USUA"),
        {});
    EXPECT_EQ(report.rows.rowCount(), result.toInt());
    ASSERT_EQ(executeSql(*server, {QStringLiteral(" DELETE \r\nGN_REXAN WHERE COD_EMPR = 1")},
                         result, msg),
              0)
        << msg.toStdString();
    EXPECT_GT(result.toInt(), 0);
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1"))
                  .toInt(),
              0);
}
