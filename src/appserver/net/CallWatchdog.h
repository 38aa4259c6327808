#pragma once

#include "platform/db/IAppServer.h"

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace tarvik::appserver::net {

// Watches the calls the sessions of one service are running, and cuts one short
// (IAppServer::cancelCall) when it passes its time-out, when its client has gone, or
// a moment after the service began to stop. One thread for all sessions.
class CallWatchdog {
public:
    enum class Reason { None, TimedOut, ClientGone, Stopping };

    explicit CallWatchdog(const std::atomic<bool>& stopping);
    ~CallWatchdog();
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

    // Watched while it lives: the call `server` runs for the client on `descriptor`.
    class Watch {
    public:
        Watch(CallWatchdog* watchdog, IAppServer& server, qintptr descriptor, int timeoutMs);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        // Why the call was cut short, if it was.
        Reason reason() const;

    private:
        CallWatchdog* m_watchdog;
        void* m_entry = nullptr;
    };

private:
    struct Entry {
        IAppServer* server;
        int descriptor;
        qint64 deadline;
        Reason reason = Reason::None;
        // Cancels under way outside the lock; the entry stays until none is.
        int cancelling = 0;
    };
    void run();

    const std::atomic<bool>& m_stopping;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_cancelled;
    std::list<Entry> m_calls;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace tarvik::appserver::net
