#pragma once

#include <QHash>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvik::appserver::net {

// One accepted connection as the admission sees it. The session updates it; the
// admission may ask it to end (evicted) to make room.
struct ConnectionSlot {
    QString address;
    std::atomic<bool> evicted{false};
    std::atomic<bool> busy{false};    // a request is being answered
    std::atomic<qint64> idleSince{0}; // milliseconds, monotonic
    bool loggedIn = false;            // guarded by the admission's mutex
    QString user;                     // of a logged-in session, upper-cased
};

// Counts connections before anything is spent on them. A connection without a login
// is pending: there are at most maxPending of them, maxPendingPerAddress from one
// address. When a new one would pass a limit, the pending connection that has been
// silent longest (and at least evictAfterMs) is closed to make room; when there is
// none, the new one is refused. Logged-in sessions are counted apart, up to
// maxSessions, and at most maxSessionsPerUser of one user. Thread-safe.
class ConnectionAdmission {
public:
    struct Limits {
        int maxSessions = 100;
        int maxPending = 256;
        int maxPendingPerAddress = 64;
        int evictAfterMs = 500;
        int maxSessionsPerUser = 0; // 0: no bound of its own
    };
    enum class Promotion { Done, SessionsFull, UserFull, Evicted };

    explicit ConnectionAdmission(Limits limits);

    // A slot for a new connection from `address`, or null when it is refused.
    std::shared_ptr<ConnectionSlot> admit(const QString& address);
    // Turns a pending connection into a session of `user`, unless a limit is reached
    // or the connection was evicted meanwhile.
    Promotion promote(ConnectionSlot& slot, const QString& user = {});
    // A session whose login did not go through after all is pending again.
    void demote(const std::shared_ptr<ConnectionSlot>& slot);
    // The connection has ended.
    void release(ConnectionSlot& slot);

    bool sessionsFull() const;
    int sessions() const;
    int pending() const;
    const Limits& limits() const { return m_limits; }

    static qint64 now();

private:
    bool evictOne(const QString* address, qint64 now);
    void unpromote(ConnectionSlot& slot);

    Limits m_limits;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<ConnectionSlot>> m_pending;
    int m_sessions = 0;
    QHash<QString, int> m_userSessions;
};

} // namespace tarvik::appserver::net
