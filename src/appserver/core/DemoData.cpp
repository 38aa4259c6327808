/*
 * Fills an empty database with demonstration data and hands back the passwords it gave the users.
 * fillDemoTables refuses a database that already has users, then writes parameters, companies, the
 * program, users with their rights, services and log rows in one transaction. The inserts go
 * through Inserter, whose exception on failure leaves that transaction uncommitted. The log rows
 * come from a seeded generator passed down to fillRexan. pointDemoServices can later replace the
 * service addresses, finding them by the type codes written here.
 */
#include "DemoData.h"

#include "PasswordHash.h"

#include "platform/db/IAppServer.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QUuid>

namespace tarvik::appserver {

// Ignores case in the user code; a code that is not among the demo users gives an empty string.
QString DemoCredentials::password(const QString& code) const {
    for (const User& u : users) {
        if (u.code.compare(code, Qt::CaseInsensitive) == 0) {
            return u.password;
        }
    }
    return {};
}

namespace {
// The program of this module and the development services' default addresses.
const QString kProgram = QStringLiteral("QGnRexan");
// Stored under service type G for every demo company, until pointDemoServices replaces it.
const QString kDocumentService =
    QStringLiteral("http://localhost:52057/SHTTPRIOServiceManager.svc");
// Stored under type EML in the same way.
const QString kTranslationService = QStringLiteral("http://localhost:54310/SQWsUlmab.svc/soap");

// One prepared INSERT, reused for every row of a table.
class Inserter {
public:
    // Table and column names become part of the SQL text, so they must be constants of the
    // program; only the values are bound. A statement that cannot be prepared throws here, before
    // any row is tried.
    Inserter(QSqlDatabase& db, const QString& table, const QStringList& columns) : m_query(db) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            marks.append(QStringLiteral("?"));
        }
        m_sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        if (!m_query.prepare(m_sql)) {
            fail();
        }
    }
    // Takes one value per column, in the order given to the constructor; the match is by position
    // only.
    void insert(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) {
            m_query.bindValue(i, values[i]);
        }
        if (!m_query.exec()) {
            fail();
        }
    }

private:
    // The noreturn mark tells the compiler that callers do not continue. The SQL is reported
    // without the bound values.
    [[noreturn]] void fail() {
        throw EServerError({QStringLiteral("No fue posible cargar los datos de demostración"),
                            engineText(m_query.lastError()), m_sql});
    }
    QSqlQuery m_query;
    QString m_sql;
};

// The texts are pointers to string literals, so copying an entry copies no text.
struct DemoUser {
    const char* code;
    const char* name;
    const char* type;
    bool blocked;
    QList<int> companies;
    const char* rights; // the nine flags
    const char* description;
};

// The literals hold accented letters, so they must be read as UTF-8 and not as Latin-1.
QString text(const char* s) {
    return QString::fromUtf8(s);
}

