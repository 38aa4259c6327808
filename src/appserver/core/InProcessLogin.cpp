// The login and the company choice of InProcessAppServer.
#include "InProcessAppServer.h"

#include "PasswordCheck.h"
#include "PasswordHash.h"

#include <QSqlQuery>

#ifndef TARVIK_SERVER_VERSION
// Used only when the build defines no version; it has to be a string literal because the login
// answer wraps it in QStringLiteral.
#define TARVIK_SERVER_VERSION "0"
#endif

namespace tarvik::appserver {

namespace {

// Reduces a stored flag to exactly one character: " s " gives "S", while null, empty or any other
// text gives "N". The nine-character rights string relies on that fixed width.
QString flag(const QVariant& v) {
    const QString s = v.toString().trimmed().toUpper();
    return s == u"S" ? QStringLiteral("S") : QStringLiteral("N");
}

// The short date format is written with "m" for the month; Qt writes "M".
QString qtDateFormat(const QString& shortDateFormat) {
    // "dd/mm/yyyy" becomes "dd/MM/yyyy", so 4 March 2024 is written "04/03/2024". Every "m" is
    // replaced, so the result suits dates only, not formats with minutes.
    QString f = shortDateFormat;
    return f.replace(u'm', u'M');
}

// Takes the query that has just failed, because its last error and statement text go into the
// exception.
EServerError loginError(const QSqlQuery& q) {
    return EServerError({QStringLiteral("No fue posible validar el inicio de sesión"),
                         engineText(q.lastError()), q.lastQuery()});
}
} // namespace

int InProcessAppServer::ProgramLogin(QVariant& params, QVariant& data, QVariant& msg) {
    // The old session is dropped before anything is checked, so a refused login or an exception
    // further down leaves nobody logged in, even if someone was before.
    m_loggedIn = false;
    m_user.clear();
    m_userType.clear();
    m_rights.clear();
    m_hasRights = false;
    m_company = 0;
    m_companies.clear();
    // The client connection outlives a login once it has been opened, so its user, program and
    // companies are emptied here instead of closing it.
    if (m_client) {
        m_client->setSession({}, {}, {});
    }
    msg = QString();
    data = QVariantList();

    const QVariantList p = params.toList();
    // Index 5 is the highest one read below, hence six entries at least; entries 0 and 3 are not
    // looked at.
    if (p.size() < 6) {
        throw EServerError(
            {QStringLiteral("Faltan parámetros para iniciar la sesión (se recibieron %1)")
                 .arg(p.size()),
             {},
             {}});
    }
    const QString user = p[1].toString().trimmed();
    const QString password = p[2].toString();
    const int company = p[4].toInt();
    const QString program = p[5].toString().trimmed();

    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT U.COD_USUA, U.TIP_USUA, U.BLO_USUA, U.MEN_BLOQ, C.HAS_CLAV FROM GN_USUAR U "
        "LEFT JOIN AS_CLAVE C ON C.COD_USUA = U.COD_USUA WHERE UPPER(U.COD_USUA) = ?"));
    q.bindValue(0, user.toUpper());
    if (!q.exec()) {
        throw loginError(q);
    }
    // An empty user name counts as not found without fetching a row.
    const bool found = !user.isEmpty() && q.next();
    const QString hash = found ? q.value(4).toString() : QString();
    // The password check runs even for an unknown user or one without a stored hash, against the
    // dummy hash. A match with the dummy never logs anyone in, because the next test also requires
    // a found row and a non-empty hash.
    const bool verified = verifyPassword(hash.isEmpty() ? dummyPasswordHash() : hash, password);
    if (!found || hash.isEmpty() || !verified) {
        // Unknown user, missing hash and wrong password share one text and the code 1, and data
        // stays the empty list set above.
        msg = loginRefusedText();
        return 1;
    }
    // From here on the code as stored in the table is used, not as typed, so m_user has the same
    // form however the user wrote it.
    const QString code = q.value(0).toString().trimmed();
    const QString type = q.value(1).toString().trimmed().toUpper();
    const bool blocked = flag(q.value(2)) == u"S";
    QString refusal = q.value(3).toString().trimmed();
    if (blocked && refusal.isEmpty()) {
        refusal = QStringLiteral("Usuario bloqueado");
    }
    // Every column needed must be read before this call, since it ends the result set.
    q.finish();

    QSqlQuery rights(m_db);
    rights.setForwardOnly(true);
    rights.prepare(QStringLiteral(
        "SELECT PER_MODI, PER_INSE, PER_BORR, PER_CONS, PER_IMPR, PER_AGRR, PER_AGRS, "
        "PER_BGRR, PER_BGRS FROM AS_PERMI WHERE UPPER(COD_USUA) = ? AND UPPER(COD_PROG) = ?"));
    rights.bindValue(0, code.toUpper());
    rights.bindValue(1, program.toUpper());
    if (!rights.exec()) {
        throw loginError(rights);
    }
    // Nine "N" stand in for a missing rights row. hasRights is kept apart because a row whose
    // flags are all "N" gives the same string.
    QString flags = QStringLiteral("NNNNNNNNN");
    const bool hasRights = rights.next();
    if (hasRights) {
        flags.clear();
        // The position in the string is the position in the SELECT above, so reordering those
        // columns changes what each flag means.
        for (int i = 0; i < 9; ++i) {
            flags += flag(rights.value(i));
        }
    }

    QSqlQuery prog(m_db);
    prog.setForwardOnly(true);
    prog.prepare(QStringLiteral("SELECT REQ_LANZ FROM GN_PROGR WHERE UPPER(COD_PROG) = ?"));
    prog.bindValue(0, program.toUpper());
    if (!prog.exec()) {
        throw loginError(prog);
    }
    // A program without a row in GN_PROGR needs no hand-off.
    const bool needsHandOff = prog.next() && flag(prog.value(0)) == u"S";

    QSqlQuery companies(m_db);
    companies.setForwardOnly(true);
    companies.prepare(QStringLiteral(
        "SELECT U.COD_EMPR, E.NOM_EMPR FROM GN_UEMPR U LEFT JOIN GN_EMPRE E "
        "ON E.COD_EMPR = U.COD_EMPR WHERE UPPER(U.COD_USUA) = ? ORDER BY U.COD_EMPR"));
    companies.bindValue(0, code.toUpper());
    if (!companies.exec()) {
        throw loginError(companies);
    }
    QList<int> companyCodes;
    QStringList codes;
    QStringList names;
    // The three lists grow together so that entry i is the same company in each. A company missing
    // from GN_EMPRE still adds an empty name, which keeps the joined texts aligned: companies 1
    // and 3 give "1\r\n3" and two name lines.
    while (companies.next()) {
        companyCodes.append(companies.value(0).toInt());
        codes.append(QString::number(companies.value(0).toInt()));
        names.append(companies.value(1).toString().trimmed());
    }

    const QString dateFormat =
        serverSetting(QStringLiteral("FormatoFecha"), QStringLiteral("dd/mm/yyyy")).toString();
    const bool trace = flag(serverSetting(QStringLiteral("Traza"), QStringLiteral("N"))) == u"S";
    const QDateTime now = m_engine->serverNow(m_db);

    // A list of sixteen values identified only by position, so entries cannot be moved or dropped.
    // The twelfth joins the requested company, the user type and the flags: company 3, type "A"
    // and "SSNNNNNNN" give "3ASSNNNNNNN".
    data = QVariantList{
        m_engine->loginName(),
        m_engine->databaseName(m_settings),
        m_engine->serverName(m_settings),
        blocked ? refusal : QString(),
        blocked,
        false,
        !companyCodes.isEmpty(),
        codes.join(QLatin1String("\r\n")),
        names.join(QLatin1String("\r\n")),
        QStringLiteral(TARVIK_SERVER_VERSION),
        now.date().toString(qtDateFormat(dateFormat)),
        QString::number(company) + type + flags,
        0,
        dateFormat,
        0,
        trace,
    };

    // A blocked user gets the answer that explains the refusal, but no session.
    if (!blocked) {
        // m_user and m_program must be set before refreshCompanies, which reads both.
        m_user = code;
        m_userType = type;
        m_program = program;
        m_rights = flags;
        m_hasRights = hasRights;
        // A requested company outside the user's list does not fail the login: with companies 1
        // and 3, asking for 2 leaves 0.
        m_company = companyCodes.contains(company) ? company : 0;
        // Only a session whose client statements can be confined is logged in.
        refreshCompanies();
        // Set last because refreshCompanies can throw, and the session must then stay logged out.
        m_loggedIn = true;
    }
    // A blocked user also gets 0 or 2 here; the block shows only in the fourth and fifth entries
    // of data.
    return needsHandOff ? 2 : 0;
}

