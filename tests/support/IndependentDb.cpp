/*
 * Gives tests a direct connection to a SQLite or PostgreSQL database through the C libraries. The
 * constructor opens one of the two and keeps it as an untyped handle, with m_sqlite telling the
 * other methods which type to cast it to. All statements go through rows(), which returns every
 * value as text; scalar() and execute() are thin layers over it. Errors are recorded as test
 * failures, not thrown.
 */
#include "IndependentDb.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace tarvik::test {

namespace {

// "?" placeholders as $1, $2 ... outside quoted text.
QString numbered(const QString& sql) {
    // "a = ? AND b = '?'" becomes "a = $1 AND b = '?'". A doubled quote inside a literal flips the
    // flag twice, so the text after it still counts as quoted.
    QString out;
    int n = 0;
    bool quoted = false;
    for (const QChar c : sql) {
        if (c == u'\'') {
            quoted = !quoted;
        }
        if (c == u'?' && !quoted) {
            out += u'$' + QString::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

IndependentDb::IndependentDb(const appserver::DatabaseSettings& database) {
    m_sqlite = database.engineName() == u"sqlite";
    if (m_sqlite) {
        sqlite3* db = nullptr;
        // Opened without the create flag, so a wrong path is reported as a failure instead of
        // producing a new, empty database.
        if (sqlite3_open_v2(database.path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << database.path.toStdString() << ": "
                          << (db ? sqlite3_errmsg(db) : "no memory");
            // SQLite usually hands back a handle even when opening fails, and it must be closed;
            // closing a null one does nothing.
            sqlite3_close(db);
            return;
        }
        // Waits up to ten seconds for a lock held by another connection before a statement fails
        // as busy.
        sqlite3_busy_timeout(db, 10000);
        m_handle = db;
        return;
    }
    // These byte arrays are named locals because the pointers taken from them below must stay
    // valid until the connection call returns.
    const QByteArray host = database.host.toUtf8();
    const QByteArray port = QByteArray::number(database.port);
    const QByteArray name = database.name.toUtf8();
    const QByteArray user = database.user.toUtf8();
    const QByteArray password = database.password.toUtf8();
    // Keys and values are matched by position and both end with a null pointer, so a new setting
    // needs an entry at the same place in each. An empty password is passed as null, which libpq
    // treats as not given and so falls back to its own defaults.
    const char* keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", nullptr};
    const char* values[] = {host.constData(),
                            port.constData(),
                            name.constData(),
                            user.constData(),
                            password.isEmpty() ? nullptr : password.constData(),
                            "10",
                            nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    // A failed attempt still returns an object, which holds the error message and has to be
    // released with PQfinish.
    if (PQstatus(conn) != CONNECTION_OK) {
        ADD_FAILURE() << "cannot connect to PostgreSQL " << name.constData() << ": "
                      << PQerrorMessage(conn);
        PQfinish(conn);
        return;
    }
    m_handle = conn;
}

IndependentDb::~IndependentDb() {
    // A connection that never opened leaves nothing to close.
    if (!m_handle) {
        return;
    }
    if (m_sqlite) {
        sqlite3_close(static_cast<sqlite3*>(m_handle));
    } else {
        PQfinish(static_cast<PGconn*>(m_handle));
    }
}

// Parameters are written as "?" for both engines and passed as text. Without a connection the call
// records a failure and returns no rows.
QList<QStringList> IndependentDb::rows(const QString& sql, const QStringList& parameters) {
    QList<QStringList> result;
    if (!m_handle) {
        ADD_FAILURE() << "no database connection for: " << sql.toStdString();
        return result;
    }
    if (m_sqlite) {
        auto* db = static_cast<sqlite3*>(m_handle);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) !=
            SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
            return result;
        }
        for (int i = 0; i < parameters.size(); ++i) {
            const QByteArray value = parameters[i].toUtf8();
            // SQLite counts parameters from 1. SQLITE_TRANSIENT makes it copy the bytes, which is
            // needed because value is gone before the statement is stepped.
            sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()),
                              SQLITE_TRANSIENT);
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const auto* text = sqlite3_column_text(statement, c);
                // SQL NULL becomes a null QString, which compares equal to an empty one; only
                // isNull() tells them apart.
                row << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString());
            }
            result << row;
        }
        // Any ending other than SQLITE_DONE is an error; rows read before it are still returned.
        if (step != SQLITE_DONE) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
        }
        sqlite3_finalize(statement);
        return result;
    }
    auto* conn = static_cast<PGconn*>(m_handle);
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    for (const QString& p : parameters) {
        values.push_back(p.toUtf8());
    }
    // The pointers refer to bytes owned by values, which must therefore stay unchanged until the
    // query has run.
    for (const QByteArray& v : values) {
        pointers.push_back(v.constData());
    }
    // Null parameter types let the server infer them, and the closing 0 asks for results as text,
    // which the loop below relies on.
    PGresult* answer = PQexecParams(conn, numbered(sql).toUtf8().constData(), int(pointers.size()),
                                    nullptr, pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(answer);
    // A statement that returns no rows, such as an UPDATE, ends with PGRES_COMMAND_OK and gives an
    // empty list.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << PQerrorMessage(conn);
        PQclear(answer);
        return result;
    }
    for (int r = 0; r < PQntuples(answer); ++r) {
        QStringList row;
        for (int c = 0; c < PQnfields(answer); ++c) {
            row << (PQgetisnull(answer, r, c) ? QString()
                                              : QString::fromUtf8(PQgetvalue(answer, r, c)));
        }
        result << row;
    }
    PQclear(answer);
    return result;
}

// Takes the first column of the first row. An empty result is recorded as a failure, but a NULL
// value is not: it comes back as a null string.
QString IndependentDb::scalar(const QString& sql, const QStringList& parameters) {
    const QList<QStringList> all = rows(sql, parameters);
    if (all.isEmpty() || all.first().isEmpty()) {
        ADD_FAILURE() << "no value from: " << sql.toStdString();
        return {};
    }
    return all.first().first();
}

// Pass one statement per call: PQexecParams accepts no more than one, and sqlite3_prepare_v2
// compiles only the first.
void IndependentDb::execute(const QString& sql) {
    (void)rows(sql);
}

} // namespace tarvik::test
