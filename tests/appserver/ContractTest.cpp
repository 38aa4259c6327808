// The application-server contract, run on every engine (and, from the network tests,
// through the daemon).
#include "ContractSuite.h"

#include "appserver/core/Schema.h"

#include <QDateTime>

using namespace tarvik;
using namespace tarvik::appserver;
using namespace tarvik::appserver::testing;

namespace {
// These are compared with the server's whole message, so a change of a single accent or word on
// either side breaks the tests that use them.
const QString kNotLoggedIn = QStringLiteral("Debe iniciar sesión antes de usar el servidor");
const QString kRefused = QStringLiteral("Usuario o contraseña incorrectos");
const QString kStale = QStringLiteral("El registro fue modificado o borrado por otro usuario");

ParamValue param(const char* name, TFieldType type, const QVariant& value) {
    return {QString::fromLatin1(name), type, value};
}

QVariant column(const DataPacket& p, qsizetype row, const char* name) {
    return p.rows.value(row, p.indexOf(QString::fromLatin1(name)));
}

// The status is 0 with the number of affected rows in result, or 1 with the reason in msg. A
// statement that is refused or fails does not throw here, but a call on a connection without a
// login does.
int executeSql(IAppServer& server, const QVariantList& statement, QVariant& result, QString& msg) {
    QVariantList args{statement, QVariant(), QString()};
    const int status = server.invoke(QStringLiteral("EjecutarSQL"), args).toInt();
    result = args[1];
    msg = args[2].toString();
    return status;
}

// The delta of one inserted row over the packet's fields, values by field name.
Delta insertDelta(const DataPacket& shape, const QVariantMap& values) {
    Delta d;
    d.tableName = shape.tableName;
    d.keyFields = shape.keyFields;
    d.fields = shape.fields;
    DeltaRow row;
    row.kind = TUpdateKind::ukInsert;
    // A field missing from values is sent as null with its changed flag off, which keeps "not
    // given" apart from a null that the test sets on purpose.
    for (const FieldInfo& f : shape.fields) {
        row.newValues.append(values.value(f.name));
        row.changed.append(values.contains(f.name));
    }
    d.rows.append(row);
    return d;
}

// The old values come from the packet as it was read, not from the table. Keeping an older packet
// is therefore enough to play a client whose copy of the row is out of date.
Delta modifyDelta(const DataPacket& current, qsizetype r, const QVariantMap& changes) {
    return deltaOf(current, TUpdateKind::ukModify, r, changes);
}

// Compares the message alone, not the engine text or the statement. An exception of another type
// is not caught and fails the test through the test framework. The checks are non-fatal, so a
// caller's loop goes on to its next case.
void expectServerError(const std::function<void()>& call, const QString& message) {
    try {
        call();
        ADD_FAILURE() << "no EServerError, expected: " << message.toStdString();
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message, message);
    }
}
} // namespace

