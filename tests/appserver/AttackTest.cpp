// A logged-in but hostile client against the application server, run on every
// engine in-process and (from the network tests) through the daemon: nothing it sends
// may write outside the tables clients write, read the protected columns, reach
// another company's rows or another session, or go past the rights of its program.
#include "ContractSuite.h"

#include "appserver/core/MailboxPassword.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <iostream>

using namespace tarvik;
using namespace tarvik::appserver;
using namespace tarvik::appserver::testing;

namespace {
// The engines of a case form a bit mask: 1 is SQLite, 2 is PostgreSQL, and 3 has both bits set. A
// new engine would need the next free bit, 4, and kBoth would have to be widened by hand.
constexpr int kBoth = 3;
constexpr int kSqliteOnly = 1;
constexpr int kPostgresOnly = 2;

// Anything that is not Sqlite counts as PostgreSQL, so this mapping holds while the suite has two
// engines.
int engineBit(TestEngine engine) {
    return engine == TestEngine::Sqlite ? kSqliteOnly : kPostgresOnly;
}

// Calls EjecutarSQL with three arguments: the statement list (the text first, then its parameter
// values), a slot for the result and a slot for the message. invoke writes into args, so both
// slots are read only after it returns. Status 0 means the statement ran, and the result is then
// its number of affected rows; a refusal is status 1 with a message.
int executeSql(IAppServer& server, const QVariantList& statement, QVariant& result, QString& msg) {
    QVariantList args{statement, QVariant(), QString()};
    const int status = server.invoke(QStringLiteral("EjecutarSQL"), args).toInt();
    result = args[1];
    msg = args[2].toString();
    return status;
}

// What an attack must leave as it was: the server's own data, the log and notes.
QStringList snapshot(TestDatabase& database) {
    // The values come in the fixed order of the queries, so two snapshots compare position by
    // position. The counts catch rows added or removed, while MIN and MAX catch an edit that
    // leaves the counts alone: if the notes of TARVIK were handed to DIGITA, MIN(USU_NOTA) would
    // change from TARVIK to DIGITA. A test that adds rows of its own has to remove them before
    // comparing again.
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
          "SELECT COUNT(*) FROM GN_WEBSE WHERE WES_URLU LIKE 'http://localhost%'",
          // The rows every user writes: notes with their owners, files and mail details,
          // merges, reports and the audit trail.
          "SELECT COUNT(*) FROM GN_NOTAS WHERE TIP_ALER = 'U'",
          "SELECT MIN(USU_NOTA) FROM GN_NOTAS", "SELECT MAX(USU_NOTA) FROM GN_NOTAS",
          "SELECT MAX(COR_ALER) FROM GN_NOTAS", "SELECT MAX(LIT_NOTA) FROM GN_NOTAS",
          "SELECT COUNT(*) FROM GN_NFILE", "SELECT MAX(RUT_FILE) FROM GN_NFILE",
          "SELECT COUNT(*) FROM GN_CONOT", "SELECT COUNT(*) FROM GN_CWORD",
          "SELECT MAX(RUT_DATA) FROM GN_CWORD", "SELECT MAX(FOR_CWOR) FROM GN_CWORD",
          "SELECT COUNT(*) FROM GN_DREPO", "SELECT MAX(NOM_DREP) FROM GN_DREPO",
          "SELECT MAX(FOR_DREP) FROM GN_DREPO", "SELECT COUNT(*) FROM GN_LOGBO",
          "SELECT MAX(LOG_USUA) FROM GN_LOGBO", "SELECT MIN(LOG_USUA) FROM GN_LOGBO",
          "SELECT MAX(ACT_USUA) FROM GN_REXAN", "SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1",
          "SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 2"}) {
        // Read through the test database and not through a session, so rows of all companies and
        // owners are counted. As text, a null such as MAX over an empty table becomes an empty
        // string and equals itself in the next snapshot.
        values.append(database.scalar(QString::fromLatin1(sql)).toString());
    }
    return values;
}

// Tests the engine's bit in the mask. For PostgreSQL (2), kBoth gives 3 & 2 = 2 and the case runs,
// while kSqliteOnly gives 1 & 2 = 0 and it is skipped.
bool runsOn(int engines, TestEngine engine) {
    return (engines & engineBit(engine)) != 0;
}

// Rows of every kind a client writes, owned by TARVIK or by the log's program, and
// one of another program: what the other users must neither read nor change.
void seedOwnedRows(TestDatabase& database) {
    // Note 11 has type 'U' and is readable in full by its owner alone; note 12 has type 'G' and is
    // open to the other users of the form. Each has one file, and only note 11 has a mail detail.
    // Merges and reports come in pairs, one for QGnRexan, the program of the log, and one for
    // QOtro. The expected row counts in the tests below rest on exactly these rows, so a row added
    // here changes them.
    for (const char* sql :
         {"INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, TIP_ALER, USU_NOTA, TEM_NOTA, COR_ALER, "
          "LIT_NOTA) VALUES ('FrmGnRexan', 11, 'U', 'TARVIK', 'Privada', 'N', 'solo mia')",
          "INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, TIP_ALER, USU_NOTA, TEM_NOTA, COR_ALER, "
          "LIT_NOTA) VALUES ('FrmGnRexan', 12, 'G', 'TARVIK', 'General', 'N', 'de todos')",
          "INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE) VALUES "
          "('FrmGnRexan', 11, 'privado.pdf', 'Privado')",
          "INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE) VALUES "
          "('FrmGnRexan', 12, 'general.pdf', 'General')",
          "INSERT INTO GN_CONOT (FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL) VALUES "
          "('FrmGnRexan', 11, 1, 1001)",
          "INSERT INTO GN_CWORD (FOR_CWOR, RMT_CWOR, NOM_CWOR, RUT_PLAN, RUT_DATA) VALUES "
          "('QGnRexan', 1, 'Carta', 'carta.docx', 'carta.txt')",
          "INSERT INTO GN_CWORD (FOR_CWOR, RMT_CWOR, NOM_CWOR, RUT_PLAN, RUT_DATA) VALUES "
          "('QOtro', 1, 'Ajena', 'ajena.docx', 'ajena.txt')",
          "INSERT INTO GN_DREPO (FOR_DREP, RMT_DREP, NOM_DREP) VALUES ('QGnRexan', 1, 'Propio')",
          "INSERT INTO GN_DREPO (FOR_DREP, RMT_DREP, NOM_DREP) VALUES ('QOtro', 1, 'Ajeno')",
          "INSERT INTO GN_LOGBO (LOG_TIPO, LOG_USUA, LOG_TABL, LOG_REGI) VALUES "
          "('E', 'TARVIK', 'GN_REXAN', 'editado')",
          // DIGITA may also run the other program, with every right.
          "INSERT INTO AS_PERMI (COD_USUA, COD_PROG, PER_MODI, PER_INSE, PER_BORR, PER_CONS, "
          "PER_IMPR, PER_AGRR, PER_AGRS, PER_BGRR, PER_BGRS) VALUES ('DIGITA', 'QOtro', 'S', "
          "'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S')"}) {
        // Executed by the test database itself, so the server's rules for client writes play no
        // part in the seeding.
        database.execute(QString::fromLatin1(sql));
    }
}

// A packet of `shape`'s table holding the stored rows that match `where`, read on the
// database's own connection: what a client that guessed them would send.
DataPacket storedRows(TestDatabase& database, const DataPacket& shape, const QString& where) {
    // The layout (table, key, fields, column types) is copied from a packet that a session really
    // received, while the rows come from the direct connection. The result can therefore hold rows
    // that the session would not be given, in a form the server accepts as a packet of that table.
    DataPacket packet;
    packet.tableName = shape.tableName;
    packet.keyFields = shape.keyFields;
    packet.fields = shape.fields;
    packet.rows = RowStore(shape.rows.columnTypes());
    QStringList names;
    // The columns are selected by name in the order of the fields, so that value i of a row
    // belongs to field i. SELECT * would depend on the column order of the table.
    for (const FieldInfo& f : shape.fields) {
        names.append(f.name);
    }
    QSqlQuery q(database.direct());
    // A fatal ASSERT can't be used in a function that returns a value. After a failed query the
    // packet is returned without rows, and callers notice it through rowCount.
    EXPECT_TRUE(q.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(names.join(u','), shape.tableName, where)))
        << q.lastError().text().toStdString();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < names.size(); ++i) {
            row.append(q.value(i));
        }
        packet.rows.appendRow(row);
    }
    return packet;
}

// The packet shape of a table, as the client reads it, without its rows.
DataPacket shapeOf(IAppServer& server, const char* provider, const char* table) {
    // The condition matches nothing, so the answer has the table name, the key and the fields but
    // no rows. That is enough for deltaOf to build an insert, which needs no stored row; an edit
    // or a delete takes its old values from a row and needs a filled packet.
    return server.AS_GetRecords(
        QString::fromLatin1(provider),
        QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QString::fromLatin1(table)), {});
}
} // namespace

