/*
 * Tracks connections under one mutex: a slot enters the pending list through admit(), moves into
 * the session counters with promote(), may return through demote() and leaves with release(). Its
 * loggedIn flag tells which side holds it. Eviction takes a slot off the list and sets its flag,
 * while shared ownership lets the object outlive its place there, so a later promote() can still
 * tell that the place is gone.
 */
#include "ConnectionAdmission.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace tarvik::appserver::net {

ConnectionAdmission::ConnectionAdmission(Limits limits) : m_limits(limits) {}

qint64 ConnectionAdmission::now() {
    return QDeadlineTimer::current().deadline();
}

// The caller holds m_mutex; a null address considers the whole list. With evictAfterMs at 500 and
// `at` at 10000, a slot idle since 9600 is passed over and one idle since 9500 qualifies, unless
// it is busy.
bool ConnectionAdmission::evictOne(const QString* address, qint64 at) {
    auto candidate = m_pending.end();
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        const ConnectionSlot& s = **it;
        if ((address != nullptr && s.address != *address) || s.busy ||
            at - s.idleSince < m_limits.evictAfterMs) {
            continue;
        }
        if (candidate == m_pending.end() || s.idleSince < (*candidate)->idleSince) {
            candidate = it;
        }
    }
    if (candidate == m_pending.end()) {
        return false;
    }
    (*candidate)->evicted = true;
    m_pending.erase(candidate);
    return true;
}

std::shared_ptr<ConnectionSlot> ConnectionAdmission::admit(const QString& address) {
    std::lock_guard lock(m_mutex);
    const qint64 at = now();
    const auto fromAddress = std::count_if(m_pending.begin(), m_pending.end(),
                                           [&](const auto& s) { return s->address == address; });
    // The address limit goes first because an eviction here also shortens the whole list: at 256
    // of 256 the next test then sees 255 and evicts nobody else.
    if (fromAddress >= m_limits.maxPendingPerAddress && !evictOne(&address, at)) {
        return nullptr;
    }
    if (qsizetype(m_pending.size()) >= m_limits.maxPending && !evictOne(nullptr, at)) {
        return nullptr;
    }
    auto slot = std::make_shared<ConnectionSlot>();
    slot->address = address;
    slot->idleSince = at;
    m_pending.push_back(slot);
    return slot;
}

ConnectionAdmission::Promotion ConnectionAdmission::promote(ConnectionSlot& slot,
                                                            const QString& user) {
    std::lock_guard lock(m_mutex);
    // " ana" and "ANA" count as the same user.
    const QString key = user.trimmed().toUpper();
    // Must precede the search: a logged-in slot is not in m_pending and would be reported as
    // evicted.
    if (slot.loggedIn) {
        return Promotion::Done; // a session logs in again after demote()
    }
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const auto& s) { return s.get() == &slot; });
    if (it == m_pending.end()) {
        return Promotion::Evicted; // while its login ran
    }
    if (m_sessions >= m_limits.maxSessions) {
        return Promotion::SessionsFull;
    }
    if (m_limits.maxSessionsPerUser > 0 &&
        m_userSessions.value(key) >= m_limits.maxSessionsPerUser) {
        return Promotion::UserFull;
    }
    // Nothing has changed up to here, so a refused slot stays pending. The erase drops the list's
    // reference; the caller must hold its own.
    m_pending.erase(it);
    slot.loggedIn = true;
    slot.user = key;
    ++m_sessions;
    ++m_userSessions[key];
    return Promotion::Done;
}

void ConnectionAdmission::unpromote(ConnectionSlot& slot) {
    slot.loggedIn = false;
    --m_sessions;
    // Dropping entries at zero keeps the hash to users who have a session.
    if (--m_userSessions[slot.user] <= 0) {
        m_userSessions.remove(slot.user);
    }
    slot.user.clear();
}

void ConnectionAdmission::demote(const std::shared_ptr<ConnectionSlot>& slot) {
    std::lock_guard lock(m_mutex);
    if (!slot->loggedIn) {
        return;
    }
    unpromote(*slot);
    // Back among the pending connections, where the limits before a login hold it.
    m_pending.push_back(slot);
}

void ConnectionAdmission::release(ConnectionSlot& slot) {
    std::lock_guard lock(m_mutex);
    if (slot.loggedIn) {
        unpromote(slot);
        return;
    }
    // An evicted slot is already off the list, so nothing is erased then.
    std::erase_if(m_pending, [&](const auto& s) { return s.get() == &slot; });
}

bool ConnectionAdmission::sessionsFull() const {
    std::lock_guard lock(m_mutex);
    return m_sessions >= m_limits.maxSessions;
}

int ConnectionAdmission::sessions() const {
    std::lock_guard lock(m_mutex);
    return m_sessions;
}

int ConnectionAdmission::pending() const {
    std::lock_guard lock(m_mutex);
    return int(m_pending.size());
}

} // namespace tarvik::appserver::net