TEST_P(AppServerContractTest, LoginAnswersWithTheSessionData) {
    auto server = connect();
    QVariantList data;
    QString msg;
    ASSERT_EQ(login(*server, QStringLiteral("TARVIK"), data, msg), 0) << msg.toStdString();
    // Has to be fatal: the lines below index up to position 15, and a shorter list would be read
    // past its end.
    ASSERT_EQ(data.size(), 16);
    EXPECT_EQ(data[0].toString(), GetParam().engine == TestEngine::Sqlite ? QStringLiteral("SQLITE")
                                                                          : QStringLiteral("PG"));
    EXPECT_FALSE(data[1].toString().isEmpty());
    // Positions 3 and 4 belong together: the refusal text and the blocked flag. Here they are
    // empty and false; the test of the blocked user sees both filled.
    EXPECT_EQ(data[3].toString(), QString());
    EXPECT_FALSE(data[4].toBool());
    EXPECT_TRUE(data[6].toBool());
    // Position 7 holds the company codes and position 8 their names, both as one text with a CR LF
    // between entries. The three demo companies give three parts in each.
    EXPECT_EQ(data[7].toString(), QStringLiteral("1\r\n2\r\n3"));
    EXPECT_EQ(data[8].toString().split(QStringLiteral("\r\n")).size(), 3);
    EXPECT_TRUE(data[8].toString().startsWith(QStringLiteral("Velmira")));
    EXPECT_FALSE(data[9].toString().isEmpty());
    // Qt writes the month as MM, since mm means minutes there. The format that the server itself
    // reports at position 13 spells it in lower case, so that text cannot be passed to QDate as it
    // is.
    EXPECT_TRUE(QDate::fromString(data[10].toString(), QStringLiteral("dd/MM/yyyy")).isValid());
    // The company number, the letter of the user type and nine S or N flags, eleven characters
    // here.
    EXPECT_EQ(data[11].toString(), QStringLiteral("1CSSSSSSSSS"));
    EXPECT_EQ(data[13].toString(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_FALSE(data[15].toBool());
    EXPECT_EQ(msg, QString());
}

// The three cases are a known user with a wrong password, an unknown user and an empty user name.
// All have to give the same status, the same text and no data, so the answer does not show which
// part was wrong.
TEST_P(AppServerContractTest, RefusalsDoNotTellUnknownUserFromWrongPassword) {
    const QString wrong = QStringLiteral("no-es-la-clave");
    struct Case {
        QString user;
        const QString* password;
    };
    // The null pointer makes login ask the demo credentials for NADIE's password; the other two
    // cases send the wrong text.
    for (const Case& c : {Case{QStringLiteral("TARVIK"), &wrong},
                          Case{QStringLiteral("NADIE"), nullptr}, Case{QString(), &wrong}}) {
        auto server = connect();
        QVariantList data;
        QString msg;
        EXPECT_EQ(login(*server, c.user, data, msg, QStringLiteral("QGnRexan"), 1, c.password), 1);
        EXPECT_EQ(msg, kRefused) << c.user.toStdString();
        EXPECT_TRUE(data.isEmpty());
        // A refused login must also leave the connection without a session, so an ordinary call
        // right after it still gets the not-logged-in error.
        QVariantList none;
        expectServerError([&] { server->invoke(QStringLiteral("BuscarFechaServidor"), none); },
                          kNotLoggedIn);
    }
}

TEST_P(AppServerContractTest, ProgramMarkedForTheHandOffAnswersTwo) {
    // Written straight to the database, past the server, and before the login, because the login
    // answer is what depends on the mark.
    m_database->execute(
        QStringLiteral("UPDATE GN_PROGR SET REQ_LANZ = 'S' WHERE COD_PROG = 'QGnRexan'"));
    QString msg;
    auto server = connect();
    QVariantList data;
    EXPECT_EQ(login(*server, QStringLiteral("TARVIK"), data, msg), 2);
    // Status 2 is not a refusal: the full session data comes with it, as with status 0.
    EXPECT_EQ(data.size(), 16);
    // Another program of the same user is not marked.
    EXPECT_EQ(login(*server, QStringLiteral("TARVIK"), data, msg, QStringLiteral("QGnOtro")), 0);
    // The second login on the same connection replaces the answer of the first. The user has no
    // rights to this program, so the nine flags turn to N while company 1 and type C stay.
    EXPECT_EQ(data[11].toString(), QStringLiteral("1CNNNNNNNNN"));
}

// The helper sends the letter C in each login, yet the answers carry C, A and D, so the letter
// comes from the user and not from the request. The leading digit does follow the request: TARVIK
// asks for company 2 and gets 2C.
TEST_P(AppServerContractTest, PermissionStringFollowsUserTypeAndRights) {
    struct Case {
        QString user;
        int company;
        QString expected;
    };
    // AUDITOR reads as company 1, type A and flags NNNSSNNNN, so just the fourth and fifth are
    // granted. DIGITA has the seventh and the ninth refused.
    for (const Case& c : {Case{QStringLiteral("TARVIK"), 2, QStringLiteral("2CSSSSSSSSS")},
                          Case{QStringLiteral("AUDITOR"), 1, QStringLiteral("1ANNNSSNNNN")},
                          Case{QStringLiteral("DIGITA"), 1, QStringLiteral("1DSSSSSSNSN")}}) {
        auto server = connect();
        QVariantList data;
        QString msg;
        ASSERT_EQ(login(*server, c.user, data, msg, QStringLiteral("QGnRexan"), c.company), 0);
        EXPECT_EQ(data[11].toString(), c.expected) << c.user.toStdString();
    }
}

// A blocked user gets status 0 like a successful login. A client that looks at the status alone
// would take this for a session, so it has to read the flag at position 4 and show the text at
// position 3.
TEST_P(AppServerContractTest, BlockedUserGetsTheRefusalTextAndNoSession) {
    auto server = connect();
    QVariantList data;
    QString msg;
    EXPECT_EQ(login(*server, QStringLiteral("BLOQUEA"), data, msg), 0);
    ASSERT_EQ(data.size(), 16);
    EXPECT_TRUE(data[4].toBool());
    EXPECT_EQ(data[3].toString(),
              QStringLiteral("Usuario bloqueado por el administrador del sistema"));
    // Proves that status 0 opened nothing here: the first request for records is turned away as if
    // no login had been made.
    expectServerError([&] { server->AS_GetRecords(QStringLiteral("DtsGnEmpre"), {}, {}); },
                      kNotLoggedIn);
}

TEST_P(AppServerContractTest, UserWithoutCompaniesIsToldSo) {
    auto server = connect();
    QVariantList data;
    QString msg;
    // The login asks for company 1, which this user does not have, and still answers 0. The false
    // flag at position 6 and the two empty lists are what tell the client.
    EXPECT_EQ(login(*server, QStringLiteral("SINEMPR"), data, msg), 0);
    EXPECT_FALSE(data[6].toBool());
    EXPECT_EQ(data[7].toString(), QString());
    EXPECT_EQ(data[8].toString(), QString());
}

TEST_P(AppServerContractTest, NothingButLoginIsServedBeforeALogin) {
    auto server = connect();
    // set_appserver is the exception among the calls here: it has to work before the login.
    QVariantList set{QStringLiteral("LOCAL"), QStringLiteral("equipo")};
    EXPECT_NO_THROW(server->invoke(QStringLiteral("set_appserver"), set));
    // The lambdas capture server by reference and run in the loop further down, so server has to
    // outlive the vector. Each one builds its own argument list, because invoke may write to it.
    const std::vector<std::function<void()>> calls{
        [&] {
            server->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                  QStringLiteral("SELECT * FROM GN_EMPRE"), {});
        },
        [&] { server->AS_ApplyUpdates(QStringLiteral("DtsGnEmpre"), Delta(), -1); },
        [&] {
            QVariantList a{QVariantList{1}};
            server->invoke(QStringLiteral("AsignaEmpresa"), a);
        },
        [&] {
            QVariantList a;
            server->invoke(QStringLiteral("BuscarFechaServidor"), a);
        },
        [&] {
            QVariantList a{QVariantList{QStringLiteral("DELETE FROM GN_REXAN")}, {}, {}};
            server->invoke(QStringLiteral("EjecutarSQL"), a);
        },
        [&] {
            QVariantList a{QVariantList{QStringLiteral("ECO")}, {}};
            server->invoke(QStringLiteral("Generic"), a);
        },
        [&] {
            QVariantList a{QStringLiteral("QGnRexan")};
            server->invoke(QStringLiteral("ActualizarSalidas"), a);
        },
    };
    // The login check has to come before any look at the arguments: an empty delta or a valid
    // DELETE must give the same message.
    for (const auto& call : calls) {
        expectServerError(call, kNotLoggedIn);
    }
    QVariant result;
    QString msg;
    // A second, logged-in session looks at the table, since the first one may not. Finding all 60
    // rows shows that the DELETE above was refused before it ran and not merely answered with an
    // error.
    auto other = session();
    // Company 0 takes in all companies of the user, so the count can be compared with the whole of
    // kRexanRows.
    chooseCompany(*other, 0);
    executeSql(*other, {QStringLiteral("SELECT 1")}, result, msg);
    EXPECT_EQ(other
                  ->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                  QStringLiteral("SELECT COUNT(*) AS N FROM GN_REXAN"), {})
                  .rows.value(0, 0)
                  .toInt(),
              kRexanRows);
}

TEST_P(AppServerContractTest, MethodNamesIgnoreCaseAndUnknownOnesAreRefused) {
    auto server = session();
    QVariantList none;
    const QVariant now = server->invoke(QStringLiteral("buscarfechaservidor"), none);
    // Has to be checked before the difference is taken: secsTo gives 0 for an invalid date, which
    // would pass the next line.
    ASSERT_TRUE(now.toDateTime().isValid());
    // Allows ten minutes either way, as the server's clock need not agree with the one of the
    // machine running the test.
    EXPECT_LT(qAbs(now.toDateTime().secsTo(QDateTime::currentDateTime())), 600);
    // The error repeats the name with the letters as the client sent them, although the lookup
    // ignores case.
    expectServerError([&] { server->invoke(QStringLiteral("NoExiste"), none); },
                      QStringLiteral("Método desconocido: NoExiste"));
}

