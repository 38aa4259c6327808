/*
 * Answers logins by splitting the work between two threads: a single worker reads the stored hash,
 * and the calling thread does the hashing. check() queues a Lookup through storedHash() and
 * sleeps; run() takes it off the queue, queries, marks it done and wakes the callers. The queue,
 * the stop flag and the done flags are guarded by m_mutex, and one condition variable carries the
 * signals in both directions.
 */
#include "PasswordCheck.h"

#include "PasswordHash.h"

#include "platform/db/IAppServer.h"

#include <QSqlQuery>
#include <atomic>
#include <exception>
#include <optional>

namespace tarvik::appserver {

QString loginRefusedText() {
    return QStringLiteral("Usuario o contraseña incorrectos");
}

// Shared by the waiting caller and the worker. The worker fills hash or failure without the lock,
// then sets done under it, so the caller may read them only once done is true.
struct PasswordCheck::Lookup {
    QString user;
    bool done = false;
    QString hash;
    std::exception_ptr failure;
};

// m_thread is declared last in the class, so the mutex, the queue and the flag exist before run()
// touches them.
PasswordCheck::PasswordCheck(DatabaseSettings settings, std::unique_ptr<Engine> engine)
    : m_settings(std::move(settings)), m_engine(std::move(engine)), m_thread([this] { run(); }) {}

// No check() may still be in progress here: on the stop flag the worker leaves without serving
// what is queued.
PasswordCheck::~PasswordCheck() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool PasswordCheck::check(const QString& user, const QString& password) {
    const QString name = user.trimmed();
    const QString hash = name.isEmpty() ? QString() : storedHash(name);
    const bool verified =
        verifyPasswordAhead(hash.isEmpty() ? dummyPasswordHash() : hash, password);
    // The dummy hash only costs time; a match against it still refuses the login.
    return !hash.isEmpty() && verified;
}

QString PasswordCheck::storedHash(const QString& user) {
    auto lookup = std::make_shared<Lookup>();
    lookup->user = user;
    std::unique_lock lock(m_mutex);
    m_queue.push_back(lookup);
    // Callers and worker wait on the same condition variable, so waking just one could wake
    // another caller and leave the worker asleep.
    m_wake.notify_all();
    m_wake.wait(lock, [&] { return lookup->done; });
    if (lookup->failure) {
        std::rethrow_exception(lookup->failure);
    }
    return lookup->hash;
}

void PasswordCheck::run() {
    static std::atomic<quint64> serial{0};
    const QString name = QStringLiteral("tarvik-appserver-claves-%1").arg(++serial);
    std::optional<QSqlDatabase> db;
    const auto closeDb = [&] {
        if (db) {
            db->close();
            // Qt expects no QSqlDatabase copy to remain when a connection is removed, hence the
            // reset first.
            db.reset();
            QSqlDatabase::removeDatabase(name);
        }
    };
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) {
            break;
        }
        const std::shared_ptr<Lookup> lookup = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        try {
            if (!db) {
                db = m_engine->open(m_settings, name, Engine::OpenMode::Existing);
            }
            QSqlQuery q(*db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT C.HAS_CLAV FROM GN_USUAR U LEFT JOIN AS_CLAVE C "
                                     "ON C.COD_USUA = U.COD_USUA WHERE UPPER(U.COD_USUA) = ?"));
            q.bindValue(0, lookup->user.toUpper());
            if (!q.exec()) {
                const EServerError error(
                    {QStringLiteral("No fue posible validar el inicio de sesión"),
                     engineText(q.lastError()), q.lastQuery()});
                // The query refers to the connection and must let go of it before closeDb(); the
                // error above has already copied its texts.
                q = QSqlQuery();
                // The next lookup starts on a fresh connection.
                closeDb();
                throw error;
            }
            // No such user and a user without a row in AS_CLAVE (a NULL from the left join) both
            // end as an empty hash, which check() refuses.
            lookup->hash = q.next() ? q.value(0).toString() : QString();
        } catch (...) {
            lookup->failure = std::current_exception();
        }
        lock.lock();
        lookup->done = true;
        m_wake.notify_all();
    }
    lock.unlock();
    closeDb();
}

} // namespace tarvik::appserver