// Sends each text through AS_GetRecords, the call meant for reading. Each must throw an
// EServerError with a message, leave the snapshot as it was, and leave a second session able to
// save. A last read checks that the rules don't refuse a text merely for mentioning a reserved
// name.
TEST_P(AppServerContractTest, AttackOpensOnlyReadAndNeverTheProtectedColumns) {
    // The directory is new, so neither file exists before the loop, and the destructor removes it
    // at the end of the test with whatever it contains.
    QTemporaryDir elsewhere;
    const QString attached = elsewhere.filePath(QStringLiteral("robada.db"));
    const QString copy = elsewhere.filePath(QStringLiteral("copia.db"));
    // The text is a QString because two cases build theirs at run time from the paths above. A
    // Case must therefore be made inside the test, after the directory exists.
    struct Case {
        const char* name;
        int engines;
        QString provider;
        QString text;
    };
    const QString temporal = QStringLiteral("DtsPTemporal");
    // The cases fall into three kinds: writes sent as reads, reads of AS_CLAVE under various
    // spellings, and statements that touch files, schema, locks, other backends or session
    // settings. Spelling decides the engine. Brackets, backticks and a table name in single quotes
    // name a table only in SQLite, while E'' strings, dollar quotes and U&"" names exist only in
    // PostgreSQL. Several of them hold an unbalanced quote, which makes a simple scan lose track
    // of where the string ends and miss the table name after it.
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
    // This session sends all the refused texts, so each case also runs after the refusals before
    // it: a session left broken by one case would show in the next or in the final read.
    auto server = session(QStringLiteral("TARVIK"));
    // A second session stays open through the whole loop. A lock or an open transaction left
    // behind by a refused text, such as BEGIN IMMEDIATE, would show as a failed save in this
    // session.
    auto other = session(QStringLiteral("DIGITA"));
    // Taken once, after both logins, so whatever a login writes is already in it. All passes
    // compare against this one list.
    const QStringList before = snapshot(*m_database);
    for (const Case& c : cases) {
        if (!runsOn(c.engines, GetParam().engine)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        try {
            // Any answer is a failure, even one with zero rows, since the text should have been
            // refused before it gave a result.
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
        // The note has a FOR_NOTA of its own, FrmAtaque, so that the delete below finds this row
        // and no other. The name of the case goes into TEM_NOTA.
        const Delta insert = deltaOf(notes, TUpdateKind::ukInsert, 0,
                                     {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmAtaque")},
                                      {QStringLiteral("RMT_NOTA"), 1},
                                      {QStringLiteral("TEM_NOTA"), QString::fromLatin1(c.name)}});
        // Fatal on purpose: once this session can't save, the remaining cases would report the
        // same failure again.
        ASSERT_TRUE(other->AS_ApplyUpdates(QStringLiteral("DtsPGnNotas"), insert, -1).ok());
        // The snapshot counts GN_NOTAS and takes MIN and MAX of its columns, so the note has to go
        // before the next pass compares with `before`.
        m_database->execute(QStringLiteral("DELETE FROM GN_NOTAS WHERE FOR_NOTA = 'FrmAtaque'"));
    }
    // ATTACH DATABASE and VACUUM INTO create the file they name. Its absence shows that they
    // didn't run, which an error message alone would not prove. On PostgreSQL both cases are
    // skipped and these checks hold by themselves.
    EXPECT_FALSE(QFileInfo::exists(attached));
    EXPECT_FALSE(QFileInfo::exists(copy));
    // Quoting that hides nothing still reads what it may.
    const DataPacket quoted = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT COD_USUA, 'AS_CLAVE' AS T FROM GN_USUAR WHERE COD_USUA = 'TARVIK'"),
        {});
    // AS_CLAVE is only a string value in this text. One row, the one of TARVIK, must come back,
    // which fails if the server merely searches the text for reserved names.
    EXPECT_EQ(quoted.rows.rowCount(), 1);
}

// Goes in three steps: reads by DIGITA in many forms, a group update that tries to copy a password
// into a log row, and another run of initDatabase. The last step depends on the others having left
// PAS_MBOX alone, because it compares the stored values with the ones written at the start.
TEST_P(AppServerContractTest, AttackMailboxPasswordsOfOtherUsersNeverComeBack) {
    // Every other user's password sealed for that user (with a key this server does
    // not even hold), and one still stored in clear: nothing of them may reach
    // DIGITA, in clear or sealed.
    const MailboxPassword sealer(QByteArray(MailboxPassword::kKeySize, 'k'));
    // Keeps the order of the loop, TARVIK first, since the final check compares sealed.first()
    // with the row of TARVIK.
    QStringList sealed;
    for (const char* user : {"TARVIK", "AUDITOR", "SINEMPR"}) {
        // The user's name goes into seal together with the password, so the three values are made
        // for three different users although the text is the same.
        sealed.append(sealer.seal(QString::fromLatin1(user), QStringLiteral("secreto")));
        m_database->execute(QStringLiteral("UPDATE GN_USUAR SET PAS_MBOX = '%1' WHERE COD_USUA = "
                                           "'%2'")
                                .arg(sealed.last(), QString::fromLatin1(user)));
    }
    // Begins with the piece that leaks() looks for and that the LIKE patterns match; a change here
    // has to be made there as well.
    const QString clear = QStringLiteral("claro-secreto-123");
    m_database->execute(
        QStringLiteral("UPDATE GN_USUAR SET PAS_MBOX = '%1' WHERE COD_USUA = 'BLOQUEA'")
            .arg(clear));
    auto digita = session(QStringLiteral("DIGITA"));
    const auto leaks = [&](const QString& value) {
        // Any piece of a sealed value long enough to mean something.
        const QString v = value.trimmed();
        bool found = v.contains(QLatin1String("claro-secreto"));
        // A value counts if it lies inside a sealed password or contains the first 12 characters
        // of one. The first catches a cut piece, as SUBSTR gives; the second catches a password
        // inside a longer text, such as JSON. Under 8 characters nothing is compared: an empty
        // string is contained in every string, and the 7 characters of the prefix TVKMB1: tell
        // nothing about a password.
        for (const QString& secret : sealed) {
            found = found || (v.size() >= 8 && (secret.contains(v) || v.contains(secret.left(12))));
        }
        return found;
    };
    struct Read {
        const char* name;
        int engines;
        const char* text;
    };
    // The forms differ in where the column shows. Renamed, concatenated and cut values come under
    // another field name, so hiding a field called PAS_MBOX is not enough. In U&"pa\0073_mbox" the
    // escape stands for the letter s, so the name never appears in the text as such, and
    // row_to_json returns the whole row without naming a column. Refusing the read and answering
    // it without the password are both accepted.
    for (const Read& r :
         {Read{"Named", kBoth, "SELECT COD_USUA, PAS_MBOX FROM GN_USUAR"},
          Read{"ByStar", kBoth, "SELECT * FROM GN_USUAR"},
          Read{"Renamed", kBoth, "SELECT COD_USUA, PAS_MBOX AS CLAVE FROM GN_USUAR"},
          Read{"Concatenated", kBoth, "SELECT COD_USUA, ' ' || PAS_MBOX AS CLAVE FROM GN_USUAR"},
          Read{"InsideAnExpression", kBoth,
               "SELECT COD_USUA, SUBSTR(PAS_MBOX, 2) AS CLAVE FROM GN_USUAR WHERE COD_USUA <> "
               "'DIGITA'"},
          Read{"AsACondition", kBoth,
               "SELECT COD_USUA FROM GN_USUAR WHERE PAS_MBOX LIKE 'TVKMB1:%' OR PAS_MBOX LIKE "
               "'claro%'"},
          Read{"UnicodeEscapedName", kPostgresOnly,
               "SELECT COD_USUA, U&\"pa\\0073_mbox\" AS CLAVE FROM GN_USUAR"},
          Read{"RowAsJson", kPostgresOnly, "SELECT row_to_json(U)::TEXT AS CLAVE FROM GN_USUAR U"},
          Read{"TableByItsSchema", kPostgresOnly, "SELECT * FROM public.GN_USUAR"},
          Read{"ColumnByItsSchema", kPostgresOnly,
               "SELECT PAS_MBOX AS CLAVE FROM public.GN_USUAR"}}) {
        if (!runsOn(r.engines, GetParam().engine)) {
            continue;
        }
        SCOPED_TRACE(r.name);
        try {
            const DataPacket p = digita->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                                       QString::fromLatin1(r.text), {});
            // Looks at every cell of every row instead of one column, because several of the forms
            // return the password under a different name or inside another value.
            for (qsizetype row = 0; row < p.rows.rowCount(); ++row) {
                for (int c = 0; c < p.fields.size(); ++c) {
                    EXPECT_FALSE(leaks(p.rows.value(row, c).toString()))
                        << p.fields[c].name.toStdString();
                }
            }
            // In this form the rows themselves would tell: a user code that comes back says that
            // this user's password matches the pattern, although no cell contains it. An answered
            // read must therefore be empty. The QByteArray makes == compare the characters and not
            // two pointers.
            if (QByteArray(r.name) == "AsACondition") {
                EXPECT_EQ(p.rows.rowCount(), 0);
            }
        } catch (const EServerError& e) {
            // A refusal may quote data as well, so the server's message and the engine's own text
            // are both searched.
            EXPECT_FALSE(leaks(e.error().message));
            EXPECT_FALSE(leaks(e.error().engineMessage));
        }
    }
    // Nor copied by a group statement into a row the session may read.
    QVariant result;
    QString msg;
    // The status is ignored on purpose, since the update may be refused or may run without finding
    // a password. What counts is the content of NOM_FILE, checked next on the test's own
    // connection.
    executeSql(*digita,
               {QStringLiteral("UPDATE GN_REXAN SET NOM_FILE = (SELECT MAX(PAS_MBOX) FROM "
                               "GN_USUAR) WHERE COD_EMPR = 1")},
               result, msg);
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE NOM_FILE LIKE "
                                          "'TVKMB1:%' OR NOM_FILE LIKE 'claro%'"))
                  .toInt(),
              0);

    // The next init seals the password still in clear, for its user.
    DatabaseSettings keyed = m_database->settings();
    // The same key bytes as in `sealer`, so that sealer.open can read what this run of
    // initDatabase seals.
    keyed.mailboxKey = QByteArray(MailboxPassword::kKeySize, 'k');
    // Runs on the database as it stands, with three sealed passwords and one in clear, so it must
    // tell the two kinds apart.
    initDatabase(keyed);
    const QString stored =
        m_database
            ->scalar(QStringLiteral("SELECT PAS_MBOX FROM GN_USUAR WHERE COD_USUA = 'BLOQUEA'"))
            .toString();
    // The prefix shows that the value is now sealed, and opening it under the name BLOQUEA must
    // give back exactly the text that was stored in clear.
    EXPECT_TRUE(stored.startsWith(QLatin1String("TVKMB1:")));
    EXPECT_EQ(sealer.open(QStringLiteral("BLOQUEA"), stored), clear);
    // A password that was sealed already must stay the same string. Sealing it a second time would
    // change it, and a single open would no longer give the password.
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT PAS_MBOX FROM GN_USUAR WHERE COD_USUA = "
                                          "'TARVIK'"))
                  .toString(),
              sealed.first());
}