TEST_P(AppServerContractTest, CompanyChoiceIsLimitedToTheUsersCompanies) {
    auto server = session(QStringLiteral("AUDITOR"));
    // AUDITOR belongs to companies 1 and 2, and 0 stands for both. Going through 2, 0 and 1 in one
    // session also shows that a choice can be replaced by another, including a single company
    // after all of them.
    for (const int allowed : {2, 0, 1}) {
        QVariantList a{QVariantList{allowed}};
        EXPECT_NO_THROW(server->invoke(QStringLiteral("AsignaEmpresa"), a)) << allowed;
    }
    // Company 3 exists in the demo data, so the refusal comes from the user's rights and not from
    // an unknown number.
    QVariantList refused{QVariantList{3}};
    expectServerError([&] { server->invoke(QStringLiteral("AsignaEmpresa"), refused); },
                      QStringLiteral("El usuario AUDITOR no tiene permiso para la empresa 3"));
}

// Holds the packets to the schema definition instead of to what the engine reports, so both
// engines have to give a client the same field types and sizes for the same query.
TEST_P(AppServerContractTest, ProvidersAnswerWithTheDeclaredColumnTypes) {
    // A company without a country, so a small-integer column comes back null; the
    // administrator adds it, with the user in it.
    m_database->execute(
        QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (9, 'Sin país')"));
    m_database->execute(
        QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('TARVIK', 9)"));
    // Opened after the inserts, so that company 9 already belongs to the user at login.
    auto server = session();
    chooseCompany(*server, 0);
    struct Case {
        QString provider;
        QString text;
        ParamList params;
        QString table;
        // A negative number leaves the row count unchecked, for a query whose result depends on
        // how the demo rows were filled.
        qsizetype rows;
    };
    // A case with empty text runs the provider's own query and passes that query's parameters by
    // name. The counts follow from the demo data: 6 in GN_WEBSE is one G and one EML service for
    // each of three companies, and GN_NOTAS starts with no rows.
    const QList<Case> cases{
        {QStringLiteral("SPrvdrGnRexan"), {}, {}, QStringLiteral("GN_REXAN"), kRexanRows},
        {QStringLiteral("SPrvdrGnRexan"),
         QStringLiteral("SELECT ACT_USUA, COD_EMPR, CAST(IDE_DOCU as varchar(30)) IDE_DOCU, "
                        "RAD_DOCU, NOM_FILE FROM GN_REXAN WHERE RAD_DOCU IS NULL"),
         {},
         QStringLiteral("GN_REXAN"),
         -1},
        {QStringLiteral("DtsGnEmpre"),
         {},
         {param("PSM_COD_EMPR", TFieldType::ftSmallint, 9)},
         QStringLiteral("GN_EMPRE"),
         1},
        {QStringLiteral("SPrvdrGnWebse"),
         {},
         {param("P_COD_EMPR", TFieldType::ftSmallint, 2),
          param("P_TIP_SERV", TFieldType::ftString, QStringLiteral("G"))},
         QStringLiteral("GN_WEBSE"),
         1},
        {QStringLiteral("DtsPTemporal"),
         QStringLiteral("SELECT * FROM GN_WEBSE"),
         {},
         QStringLiteral("GN_WEBSE"),
         6},
        {QStringLiteral("DtsPGnUsuar"),
         QStringLiteral("select cod_usua,nom_usua from gn_usuar"),
         {},
         QStringLiteral("GN_USUAR"),
         5},
        {QStringLiteral("DtsPGnNotas"),
         QStringLiteral("SELECT * FROM GN_NOTAS"),
         {},
         QStringLiteral("GN_NOTAS"),
         0},
        {QStringLiteral("DtsPGnNfile"),
         QStringLiteral("SELECT * FROM GN_NFILE"),
         {},
         QStringLiteral("GN_NFILE"),
         0},
        {QStringLiteral("DtsPGnConot"),
         QStringLiteral("SELECT * FROM GN_CONOT"),
         {},
         QStringLiteral("GN_CONOT"),
         0},
        {QStringLiteral("DtsPCWord"),
         QStringLiteral("SELECT * FROM GN_CWORD WHERE FOR_CWOR = :FORCWOR"),
         {param("FORCWOR", TFieldType::ftString, QStringLiteral("QGnRexan"))},
         QStringLiteral("GN_CWORD"),
         0},
        {QStringLiteral("DtsPDRepo"),
         QStringLiteral("SELECT * FROM GN_DREPO"),
         {},
         QStringLiteral("GN_DREPO"),
         0},
        {QStringLiteral("DtsPExpExcel"),
         QStringLiteral("SELECT * FROM GN_PROGR"),
         {},
         QStringLiteral("GN_PROGR"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider.toStdString() + " " + c.text.toStdString());
        const DataPacket p = server->AS_GetRecords(c.provider, c.text, c.params);
        const TableDef* table = findTable(c.table);
        // Fatal, because the checks below read through this pointer.
        ASSERT_NE(table, nullptr);
        if (c.rows >= 0) {
            EXPECT_EQ(p.rows.rowCount(), c.rows);
        }
        // The whole primary key is expected even where the query picks its own columns, because
        // the client needs it to send changes back.
        EXPECT_EQ(p.keyFields, table->primaryKey);
        for (const FieldInfo& f : p.fields) {
            // The field is looked up by the name in the result. The IDE_DOCU cast therefore has to
            // come back with the type and size of the declared column, since its alias is that
            // column's name.
            const ColumnDef* def = table->column(f.name);
            ASSERT_NE(def, nullptr) << f.name.toStdString();
            EXPECT_EQ(f.type, def->type) << f.name.toStdString();
            EXPECT_EQ(f.size, def->size) << f.name.toStdString();
            // Uses the schema's spelling of the name, because one of the queries writes its
            // columns in lower case and primaryKey may not match that.
            EXPECT_EQ(bool(f.providerFlags & pfInKey), table->primaryKey.contains(def->name));
        }
    }
    // SQLite gives a type to each value and not to the column, so a null offers nothing to derive
    // a type from. PAI_EMPR has to come back as a small integer all the same, which means the type
    // is taken from the schema.
    const DataPacket empre = server->AS_GetRecords(
        QStringLiteral("DtsGnEmpre"), {}, {param("PSM_COD_EMPR", TFieldType::ftSmallint, 9)});
    ASSERT_EQ(empre.fields.size(), 6);
    EXPECT_EQ(empre.fields[empre.indexOf(QStringLiteral("PAI_EMPR"))].type, TFieldType::ftSmallint);
    EXPECT_TRUE(empre.rows.isNull(0, empre.indexOf(QStringLiteral("PAI_EMPR"))));
    EXPECT_TRUE(column(empre, 0, "NOM_EMPR").toString().startsWith(QStringLiteral("Sin país")));

    // Expressions take the engine's type.
    const DataPacket count =
        server->AS_GetRecords(QStringLiteral("DtsPExiste"),
                              QStringLiteral("SELECT COUNT(FOR_NOTA) AS EXISTE FROM GN_NOTAS"), {});
    ASSERT_EQ(count.fields.size(), 1);
    EXPECT_EQ(count.fields[0].name, QStringLiteral("EXISTE"));
    // COUNT is a 64-bit number on both engines, and an expression has no declared column to take a
    // smaller type from.
    EXPECT_EQ(count.fields[0].type, TFieldType::ftLargeint);
    // No table column stands behind the expression, so a change to it could not be written back.
    EXPECT_TRUE(count.fields[0].readOnly);
    EXPECT_EQ(count.rows.value(0, 0).toLongLong(), 0);
}

TEST_P(AppServerContractTest, ParameterValuesStayValues) {
    auto server = session();
    // The text holds two names after a colon that are not parameters, one inside a literal and one
    // inside a comment, and one real parameter used twice. A single value is sent, so the server
    // has to skip the first two and fill both places of the third.
    const QString text =
        QStringLiteral("SELECT COD_USUA, ':P_NO' AS LITERAL FROM GN_USUAR -- :P_COMENTARIO\n"
                       "WHERE UPPER(COD_USUA) = :P_COD_USUA OR COD_USUA = :P_COD_USUA");
    const DataPacket hit = server->AS_GetRecords(
        QStringLiteral("DtsPTemporal"), text,
        {param("P_COD_USUA", TFieldType::ftString, QStringLiteral("TARVIK"))});
    ASSERT_EQ(hit.rows.rowCount(), 1);
    // The literal has to come back as written; a replacement inside the quotes would show here.
    EXPECT_EQ(column(hit, 0, "LITERAL").toString(), QStringLiteral(":P_NO"));
    // Pasted into the statement, the first value would make the condition true for all users and
    // the second would end the statement and start a DELETE. Bound as a value, each is just a name
    // that no user has, so no row comes back.
    for (const QString& attack :
         {QStringLiteral("X' OR '1'='1"), QStringLiteral("'; DELETE FROM GN_USUAR; --")}) {
        const DataPacket miss =
            server->AS_GetRecords(QStringLiteral("DtsPTemporal"), text,
                                  {param("P_COD_USUA", TFieldType::ftString, attack)});
        EXPECT_EQ(miss.rows.rowCount(), 0);
    }
    // The five demo users are still there, so no part of the values was run.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_USUAR")).toInt(), 5);
}

TEST_P(AppServerContractTest, SqlErrorsCarryMessageEngineTextAndStatement) {
    auto server = session();
    const QString text = QStringLiteral("SELECT NO_EXISTE FROM GN_REXAN");
    // Written out instead of using expectServerError because the engine text and the statement are
    // checked as well as the message.
    try {
        server->AS_GetRecords(QStringLiteral("DtsPTemporal"), text, {});
        ADD_FAILURE() << "no error";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message,
                  QStringLiteral("Error al consultar el proveedor DtsPTemporal"));
        // Case is ignored because PostgreSQL folds unquoted names to lower case, while SQLite
        // repeats them as typed.
        EXPECT_TRUE(
            e.error().engineMessage.contains(QStringLiteral("no_existe"), Qt::CaseInsensitive))
            << e.error().engineMessage.toStdString();
        // The error carries the client's own text, not a form the server may have rewritten for
        // the engine.
        EXPECT_EQ(e.error().statement, text);
    }
    // Sends the same failing statement, so this message shows that the provider name is judged
    // before the text is run.
    expectServerError([&] { server->AS_GetRecords(QStringLiteral("DtsNoExiste"), text, {}); },
                      QStringLiteral("Proveedor desconocido: DtsNoExiste"));
    // This provider has no query of its own to fall back on, unlike the ones that answer to an
    // empty text.
    expectServerError(
        [&] { server->AS_GetRecords(QStringLiteral("DtsPTemporal"), QString(), {}); },
        QStringLiteral("El proveedor DtsPTemporal no recibió la instrucción a consultar"));
    // A logged-in user with full rights is refused as well: the table belongs to the server,
    // whatever rights the user has.
    expectServerError(
        [&] {
            server->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                  QStringLiteral("SELECT * FROM AS_CLAVE"), {});
        },
        QStringLiteral("La instrucción usa una tabla reservada del servidor"));
}

TEST_P(AppServerContractTest, AppliesInsertModifyAndDelete) {
    auto server = session();
    const QString provider = QStringLiteral("DtsPGnNotas");
    const QString all = QStringLiteral("SELECT * FROM GN_NOTAS WHERE FOR_NOTA = :F");
    const ParamList params{param("F", TFieldType::ftFixedChar, QStringLiteral("FrmGnRexan"))};
    // No row matches yet, but the packet still brings the fields, table and key that insertDelta
    // copies.
    const DataPacket empty = server->AS_GetRecords(provider, all, params);
    // Has no milliseconds, so the value read back can be compared for equality whatever fraction
    // the column keeps.
    const QDateTime when(QDate(2025, 3, 14), QTime(9, 30, 15));
    ApplyResult r = server->AS_ApplyUpdates(
        provider,
        insertDelta(empty, {{QStringLiteral("FOR_NOTA"), QStringLiteral("FrmGnRexan")},
                            {QStringLiteral("RMT_NOTA"), 1},
                            {QStringLiteral("TEM_NOTA"), QStringLiteral("Revisar radicado")},
                            {QStringLiteral("FEC_NOTA"), when},
                            {QStringLiteral("LIT_NOTA"), QStringLiteral("Texto ñandú")},
                            {QStringLiteral("ACT_USUA"), QStringLiteral("TARVIK")}}),
        -1);
    // The error list is tested before its first entry is read, because the message is built just
    // when the result is already bad.
    ASSERT_TRUE(r.ok()) << (r.errors.isEmpty() ? "" : r.errors[0].engineMessage.toStdString());
    DataPacket one = server->AS_GetRecords(provider, all, params);
    ASSERT_EQ(one.rows.rowCount(), 1);
    // Trimmed so that the comparison holds whether or not the engine pads the text with blanks.
    EXPECT_EQ(column(one, 0, "TEM_NOTA").toString().trimmed(), QStringLiteral("Revisar radicado"));
    EXPECT_EQ(column(one, 0, "FEC_NOTA").toDateTime(), when);
    EXPECT_EQ(column(one, 0, "LIT_NOTA").toString(), QStringLiteral("Texto ñandú"));
    // A field left out of the insert has to end up null.
    EXPECT_TRUE(column(one, 0, "FEC_ALER").isNull());

    r = server->AS_ApplyUpdates(
        provider, modifyDelta(one, 0, {{QStringLiteral("TEM_NOTA"), QStringLiteral("Hecho")}}), -1);
    ASSERT_TRUE(r.ok()) << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    // Read again before the delete. The delete sends the old values, and with the former TEM_NOTA
    // in them the row would count as changed by someone else.
    one = server->AS_GetRecords(provider, all, params);
    EXPECT_EQ(column(one, 0, "TEM_NOTA").toString().trimmed(), QStringLiteral("Hecho"));
    // The modify marks TEM_NOTA alone as changed, so the other text must come through untouched.
    EXPECT_EQ(column(one, 0, "LIT_NOTA").toString(), QStringLiteral("Texto ñandú"));

    // Built by hand without a table name or key fields. The server has to work out the table and
    // the key from the provider, and still remove the row.
    Delta del;
    del.fields = one.fields;
    del.rows.append({TUpdateKind::ukDelete, one.rows.row(0), {}, {}});
    r = server->AS_ApplyUpdates(provider, del, -1);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(server->AS_GetRecords(provider, all, params).rows.rowCount(), 0);
}

TEST_P(AppServerContractTest, DeltaWithAKeyViolationWritesNothing) {
    // Takes the key of form FrmGnRexan and number 1, which the second row of the delta will
    // repeat.
    m_database->execute(QStringLiteral("INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, TEM_NOTA) "
                                       "VALUES ('FrmGnRexan', 1, 'Existente')"));
    auto server = session();
    const QString provider = QStringLiteral("DtsPTemporal");
    // The condition is false for all rows, so the query brings the field list and no data.
    const DataPacket shape =
        server->AS_GetRecords(provider, QStringLiteral("SELECT * FROM GN_NOTAS WHERE 1 = 0"), {});
    const QString form = QStringLiteral("FrmGnRexan");
    // Row 0 of the delta is valid by itself. It is there to show that a good row is not kept when
    // a later one fails.
    Delta d = insertDelta(shape, {{QStringLiteral("FOR_NOTA"), form},
                                  {QStringLiteral("RMT_NOTA"), 7},
                                  {QStringLiteral("TEM_NOTA"), QStringLiteral("Nueva")}});
    d.rows.append(insertDelta(shape, {{QStringLiteral("FOR_NOTA"), form},
                                      {QStringLiteral("RMT_NOTA"), 1},
                                      {QStringLiteral("TEM_NOTA"), QStringLiteral("Repetida")}})
                      .rows[0]);
    // Row 2 has no RMT_NOTA and so sends a null for it. Its failure shows that the server goes on
    // after row 1.
    d.rows.append(insertDelta(shape, {{QStringLiteral("FOR_NOTA"), form}}).rows[0]);
    const ApplyResult r = server->AS_ApplyUpdates(provider, d, -1);
    // A limit of -1 sets no maximum, so both bad rows are reported. The row numbers count from 0
    // within the delta: the duplicate is 1 and the row without a number is 2.
    ASSERT_EQ(r.errorCount, 2);
    EXPECT_EQ(r.errors[0].row, 1);
    EXPECT_EQ(r.errors[0].kind, TUpdateKind::ukInsert);
    EXPECT_EQ(r.errors[0].message, QStringLiteral("Ya existe un registro con la misma clave en "
                                                  "GN_NOTAS"));
    EXPECT_FALSE(r.errors[0].engineMessage.isEmpty());
    EXPECT_EQ(r.errors[1].row, 2);
    // Just the row inserted at the start is left. Row 0 of the delta, which had no error of its
    // own, was undone with the rest.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS")).toInt(), 1);

    // maxErrors 0 stops at the first failing row.
    EXPECT_EQ(server->AS_ApplyUpdates(provider, d, 0).errorCount, 1);
}

// A row the server cannot even read (a number column sent text) ends the call with an
// error; the rows before it in the delta are not left behind, and the session writes on.
TEST_P(AppServerContractTest, DeltaWithAnUnreadableRowWritesNothing) {
    auto server = session();
    const QString provider = QStringLiteral("DtsPGnNotas");
    const QString all = QStringLiteral("SELECT * FROM GN_NOTAS WHERE FOR_NOTA = :F");
    const ParamList params{param("F", TFieldType::ftFixedChar, QStringLiteral("FrmGnRexan"))};
    const DataPacket shape = server->AS_GetRecords(provider, all, params);
    const QString form = QStringLiteral("FrmGnRexan");
    Delta d = insertDelta(shape, {{QStringLiteral("FOR_NOTA"), form},
                                  {QStringLiteral("RMT_NOTA"), 7},
                                  {QStringLiteral("TEM_NOTA"), QStringLiteral("Primera")}});
    // RMT_NOTA is a number, and the word sent here cannot be converted to one. The good row comes
    // first, so it may already have been written when this one is reached.
    d.rows.append(insertDelta(shape, {{QStringLiteral("FOR_NOTA"), form},
                                      {QStringLiteral("RMT_NOTA"), QStringLiteral("ocho")},
                                      {QStringLiteral("TEM_NOTA"), QStringLiteral("Segunda")}})
                      .rows[0]);
    // The contract leaves open how the failure is reported: an exception or a result with errors
    // both count. What matters is the empty table afterwards.
    bool failed = false;
    try {
        failed = !server->AS_ApplyUpdates(provider, d, -1).ok();
    } catch (const Exception&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS")).toInt(), 0);

    // Sends the remaining good row through the same session. A transaction left open or broken by
    // the failure would show here, either as an error or as a row that the count, made outside
    // this session, does not see.
    d.rows.removeLast();
    EXPECT_TRUE(server->AS_ApplyUpdates(provider, d, -1).ok());
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS")).toInt(), 1);
}

TEST_P(AppServerContractTest, ModifyOfARowChangedMeanwhileIsRefused) {
    // Two sessions of different users stand for two clients editing the same row. Both log in to
    // company 1, where the row is taken from.
    auto mine = session();
    auto theirs = session(QStringLiteral("DIGITA"));
    const QString provider = QStringLiteral("SPrvdrGnRexan");
    const QString text = QStringLiteral("SELECT * FROM GN_REXAN WHERE RMT_LOGE = :R");
    const ParamList one{param("R", TFieldType::ftInteger,
                              m_database->scalar(QStringLiteral(
                                  "SELECT MIN(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR = 1")))};
    // Read before the other session writes, and kept unchanged: this is the out-of-date copy that
    // the later modify is built from.
    const DataPacket read = mine->AS_GetRecords(provider, text, one);
    ASSERT_EQ(read.rows.rowCount(), 1);
    // The other session reads the row itself just before changing it, so its old values are
    // current and its change is accepted.
    ASSERT_TRUE(theirs
                    ->AS_ApplyUpdates(provider,
                                      modifyDelta(theirs->AS_GetRecords(provider, text, one), 0,
                                                  {{QStringLiteral("NOM_FILE"),
                                                    QStringLiteral("Cambiado por otro")}}),
                                      -1)
                    .ok());
    // Still sends the old NOM_FILE, while the table holds the other user's text. Writing it would
    // silently lose that change, so the server must report the row instead.
    const ApplyResult r = mine->AS_ApplyUpdates(
        provider, modifyDelta(read, 0, {{QStringLiteral("NOM_FILE"), QStringLiteral("Mío")}}), -1);
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors[0].message, kStale);
    // The row as it now stands comes back in the order of the packet's fields, which is why the
    // index found in the first packet can be used on it. The size is checked first so that this
    // index is in range.
    ASSERT_EQ(r.errors[0].currentValues.size(), read.fields.size());
    EXPECT_EQ(
        r.errors[0].currentValues[read.indexOf(QStringLiteral("NOM_FILE"))].toString().trimmed(),
        QStringLiteral("Cambiado por otro"));

    // A row deleted meanwhile gives the same answer.
    Delta gone;
    gone.tableName = read.tableName;
    gone.fields = read.fields;
    DeltaRow row{TUpdateKind::ukDelete, read.rows.row(0), {}, {}};
    // No row is really deleted. Changing RMT_LOGE in the old values to 4242 makes them match no
    // stored row, which is what the server would meet after a delete by another user.
    row.oldValues[read.indexOf(QStringLiteral("RMT_LOGE"))] = 4242;
    gone.rows.append(row);
    const ApplyResult g = mine->AS_ApplyUpdates(provider, gone, -1);
    ASSERT_EQ(g.errorCount, 1);
    EXPECT_EQ(g.errors[0].message, kStale);
}

// A time stamp written by another program keeps whatever precision it was written with
// (whole seconds, or microseconds on PostgreSQL); the client reads it to the
// millisecond, and a change of that row is still accepted.
TEST_P(AppServerContractTest, TimeStampsOfAnyStoredPrecisionDoNotMakeARowStale) {
    const bool sqlite = GetParam().engine == TestEngine::Sqlite;
    // SQLite keeps these dates as text, so the separator and the fraction differ from one writer
    // to the next. PostgreSQL has a real time stamp type with microseconds, so there the fraction
    // is what varies.
    const QStringList stored = sqlite ? QStringList{QStringLiteral("2026-12-30 10:00:00"),
                                                    QStringLiteral("2026-12-30T10:00:00"),
                                                    QStringLiteral("2026-12-30 10:00:00.250"),
                                                    QStringLiteral("2026-12-30T10:00:00.000")}
                                      : QStringList{QStringLiteral("2026-12-30 10:00:00"),
                                                    QStringLiteral("2026-12-30 10:00:00.25"),
                                                    QStringLiteral("2026-12-30 10:00:00.123456")};
    auto server = session();
    const QString provider = QStringLiteral("SPrvdrGnRexan");
    const QString text = QStringLiteral("SELECT * FROM GN_REXAN WHERE RMT_LOGE = :R");
    // Kept as text because it is pasted into the updates below; the parameter takes it as a
    // number.
    const QString first =
        m_database->scalar(QStringLiteral("SELECT MIN(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR = 1"))
            .toString();
    const ParamList one{param("R", TFieldType::ftInteger, first.toInt())};
    const QDateTime next(QDate(2027, 1, 2), QTime(8, 15, 30));
    for (const QString& value : stored) {
        // Goes past the server so that the stored form is exactly the one in the list. Each round
        // also replaces the date that the round before it wrote.
        m_database->execute(
            QStringLiteral("UPDATE GN_REXAN SET FEC_TRAN = '%1' WHERE RMT_LOGE = %2")
                .arg(value, first));
        const DataPacket read = server->AS_GetRecords(provider, text, one);
        ASSERT_EQ(read.rows.rowCount(), 1);
        // FEC_TRAN is both changed and part of the old values, so this is the hard case. A stored
        // 10:00:00.123456 reaches the client as 10:00:00.123, and comparing the two exactly would
        // refuse the change although nobody else touched the row.
        const ApplyResult r = server->AS_ApplyUpdates(
            provider,
            modifyDelta(read, 0,
                        {{QStringLiteral("FEC_TRAN"), next},
                         {QStringLiteral("NOM_FILE"), QStringLiteral("Renombrado")}}),
            -1);
        ASSERT_TRUE(r.ok()) << value.toStdString() << ": "
                            << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
        // Read again through the server to show that the new date was really written and not just
        // accepted.
        EXPECT_EQ(column(server->AS_GetRecords(provider, text, one), 0, "FEC_TRAN").toDateTime(),
                  next)
            << value.toStdString();
    }

    // Another millisecond is still another value.
    m_database->execute(
        QStringLiteral("UPDATE GN_REXAN SET FEC_TRAN = '2026-12-30 10:00:00.250' WHERE "
                       "RMT_LOGE = %1")
            .arg(first));
    // The client holds .250 and the table then moves to .251. The difference can be seen at the
    // client's precision, so the tolerance for finer digits must not hide it, and the row counts
    // as stale.
    const DataPacket read = server->AS_GetRecords(provider, text, one);
    m_database->execute(
        QStringLiteral("UPDATE GN_REXAN SET FEC_TRAN = '2026-12-30 10:00:00.251' WHERE "
                       "RMT_LOGE = %1")
            .arg(first));
    const ApplyResult r = server->AS_ApplyUpdates(
        provider, modifyDelta(read, 0, {{QStringLiteral("FEC_TRAN"), next}}), -1);
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors[0].message, kStale);
}