// Writes one log row for each number from 1 to `rows`; zero or less writes none. All random
// choices come from the caller's generator in sequence, so adding or removing a draw changes the
// values of everything after it.
void fillRexan(QSqlDatabase& db, int rows, QRandomGenerator& rnd, const QDateTime& now) {
    static const char* kDocuments[] = {
        "Contrato_Laboral",     "Certificado_Ingresos",     "Hoja_de_Vida",
        "Incapacidad_Medica",   "Liquidacion_Prestaciones", "Afiliacion_EPS",
        "Desprendible_Nomina",  "Carta_Renuncia",           "Acta_Entrega_Cargo",
        "Solicitud_Vacaciones", "Certificado_Laboral",      "Otrosi_Contrato"};
    static const char* kPeople[] = {
        "Juan_Perez",  "Maria_Gomez",   "Carlos_Rodriguez", "Ana_Martinez",  "Luis_Hernandez",
        "Sofia_Lopez", "Andres_Garcia", "Valentina_Diaz",   "Jorge_Ramirez", "Camila_Torres"};
    // The repeats set the weights: .pdf is drawn three times in five.
    static const char* kExtensions[] = {".pdf", ".pdf", ".pdf", ".docx", ".tif"};
    struct Outcome {
        int code;
        const char* message;
    };
    // The codes must differ from 0, which is what a successful row stores in COD_RETO.
    static const Outcome kFailures[] = {
        {1, "El documento ya se encuentra radicado en Zelna"},
        {-1, "Error de comunicación con el servicio de gestión documental"},
        {2, "La serie documental no existe para la dependencia indicada"},
        {3, "El archivo excede el tamaño máximo permitido"},
        {500, "Error interno del servicio Zelna: tiempo de espera agotado"}};
    struct Place {
        int department;
        int municipality;
    };
    // Each pair is drawn as a whole, so the municipality always belongs to the department: in all
    // of them it is the department times 1000 plus 1, as in 5 and 5001.
    static const Place kPlaces[] = {{5, 5001}, {11, 11001}, {76, 76001}, {8, 8001}, {68, 68001}};
    static const char* kUsers[] = {"TARVIK", "DIGITA"};

    // These 24 columns and the list passed to rexan.insert below must stay in the same order;
    // nothing checks it by name.
    Inserter rexan(
        db, QStringLiteral("GN_REXAN"),
        {QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA"),
         QStringLiteral("COD_EMPR"), QStringLiteral("CAS_CONT"), QStringLiteral("ADJ_GUID"),
         QStringLiteral("RMT_LOGE"), QStringLiteral("COD_RETO"), QStringLiteral("MEN_RETO"),
         QStringLiteral("RAD_DOCU"), QStringLiteral("EXP_DOCU"), QStringLiteral("IDE_DOCU"),
         QStringLiteral("IDE_UPFL"), QStringLiteral("TIP_DOCU"), QStringLiteral("SER_ZELN"),
         QStringLiteral("SUB_ZELN"), QStringLiteral("DEP_ZELN"), QStringLiteral("CON_ZELN"),
         QStringLiteral("PAI_ZELN"), QStringLiteral("DTO_ZELN"), QStringLiteral("MPI_ZELN"),
         QStringLiteral("COD_USUA"), QStringLiteral("NOM_FILE"), QStringLiteral("FEC_TRAN")});
    // Nulls that still carry a type, so the driver binds a null number or a null text and not one
    // of unknown type.
    const QVariant nullDouble{QMetaType::fromType<double>()};
    const QVariant nullText{QMetaType::fromType<QString>()};
    for (int i = 1; i <= rows; ++i) {
        // A moment within the past 365 days, cut to whole seconds. addSecs keeps the milliseconds
        // of now, so subtracting them leaves zero: 30 seconds before 10:15:30.250 is 10:15:00.250,
        // stored as 10:15:00.000.
        const QDateTime when =
            now.addSecs(-qint64(rnd.bounded(365 * 24 * 3600))).addMSecs(-now.time().msec());
        // Gives 1 to 3, the company codes fillDemoTables inserts.
        const int company = 1 + int(rnd.bounded(3));
        // The 16 bytes come from the seeded generator; QUuid::createUuid would ignore the seed.
        quint64 bytes[2] = {rnd.generate64(), rnd.generate64()};
        const QUuid guid =
            QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), sizeof bytes));
        // The draw runs from 0 to 99, so about 82 rows in 100 are successes.
        const bool success = rnd.bounded(100) < 82;
        // Drawn for successful rows too, where it goes unused, so each row takes the same draws
        // whatever its outcome.
        const Outcome& failure = kFailures[rnd.bounded(int(std::size(kFailures)))];
        const Place& place = kPlaces[rnd.bounded(int(std::size(kPlaces)))];
        const int year = when.date().year();
        const int dependency = 1000 + int(rnd.bounded(100));
        const double upload = double(100000 + i);
        // For example Hoja_de_Vida, Ana_Martinez, 2024 and .pdf give
        // Hoja_de_Vida_Ana_Martinez_2024.pdf. The year is the row's own, taken from `when`.
        QString file = QStringLiteral("%1_%2_%3%4")
                           .arg(text(kDocuments[rnd.bounded(int(std::size(kDocuments)))]),
                                text(kPeople[rnd.bounded(int(std::size(kPeople)))]))
                           .arg(year)
                           .arg(text(kExtensions[rnd.bounded(int(std::size(kExtensions)))]));
        // About one name in ten carries a full Windows path, so the data has both forms.
        if (rnd.bounded(10) == 0) {
            file.prepend(QStringLiteral("C:\\Documentos\\Nomina\\"));
        }
        // Only a successful row gets its three document numbers; a failed one stores nulls there
        // with its code and message. For row 7 of 2024 with dependency 1042 they are 202400000007
        // as a number, 2024-1042-7, and the text 202400000007. The first and last agree because
        // eight digits are kept for the row, and a double holds a number of that size exactly.
        // FEC_TRAN falls less than an hour before ACT_HORA.
        rexan.insert({
            text(kUsers[rnd.bounded(2)]),
            when,
            QStringLiteral("A"),
            company,
            10000 + int(rnd.bounded(90000)),
            guid.toString(QUuid::WithoutBraces).toUpper(),
            i,
            success ? 0 : failure.code,
            success ? QStringLiteral("Documento radicado correctamente en Zelna")
                    : text(failure.message),
            success ? QVariant(double(year) * 1e8 + i) : nullDouble,
            success ? QVariant(QStringLiteral("%1-%2-%3").arg(year).arg(dependency).arg(i % 1000))
                    : nullText,
            success ? QVariant(QStringLiteral("%1%2").arg(year).arg(i, 8, 10, QLatin1Char('0')))
                    : nullText,
            upload,
            1 + int(rnd.bounded(20)),
            100 + int(rnd.bounded(200)),
            1 + int(rnd.bounded(30)),
            dependency,
            1,
            169,
            place.department,
            place.municipality,
            QStringLiteral("INTERFAZ"),
            file,
            when.addSecs(-qint64(rnd.bounded(3600))),
        });
    }
}
} // namespace