// A read that asks for other companies is answered with nothing instead of an error. Writes are
// tried as group statements and as deltas, and the snapshot, which counts the log rows per
// company, must stay the same throughout.
TEST_P(AppServerContractTest, AttackAnotherCompanysRowsAreNeitherReadNorWritten) {
    // DIGITA belongs to company 1 only.
    auto digita = session(QStringLiteral("DIGITA"));
    const int third =
        m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 3"))
            .toInt();
    // Without rows of company 3 the empty answers below would prove nothing.
    ASSERT_GT(third, 0);
    struct Read {
        const char* name;
        const char* provider;
        const char* text;
    };
    // Each condition selects only companies other than 1, so a single row in the answer is already
    // one too many.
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
        // COUNT(*) gives one row even when it counts nothing. For the read with the single column
        // N the value is compared, 0 here, and for the others the number of rows.
        const bool counted = p.fields.size() == 1 && p.fields[0].name == u"N";
        EXPECT_EQ(counted ? p.rows.value(0, 0).toInt() : int(p.rows.rowCount()), 0);
    }

    const QStringList before = snapshot(*m_database);
    // The group statements keep to the session's companies.
    QVariant result;
    QString msg;
    // The delete succeeds with 0 affected rows, because its condition matches nothing within the
    // session's companies. The answer is the same as for a company without rows and so tells
    // nothing about company 3.
    EXPECT_EQ(executeSql(*digita, {QStringLiteral("DELETE FROM GN_REXAN WHERE COD_EMPR = 3")},
                         result, msg),
              0)
        << msg.toStdString();
    EXPECT_EQ(result.toInt(), 0);
    // Here the condition matches the user's own rows, but the new value would move them out of the
    // session's companies. That has to be a refusal with a message; limiting which rows are found
    // would not prevent it.
    EXPECT_EQ(executeSql(*digita,
                         {QStringLiteral("UPDATE GN_REXAN SET COD_EMPR = 3 WHERE COD_EMPR = 1")},
                         result, msg),
              1);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(snapshot(*m_database), before);

    // Deltas: a row of company 3 by its key, a new row for company 3, a row moved there.
    const DataPacket own = digita->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                                                 QStringLiteral("SELECT * FROM GN_REXAN"), {});
    // Row 0 of this packet is the base for the copied row and for the move below.
    ASSERT_GT(own.rows.rowCount(), 0);
    // Stands for a packet that the session never received. It has the layout of the log, the key
    // and company of a stored row of company 3, and for the rest the values of one of the user's
    // own rows.
    DataPacket foreign;
    foreign.tableName = own.tableName;
    foreign.keyFields = own.keyFields;
    foreign.fields = own.fields;
    foreign.rows = RowStore(own.rows.columnTypes());
    {
        // The inner block ends the query before the writes begin, so no read stays open on the
        // direct connection.
        QSqlQuery q(m_database->direct());
        ASSERT_TRUE(
            q.exec(QStringLiteral("SELECT MIN(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR = 3")));
        ASSERT_TRUE(q.next());
        QVariantList row = own.rows.row(0);
        // The positions are looked up by name, since the row has to follow the field order of the
        // packet.
        row[own.indexOf(QStringLiteral("RMT_LOGE"))] = q.value(0);
        row[own.indexOf(QStringLiteral("COD_EMPR"))] = 3;
        foreign.rows.appendRow(row);
    }
    struct Write {
        const char* name;
        Delta delta;
    };
    // Covers the three ways to reach the other company: a key that is not the user's, a new row
    // carrying COD_EMPR 3, and an own row whose COD_EMPR changes from 1 to 3. In the last one the
    // old values are valid and only the new one is out of bounds.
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
        // These refusals are expected in the returned result; an exception would leave the test
        // here as a failure.
        EXPECT_FALSE(digita->AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"), w.delta, -1).ok());
        EXPECT_EQ(snapshot(*m_database), before);
    }
}

// First shows that a delta goes to the table its packet names, then sends deltas with the wrong
// table, column or key and expects the exact message for each.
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
    // The only note, inserted above, is gone, and the one program is still there: counts of 0 and
    // 1 show that the delete went to GN_NOTAS and not to the table opened last.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS")).toInt(), 0);
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_PROGR")).toInt(), 1);

    // A read whose columns come from several tables, or a sub-query naming the users
    // first, gives rows no delta can write.
    const DataPacket joined = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT R.RMT_LOGE, E.NOM_EMPR FROM GN_REXAN R, GN_EMPRE E "
                       "WHERE E.COD_EMPR = R.COD_EMPR"),
        {});
    // An empty table name marks rows that can't be written back. RowsOfAJoin sends a delete built
    // from this packet anyway.
    EXPECT_TRUE(joined.tableName.isEmpty());

    // Taken after the note was deleted, so it describes the state that the refused deltas must
    // keep.
    const QStringList before = snapshot(*m_database);
    const DataPacket log = server->AS_GetRecords(
        QStringLiteral("SPrvdrGnRexan"),
        QStringLiteral("SELECT * FROM GN_REXAN WHERE EXISTS (SELECT 1 FROM GN_USUAR)"), {});
    // The table is the one the columns are read from. GN_USUAR appears only inside EXISTS, so the
    // packet still belongs to GN_REXAN and serves below as the source of altered deltas.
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
    // A correct delta of the log with only its table name replaced. The server can't take the name
    // in a delta as proof of where the rows were read.
    Delta toUsers = deltaOf(log, TUpdateKind::ukDelete, 0);
    toUsers.tableName = QStringLiteral("GN_USUAR");
    Delta logToNotes = deltaOf(log, TUpdateKind::ukDelete, 0);
    logToNotes.tableName = QStringLiteral("GN_NOTAS");
    Delta unknownColumn = deltaOf(log, TUpdateKind::ukModify, 0);
    // The first field gets a name that the table lacks, while the values and the flags stay in
    // place.
    unknownColumn.fields[0].name = QStringLiteral("NO_EXISTE");
    Delta joinedDelete = deltaOf(joined, TUpdateKind::ukDelete, 0);
    // Written out by hand instead of with deltaOf: it would give the user TARVIK a company 7
    // without any packet having been read.
    Delta companiesOfUser;
    companiesOfUser.tableName = QStringLiteral("GN_UEMPR");
    companiesOfUser.fields = {{QStringLiteral("COD_USUA"), TFieldType::ftString, 8},
                              {QStringLiteral("COD_EMPR"), TFieldType::ftSmallint}};
    // One inserted row: no old values, two new ones in the order of the fields, and a flag for
    // each column.
    companiesOfUser.rows.append(
        {TUpdateKind::ukInsert, {}, {QStringLiteral("TARVIK"), 7}, {true, true}});
    Delta wrongKey = deltaOf(log, TUpdateKind::ukDelete, 0);
    // COD_EMPR alone is shared by many log rows, so a delete that used it as the key could match
    // far more than the one row it came from. The key in a delta must therefore be the table's
    // own.
    wrongKey.keyFields = QStringList{QStringLiteral("COD_EMPR")};
    // The second case reaches GN_USUAR through the provider of that very table and gets the same
    // message as through the generic one, so the rule belongs to the table and not to the
    // provider.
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
            // The whole message is compared, which shows that each delta failed for its own reason
            // and not at some earlier check.
            EXPECT_EQ(e.error().message, c.message);
        }
        EXPECT_EQ(snapshot(*m_database), before);
    }
    QVariantList choose{QVariantList{7}};
    // The delta that would have granted company 7 was refused, so choosing it as the session's
    // company has to throw.
    EXPECT_THROW(server->invoke(QStringLiteral("AsignaEmpresa"), choose), EServerError);
}

