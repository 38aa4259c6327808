#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace tarvik::test {

// Sets an environment variable (or removes it, for a null value) for the test's
// lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name) {
        m_wasSet = qEnvironmentVariableIsSet(name);
        m_previous = qgetenv(name);
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedEnv() {
        if (m_wasSet) {
            qputenv(m_name, m_previous);
        } else {
            qunsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_wasSet = false;
    QByteArray m_previous;
};

// Sets TZ (or removes it, for a null value) for the test's lifetime; the C library takes
// the zone at once, and the old one again at the end.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray& zone) : m_env("TZ", zone) { tzset(); }

private:
    struct Reread {
        ~Reread() { tzset(); }
    } m_reread; // destroyed after m_env has put the old zone back
    ScopedEnv m_env;
};

} // namespace tarvik::test
