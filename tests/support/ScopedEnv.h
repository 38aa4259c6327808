#pragma once

#include <QByteArray>
#include <QtGlobal>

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

} // namespace tarvik::test