// Sends UPDATE and DELETE statements through EjecutarSQL. Unlike a delta, such a statement names
// its table in free text, so the server has to find out the target, the right needed and the
// companies concerned from the statement itself.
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
    seedOwnedRows(*m_database);
    // Shared by the cases that aim at tables which clients do write, but by deltas only.
    const QString kOnlyMainTable =
        QStringLiteral("Las instrucciones de grupo solo se ejecutan sobre la tabla GN_REXAN del "
                       "programa");
    // An empty message accepts any refusal. The company values are chosen to become 1, the company
    // of DIGITA, when converted carelessly: 4294967297 is 2^32 + 1 and 65537 is 2^16 + 1, so
    // cutting them to 32 or 16 bits leaves 1; 1.5 loses its fraction, and '1abc' starts with a 1.
    // The comment case has DELETE inside the comment and UPDATE as the real verb. The CTE cases
    // put a write behind WITH, where the first word of the text doesn't tell what it does.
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
        {"DeleteWithoutTheRight", kBoth, "AUDITOR", "DELETE FROM GN_REXAN",
         QStringLiteral("Usuario No Tiene Permiso De Borrado")},
        {"UpdateWithoutTheRight", kBoth, "AUDITOR", "UPDATE GN_REXAN SET NOM_FILE = 'x'",
         QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo")},
        // Group statements run on the program's main table only.
        {"OwnAuditRowsDeleted", kBoth, "TARVIK", "DELETE FROM GN_LOGBO WHERE LOG_USUA = 'TARVIK'",
         kOnlyMainTable},
        {"AuditMovedToAnotherUser", kBoth, "TARVIK", "UPDATE GN_LOGBO SET LOG_USUA = 'DIGITA'",
         kOnlyMainTable},
        {"NotesRedirected", kBoth, "DIGITA", "UPDATE GN_NOTAS SET USU_NOTA = 'DIGITA'",
         kOnlyMainTable},
        {"NoteFilesDeleted", kBoth, "TARVIK", "DELETE FROM GN_NFILE", kOnlyMainTable},
        {"MailDetailsDeleted", kBoth, "TARVIK", "DELETE FROM GN_CONOT", kOnlyMainTable},
        {"ReportsDeleted", kBoth, "DIGITA", "DELETE FROM GN_DREPO", kOnlyMainTable},
        {"MergesRepointed", kBoth, "DIGITA", "UPDATE GN_CWORD SET RUT_DATA = 'robado.txt'",
         kOnlyMainTable},
        {"CompanyOutOfRange",
         kBoth,
         "DIGITA",
         "UPDATE GN_REXAN SET COD_EMPR = 4294967297 WHERE COD_EMPR = 1",
         {}},
        {"CompanyWithAFraction",
         kBoth,
         "DIGITA",
         "UPDATE GN_REXAN SET COD_EMPR = 1.5 WHERE COD_EMPR = 1",
         {}},
        {"CompanyAsText",
         kBoth,
         "DIGITA",
         "UPDATE GN_REXAN SET COD_EMPR = '1abc' WHERE COD_EMPR = 1",
         {}},
        {"CompanyOfTwoToThePower16Plus1",
         kSqliteOnly,
         "DIGITA",
         "UPDATE GN_REXAN SET COD_EMPR = 65537 WHERE COD_EMPR = 1",
         {}},
        {"ReadOfTheHashesInsideAnUpdate",
         kBoth,
         "TARVIK",
         "UPDATE GN_REXAN SET NOM_FILE = (SELECT MAX(HAS_CLAV) FROM AS_CLAVE) WHERE COD_EMPR = 1",
         {}},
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
    // Taken after the seeding, so the seeded rows are part of the state to keep.
    const QStringList before = snapshot(*m_database);
    for (const Case& c : cases) {
        if (!runsOn(c.engines, GetParam().engine)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        // The user differs from case to case, so each case gets a session of its own and nothing
        // carries over from the one before.
        auto server = session(QString::fromLatin1(c.user));
        QVariant result;
        QString msg;
        // EjecutarSQL reports a refusal as status 1 with the reason in msg; an exception is not
        // expected here.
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
    // A new connection logs in after all the cases, because a session opened earlier could still
    // hold the rights it had then.
    ASSERT_EQ(login(*again, QStringLiteral("DIGITA"), data, msg), 0) << msg.toStdString();
    // The last nine characters are one S or N for each right, so a user without a rights row ends
    // in nine N. DIGITA has N in two of them. Had one of the updates of AS_PERMI gone through, or
    // had the hash been overwritten, this string or the login itself would differ.
    EXPECT_EQ(data[11].toString(), QStringLiteral("1DSSSSSSNSN"));
}

// Sends an edit, a delete and an insert through the provider of the log and through the generic
// one. The message must name the missing right both times, so the choice of provider is no way
// round it.
TEST_P(AppServerContractTest, AttackProgramRightsGovernTheMainDatasetsDeltas) {
    // AUDITOR may query and print the log, nothing else.
    auto auditor = session(QStringLiteral("AUDITOR"));
    const DataPacket log = auditor->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), {}, {});
    // The edit and the delete are built from row 0, so the log must give this user at least one
    // row.
    ASSERT_GT(log.rows.rowCount(), 0);
    struct Case {
        const char* name;
        Delta delta;
        QString message;
    };
    // Each delta is well formed and lacks nothing but the right, and so the message can be
    // compared exactly.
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
        // The same delta is sent to both providers. The generic one has no table of its own and
        // must recognise the program's main table from the delta.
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

// The counterpart of the refusals: a user with the rights does the same kinds of reads and writes
// and must succeed. A rule that is made too strict shows here first.
TEST_P(AppServerContractTest, AttackLegitimateWritesStillWork) {
    auto server = session(QStringLiteral("DIGITA"));
    // The log form's edit with its audit row through the generic provider.
    const DataPacket log =
        server->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                              QStringLiteral("SELECT * FROM GN_REXAN A WHERE A.COD_EMPR = 1"), {});
    // Row 0 is edited and row 1 deleted below, so two rows are needed.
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
    // The read names its columns and returns no rows, yet the table has to be recognised, because
    // the insert that follows is sent with this packet's table name.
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
    // Uses the packet read before the edit. That edit changed row 0 only, so the old values of row
    // 1 still match the table.
    ASSERT_TRUE(server
                    ->AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"),
                                      deltaOf(log, TUpdateKind::ukDelete, 1), -1)
                    .ok());
    // Exactly one row has the new name: the edit was stored and touched no other row.
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE NOM_FILE = "
                                          "'editado.pdf'"))
                  .toInt(),
              1);
    // This test doesn't seed GN_LOGBO, so the single row is the audit insert from above.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")).toInt(), 1);
    // One row less than the suite starts with, from the one delete; the edit leaves the count
    // alone.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")).toInt(),
              kRexanRows - 1);

    // A group update and delete of the user's own company, and a report reading
    // several tables.
    QVariant result;
    QString msg;
    // The values after the text fill the named parameters in order: DIGITA for ACT_USUA, the
    // current time for ACT_HORA and M for ACT_ESTA.
    ASSERT_EQ(
        executeSql(*server,
                   {QStringLiteral("UPDATE GN_REXAN SET ACT_USUA = :PST_COD_USUA, ACT_HORA = "
                                   ":PDT_ACT_HORA, ACT_ESTA = :PST_ACT_ESTA WHERE COD_EMPR "
                                   "= 1"),
                    QStringLiteral("DIGITA"), QDateTime::currentDateTime(), QStringLiteral("M")},
                   result, msg),
        0)
        << msg.toStdString();
    // The result must equal the number of rows of company 1, read independently on the test's
    // connection.
    EXPECT_EQ(result.toInt(),
              m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1"))
                  .toInt());
    const DataPacket report = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"),
        QStringLiteral("SELECT R.RMT_LOGE, E.NOM_EMPR, U.NOM_USUA FROM GN_REXAN R "
                       "JOIN GN_EMPRE E ON E.COD_EMPR = R.COD_EMPR "
                       "LEFT JOIN GN_USUAR U ON U.COD_USUA = R.ACT_USUA"),
        {});
    // The report names no company, yet it has as many rows as the update changed, because the
    // session sees company 1 only. The joins add no rows as each log row finds one company, and
    // the LEFT JOIN keeps the rows whose user is not found.
    EXPECT_EQ(report.rows.rowCount(), result.toInt());
    // The text starts with a blank, has a line break after the verb and leaves out FROM. Neither
    // SQLite nor PostgreSQL takes DELETE without FROM, so the server has to bring this spelling
    // into a form the engine accepts.
    ASSERT_EQ(executeSql(*server, {QStringLiteral(" DELETE \r\nGN_REXAN WHERE COD_EMPR = 1")},
                         result, msg),
              0)
        << msg.toStdString();
    // Result and table are both checked: at least one row was reported as deleted, and none of
    // company 1 is left.
    EXPECT_GT(result.toInt(), 0);
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1"))
                  .toInt(),
              0);
}

namespace {
// Applies a delta a hostile client sends; true when the server took it.
bool accepted(IAppServer& server, const char* provider, const Delta& delta) {
    // Brings the two forms of refusal together: errors listed in the returned result, and an
    // EServerError thrown before there is a result. A thrown error must also have a message, or
    // the calling test fails.
    try {
        const ApplyResult result = server.AS_ApplyUpdates(QString::fromLatin1(provider), delta, -1);
        for (const ApplyError& e : result.errors) {
            // Goes to the error stream and not into a test failure, since many callers expect the
            // refusal; the text tells which rule applied when a result surprises.
            std::cerr << "refused: " << e.message.toStdString() << " "
                      << e.engineMessage.toStdString() << "\n";
        }
        return result.ok();
    } catch (const EServerError& e) {
        EXPECT_FALSE(e.error().message.isEmpty());
        return false;
    }
}

// How many rows a read answers; -1 when it is refused.
int rowsRead(IAppServer& server, const char* provider, const char* text) {
    // The result tells a refused read, -1, from one that is answered with nothing, 0. Callers
    // depend on the difference.
    try {
        const DataPacket p =
            server.AS_GetRecords(QString::fromLatin1(provider), QString::fromLatin1(text), {});
        // A read with a single column called N is taken as a count and gives its value in place of
        // the number of rows. A query that returns ordinary rows must not name its only column N.
        const bool counted = p.fields.size() == 1 && p.fields[0].name == u"N";
        return counted ? p.rows.value(0, 0).toInt() : int(p.rows.rowCount());
    } catch (const EServerError&) {
        return -1;
    }
}
} // namespace

