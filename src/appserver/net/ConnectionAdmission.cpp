#include "ConnectionAdmission.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace tarvik::appserver::net {

ConnectionAdmission::ConnectionAdmission(Limits limits) : m_limits(limits) {}

qint64 ConnectionAdmission::now() {
    return QDeadlineTimer::current().deadline();
}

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

bool ConnectionAdmission::promote(ConnectionSlot& slot) {
    std::lock_guard lock(m_mutex);
    if (slot.loggedIn) {
        return true;
    }
    if (m_sessions >= m_limits.maxSessions) {
        return false;
    }
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const auto& s) { return s.get() == &slot; });
    if (it == m_pending.end()) {
        return false; // evicted while its login ran
    }
    m_pending.erase(it);
    slot.loggedIn = true;
    ++m_sessions;
    return true;
}

void ConnectionAdmission::release(ConnectionSlot& slot) {
    std::lock_guard lock(m_mutex);
    if (slot.loggedIn) {
        slot.loggedIn = false;
        --m_sessions;
        return;
    }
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
