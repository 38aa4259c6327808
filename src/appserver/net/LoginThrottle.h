#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

namespace tarvik::appserver::net {

// The [Login] limits on failed logins. A failure is answered after a delay that
// doubles with every failure counted against the user, the address or the
// connection; a user from one address, or an address for every user, with too many
// failures inside the window is refused there for the lockout time, whatever
// password it sends. The user from another address is not.
struct LoginThrottleSettings {
    int failureDelayMs = 500;      // the delay after the first failure
    int maxFailureDelayMs = 8000;  // the delay never grows beyond this
    int failuresPerConnection = 3; // then the connection is closed
    int failuresPerUser = 5;       // of one user from one address
    int failuresPerAddress = 20;
    int failureWindowSeconds = 900; // failures older than this are forgotten
    int lockoutSeconds = 300;
};

// The failed logins of every session of one service, by user and by address; the
// sessions count their own. Thread-safe. Never sees a password.
class LoginThrottle {
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    explicit LoginThrottle(LoginThrottleSettings settings = {}, Clock clock = {});

    // The reason to refuse a login of `user` from `address` without checking its
    // password, or empty when it may be checked.
    QString refusal(const QString& user, const QString& address);
    // Counts a failure; returns the delay in milliseconds before it is answered, given
    // the failures the connection has had so far (this one included).
    int failed(const QString& user, const QString& address, int connectionFailures);
    // A correct password: the user's failures are forgotten; the address keeps its
    // own, so that one valid account does not clear the way for guesses at others.
    void succeeded(const QString& user, const QString& address);

    const LoginThrottleSettings& settings() const { return m_settings; }

private:
    struct Record {
        int failures = 0;
        qint64 lastFailure = 0;
        qint64 lockedUntil = 0;
    };
    Record& record(const QString& key, qint64 now);
    void forgetOld(qint64 now);
    QString lockedText(qint64 until, qint64 now) const;

    LoginThrottleSettings m_settings;
    Clock m_clock;
    std::mutex m_mutex;
    QHash<QString, Record> m_records;
};

} // namespace tarvik::appserver::net