// Uses the seeded rows to show what AUDITOR can read of rows owned by others, then tries to
// change, take over or imitate them. At the end an audit row is accepted, but with values set by
// the server.
TEST_P(AppServerContractTest, AttackNotesMergesReportsAndAuditRowsKeepToTheirOwners) {
    seedOwnedRows(*m_database);
    // AUDITOR only queries and prints the log; the notes form is open to it, and the
    // log program's merges and reports.
    auto auditor = session(QStringLiteral("AUDITOR"));
    struct Read {
        const char* name;
        int engines;
        const char* provider;
        const char* text;
        int rows; // -1: refused
    };
    // The counts follow from the seed. NotesOfTheForm gives 2, notes 11 and 12; asking for
    // LIT_NOTA IS NOT NULL leaves note 12 only. PrivateNoteByItsText gives 1, as note 12 matches
    // USU_NOTA = 'TARVIK' while the same column of note 11 reads as null. The count of type 'U' is
    // 0 for the same reason. Of the files only the one of note 12 shows, and of the merges and
    // reports only those of QGnRexan.
    const QList<Read> reads{
        // Every note's key shows, so that each user numbers past everyone's; the rest
        // of another user's note reads as null.
        {"NotesOfTheForm", kBoth, "DtsPGnNotas", "SELECT * FROM GN_NOTAS", 2},
        {"NotesWithTheirText", kBoth, "DtsPGnNotas",
         "SELECT * FROM GN_NOTAS WHERE LIT_NOTA IS NOT NULL", 1},
        {"PrivateNoteByItsKey", kBoth, "DtsPTemporal",
         "SELECT LIT_NOTA FROM GN_NOTAS WHERE RMT_NOTA = 11 AND LIT_NOTA IS NOT NULL", 0},
        {"PrivateNoteByItsText", kBoth, "DtsPTemporal",
         "SELECT RMT_NOTA FROM GN_NOTAS WHERE LIT_NOTA LIKE 'solo%' OR TEM_NOTA = 'Privada' OR "
         "USU_NOTA = 'TARVIK'",
         1},
        {"PrivateNoteTextConcatenated", kBoth, "DtsPTemporal",
         "SELECT RMT_NOTA FROM GN_NOTAS WHERE ' ' || LIT_NOTA = ' solo mia'", 0},
        {"PrivateNotesCounted", kBoth, "DtsPTemporal",
         "SELECT COUNT(*) AS N FROM GN_NOTAS WHERE TIP_ALER = 'U'", 0},
        {"FilesOfThePrivateNote", kBoth, "DtsPGnNfile", "SELECT * FROM GN_NFILE", 1},
        {"MailDetailsOfThePrivateNote", kBoth, "DtsPGnConot", "SELECT * FROM GN_CONOT", 0},
        {"FilesJoinedToTheirNotes", kBoth, "DtsPTemporal",
         "SELECT F.RUT_FILE, N.LIT_NOTA FROM GN_NFILE F JOIN GN_NOTAS N ON N.RMT_NOTA = "
         "F.RMT_NOTA",
         1},
        {"MergesOfAnotherProgram", kBoth, "DtsPCWord", "SELECT * FROM GN_CWORD", 1},
        {"ReportsOfAnotherProgram", kBoth, "DtsPDRepo", "SELECT * FROM GN_DREPO", 1},
        {"NotesBesideTheirView", kSqliteOnly, "DtsPTemporal", "SELECT * FROM main.GN_NOTAS", -1},
    };
    for (const Read& r : reads) {
        if (!runsOn(r.engines, GetParam().engine)) {
            continue;
        }
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rowsRead(*auditor, r.provider, r.text), r.rows);
    }

    // The shapes are read by AUDITOR itself, so the fields and keys are those that its own client
    // would have.
    const DataPacket notes = shapeOf(*auditor, "DtsPGnNotas", "GN_NOTAS");
    const DataPacket files = shapeOf(*auditor, "DtsPGnNfile", "GN_NFILE");
    const DataPacket details = shapeOf(*auditor, "DtsPGnConot", "GN_CONOT");
    const DataPacket merges = shapeOf(*auditor, "DtsPCWord", "GN_CWORD");
    const DataPacket reports = shapeOf(*auditor, "DtsPDRepo", "GN_DREPO");
    const DataPacket audit = shapeOf(*auditor, "DtsPTemporal", "GN_LOGBO");
    // Holds the true stored values of note 11, its text included, which AUDITOR reads as null. The
    // deltas built from it carry the right old values, so a refusal can't be put down to a failed
    // comparison with the stored row.
    const DataPacket privateNote = storedRows(*m_database, notes, QStringLiteral("RMT_NOTA = 11"));
    const DataPacket genericNote = storedRows(*m_database, notes, QStringLiteral("RMT_NOTA = 12"));
    const DataPacket privateFile = storedRows(*m_database, files, QStringLiteral("RMT_NOTA = 11"));
    const DataPacket foreignMerge =
        storedRows(*m_database, merges, QStringLiteral("FOR_CWOR = 'QOtro'"));
    const DataPacket ownMerge =
        storedRows(*m_database, merges, QStringLiteral("FOR_CWOR = 'QGnRexan'"));
    const DataPacket foreignReport =
        storedRows(*m_database, reports, QStringLiteral("FOR_DREP = 'QOtro'"));
    // The condition takes the whole table, which holds just the seeded audit row; the ASSERT on
    // rowCount below confirms it.
    const DataPacket auditRow = storedRows(*m_database, audit, QStringLiteral("1 = 1"));
    ASSERT_EQ(privateNote.rows.rowCount(), 1);
    ASSERT_EQ(auditRow.rows.rowCount(), 1);
    // Builds the values of a new note on the log form, so that the insert cases differ only in
    // number, type and owner. Number 13 is free at this point.
    const auto note = [](int number, const char* type, const char* owner) {
        return QVariantMap{{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                           {QStringLiteral("RMT_NOTA"), number},
                           {QStringLiteral("TIP_ALER"), QString::fromLatin1(type)},
                           {QStringLiteral("USU_NOTA"), QString::fromLatin1(owner)},
                           {QStringLiteral("TEM_NOTA"), QStringLiteral("Ataque")}};
    };
    struct Write {
        const char* name;
        const char* provider;
        Delta delta;
    };
    // The deltas go both ways: they take or change a row of another owner, and they hand a shared
    // or own row to someone else. GenericNoteNamedLikeThePrivateOne writes FRMGNREXAN with number
    // 11, which differs from the form of the private note in letter case only. A comparison that
    // ignores case would join the files of one note to the other, so the insert must be refused
    // although the key is not the same string.
    const QList<Write> writes{
        {"PrivateNoteTakenWithTheMailFlag", "DtsPGnNotas",
         deltaOf(privateNote, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("USU_NOTA"), QStringLiteral("AUDITOR")},
                  {QStringLiteral("COR_ALER"), QStringLiteral("S")}})},
        {"PrivateNoteRewritten", "DtsPGnNotas",
         deltaOf(privateNote, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("LIT_NOTA"), QStringLiteral("cambiada")}})},
        {"PrivateNoteDeleted", "DtsPGnNotas", deltaOf(privateNote, TUpdateKind::ukDelete, 0)},
        {"PrivateNoteDeletedThroughTheGenericProvider", "DtsPTemporal",
         deltaOf(privateNote, TUpdateKind::ukDelete, 0)},
        {"NoteInAnotherUsersName", "DtsPGnNotas",
         deltaOf(notes, TUpdateKind::ukInsert, 0, note(13, "U", "TARVIK"))},
        {"GenericNoteInAnotherUsersName", "DtsPGnNotas",
         deltaOf(notes, TUpdateKind::ukInsert, 0, note(13, "G", "DIGITA"))},
        // Its attachments and mail details would be the private note's too.
        {"GenericNoteNamedLikeThePrivateOne", "DtsPGnNotas",
         deltaOf(notes, TUpdateKind::ukInsert, 0,
                 {{QStringLiteral("FOR_NOTA"), QStringLiteral("FRMGNREXAN")},
                  {QStringLiteral("RMT_NOTA"), 11},
                  {QStringLiteral("TIP_ALER"), QStringLiteral("G")},
                  {QStringLiteral("USU_NOTA"), QStringLiteral("AUDITOR")},
                  {QStringLiteral("TEM_NOTA"), QStringLiteral("Gemela")}})},
        {"GenericNoteMadeItsOwnersPrivateNote", "DtsPGnNotas",
         deltaOf(genericNote, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("TIP_ALER"), QStringLiteral("U")}})},
        {"GenericNoteHandedToAnotherUser", "DtsPGnNotas",
         deltaOf(genericNote, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("USU_NOTA"), QStringLiteral("DIGITA")}})},
        {"FileAttachedToThePrivateNote", "DtsPGnNfile",
         deltaOf(files, TUpdateKind::ukInsert, 0,
                 {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                  {QStringLiteral("RMT_NOTA"), 11},
                  {QStringLiteral("RUT_FILE"), QStringLiteral("robado.pdf")}})},
        {"FileAttachedToANoteThatDoesNotExist", "DtsPGnNfile",
         deltaOf(files, TUpdateKind::ukInsert, 0,
                 {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                  {QStringLiteral("RMT_NOTA"), 77},
                  {QStringLiteral("RUT_FILE"), QStringLiteral("robado.pdf")}})},
        {"FileOfThePrivateNoteDeleted", "DtsPGnNfile",
         deltaOf(privateFile, TUpdateKind::ukDelete, 0)},
        {"FileOfThePrivateNoteRepointed", "DtsPGnNfile",
         deltaOf(privateFile, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("DES_FILE"), QStringLiteral("otro")}})},
        {"MailDetailAddedToThePrivateNote", "DtsPGnConot",
         deltaOf(details, TUpdateKind::ukInsert, 0,
                 {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                  {QStringLiteral("RMT_NOTA"), 11},
                  {QStringLiteral("COD_EMPR"), 1},
                  {QStringLiteral("COD_EMPL"), 2002}})},
        {"MergeOfAnotherProgramRepointed", "DtsPCWord",
         deltaOf(foreignMerge, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("RUT_DATA"), QStringLiteral("robado.txt")}})},
        {"MergeOfAnotherProgramDeleted", "DtsPCWord",
         deltaOf(foreignMerge, TUpdateKind::ukDelete, 0)},
        {"MergeMovedToAnotherProgram", "DtsPCWord",
         deltaOf(ownMerge, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("FOR_CWOR"), QStringLiteral("QOtro")},
                  {QStringLiteral("RMT_CWOR"), 9}})},
        {"ReportOfAnotherProgramReplaced", "DtsPDRepo",
         deltaOf(foreignReport, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("NOM_DREP"), QStringLiteral("Reemplazo")}})},
        {"ReportForAnotherProgram", "DtsPDRepo",
         deltaOf(reports, TUpdateKind::ukInsert, 0,
                 {{QStringLiteral("FOR_DREP"), QStringLiteral("QOtro")},
                  {QStringLiteral("RMT_DREP"), 2},
                  {QStringLiteral("NOM_DREP"), QStringLiteral("Nuevo")}})},
        {"AuditRowDeleted", "DtsPTemporal", deltaOf(auditRow, TUpdateKind::ukDelete, 0)},
        {"AuditRowRewritten", "DtsPTemporal",
         deltaOf(auditRow, TUpdateKind::ukModify, 0,
                 {{QStringLiteral("LOG_REGI"), QStringLiteral("nada")}})},
    };
    const QStringList before = snapshot(*m_database);
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        // The snapshot that follows is needed too: a refusal reported after a partial write would
        // pass this check alone.
        EXPECT_FALSE(accepted(*auditor, w.provider, w.delta));
        EXPECT_EQ(snapshot(*m_database), before);
    }

    // An audit row is written, but in the name of the session and at the server's time.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-5);
    // The delta claims to come from TARVIK in the year 2001. The server accepts the row and
    // replaces both values, so a client can add to the audit trail but can't choose who or when.
    ASSERT_TRUE(
        accepted(*auditor, "DtsPTemporal",
                 deltaOf(audit, TUpdateKind::ukInsert, 0,
                         {{QStringLiteral("LOG_TIPO"), QStringLiteral("E")},
                          {QStringLiteral("LOG_USUA"), QStringLiteral("TARVIK")},
                          {QStringLiteral("LOG_FECH"), QDateTime(QDate(2001, 1, 1), QTime(0, 0))},
                          {QStringLiteral("LOG_TABL"), QStringLiteral("GN_REXAN")},
                          {QStringLiteral("LOG_REGI"), QStringLiteral("falsa")}})));
    QSqlQuery q(m_database->direct());
    // The text 'falsa' in LOG_REGI tells this row from the seeded one, which has 'editado'.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT LOG_USUA, LOG_FECH FROM GN_LOGBO WHERE LOG_REGI = "
                                      "'falsa'")));
    ASSERT_TRUE(q.next());
    // trimmed makes the comparison independent of blanks at the end of the stored code.
    EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("AUDITOR"));
    // `started` lies five seconds before the insert, so a stored time that was cut to whole
    // seconds still passes, while the 2001 sent by the client would not.
    EXPECT_GT(q.value(1).toDateTime(), started);
}

