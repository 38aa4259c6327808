#pragma once

#include "appserver/AppServer.h"

#include <QTemporaryDir>

namespace tarvik {

// Everything a demo session needs on a machine with nothing set up: a product folder
// and a registry file of its own, a fresh demo database, and the server class
// registered for in-process activation. Removed again when destroyed.
class DemoEnvironment {
public:
    // The class id and ProgID the module activates when the protocol is not "DCOM".
    static inline const QString kClassIdNet =
        QStringLiteral("{907B211F-16A9-4557-B3AA-A2F27DB79C17}");
    static inline const QString kProgIdNet = QStringLiteral("QGnRexanBD.QGnRexan");
    static inline const QString kDemoUser = QStringLiteral("TARVIK");

    explicit DemoEnvironment(int rexanRows = 10000);
    ~DemoEnvironment();
    DemoEnvironment(const DemoEnvironment&) = delete;
    DemoEnvironment& operator=(const DemoEnvironment&) = delete;

    QString productFolder() const { return m_folder.path(); }
    const appserver::DatabaseSettings& database() const { return m_database; }
    const appserver::DemoCredentials& credentials() const { return m_credentials; }
    QString password(const QString& user) const { return m_credentials.password(user); }

private:
    QTemporaryDir m_folder;
    appserver::DatabaseSettings m_database;
    appserver::DemoCredentials m_credentials;
};

} // namespace tarvik