TEST_P(AppServerContractTest, EjecutarSqlBindsTheAuditValuesInOneTransaction) {
    auto server = session();
    // The login was for company 1, while the statements below also reach companies 2 and 3.
    chooseCompany(*server, 0);
    // The client's audit values are replaced by the session's user and the server's time.
    const QDateTime when(QDate(2025, 6, 1), QTime(8, 0, 0));
    // Set five seconds back, so that a server clock slightly behind or a time cut to whole seconds
    // still counts as later.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-5);
    QVariant result;
    QString msg;
    const QString update =
        QStringLiteral("UPDATE GN_REXAN SET ACT_USUA = :PST_COD_USUA, ACT_HORA = :PDT_ACT_HORA, "
                       "ACT_ESTA = :PST_ACT_ESTA WHERE COD_EMPR = 2");
    // Counted before the update, to compare with both the reported number and the rows read back.
    const int expected =
        m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 2"))
            .toInt();
    // The values after the text fill the audit parameters: user, time and state. The first two are
    // sent wrong on purpose, with another user and a past date, and the state is the one that must
    // be kept.
    ASSERT_EQ(executeSql(*server, {update, QStringLiteral("DIGITA"), when, QStringLiteral("M")},
                         result, msg),
              0)
        << msg.toStdString();
    EXPECT_EQ(result.toInt(), expected);
    const DataPacket p = server->AS_GetRecords(
        QStringLiteral("SPrvdrGnRexan"),
        QStringLiteral("SELECT ACT_USUA, ACT_HORA, ACT_ESTA FROM GN_REXAN WHERE COD_EMPR = :E"),
        {param("E", TFieldType::ftSmallint, 2)});
    ASSERT_EQ(p.rows.rowCount(), expected);
    for (qsizetype r = 0; r < p.rows.rowCount(); ++r) {
        // DIGITA was sent, but the row must name the user who is logged in.
        EXPECT_EQ(column(p, r, "ACT_USUA").toString().trimmed(), QStringLiteral("TARVIK"));
        // The date sent lies in the past and would fail this check, so passing it means that the
        // server put in its own time.
        EXPECT_GT(column(p, r, "ACT_HORA").toDateTime(), started);
        EXPECT_EQ(column(p, r, "ACT_ESTA").toString(), QStringLiteral("M"));
    }

    // A statement failing half-way leaves every row as it was.
    EXPECT_EQ(executeSql(*server,
                         {QStringLiteral("UPDATE GN_REXAN SET RMT_LOGE = 1 WHERE COD_EMPR IN "
                                         "(1, 2)")},
                         result, msg),
              1);
    // Just the start is compared, as the rest is the engine's own text and differs between
    // engines.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Error al ejecutar la instrucción: ")))
        << msg.toStdString();
    // Giving many rows the same RMT_LOGE breaks its uniqueness, possibly after some rows were
    // already changed. One row with the number 1, as before, and 60 different numbers below show
    // that all of it was undone.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE RMT_LOGE = 1"))
                  .toInt(),
              1);
    EXPECT_EQ(
        m_database->scalar(QStringLiteral("SELECT COUNT(DISTINCT RMT_LOGE) FROM GN_REXAN")).toInt(),
        kRexanRows);
    // An error found by the engine, here an unknown column, is answered with status 1 and not with
    // an exception.
    EXPECT_EQ(executeSql(*server, {QStringLiteral("DELETE FROM GN_REXAN WHERE NO_EXISTE = 1")},
                         result, msg),
              1);
    // A valid SELECT is refused by its kind, before the engine is asked.
    EXPECT_EQ(executeSql(*server, {QStringLiteral("SELECT * FROM GN_REXAN")}, result, msg), 1);
    EXPECT_EQ(msg, QStringLiteral("Solo se ejecutan instrucciones DELETE y UPDATE"));
    // The group delete names the table without FROM; a comment before it may say
    // "delete" too.
    ASSERT_EQ(executeSql(*server, {QStringLiteral("/* delete old */ DELETE GN_REXAN WHERE 1 = 0")},
                         result, msg),
              0)
        << msg.toStdString();
    // Matching no row is a success with a count of 0, not an error.
    EXPECT_EQ(result.toInt(), 0);
    const int third =
        m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 3"))
            .toInt();
    // A blank before the keyword and a line break between it and the table must not keep the
    // server from recognising the statement.
    ASSERT_EQ(executeSql(*server, {QStringLiteral(" DELETE \r\nGN_REXAN WHERE COD_EMPR = 3")},
                         result, msg),
              0)
        << msg.toStdString();
    EXPECT_EQ(result.toInt(), third);
    // Exactly the rows of company 3 are gone, so the form without FROM deleted no more than its
    // condition says.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")).toInt(),
              kRexanRows - third);
}