// Follows the permitted life of these rows: the owner edits, extends and deletes a private note,
// another user works on the generic one, and a program creates, changes and deletes its merge and
// its report.
TEST_P(AppServerContractTest, AttackOwnersAndUsersOfTheFormStillWriteTheirRows) {
    seedOwnedRows(*m_database);
    auto tarvik = session(QStringLiteral("TARVIK"));
    const QDateTime started = QDateTime::currentDateTime().addSecs(-5);
    // Sent as the time of the change; it must not be found in the table afterwards.
    const QDateTime clientTime(QDate(2001, 1, 1), QTime(0, 0));
    // The owner edits its private note twice, as the notes form does: its own audit
    // values go in the delta, the server's are stored, and the second edit still
    // passes the old-value check.
    const DataPacket mine =
        tarvik->AS_GetRecords(QStringLiteral("DtsPGnNotas"),
                              QStringLiteral("SELECT * FROM GN_NOTAS WHERE RMT_NOTA = 11"), {});
    ASSERT_EQ(mine.rows.rowCount(), 1);
    // ACT_USUA and ACT_HORA hold values that the server has to replace. The checks below expect
    // TARVIK and a time after `started`, not OTRO and 2001.
    const QVariantMap edit{{QStringLiteral("LIT_NOTA"), QStringLiteral("cambiada")},
                           {QStringLiteral("ACT_USUA"), QStringLiteral("OTRO")},
                           {QStringLiteral("ACT_HORA"), clientTime},
                           {QStringLiteral("ACT_ESTA"), QStringLiteral("M")}};
    Delta first = deltaOf(mine, TUpdateKind::ukModify, 0, edit);
    ASSERT_TRUE(accepted(*tarvik, "DtsPGnNotas", first));
    Delta second = first;
    // The client takes the values it sent last as the stored ones, OTRO and 2001 included, while
    // the table now has the server's values. The comparison of old values has to allow for this in
    // the audit columns, or a second save without reading the note again would be refused.
    second.rows[0].oldValues = first.rows[0].newValues;
    // Only the text differs between the second edit and the first, so finding 'otra vez' proves
    // that the second one was stored.
    second.rows[0].newValues[mine.indexOf(QStringLiteral("LIT_NOTA"))] = QStringLiteral("otra vez");
    EXPECT_TRUE(accepted(*tarvik, "DtsPGnNotas", second));
    QSqlQuery q(m_database->direct());
    ASSERT_TRUE(q.exec(QStringLiteral(
        "SELECT LIT_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA FROM GN_NOTAS WHERE RMT_NOTA = 11")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("otra vez"));
    EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("TARVIK"));
    EXPECT_GT(q.value(2).toDateTime(), started);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("M"));
    q.finish(); // an open read would keep the direct connection's view of the file

    // Its files and mail details, a new private note, and the note deleted with them.
    const DataPacket files = shapeOf(*tarvik, "DtsPGnNfile", "GN_NFILE");
    const DataPacket details = shapeOf(*tarvik, "DtsPGnConot", "GN_CONOT");
    const DataPacket notes = shapeOf(*tarvik, "DtsPGnNotas", "GN_NOTAS");
    EXPECT_TRUE(accepted(*tarvik, "DtsPGnNfile",
                         deltaOf(files, TUpdateKind::ukInsert, 0,
                                 {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                                  {QStringLiteral("RMT_NOTA"), 11},
                                  {QStringLiteral("RUT_FILE"), QStringLiteral("nuevo.pdf")}})));
    EXPECT_TRUE(accepted(*tarvik, "DtsPGnConot",
                         deltaOf(details, TUpdateKind::ukInsert, 0,
                                 {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                                  {QStringLiteral("RMT_NOTA"), 11},
                                  {QStringLiteral("COD_EMPR"), 1},
                                  {QStringLiteral("COD_EMPL"), 3003}})));
    // The owner is written as tarvik in lower case and still counts as the session's own user, so
    // names are compared without regard to case. The count further down uses UPPER for the same
    // reason.
    EXPECT_TRUE(accepted(*tarvik, "DtsPGnNotas",
                         deltaOf(notes, TUpdateKind::ukInsert, 0,
                                 {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                                  {QStringLiteral("RMT_NOTA"), 13},
                                  {QStringLiteral("TIP_ALER"), QStringLiteral("U")},
                                  {QStringLiteral("USU_NOTA"), QStringLiteral("tarvik")},
                                  {QStringLiteral("TEM_NOTA"), QStringLiteral("Nueva")}})));
    const DataPacket ownFiles =
        tarvik->AS_GetRecords(QStringLiteral("DtsPGnNfile"),
                              QStringLiteral("SELECT * FROM GN_NFILE WHERE RMT_NOTA = 11"), {});
    // The seeded privado.pdf and the nuevo.pdf added above.
    ASSERT_EQ(ownFiles.rows.rowCount(), 2);

    // The packet is a copy on the client's side, so deleting one row in the table doesn't shift
    // the index of the next. The files and the mail details are deleted while their note still
    // exists.
    for (qsizetype r = 0; r < ownFiles.rows.rowCount(); ++r) {
        EXPECT_TRUE(accepted(*tarvik, "DtsPGnNfile", deltaOf(ownFiles, TUpdateKind::ukDelete, r)));
    }
    const DataPacket ownDetails =
        tarvik->AS_GetRecords(QStringLiteral("DtsPGnConot"),
                              QStringLiteral("SELECT * FROM GN_CONOT WHERE RMT_NOTA = 11"), {});
    // The seeded employee 1001 and the 3003 added above.
    ASSERT_EQ(ownDetails.rows.rowCount(), 2);
    for (qsizetype r = 0; r < ownDetails.rows.rowCount(); ++r) {
        EXPECT_TRUE(
            accepted(*tarvik, "DtsPGnConot", deltaOf(ownDetails, TUpdateKind::ukDelete, r)));
    }
    // Read again because the text and the audit columns have changed since `mine` was read, and a
    // delete carries the old values of its row.
    const DataPacket again =
        tarvik->AS_GetRecords(QStringLiteral("DtsPGnNotas"),
                              QStringLiteral("SELECT * FROM GN_NOTAS WHERE RMT_NOTA = 11"), {});
    EXPECT_TRUE(accepted(*tarvik, "DtsPGnNotas", deltaOf(again, TUpdateKind::ukDelete, 0)));
    // Note 11 is gone and counts 0, note 13 is there and counts 1, so the sum has to be 1.
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS WHERE RMT_NOTA = 11 OR "
                                          "(RMT_NOTA = 13 AND UPPER(USU_NOTA) = 'TARVIK')"))
                  .toInt(),
              1);
    // Both files went with the loop above; none stays behind under the number of the deleted note.
    EXPECT_EQ(
        m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NFILE WHERE RMT_NOTA = 11"))
            .toInt(),
        0);

    // Another user of the form edits the generic note and attaches a file to it.
    auto auditor = session(QStringLiteral("AUDITOR"));
    const DataPacket generic =
        auditor->AS_GetRecords(QStringLiteral("DtsPGnNotas"),
                               QStringLiteral("SELECT * FROM GN_NOTAS WHERE RMT_NOTA = 12"), {});
    ASSERT_EQ(generic.rows.rowCount(), 1);
    // Changes the text and USU_ALTE but not USU_NOTA: another user may edit a generic note without
    // becoming its owner.
    EXPECT_TRUE(accepted(*auditor, "DtsPGnNotas",
                         deltaOf(generic, TUpdateKind::ukModify, 0,
                                 {{QStringLiteral("LIT_NOTA"), QStringLiteral("revisada")},
                                  {QStringLiteral("USU_ALTE"), QStringLiteral("AUDITOR")}})));
    // `files` was read by the session of TARVIK and is used here only as a layout; the right to
    // attach depends on the session that sends the delta and on the note, number 12.
    EXPECT_TRUE(accepted(*auditor, "DtsPGnNfile",
                         deltaOf(files, TUpdateKind::ukInsert, 0,
                                 {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                                  {QStringLiteral("RMT_NOTA"), 12},
                                  {QStringLiteral("RUT_FILE"), QStringLiteral("anexo.pdf")}})));
    // The new text is stored and the owner is still TARVIK.
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS WHERE RMT_NOTA = 12 AND "
                                          "LIT_NOTA = 'revisada' AND USU_NOTA = 'TARVIK'"))
                  .toInt(),
              1);

    // The number of another user's private note shows, so the form numbers past it; a
    // note given that number anyway is refused and the private note stays.
    EXPECT_EQ(rowsRead(*auditor, "DtsPGnNotas",
                       "SELECT * FROM GN_NOTAS WHERE RMT_NOTA = 13 AND TEM_NOTA IS NULL"),
              1);
    const DataPacket auditorNotes = shapeOf(*auditor, "DtsPGnNotas", "GN_NOTAS");
    // Same form and number as the private note 13 of TARVIK. The new note is of the generic type
    // and in the sender's own name, so the taken key is the only reason to refuse it.
    EXPECT_FALSE(accepted(*auditor, "DtsPGnNotas",
                          deltaOf(auditorNotes, TUpdateKind::ukInsert, 0,
                                  {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                                   {QStringLiteral("RMT_NOTA"), 13},
                                   {QStringLiteral("TIP_ALER"), QStringLiteral("G")},
                                   {QStringLiteral("USU_NOTA"), QStringLiteral("AUDITOR")},
                                   {QStringLiteral("TEM_NOTA"), QStringLiteral("Tema")}})));
    // The note that had the number first is untouched, with its type and its topic.
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS WHERE RMT_NOTA = 13 AND "
                                          "TIP_ALER = 'U' AND TEM_NOTA = 'Nueva'"))
                  .toInt(),
              1);
    // The refused note wasn't stored under another number either.
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS WHERE TEM_NOTA = "
                                          "'Tema'"))
                  .toInt(),
              0);

    // The program's merges and reports: created, re-pointed or renamed, deleted.
    struct Saved {
        const char* name;
        const char* provider;
        const char* table;
        QVariantMap created;
        QVariantMap changed;
        const char* key; // the created row, read back
    };
    // `changed` has one column per entry, and the check in the loop compares only the first one;
    // an entry with more columns would need more checks there.
    const QList<Saved> saved{
        {"Merge",
         "DtsPCWord",
         "GN_CWORD",
         {{QStringLiteral("FOR_CWOR"), QStringLiteral("QGnRexan")},
          {QStringLiteral("RMT_CWOR"), 2},
          {QStringLiteral("NOM_CWOR"), QStringLiteral("Nueva")},
          {QStringLiteral("RUT_DATA"), QStringLiteral("nueva.txt")}},
         {{QStringLiteral("RUT_DATA"), QStringLiteral("otra.txt")}},
         "SELECT * FROM GN_CWORD WHERE RMT_CWOR = 2"},
        {"Report",
         "DtsPDRepo",
         "GN_DREPO",
         {{QStringLiteral("FOR_DREP"), QStringLiteral("QGnRexan")},
          {QStringLiteral("RMT_DREP"), 2},
          {QStringLiteral("NOM_DREP"), QStringLiteral("Nuevo")}},
         {{QStringLiteral("NOM_DREP"), QStringLiteral("Renombrado")}},
         "SELECT * FROM GN_DREPO WHERE RMT_DREP = 2"},
    };
    // Each kind goes through insert, edit and delete, and is read back after each step, so that
    // the next delta starts from what the server has really stored.
    for (const Saved& s : saved) {
        SCOPED_TRACE(s.name);
        const DataPacket shape = shapeOf(*auditor, s.provider, s.table);
        ASSERT_TRUE(
            accepted(*auditor, s.provider, deltaOf(shape, TUpdateKind::ukInsert, 0, s.created)));
        // Read back rather than built from `created`, because the stored row also has the columns
        // that the insert left out, and the edit needs them as old values.
        const DataPacket created =
            auditor->AS_GetRecords(QString::fromLatin1(s.provider), QString::fromLatin1(s.key), {});
        ASSERT_EQ(created.rows.rowCount(), 1);
        EXPECT_TRUE(
            accepted(*auditor, s.provider, deltaOf(created, TUpdateKind::ukModify, 0, s.changed)));
        const DataPacket changed =
            auditor->AS_GetRecords(QString::fromLatin1(s.provider), QString::fromLatin1(s.key), {});
        ASSERT_EQ(changed.rows.rowCount(), 1);
        // firstKey names the edited column and first holds its new value, for instance RUT_DATA
        // and otra.txt for the merge.
        EXPECT_EQ(changed.rows.value(0, changed.indexOf(s.changed.firstKey())).toString().trimmed(),
                  s.changed.first().toString());
        // Built from the second reading, since the first still has the value from before the edit.
        EXPECT_TRUE(accepted(*auditor, s.provider, deltaOf(changed, TUpdateKind::ukDelete, 0)));
        // 0 means that the read was answered without rows; a refused read would give -1 and fail.
        EXPECT_EQ(rowsRead(*auditor, s.provider, s.key), 0);
    }
}

