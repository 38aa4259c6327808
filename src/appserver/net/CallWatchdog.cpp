#include "CallWatchdog.h"

#include <QDeadlineTimer>
#include <poll.h>

namespace tarvik::appserver::net {

namespace {
constexpr int kTickMs = 100;
// After a stop begins, a running call gets this long to end by itself.
constexpr qint64 kStopGraceMs = 1000;

qint64 now() {
    return QDeadlineTimer::current().deadline();
}

// The peer has closed or reset its end; what it sent before does not count.
bool peerGone(int descriptor) {
    pollfd p = {};
    p.fd = descriptor;
    p.events = POLLRDHUP;
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}
} // namespace

CallWatchdog::CallWatchdog(const std::atomic<bool>& stopping)
    : m_stopping(stopping), m_thread([this] { run(); }) {}

CallWatchdog::~CallWatchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CallWatchdog::run() {
    std::unique_lock lock(m_mutex);
    qint64 stopSeen = 0;
    while (!m_quit) {
        m_wake.wait_for(lock, std::chrono::milliseconds(kTickMs));
        const qint64 at = now();
        if (m_stopping && stopSeen == 0) {
            stopSeen = at;
        }
        for (Entry& call : m_calls) {
            if (call.reason != Reason::None) {
                // Again at every tick: a call of several statements may have been
                // between two of them the last time.
                call.server->cancelCall();
                continue;
            }
            if (stopSeen != 0 && at - stopSeen >= kStopGraceMs) {
                call.reason = Reason::Stopping;
            } else if (at >= call.deadline) {
                call.reason = Reason::TimedOut;
            } else if (peerGone(call.descriptor)) {
                call.reason = Reason::ClientGone;
            } else {
                continue;
            }
            // Under the lock: the call cannot end, nor its server object go, meanwhile.
            call.server->cancelCall();
        }
    }
}

CallWatchdog::Watch::Watch(CallWatchdog* watchdog, IAppServer& server, qintptr descriptor,
                           int timeoutMs)
    : m_watchdog(watchdog) {
    if (m_watchdog == nullptr) {
        return;
    }
    std::lock_guard lock(m_watchdog->m_mutex);
    m_watchdog->m_calls.push_back({&server, int(descriptor), now() + timeoutMs});
    m_entry = &m_watchdog->m_calls.back();
}

CallWatchdog::Watch::~Watch() {
    if (m_watchdog == nullptr) {
        return;
    }
    std::lock_guard lock(m_watchdog->m_mutex);
    m_watchdog->m_calls.remove_if([this](const Entry& e) { return &e == m_entry; });
}

CallWatchdog::Reason CallWatchdog::Watch::reason() const {
    if (m_watchdog == nullptr) {
        return Reason::None;
    }
    std::lock_guard lock(m_watchdog->m_mutex);
    return static_cast<const Entry*>(m_entry)->reason;
}

} // namespace tarvik::appserver::net
