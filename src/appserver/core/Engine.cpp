/*
 * Holds what the database engines share: transactions whose refusals become EServerError, the
 * mapping from schema types to DDL types, the texts shown to users, and the defaults of the
 * optional virtual methods. A Transaction begins in its constructor and is ended once, by commit,
 * by rollback or by its destructor; m_open records whether that end is still owed.
 */
#include "Engine.h"

#include "platform/db/IAppServer.h"

namespace tarvik::appserver {

QString engineText(const QSqlError& error) {
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.driverText().trimmed() : db;
}

bool Engine::transactionOpen(QSqlDatabase&) const {
    return true;
}

void commitOrThrow(QSqlDatabase& db, const QString& message, const QString& originalText) {
    if (!db.commit()) {
        // Taken before the rollback, which is another operation on the same connection and may
        // replace lastError.
        const QString text = engineText(db.lastError());
        db.rollback();
        throw EServerError({message, text, originalText});
    }
}

Transaction::Transaction(QSqlDatabase& db, const QString& beginMessage, const QString& originalText)
    : m_db(db) {
    // A throw from here leaves no Transaction object, so the destructor does not run and no
    // rollback is tried for a transaction that did not begin.
    if (!m_db.transaction()) {
        throw EServerError({beginMessage.isEmpty()
                                ? QStringLiteral("No fue posible iniciar la transacción")
                                : beginMessage,
                            engineText(m_db.lastError()), originalText});
    }
}

Transaction::~Transaction() {
    if (m_open) {
        m_db.rollback();
    }
}

void Transaction::commit(const QString& message, const QString& originalText) {
    // Cleared before the commit is tried: commitOrThrow rolls a refused commit back itself and
    // then throws, and the destructor must not roll back a second time.
    m_open = false;
    commitOrThrow(m_db, message, originalText);
}

void Transaction::rollback() {
    if (m_open) {
        m_open = false;
        m_db.rollback();
    }
}

std::function<void()> Engine::canceller(QSqlDatabase&) const {
    return {};
}

QString Engine::columnType(const ColumnDef& c) const {
    switch (c.type) {
    case TFieldType::ftString:
        return QStringLiteral("VARCHAR(%1)").arg(c.size);
    case TFieldType::ftFixedChar:
        return QStringLiteral("CHAR(%1)").arg(c.size);
    case TFieldType::ftSmallint:
        return QStringLiteral("SMALLINT");
    case TFieldType::ftInteger:
        return QStringLiteral("INTEGER");
    case TFieldType::ftLargeint:
        return QStringLiteral("BIGINT");
    case TFieldType::ftBoolean:
        return QStringLiteral("BOOLEAN");
    case TFieldType::ftFloat:
        return QStringLiteral("DOUBLE PRECISION");
    case TFieldType::ftDate:
        return QStringLiteral("DATE");
    case TFieldType::ftTime:
        return QStringLiteral("TIME");
    case TFieldType::ftDateTime:
        return QStringLiteral("TIMESTAMP");
    case TFieldType::ftMemo:
        return QStringLiteral("TEXT");
    case TFieldType::ftBlob:
        return blobTypeName();
    // Ends in the TEXT below. With no default label, a compiler can warn when TFieldType gains a
    // value that this switch misses.
    case TFieldType::ftUnknown:
        break;
    }
    return QStringLiteral("TEXT");
}

bool Engine::revive(QSqlDatabase&) const {
    return false;
}

QString busyText(const QString& table) {
    return QStringLiteral("Otro usuario está modificando %1 en este momento; inténtelo de nuevo "
                          "en unos segundos")
        .arg(table);
}

QString writeBoundText(qint64 bytes) {
    // Integer division gives whole megabytes: 5000000 bytes are shown as 4 MB, and a bound under
    // 1048576 as 0 MB.
    return QStringLiteral("La instrucción escribiría más de %1 MB, o un valor más largo de lo que "
                          "admite su columna; se canceló y no se modificó ningún registro")
        .arg(bytes / (1024 * 1024));
}

QString groupTimeoutText(int seconds) {
    return QStringLiteral("La instrucción de grupo superó el tiempo máximo de %1 segundos y se "
                          "canceló; no se modificó ningún registro")
        .arg(seconds);
}

int Engine::sessionRoom(QSqlDatabase&, const DatabaseSettings&) const {
    return 0;
}

} // namespace tarvik::appserver