void InProcessAppServer::AsignaEmpresa(QVariant& company) {
    requireLogin();
    // The company may come bare or as the first entry of a list. An empty list yields an invalid
    // value, which fails the conversion below and is rejected.
    const QVariant value =
        company.metaType().id() == QMetaType::QVariantList ? company.toList().value(0) : company;
    bool ok = false;
    const int code = value.toInt(&ok);
    if (!ok) {
        throw EServerError(
            {QStringLiteral("Código de empresa no válido: %1").arg(value.toString()), {}, {}});
    }
    // Company 0 skips the check. For others the user's companies are asked for again instead of
    // using m_companies, and a refusal leaves m_company as it was.
    if (code != 0 && !companiesOf(m_user).contains(code)) {
        throw EServerError({QStringLiteral("El usuario %1 no tiene permiso para la empresa %2")
                                .arg(m_user)
                                .arg(code),
                            {},
                            {}});
    }
    m_company = code;
}

void InProcessAppServer::refreshCompanies() {
    // A session reads and writes the rows of every company of its user, whichever
    // one is chosen (company 0 stands for all of them); never another's.
    m_companies = companiesOf(m_user);
    // The client's own database session exists only once someone has logged in.
    if (!m_client) {
        auto client =
            m_engine->openClient(m_settings, m_connectionName + QLatin1String("-cliente"), m_db);
        // The lock covers only the publishing of the canceller, which another thread may use;
        // opening the connection happens before it is taken.
        const std::lock_guard lock(m_clientCancelMutex);
        // The canceller has to be fetched before the move, which leaves client empty.
        m_clientCancel = client->canceller();
        m_client = std::move(client);
    }
    // Runs for a reused connection too, so a second login replaces the previous user's limits.
    m_client->setSession(m_user, m_program, m_companies);
}

} // namespace tarvik::appserver