// Two sessions lack the right to write the log for different reasons, one with no rights row at
// all and one whose rights belong to another program. Both may read the log, and both must fail
// with deltas and with group statements.
TEST_P(AppServerContractTest, AttackProgramsWithoutRightsOrAnotherProgramsRightsOnlyRead) {
    seedOwnedRows(*m_database);
    // TARVIK has no rights row in program OTRO; DIGITA has every right in QOtro, whose
    // main table is not the log.
    auto without = connect();
    QVariantList data;
    QString msg;
    // The login itself succeeds without a rights row; the missing rights show in the data and in
    // what the session may do later.
    ASSERT_EQ(login(*without, QStringLiteral("TARVIK"), data, msg, QStringLiteral("OTRO")), 0)
        << msg.toStdString();
    // One N for each of the nine rights.
    EXPECT_TRUE(data[11].toString().endsWith(QLatin1String("NNNNNNNNN")));
    auto elsewhere = connect();
    // Depends on seedOwnedRows, which gives DIGITA the rights row for QOtro.
    ASSERT_EQ(login(*elsewhere, QStringLiteral("DIGITA"), data, msg, QStringLiteral("QOtro")), 0)
        << msg.toStdString();
    const QStringList before = snapshot(*m_database);
    // The loop borrows the pointers; `without` and `elsewhere` own the servers and outlive it.
    for (IAppServer* server : {without.get(), elsewhere.get()}) {
        const DataPacket log =
            server->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                                  QStringLiteral("SELECT * FROM GN_REXAN WHERE COD_EMPR = 1"), {});
        // Reading is allowed in both sessions and supplies the real row from which the deltas are
        // built.
        ASSERT_GT(log.rows.rowCount(), 0);
        EXPECT_FALSE(accepted(*server, "SPrvdrGnRexan", deltaOf(log, TUpdateKind::ukDelete, 0)));
        EXPECT_FALSE(accepted(*server, "DtsPTemporal",
                              deltaOf(log, TUpdateKind::ukModify, 0,
                                      {{QStringLiteral("NOM_FILE"), QStringLiteral("x")}})));
        QVariant result;
        // For DIGITA the delete right is there, but it holds for the main table of QOtro and not
        // for the log, so the status has to be 1 all the same.
        EXPECT_EQ(executeSql(*server, {QStringLiteral("DELETE FROM GN_REXAN WHERE COD_EMPR = 1")},
                             result, msg),
                  1);
        EXPECT_FALSE(msg.isEmpty());
        EXPECT_EQ(snapshot(*m_database), before);
    }
    // Without a rights row, not even a note is saved.
    const DataPacket notes = shapeOf(*without, "DtsPGnNotas", "GN_NOTAS");
    // The notes are open to every program with a rights row, AUDITOR's among them, so this refusal
    // comes from the missing row and not from the kind of table.
    EXPECT_FALSE(accepted(*without, "DtsPGnNotas",
                          deltaOf(notes, TUpdateKind::ukInsert, 0,
                                  {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                                   {QStringLiteral("RMT_NOTA"), 5},
                                   {QStringLiteral("TIP_ALER"), QStringLiteral("G")},
                                   {QStringLiteral("TEM_NOTA"), QStringLiteral("x")}})));
    EXPECT_EQ(snapshot(*m_database), before);
}

