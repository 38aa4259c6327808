/*
 * Answers the server calls of the network tests from memory, with results simple enough to
 * predict. Each StubAppServer stands for one session, and sessions given the same StubDatabase
 * share its rows, counters and gate, guarded by one mutex and announced through one condition
 * variable. A test can stop an update at the gate by setting holdApply before the call, wait until
 * it has arrived, and let it go with releaseApply. Unknown providers and methods raise
 * EServerError, so a wrong name does not pass as an empty answer.
 */
#include "StubAppServer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <QDateTime>

namespace tarvik::appserver::net::test {

// Blocks without a time limit. It needs holdApply to be set before the update starts: with the
// gate open, AS_ApplyUpdates raises and clears applyWaiting without giving up the mutex, so a
// waiter would never see it true.
void StubDatabase::waitUntilApplyWaiting() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return applyWaiting; });
}

// Wakes all waiters because the one condition variable serves different conditions; notify_one
// could wake a thread waiting for closed sessions and leave the update asleep.
void StubDatabase::releaseApply() {
    std::lock_guard lock(mutex);
    holdApply = false;
    changed.notify_all();
}

// The count is a running total since the database was created, not the number of sessions closed
// since this call.
void StubDatabase::waitForClosedSessions(int count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return sessionsClosed >= count; });
}

// The parameter has been moved from by the time the body runs, so the lock must go through m_db.
// The pointer must not be null.
StubAppServer::StubAppServer(std::shared_ptr<StubDatabase> db) : m_db(std::move(db)) {
    std::lock_guard lock(m_db->mutex);
    ++m_db->sessionsOpened;
}

// The lock is released at the end of the body, before m_db gives up its share of the database, so
// the mutex still exists when it is unlocked.
StubAppServer::~StubAppServer() {
    std::lock_guard lock(m_db->mutex);
    ++m_db->sessionsClosed;
    m_db->changed.notify_all();
}

DataPacket StubAppServer::AS_GetRecords(const QString& provider, const QString& commandText,
                                        const ParamList& params) {
    DataPacket packet;
    if (provider == u"Eco") {
        packet.fields = {{QStringLiteral("ID"), TFieldType::ftInteger},
                         {QStringLiteral("TXT"), TFieldType::ftString, 60},
                         {QStringLiteral("WHEN"), TFieldType::ftDateTime}};
        packet.keyFields = {QStringLiteral("ID")};
        packet.rows =
            RowStore({TFieldType::ftInteger, TFieldType::ftString, TFieldType::ftDateTime});
        // Without a parameter N, or with one that is not a number, this stays 0 and the packet has
        // fields but no rows. If N appears twice, the last one counts.
        int n = 0;
        for (const ParamValue& p : params) {
            if (p.name == u"N") {
                n = p.value.toInt();
            }
        }
        // With the command text "abc" and N = 2 the rows are (0, "abc 0", 08:00:00) and (1, "abc
        // 1", 08:00:01), so a test can work out any row from its index.
        for (int i = 0; i < n; ++i) {
            packet.rows.appendRow({i, QStringLiteral("%1 %2").arg(commandText).arg(i),
                                   QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(i)});
        }
        return packet;
    }
    if (provider == u"Tabla") {
        packet.fields = {{QStringLiteral("COD"), TFieldType::ftInteger, 0, true, false,
                          quint8(pfInUpdate | pfInWhere | pfInKey)},
                         {QStringLiteral("NOM"), TFieldType::ftString, 40}};
        packet.keyFields = {QStringLiteral("COD")};
        packet.rows = RowStore({TFieldType::ftInteger, TFieldType::ftString});
        // Held during the whole copy, so a reader sees the table either before or after an update.
        // QMap iterates in key order, which returns the rows sorted by COD.
        std::lock_guard lock(m_db->mutex);
        for (auto it = m_db->rows.cbegin(); it != m_db->rows.cend(); ++it) {
            packet.rows.appendRow({it.key(), it.value()});
        }
        return packet;
    }
    throw EServerError(
        ServerError{QStringLiteral("Proveedor desconocido: %1").arg(provider), {}, commandText});
}