// Expects the tables to exist already. Throws EServerError without keeping anything if a step
// fails.
DemoCredentials fillDemoTables(QSqlDatabase& db, const Engine& engine, const DemoOptions& options) {
    {
        // The inner block ends this query before the transaction begins, so no open result is left
        // on the connection.
        QSqlQuery q(db);
        // A count that cannot be read is taken to mean that the tables have not been created.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM GN_USUAR")) || !q.next()) {
            throw EServerError({QStringLiteral("La base de datos no está inicializada"),
                                engineText(q.lastError()), q.lastQuery()});
        }
        if (q.value(0).toInt() > 0) {
            throw EServerError({QStringLiteral("La base de datos ya tiene usuarios; los datos de "
                                               "demostración solo se cargan en una base vacía"),
                                {},
                                {}});
        }
    }
    // Each user shows a different case: every right in three companies, read-mostly rights, a
    // mixed set, a blocked account, and one with no company. The log rows name TARVIK and DIGITA
    // as their users, so those codes must stay in step with fillRexan.
    const QList<DemoUser> users{
        {"TARVIK",
         "Usuario General Tarvik",
         "C",
         false,
         {1, 2, 3},
         "SSSSSSSSS",
         "usuario ordinario con todos los permisos"},
        {"AUDITOR", "Auditoria Interna", "A", false, {1, 2}, "NNNSSNNNN", "auditor"},
        {"DIGITA", "Digitador Nomina", "D", false, {1}, "SSSSSSNSN", "usuario de tipo D"},
        {"BLOQUEA", "Usuario Bloqueado", "C", true, {1}, "SSSSSSSSS", "usuario bloqueado"},
        {"SINEMPR", "Usuario Sin Empresas", "C", false, {}, "SSSSSSSSS", "usuario sin empresas"},
    };
    QString shared = options.password;
    // The given password comes first, then the environment variable. If both are empty, each user
    // gets a random one of its own.
    if (shared.isEmpty()) {
        shared = qEnvironmentVariable("TARVIK_DEMO_PASSWORD");
    }

    QRandomGenerator rnd(options.seed);
    // One time from the database server serves all rows, so they agree with each other whatever
    // the local clock says.
    const QDateTime now = engine.serverNow(db);
    const QString initUser = QStringLiteral("INIT");
    DemoCredentials credentials;

    // Declared before the inserters, so if one throws, their queries are destroyed first and the
    // uncommitted transaction after them.
    Transaction transaction(db);
    Inserter params(db, QStringLiteral("AS_PARAM"),
                    {QStringLiteral("NOM_PARA"), QStringLiteral("VAL_PARA")});
    params.insert({QStringLiteral("FormatoFecha"), QStringLiteral("dd/mm/yyyy")});
    params.insert({QStringLiteral("Traza"), QStringLiteral("N")});

    Inserter companies(
        db, QStringLiteral("GN_EMPRE"),
        {QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA"),
         QStringLiteral("COD_EMPR"), QStringLiteral("INI_EMPR"), QStringLiteral("NOM_EMPR"),
         QStringLiteral("NIT_EMPR"), QStringLiteral("PAI_EMPR"), QStringLiteral("EMP_DEFA"),
         QStringLiteral("UNI_DADE"), QStringLiteral("UNI_DADS"), QStringLiteral("CEN_TAVO"),
         QStringLiteral("TER_MINA"), QStringLiteral("FOR_CTVO")});
    // Company 1 is the only one with S in EMP_DEFA. The codes 1 to 3 are repeated as plain numbers
    // in the user list, the service loop and fillRexan.
    companies.insert({initUser, now, QStringLiteral("A"), 1, QStringLiteral("VELMIRA"),
                      text("Velmira Servicios Empresariales S.A.S."), 900123456.0, 169,
                      QStringLiteral("S"), QStringLiteral("PESO"), QStringLiteral("PESOS"),
                      QStringLiteral("CENTAVOS"), QStringLiteral("MCTE"), QStringLiteral("$U")});
    companies.insert({initUser, now, QStringLiteral("A"), 2, QStringLiteral("NORVEXA"),
                      text("Norvexa Ingeniería Ltda."), 800987654.0, 169, QStringLiteral("N"),
                      QStringLiteral("PESO"), QStringLiteral("PESOS"), QStringLiteral("CENTAVOS"),
                      QStringLiteral("MCTE"), QStringLiteral("$U")});
    companies.insert({initUser, now, QStringLiteral("A"), 3, QStringLiteral("ANDINA"),
                      text("Comercializadora Andina del Pacífico S.A."), 890555111.0, 169,
                      QStringLiteral("N"), QStringLiteral("PESO"), QStringLiteral("PESOS"),
                      QStringLiteral("CENTAVOS"), QStringLiteral("MCTE"), QStringLiteral("$U")});

    Inserter programs(db, QStringLiteral("GN_PROGR"),
                      {QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"),
                       QStringLiteral("ACT_ESTA"), QStringLiteral("COD_PROG"),
                       QStringLiteral("NOM_PROG"), QStringLiteral("RTF_HELP"),
                       QStringLiteral("REQ_LANZ")});
    // The rights below refer to the program by this same kProgram.
    programs.insert({initUser, now, QStringLiteral("A"), kProgram,
                     QStringLiteral("Log Interface Documental Velmira/Zelna"),
                     QStringLiteral("QGnRexan.pdf"), QStringLiteral("N")});

    Inserter userRows(
        db, QStringLiteral("GN_USUAR"),
        {QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA"),
         QStringLiteral("COD_USUA"), QStringLiteral("NOM_USUA"), QStringLiteral("COD_LANG"),
         QStringLiteral("TIP_USUA"), QStringLiteral("BLO_USUA"), QStringLiteral("MEN_BLOQ")});
    Inserter hashes(
        db, QStringLiteral("AS_CLAVE"),
        {QStringLiteral("COD_USUA"), QStringLiteral("HAS_CLAV"), QStringLiteral("ACT_HORA")});
    Inserter userCompanies(db, QStringLiteral("GN_UEMPR"),
                           {QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"),
                            QStringLiteral("ACT_ESTA"), QStringLiteral("COD_USUA"),
                            QStringLiteral("COD_EMPR")});
    // Five fixed columns, then the nine rights in the order of the flags in DemoUser::rights.
    // AUDITOR's NNNSSNNNN therefore gives S only in PER_CONS and PER_IMPR.
    Inserter rights(
        db, QStringLiteral("AS_PERMI"),
        {QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA"),
         QStringLiteral("COD_USUA"), QStringLiteral("COD_PROG"), QStringLiteral("PER_MODI"),
         QStringLiteral("PER_INSE"), QStringLiteral("PER_BORR"), QStringLiteral("PER_CONS"),
         QStringLiteral("PER_IMPR"), QStringLiteral("PER_AGRR"), QStringLiteral("PER_AGRS"),
         QStringLiteral("PER_BGRR"), QStringLiteral("PER_BGRS")});
    for (const DemoUser& u : users) {
        const QString code = text(u.code);
        // The plain password goes only into the returned credentials; the table receives its hash.
        const QString password = shared.isEmpty() ? randomPassword() : shared;
        credentials.users.append({code, password, text(u.description)});
        userRows.insert({initUser, now, QStringLiteral("A"), code, text(u.name), 1, text(u.type),
                         u.blocked ? QStringLiteral("S") : QStringLiteral("N"),
                         u.blocked ? QStringLiteral("Usuario bloqueado por el administrador "
                                                    "del sistema")
                                   : QString()});
        hashes.insert({code, hashPassword(password), now});
        // A user with an empty list gets no row here, which is how SINEMPR ends up without
        // companies.
        for (const int c : u.companies) {
            userCompanies.insert({initUser, now, QStringLiteral("A"), code, c});
        }
        QVariantList row{initUser, now, QStringLiteral("A"), code, kProgram};
        // One flag becomes one column value, so the text must have exactly nine characters to fill
        // the row.
        for (const QChar f : text(u.rights)) {
            row.append(QString(f));
        }
        rights.insert(row);
    }

    Inserter services(db, QStringLiteral("GN_WEBSE"),
                      {QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"),
                       QStringLiteral("ACT_ESTA"), QStringLiteral("COD_EMPR"),
                       QStringLiteral("TIP_SERV"), QStringLiteral("WES_URLU"),
                       QStringLiteral("WES_SERV")});
    // Every company needs its own pair of service rows, as the address is stored per company.
    for (int c = 1; c <= 3; ++c) {
        services.insert({initUser, now, QStringLiteral("A"), c, QStringLiteral("G"),
                         kDocumentService, QStringLiteral("SHTTPRIOServiceManager")});
        services.insert({initUser, now, QStringLiteral("A"), c, QStringLiteral("EML"),
                         kTranslationService, QStringLiteral("SQWsUlmab")});
    }

    // Comes last, so the log rows are written after the companies and users they mention.
    fillRexan(db, options.rexanRows, rnd, now);
    // The credentials are returned only once this succeeds, so they never name users that were not
    // stored.
    transaction.commit(QStringLiteral("No fue posible confirmar los datos de demostración"));
    return credentials;
}

// Changes the addresses for all companies at once, as the condition is on the service type alone.
// It opens no transaction itself, so a caller that needs both updates to stand or fall together
// must open one.
void pointDemoServices(QSqlDatabase& db, const QString& documentUrl,
                       const QString& translationUrl) {
    // The type codes must equal those fillDemoTables writes to GN_WEBSE. With another code the
    // UPDATE matches no row, which is not reported as an error.
    for (const auto& [type, url] : {std::pair{QStringLiteral("G"), documentUrl},
                                    std::pair{QStringLiteral("EML"), translationUrl}}) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE GN_WEBSE SET WES_URLU = ? WHERE TIP_SERV = ?"));
        q.bindValue(0, url);
        q.bindValue(1, type);
        if (!q.exec()) {
            throw EServerError(
                {QStringLiteral("No fue posible actualizar las direcciones de los servicios"),
                 engineText(q.lastError()), q.lastQuery()});
        }
    }
}

} // namespace tarvik::appserver