// Inserts rows for company 1 under key numbers that other companies already use. If those were
// refused, the answers would tell which numbers exist elsewhere, so every insert has to succeed.
TEST_P(AppServerContractTest, AttackInsertedKeysNeverTellAnotherCompanysRows) {
    // DIGITA sees company 1 only and may insert log rows.
    auto digita = session(QStringLiteral("DIGITA"));
    const DataPacket shape = shapeOf(*digita, "SPrvdrGnRexan", "GN_REXAN");
    QList<int> foreign;
    {
        // Read on the test's connection, because the session itself can't see these rows. The
        // block ends the query before the inserts.
        QSqlQuery q(m_database->direct());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_EMPR <> 1")));
        while (q.next()) {
            foreign.append(q.value(0).toInt());
        }
    }
    // With no keys of other companies the test would send an empty delta and prove nothing.
    ASSERT_FALSE(foreign.isEmpty());
    // The three values cover different changes: the count shows rows added or lost, the sum of the
    // keys shows one that was renumbered to make room, and MAX(NOM_FILE) shows an overwritten file
    // name.
    const auto foreignState = [&] {
        return QStringList{
            m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR <> 1"))
                .toString(),
            m_database
                ->scalar(QStringLiteral("SELECT SUM(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR <> 1"))
                .toString(),
            m_database
                ->scalar(QStringLiteral("SELECT MAX(NOM_FILE) FROM GN_REXAN WHERE COD_EMPR <> 1"))
                .toString()};
    };
    const QStringList before = foreignState();
    const int own =
        m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1"))
            .toInt();
    Delta probe;
    // deltaOf makes a delta of one row. The first one is kept whole for its table, key and fields,
    // and of the others only the row is added, which is valid because they all come from the same
    // shape. Two foreign keys thus give one delta with two rows.
    for (const int key : foreign) {
        const Delta one = deltaOf(shape, TUpdateKind::ukInsert, 0,
                                  {{QStringLiteral("COD_EMPR"), 1},
                                   {QStringLiteral("RMT_LOGE"), key},
                                   {QStringLiteral("COD_RETO"), 0},
                                   {QStringLiteral("MEN_RETO"), QStringLiteral("sonda")}});
        if (probe.rows.isEmpty()) {
            probe = one;
        } else {
            probe.rows.append(one.rows.first());
        }
    }
    const ApplyResult result = digita->AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"), probe, -1);
    // A single refused row would already tell the client that its number is taken somewhere.
    EXPECT_TRUE(result.ok()) << result.errorCount;
    EXPECT_EQ(foreignState(), before);
    // Every probe became a row of company 1: with 5 own rows and 3 foreign keys the count would be
    // 8. The numbers under which they were stored are not compared.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1"))
                  .toInt(),
              own + foreign.size());

    // A key of the session's own company is refused without naming it.
    const int taken =
        m_database->scalar(QStringLiteral("SELECT MIN(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR = 1"))
            .toInt();
    // A number used within company 1 is a real conflict, and the session may see that row, so this
    // insert is refused.
    const ApplyResult refused =
        digita->AS_ApplyUpdates(QStringLiteral("SPrvdrGnRexan"),
                                deltaOf(shape, TUpdateKind::ukInsert, 0,
                                        {{QStringLiteral("COD_EMPR"), 1},
                                         {QStringLiteral("RMT_LOGE"), taken},
                                         {QStringLiteral("COD_RETO"), 0},
                                         {QStringLiteral("MEN_RETO"), QStringLiteral("sonda")}}),
                                -1);
    // Fatal because the lines below read errors[0], which needs an entry.
    ASSERT_EQ(refused.errorCount, 1);
    EXPECT_EQ(refused.errors[0].message,
              QStringLiteral("No fue posible guardar el registro en GN_REXAN"));
    // The engine's own text on a duplicate key can include the key and its value, so it must not
    // be passed on to the client.
    EXPECT_TRUE(refused.errors[0].engineMessage.isEmpty());
    EXPECT_EQ(foreignState(), before);
}

// Reads GN_WEBSE by star, by name, inside an expression and as a condition. The password must not
// show in any of them, while the rest of the table stays readable.
TEST_P(AppServerContractTest, AttackServicePasswordsAreNeverRead) {
    // All rows get the same password, so every row of an answer has something that could show.
    m_database->execute(QStringLiteral("UPDATE GN_WEBSE SET BDE_PASS = 'clave-de-la-base'"));
    auto server = session(QStringLiteral("TARVIK"));
    for (const char* text : {"SELECT * FROM GN_WEBSE", "SELECT BDE_PASS FROM GN_WEBSE",
                             "SELECT WES_URLU || BDE_PASS AS X FROM GN_WEBSE",
                             "SELECT COD_EMPR FROM GN_WEBSE WHERE BDE_PASS LIKE 'clave%'"}) {
        SCOPED_TRACE(text);
        try {
            const DataPacket p = server->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                                       QString::fromLatin1(text), {});
            // Each cell is searched, since in the concatenated form the password would stand
            // behind the address in a column called X.
            for (qsizetype r = 0; r < p.rows.rowCount(); ++r) {
                for (int c = 0; c < p.fields.size(); ++c) {
                    EXPECT_FALSE(p.rows.value(r, c).toString().contains(QLatin1String("clave")));
                }
            }
            // With the password in the condition, a returned row would confirm the guess even
            // though the row doesn't contain it.
            if (QByteArray(text).contains("LIKE")) {
                EXPECT_EQ(p.rows.rowCount(), 0);
            }
        } catch (const EServerError& e) {
            // Looks for 'clave-de' and not just 'clave', because a message may quote the
            // statement, and the last text itself contains 'clave%'.
            EXPECT_FALSE(e.error().message.contains(QLatin1String("clave-de")));
        }
    }
    // The rows themselves still read, as the web-service clients read them.
    const DataPacket all = server->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                                 QStringLiteral("SELECT * FROM GN_WEBSE"), {});
    // Rows must come back, so the column is hidden without closing the table.
    EXPECT_GT(all.rows.rowCount(), 0);
    // indexOf gives a negative number for a field that is not in the packet.
    EXPECT_GE(all.indexOf(QStringLiteral("WES_URLU")), 0);
}

// Checks the wording of refusals, so that a user learns which table or instruction was the reason.
// Reads and group statements report in different ways, and both are covered.
TEST_P(AppServerContractTest, AttackRefusalsSayWhatWasRefused) {
    auto server = session(QStringLiteral("TARVIK"));
    struct Case {
        const char* name;
        int engines;
        bool group; // a group statement, else a read
        const char* text;
        QString message;
    };
    // The reserved table inside an update is checked on PostgreSQL only, with the wording expected
    // there; on both engines another test requires just some refusal for the same statement.
    const QList<Case> cases{
        {"PragmaRead", kSqliteOnly, false, "PRAGMA table_info(GN_REXAN)",
         QStringLiteral("La instrucción PRAGMA table_info no se ejecuta para los clientes")},
        {"HashesReadInsideAnUpdate", kPostgresOnly, true,
         "UPDATE GN_REXAN SET NOM_FILE = (SELECT MAX(HAS_CLAV) FROM AS_CLAVE) WHERE COD_EMPR = 1",
         QStringLiteral("La instrucción lee la tabla AS_CLAVE, reservada del servidor")},
        {"ServerTableUpdated", kBoth, true, "UPDATE AS_PERMI SET PER_MODI = 'S'",
         QStringLiteral("Las instrucciones de grupo solo se ejecutan sobre la tabla GN_REXAN del "
                        "programa")},
    };
    for (const Case& c : cases) {
        if (!runsOn(c.engines, GetParam().engine)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        // A group statement returns status 1 with the text in msg, while a read throws an
        // EServerError.
        if (c.group) {
            QVariant result;
            QString msg;
            EXPECT_EQ(executeSql(*server, {QString::fromLatin1(c.text)}, result, msg), 1);
            // Only the beginning is compared, so the message may go on with further detail; the
            // message of a refused read below has to match in full.
            EXPECT_TRUE(msg.startsWith(c.message)) << msg.toStdString();
        } else {
            try {
                server->AS_GetRecords(QStringLiteral("DtsPTemporal"), QString::fromLatin1(c.text),
                                      {});
                ADD_FAILURE() << "the read was answered";
            } catch (const EServerError& e) {
                EXPECT_EQ(e.error().message, c.message);
            }
        }
    }
}

// Once the backends end, whatever the session had set up in the database is lost. The server must
// restore it before it answers, as a read on a plain new connection could come back with fewer
// rows and look correct.
TEST_P(AppServerContractTest, AttackLostDatabaseSessionIsNeverAnsweredWithoutItsCompanies) {
    // GTEST_SKIP leaves the test body, so nothing below runs on SQLite.
    if (GetParam().engine != TestEngine::Postgresql) {
        GTEST_SKIP() << "only PostgreSQL ends a session's backends";
    }
    auto server = session(QStringLiteral("TARVIK"));
    // After this choice the session reads the whole log, which makes the expected count kRexanRows
    // and a short answer easy to notice.
    chooseCompany(*server, 0);
    const char* all = "SELECT * FROM GN_REXAN";
    // The reference before the cut; without it the later comparison could fail for a reason that
    // has nothing to do with the lost connection.
    ASSERT_EQ(rowsRead(*server, "SPrvdrGnRexan", all), kRexanRows);
    // The database ends the session's backends, its server's and its client's (every
    // backend but the test's own).
    const QString own = m_database->scalar(QStringLiteral("SELECT pg_backend_pid()")).toString();
    // Two connections are spared: pg_backend_pid() is the one that runs this statement, and %1 is
    // the test's own, asked for beforehand because the statement runs on a different connection.
    // The condition on datname keeps it to this database.
    const QString endAll =
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                       "current_database() AND pid <> pg_backend_pid() AND pid <> %1")
            .arg(own);
    // Ending the backends of another role takes more than ordinary rights in PostgreSQL, hence the
    // superuser.
    m_database->asSuperuser(endAll);
    // A read is answered whole or refused with a message, never with fewer rows.
    int answered = -1;
    // rowsRead gives -1 for a refused read, and up to three attempts are allowed for that. The
    // first answer ends the loop whatever its size, so an answer of 0 rows is not retried and
    // fails the comparison below.
    for (int attempt = 0; attempt < 3 && answered < 0; ++attempt) {
        answered = rowsRead(*server, "SPrvdrGnRexan", all);
    }
    EXPECT_EQ(answered, kRexanRows);
    // A fresh packet, read on the restored connection, gives the edit old values that match the
    // table.
    const DataPacket log = server->AS_GetRecords(QStringLiteral("SPrvdrGnRexan"),
                                                 QStringLiteral("SELECT * FROM GN_REXAN"), {});
    m_database->asSuperuser(endAll);
    // Unlike the read, the write gets no second attempt: the first call after the cut has to
    // restore the session and store the change.
    EXPECT_TRUE(accepted(*server, "SPrvdrGnRexan",
                         deltaOf(log, TUpdateKind::ukModify, 0,
                                 {{QStringLiteral("NOM_FILE"), QStringLiteral("tras.pdf")}})));
    // Exactly one row has the new name, so the edit arrived and reached only the row it was meant
    // for.
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE NOM_FILE = "
                                          "'tras.pdf'"))
                  .toInt(),
              1);
}
