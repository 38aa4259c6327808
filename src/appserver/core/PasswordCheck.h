#pragma once

#include "DatabaseSettings.h"
#include "Engine.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tarvik::appserver {

// One text for an unknown user and a wrong password: the answer never tells which.
QString loginRefusedText();

// The password check of the logins of a whole service, before any session of theirs
// exists: the stored hashes are read on one database connection of its own, a
// lookup at a time, and the hash runs outside it, so a flood of logins holds one
// connection however many are waiting. A password that passes leaves a ticket (see
// verifyPasswordAhead) for the session's own login. Thread-safe.
class PasswordCheck {
public:
    PasswordCheck(DatabaseSettings settings, std::unique_ptr<Engine> engine);
    ~PasswordCheck();
    PasswordCheck(const PasswordCheck&) = delete;
    PasswordCheck& operator=(const PasswordCheck&) = delete;

    // True when the user exists and the password matches its hash. Throws EServerError
    // when the database cannot be read or the hash checks are all taken.
    bool check(const QString& user, const QString& password);

private:
    struct Lookup;
    QString storedHash(const QString& user);
    void run();

    DatabaseSettings m_settings;
    std::unique_ptr<Engine> m_engine;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Lookup>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tarvik::appserver