TEST_P(AppServerContractTest, EjecutarSqlBindsTheMainQueryParametersFromATrailingArray) {
    const QDateTime when(QDate(2025, 6, 2), QTime(10, 0, 0));
    // Written without FROM and with a line break, and with two parameters that are not audit
    // values.
    const QString deleteText =
        QStringLiteral("DELETE \r\nGN_REXAN WHERE COD_EMPR = :P_COD_EMPR AND ACT_USUA = :USU");
    const QString updateText =
        QStringLiteral("UPDATE GN_REXAN SET ACT_USUA = :PST_COD_USUA, ACT_HORA = :PDT_ACT_HORA, "
                       "ACT_ESTA = :PST_ACT_ESTA WHERE COD_EMPR = :P_COD_EMPR");
    // Builds the last element of a request: a list of pairs of name and value. It stands after the
    // audit values when the statement has them, and right after the text when it has none.
    const auto pairs = [](std::initializer_list<std::pair<const char*, QVariant>> list) {
        QVariantList out;
        for (const auto& [name, value] : list) {
            // The pair has to be wrapped in a QVariant. Appending a QVariantList directly would
            // add its two elements to the outer list instead of adding the pair as one entry.
            out.append(QVariant(QVariantList{QString::fromLatin1(name), value}));
        }
        return QVariant(out);
    };
    struct Case {
        const char* name;
        QVariantList statement;
        int status;
        QString message;                  // on failure
        // A null pointer means that no row may disappear. That covers the refused statements and
        // also the quoted value, which runs with status 0 but matches nothing.
        const char* remainingCompanyRows; // count query on success, checked against expected
    };
    const QString user = QStringLiteral("DIGITA");
    // The first case sends one name with a colon and the other in lower case, and both still find
    // :P_COD_EMPR and :USU. The refusals cover a parameter without a value, a pair that repeats an
    // audit parameter and a pair with an empty name.
    const QList<Case> cases{
        {"DeleteBindsNamedValues",
         {deleteText, pairs({{":P_COD_EMPR", 2}, {"usu", QStringLiteral("TARVIK")}})},
         0,
         {},
         "SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 2 AND ACT_USUA = 'TARVIK'"},
        {"UpdateBindsAuditValuesAndNamedValues",
         {updateText, user, when, QStringLiteral("M"), pairs({{"P_COD_EMPR", 2}})},
         0,
         {},
         // the audit user is the session's, whatever the client sent
         "SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 2 AND ACT_USUA <> 'TARVIK'"},
        {"ValueWithQuotesStaysAValue",
         {deleteText, pairs({{"P_COD_EMPR", 2}, {"USU", QStringLiteral("X' OR '1'='1")}})},
         0,
         {},
         nullptr},
        {"MissingValueIsRefused",
         {deleteText, pairs({{"P_COD_EMPR", 2}})},
         1,
         QStringLiteral("El parámetro USU de la instrucción no tiene valor"),
         nullptr},
        {"PairCannotReplaceAnAuditValue",
         {updateText, user, when, QStringLiteral("M"),
          pairs({{"P_COD_EMPR", 2}, {"PST_COD_USUA", QStringLiteral("TARVIK")}})},
         1,
         QStringLiteral("El parámetro PST_COD_USUA de la instrucción se repite"),
         nullptr},
        {"PairWithoutANameIsRefused",
         {deleteText, pairs({{"", 2}})},
         1,
         QStringLiteral("Un parámetro de la instrucción no tiene nombre"),
         nullptr},
    };
    // The cases share one database and run in this order. The first removes the rows of TARVIK in
    // company 2, so the update after it works on what other users left there, and needs at least
    // one such row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = session();
        chooseCompany(*server, 2);
        // Counted anew for each case, because an earlier one has already deleted rows.
        const int before =
            m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")).toInt();
        QVariant result;
        QString msg;
        EXPECT_EQ(executeSql(*server, c.statement, result, msg), c.status) << msg.toStdString();
        if (c.status != 0) {
            EXPECT_EQ(msg, c.message);
        }
        if (c.remainingCompanyRows != nullptr) {
            // Without this, a statement that touched nothing could still pass the next check if no
            // such row had existed from the start.
            EXPECT_GT(result.toInt(), 0);
            EXPECT_EQ(m_database->scalar(QString::fromLatin1(c.remainingCompanyRows)).toInt(), 0);
        } else {
            EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")).toInt(),
                      before);
        }
    }
}

