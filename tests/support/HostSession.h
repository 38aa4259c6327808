#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>

namespace tarvik::test {

// The nine values a host passes to the module at load for a local session of `user`
// with every right, on version 1.0 dated today.
inline std::array<QString, 9> localSessionValues(const QString& user, const QString& password) {
    return {QString(),
            QStringLiteral("LOCAL"),
            QString(),
            QString(),
            user,
            password,
            QStringLiteral("1CSSSSSSSSS"),
            QString(),
            QStringLiteral("1.0;") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))};
}

// A demo environment points TARVIK_HOME and TARVIK_REGISTRY at its own folder; this puts
// back what they held before, after everything of the test has gone.
class ScopedHostVariables {
public:
    ScopedHostVariables()
        : m_home(qgetenv("TARVIK_HOME")), m_registry(qgetenv("TARVIK_REGISTRY")) {}
    ~ScopedHostVariables() {
        qputenv("TARVIK_HOME", m_home);
        qputenv("TARVIK_REGISTRY", m_registry);
    }
    ScopedHostVariables(const ScopedHostVariables&) = delete;
    ScopedHostVariables& operator=(const ScopedHostVariables&) = delete;

private:
    QByteArray m_home;
    QByteArray m_registry;
};

} // namespace tarvik::test
