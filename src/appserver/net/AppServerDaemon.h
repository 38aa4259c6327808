#pragma once

#include "CallWatchdog.h"
#include "ConnectionAdmission.h"
#include "LoginThrottle.h"
#include "ServeSettings.h"
#include "ServerSession.h"

#include <QTcpServer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tarvik::appserver::net {

// The listening side of `tarvik-appserver serve`: accepts connections on the thread
// that owns it and serves each one as a session on a thread of its own. A connection
// past the limits of ConnectionAdmission is closed before any thread or buffer is
// spent on it. A thread whose session has ended waits for the next connection:
// creating one takes the memory-map lock that running password checks hold, and the
// accepting thread must not wait for it while connections come and go.
class AppServerDaemon : public QTcpServer {
    Q_OBJECT
public:
    AppServerDaemon(ServeSettings settings, SessionFactory factory, QObject* parent = nullptr);
    ~AppServerDaemon() override;

    // Logins are checked by `checker` before their server object exists; call before
    // start().
    void setPasswordChecker(PasswordChecker checker) {
        m_config.checkPassword = std::move(checker);
    }

    // Validates the settings, loads the certificate and key, and listens. Throws
    // Exception.
    void start();
    // Stops accepting; every session finishes the call it is in and ends. Returns
    // when all have ended.
    void stop();

    // Connections being served (with or without a login), logged-in sessions, and
    // connections waiting for their login.
    int sessionCount() const;
    int loggedInCount() const { return m_admission->sessions(); }
    int pendingCount() const { return m_admission->pending(); }
    // Connections closed at once because a limit was reached.
    quint64 refusedCount() const { return m_refused; }
    bool isStopping() const { return m_stopping; }
    const ServeSettings& settings() const { return m_settings; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Job {
        qintptr descriptor;
        std::shared_ptr<ConnectionSlot> slot;
    };
    // The members but `thread` are guarded by m_mutex.
    struct Worker {
        std::thread thread;
        std::condition_variable wake;
        std::optional<Job> job;
        bool quit = false;
        bool exited = false;
    };
    void serveOn(Worker& worker);
    void reapExited();

    ServeSettings m_settings;
    SessionConfig m_config;
    std::shared_ptr<ConnectionAdmission> m_admission;
    std::atomic<bool> m_stopping{false};
    std::atomic<quint64> m_refused{0};
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<Worker*> m_idle;
    // No more threads wait idle than connections may be admitted at once.
    std::size_t m_maxIdle = 0;
    int m_busy = 0;
};

} // namespace tarvik::appserver::net