TEST_P(AppServerContractTest, GenericRunsRegisteredFunctionsOnly) {
    auto server = session();
    // Slot 0 holds the function name followed by its arguments, and slot 1 receives the answer.
    QVariantList echo{QVariantList{QStringLiteral("eco"), 5, QStringLiteral("dos")}, QVariant()};
    EXPECT_EQ(server->invoke(QStringLiteral("Generic"), echo).toInt(), 0);
    // The answer has the shape of the request with an empty text in place of the name: eco, 5, dos
    // comes back as an empty text, 5, dos.
    EXPECT_EQ(echo[1].toList(), (QVariantList{QString(), 5, QStringLiteral("dos")}));
    QVariantList unknown{QVariantList{QStringLiteral("NoExiste")}, QVariant()};
    // An unknown function gives a status other than 0 and the reason as the one element of the
    // answer. It does not throw, unlike an unknown method name in invoke.
    EXPECT_NE(server->invoke(QStringLiteral("Generic"), unknown).toInt(), 0);
    EXPECT_EQ(unknown[1].toList(),
              QVariantList{QStringLiteral("Función remota desconocida: NoExiste")});
}

TEST_P(AppServerContractTest, ProgramExitIsRecorded) {
    auto server = session();
    // The client sends just the program name; the user in the recorded row comes from the session.
    QVariantList a{QStringLiteral("QGnRexan")};
    server->invoke(QStringLiteral("ActualizarSalidas"), a);
    EXPECT_EQ(m_database
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM AS_SALID WHERE COD_USUA = "
                                          "'TARVIK' AND COD_PROG = 'QGnRexan'"))
                  .toInt(),
              1);
}