ApplyResult StubAppServer::AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                           int maxErrors) {
    if (provider != u"Tabla") {
        throw EServerError(
            ServerError{QStringLiteral("Proveedor desconocido: %1").arg(provider), {}, {}});
    }
    std::unique_lock lock(m_db->mutex);
    m_db->applyWaiting = true;
    m_db->changed.notify_all();
    // Waiting gives up the mutex, so other sessions can still read the old rows while this update
    // is held. Once the gate opens, the mutex stays locked to the end of the call.
    m_db->changed.wait(lock, [this] { return !m_db->holdApply; });
    m_db->applyWaiting = false;
    ApplyResult result;
    for (int i = 0; i < delta.rows.size(); ++i) {
        const DeltaRow& row = delta.rows[i];
        if (row.kind != TUpdateKind::ukDelete && row.newValues.value(1).toString() == u"ERROR") {
            ++result.errorCount;
            // errorCount counts every bad row, but the details stop at maxErrors + 1: with
            // maxErrors 0 and three bad rows, errorCount is 3 and errors has one entry. A negative
            // maxErrors keeps them all.
            if (maxErrors < 0 || result.errors.size() <= maxErrors) {
                result.errors.append({i,
                                      row.kind,
                                      QStringLiteral("Valor no admitido"),
                                      QStringLiteral("check failed"),
                                      {}});
            }
        }
    }
    // Nothing has been written yet. Checking the whole delta before the second loop is what makes
    // the update all or nothing.
    if (!result.ok()) {
        return result;
    }
    for (const DeltaRow& row : delta.rows) {
        if (row.kind == TUpdateKind::ukDelete) {
            m_db->rows.remove(row.oldValues.value(0).toInt());
        } else {
            // QMap::insert replaces the value of an existing key, so inserted and modified rows
            // can share this branch.
            m_db->rows.insert(row.newValues.value(0).toInt(), row.newValues.value(1).toString());
        }
    }
    return result;
}

QStringList StubAppServer::AS_GetProviderNames() {
    return {QStringLiteral("Eco"), QStringLiteral("Tabla")};
}

QVariant StubAppServer::invoke(const QString& method, QVariantList& args) {
    if (method == u"ProgramLogin") {
        // The answers go into args[1] and args[2], and indexing past the end of a QList is not
        // allowed, so a short list is padded first.
        while (args.size() < 3) {
            args.append(QVariant());
        }
        const QVariantList params = args[0].toList();
        // A blocked user with the right password gets 0, the same return value as a successful
        // login; the block shows only in data[3] and data[4]. With another password the call falls
        // through to the refusal below.
        if (params.value(1).toString() == u"bloqueado" && params.value(2).toString() == u"clave") {
            QVariantList data(14);
            data[3] = QStringLiteral("Usuario bloqueado por el administrador");
            data[4] = true;
            args[1] = data;
            args[2] = QString();
            return 0;
        }
        if (params.value(2).toString() != u"clave") {
            args[2] = QStringLiteral("Usuario o clave incorrectos");
            return 1;
        }
        QVariantList data(14);
        data[0] = QStringLiteral("SQLITE");
        data[11] = QStringLiteral("SSSSSSSSS");
        args[1] = data;
        args[2] = QString();
        return 0;
    }
    if (method == u"Doble") {
        args[0] = args.value(0).toInt() * 2;
        return QStringLiteral("hecho");
    }
    if (method == u"Set_Appserver") {
        std::lock_guard lock(m_db->mutex);
        m_db->protocol = args.value(0).toString();
        return {};
    }
    // Sleeps without holding the database mutex, so other sessions can go on working during the
    // long call.
    if (method == u"Espera") {
        // A long call: waits the milliseconds asked for, a minute at most.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::clamp(args.value(0).toInt(), 0, 60000)));
        return QStringLiteral("despierto");
    }
    if (method == u"Falla") {
        throw EServerError(ServerError{QStringLiteral("No se pudo grabar"),
                                       QStringLiteral("UNIQUE constraint failed"),
                                       QStringLiteral("INSERT INTO T VALUES (1)")});
    }
    throw EServerError(ServerError{QStringLiteral("Método desconocido: %1").arg(method), {}, {}});
}

} // namespace tarvik::appserver::net::test
