#include "LoginThrottle.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <vector>

namespace tarvik::appserver::net {

namespace {
// Names an attacker invents must not grow the table without end.
constexpr qsizetype kMaxRecords = 20000;

QString userKey(const QString& user) {
    return QStringLiteral("u:") + user.trimmed().toUpper();
}

// The failures of one user from one address: what locks that user out, there only.
QString pairKey(const QString& user, const QString& address) {
    return QStringLiteral("p:") + user.trimmed().toUpper() + u'|' + address;
}

QString addressKey(const QString& address) {
    return QStringLiteral("a:") + address;
}
} // namespace

LoginThrottle::LoginThrottle(LoginThrottleSettings settings, Clock clock)
    : m_settings(settings), m_clock(std::move(clock)) {
    if (!m_clock) {
        m_clock = [] { return QDeadlineTimer::current().deadline(); };
    }
}

LoginThrottle::Record& LoginThrottle::record(const QString& key, qint64 now) {
    Record& r = m_records[key];
    if (r.failures > 0 && r.lockedUntil <= now &&
        now - r.lastFailure > qint64(m_settings.failureWindowSeconds) * 1000) {
        r = Record{};
    }
    return r;
}

void LoginThrottle::forgetOld(qint64 now) {
    const qint64 window = qint64(m_settings.failureWindowSeconds) * 1000;
    const auto latest = [](const Record& r) { return std::max(r.lastFailure, r.lockedUntil); };
    m_records.removeIf([&](const auto& it) {
        return it.value().lockedUntil <= now && now - it.value().lastFailure > window;
    });
    if (m_records.size() < kMaxRecords) {
        return;
    }
    // Still full of recent names: the older half goes at once, so that pruning stays
    // rare however fast new names arrive.
    std::vector<qint64> times;
    times.reserve(std::size_t(m_records.size()));
    for (const Record& r : std::as_const(m_records)) {
        times.push_back(latest(r));
    }
    const auto middle = times.begin() + qsizetype(times.size()) / 2;
    std::nth_element(times.begin(), middle, times.end());
    const qint64 threshold = *middle;
    m_records.removeIf([&](const auto& it) { return latest(it.value()) <= threshold; });
}

QString LoginThrottle::lockedText(qint64 until, qint64 now) const {
    return QStringLiteral("Demasiados intentos fallidos de inicio de sesión; inténtelo de nuevo "
                          "dentro de %1 segundos")
        .arg(std::max<qint64>(1, (until - now + 999) / 1000));
}

QString LoginThrottle::refusal(const QString& user, const QString& address) {
    std::lock_guard lock(m_mutex);
    const qint64 now = m_clock();
    qint64 until = 0;
    // The user's own count never locks: guesses from elsewhere must not keep the
    // account's owner out of an address that has not failed.
    for (const QString& key : {pairKey(user, address), addressKey(address)}) {
        const auto it = m_records.constFind(key);
        if (it != m_records.cend() && it->lockedUntil > now) {
            until = std::max(until, it->lockedUntil);
        }
    }
    return until > now ? lockedText(until, now) : QString();
}

int LoginThrottle::failed(const QString& user, const QString& address, int connectionFailures) {
    std::lock_guard lock(m_mutex);
    const qint64 now = m_clock();
    if (m_records.size() >= kMaxRecords) {
        forgetOld(now);
    }
    int most = connectionFailures;
    const auto count = [&](const QString& key, int limit) {
        Record& r = record(key, now);
        ++r.failures;
        r.lastFailure = now;
        if (limit > 0 && r.failures >= limit) {
            r.lockedUntil = now + qint64(m_settings.lockoutSeconds) * 1000;
        }
        most = std::max(most, r.failures);
    };
    // Guesses at one user spread over many addresses are slowed, never locked.
    count(userKey(user), 0);
    count(pairKey(user, address), m_settings.failuresPerUser);
    count(addressKey(address), m_settings.failuresPerAddress);
    qint64 delay = m_settings.failureDelayMs;
    for (int i = 1; i < most && delay < m_settings.maxFailureDelayMs; ++i) {
        delay *= 2;
    }
    return int(std::min<qint64>(delay, m_settings.maxFailureDelayMs));
}

void LoginThrottle::succeeded(const QString& user, const QString& address) {
    std::lock_guard lock(m_mutex);
    m_records.remove(userKey(user));
    m_records.remove(pairKey(user, address));
}

} // namespace tarvik::appserver::net