TEST_P(AppServerContractTest, SchemaUpgradeRunsAgainWithoutChange) {
    // SetUp has already run this once on the same database, so these are the second and third
    // runs.
    initDatabase(m_database->settings());
    initDatabase(m_database->settings());
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT MAX(VER_SCHE) FROM AS_VERSI")).toInt(),
              latestSchemaVersion());
    // The version table must still hold a single row, so a repeated run may not add another one
    // for a version already reached.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM AS_VERSI")).toInt(), 1);
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")).toInt(),
              kRexanRows);
}

TEST_P(AppServerContractTest, DemoDataHasTheExpectedRows) {
    struct Case {
        const char* sql;
        int count;
    };
    // The last case counts different ADJ_GUID values. COUNT DISTINCT leaves nulls out, so getting
    // 60 for 60 rows means that no row lacks one and no two share one.
    for (const Case& c :
         {Case{"SELECT COUNT(*) FROM GN_REXAN", kRexanRows},
          Case{"SELECT COUNT(*) FROM GN_EMPRE", 3}, Case{"SELECT COUNT(*) FROM GN_USUAR", 5},
          Case{"SELECT COUNT(*) FROM GN_WEBSE WHERE TIP_SERV = 'G'", 3},
          Case{"SELECT COUNT(*) FROM GN_WEBSE WHERE TIP_SERV = 'EML'", 3},
          Case{"SELECT COUNT(DISTINCT COD_EMPR) FROM GN_REXAN", 3},
          Case{"SELECT COUNT(DISTINCT ADJ_GUID) FROM GN_REXAN", kRexanRows}}) {
        EXPECT_EQ(m_database->scalar(QString::fromLatin1(c.sql)).toInt(), c.count) << c.sql;
    }
    // One password for each of the five users, which is what login relies on when a test gives
    // none.
    EXPECT_EQ(m_credentials.users.size(), 5);
    // SetUp has filled this database, so a second fill finds users and must be refused. Otherwise
    // it could mix demo rows into a database already in use.
    try {
        fillDemoData(m_database->settings(), DemoOptions());
        ADD_FAILURE() << "a second fill was accepted";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.error().message,
                  QStringLiteral("La base de datos ya tiene usuarios; los datos de demostración "
                                 "solo se cargan en una base vacía"));
    }
}
