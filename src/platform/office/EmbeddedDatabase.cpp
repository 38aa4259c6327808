#include "EmbeddedDatabase.h"

#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sqlite3.h>

namespace tarvik {

namespace {

QString quoted(const QString& name) {
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// The engine's English text only for what a user cannot act on; a full disk is said in
// Spanish (the engine reports a file grown past the allowed size the same way).
Exception engineError(sqlite3* db, int status) {
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    switch (status & 0xff) {
    case SQLITE_FULL:
        return Exception(QStringLiteral("No se pudo escribir la base de datos: no queda espacio "
                                        "en el disco."));
    case SQLITE_IOERR:
        return Exception(QStringLiteral("No se pudo escribir la base de datos: error de lectura o "
                                        "escritura en el disco."));
    default:
        return Exception(text);
    }
}

} // namespace

EmbeddedDatabase::EmbeddedDatabase(const QString& fileName) {
    // No mutex: the connection is this object's alone, and an export binds every value
    // of every row.
    const int status =
        sqlite3_open_v2(QFile::encodeName(fileName).constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (status != SQLITE_OK) {
        const QString reason = m_db != nullptr ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                               : QString::fromUtf8(sqlite3_errstr(status));
        sqlite3_close(m_db);
        throw Exception(QStringLiteral("No se pudo crear la base de datos %1: %2")
                            .arg(QDir::toNativeSeparators(fileName), reason));
    }
}

EmbeddedDatabase::~EmbeddedDatabase() {
    sqlite3_close_v2(m_db);
}

void EmbeddedDatabase::Exec(const QString& statement) {
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    int status = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &prepared, &tail);
    if (status != SQLITE_OK) {
        throw engineError(m_db, status);
    }
    // One statement only: nothing after it runs unseen.
    if (tail != nullptr && !QByteArrayView(tail).trimmed().isEmpty()) {
        sqlite3_finalize(prepared);
        throw Exception(QStringLiteral("Se esperaba una sola sentencia SQL: %1").arg(statement));
    }
    while ((status = sqlite3_step(prepared)) == SQLITE_ROW) {
    }
    sqlite3_finalize(prepared);
    if (status != SQLITE_DONE) {
        throw engineError(m_db, status);
    }
}

void EmbeddedDatabase::Begin() {
    Exec(QStringLiteral("BEGIN"));
}

void EmbeddedDatabase::Commit() {
    Exec(QStringLiteral("COMMIT"));
}

namespace {

// Rows per statement: past a few dozen, the statement's own cost per execution is
// spread thin; the waiting text and bytes are stored once they pass a megabyte.
constexpr int kBatchRows = 64;
constexpr qsizetype kBatchBytes = qsizetype(1) << 20;

sqlite3_stmt* prepareInsert(sqlite3* db, const QString& table, const QStringList& columns,
                            int rows) {
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names << quoted(column);
        marks << QStringLiteral("?");
    }
    const QString row = u'(' + marks.join(u',') + u')';
    QStringList values;
    for (int i = 0; i < rows; ++i) {
        values << row;
    }
    const QByteArray statement = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                     .arg(quoted(table), names.join(u','), values.join(u','))
                                     .toUtf8();
    sqlite3_stmt* prepared = nullptr;
    const int status = sqlite3_prepare_v3(db, statement.constData(), int(statement.size()),
                                          SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    if (status != SQLITE_OK) {
        throw engineError(db, status);
    }
    return prepared;
}

} // namespace

EmbeddedDatabase::Insert::Insert(EmbeddedDatabase& database, const QString& table,
                                 const QStringList& columns)
    : m_columns(int(columns.size())) {
    m_one = prepareInsert(database.m_db, table, columns, 1);
    const int limit = sqlite3_limit(database.m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    m_batchRows = m_columns > 0 ? std::clamp(limit / m_columns, 1, kBatchRows) : 1;
    if (m_batchRows > 1) {
        try {
            m_batch = prepareInsert(database.m_db, table, columns, m_batchRows);
        } catch (...) {
            sqlite3_finalize(m_one);
            throw;
        }
    }
    m_values.resize(std::size_t(m_batchRows) * std::size_t(std::max(m_columns, 1)));
}

EmbeddedDatabase::Insert::~Insert() {
    sqlite3_finalize(m_batch);
    sqlite3_finalize(m_one);
}

EmbeddedDatabase::Insert::Value& EmbeddedDatabase::Insert::at(int column) {
    Q_ASSERT(column >= 0 && column < m_columns);
    return m_values[std::size_t(m_waiting) * std::size_t(m_columns) + std::size_t(column)];
}

void EmbeddedDatabase::Insert::Null(int column) {
    at(column).kind = Value::Null;
}

void EmbeddedDatabase::Insert::Integer(int column, qint64 value) {
    Value& v = at(column);
    v.kind = Value::Integer;
    v.integer = value;
}

void EmbeddedDatabase::Insert::Real(int column, double value) {
    Value& v = at(column);
    v.kind = Value::Real;
    v.real = value;
}

void EmbeddedDatabase::Insert::setBytes(int column, Value::Kind kind, QByteArrayView bytes) {
    Value& v = at(column);
    v.kind = kind;
    v.offset = m_bytes.size();
    v.size = bytes.size();
    m_bytes.append(bytes.data(), bytes.size());
}

void EmbeddedDatabase::Insert::Text(int column, QByteArrayView utf8) {
    setBytes(column, Value::Text, utf8);
}

void EmbeddedDatabase::Insert::Blob(int column, QByteArrayView bytes) {
    setBytes(column, Value::Blob, bytes);
}

void EmbeddedDatabase::Insert::Write() {
    if (++m_waiting == m_batchRows || m_bytes.size() >= kBatchBytes) {
        Flush();
    }
}

void EmbeddedDatabase::Insert::Flush() {
    // The waiting rows are done with whether they go in or one is refused.
    struct Done {
        Insert& insert;
        ~Done() {
            insert.m_waiting = 0;
            insert.m_bytes.resize(0);
        }
    } done{*this};
    if (m_waiting == m_batchRows && m_batch != nullptr) {
        store(m_batch, 0, m_waiting);
        return;
    }
    for (int row = 0; row < m_waiting; ++row) {
        store(m_one, row, 1);
    }
}

// Binds the waiting rows from firstRow on and steps once. Binding from no buffer at all
// would store NULL, not an empty value: m_bytes always has one.
void EmbeddedDatabase::Insert::store(sqlite3_stmt* statement, int firstRow, int rows) {
    if (m_bytes.isNull()) {
        m_bytes = QByteArray("");
    }
    const char* bytes = m_bytes.constData();
    int status = SQLITE_OK;
    int parameter = 1;
    for (int row = firstRow; row < firstRow + rows && status == SQLITE_OK; ++row) {
        for (int column = 0; column < m_columns && status == SQLITE_OK; ++column, ++parameter) {
            const Value& v =
                m_values[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
            switch (v.kind) {
            case Value::Null:
                status = sqlite3_bind_null(statement, parameter);
                break;
            case Value::Integer:
                status = sqlite3_bind_int64(statement, parameter, v.integer);
                break;
            case Value::Real:
                status = sqlite3_bind_double(statement, parameter, v.real);
                break;
            case Value::Text:
                status = sqlite3_bind_text64(statement, parameter, bytes + v.offset,
                                             sqlite3_uint64(v.size), SQLITE_STATIC, SQLITE_UTF8);
                break;
            case Value::Blob:
                status = sqlite3_bind_blob64(statement, parameter, bytes + v.offset,
                                             sqlite3_uint64(v.size), SQLITE_STATIC);
                break;
            }
        }
    }
    if (status == SQLITE_OK) {
        status = sqlite3_step(statement);
    }
    // Reset also when the rows went in: the statement holds its write until then.
    sqlite3_reset(statement);
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW) {
        const Exception error = engineError(sqlite3_db_handle(statement), status);
        sqlite3_clear_bindings(statement);
        throw error;
    }
}

} // namespace tarvik
