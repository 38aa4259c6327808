#include "CallWatchdog.h"

#include <QDeadlineTimer>
#include <poll.h>
#include <vector>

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
    std::vector<Entry*> toCancel;
    while (!m_quit) {
        m_wake.wait_for(lock, std::chrono::milliseconds(kTickMs));
        const qint64 at = now();
        if (m_stopping && stopSeen == 0) {
            stopSeen = at;
        }
        toCancel.clear();
        for (Entry& call : m_calls) {
            if (call.reason == Reason::None) {
                if (stopSeen != 0 && at - stopSeen >= kStopGraceMs) {
                    call.reason = Reason::Stopping;
                } else if (at >= call.deadline) {
                    call.reason = Reason::TimedOut;
                } else if (peerGone(call.descriptor)) {
                    call.reason = Reason::ClientGone;
                } else {
                    continue;
                }
            }
            // Again at every tick once cut: a call of several statements may have been
            // between two of them the last time.
            ++call.cancelling;
            toCancel.push_back(&call);
        }
        if (toCancel.empty()) {
            continue;
        }
        // A cancel may be a network round trip to the database: the other sessions'
        // watches must not wait for it. The entries stay, since their watches wait for
        // `cancelling` to drop before they go.
        lock.unlock();
        for (Entry* call : toCancel) {
            call->server->cancelCall();
        }
        lock.lock();
        for (Entry* call : toCancel) {
            --call->cancelling;
        }
        m_cancelled.notify_all();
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
    std::unique_lock lock(m_watchdog->m_mutex);
    auto* entry = static_cast<Entry*>(m_entry);
    m_watchdog->m_cancelled.wait(lock, [entry] { return entry->cancelling == 0; });
    m_watchdog->m_calls.remove_if([entry](const Entry& e) { return &e == entry; });
}

CallWatchdog::Reason CallWatchdog::Watch::reason() const {
    if (m_watchdog == nullptr) {
        return Reason::None;
    }
    std::lock_guard lock(m_watchdog->m_mutex);
    return static_cast<const Entry*>(m_entry)->reason;
}

} // namespace tarvik::appserver::net
