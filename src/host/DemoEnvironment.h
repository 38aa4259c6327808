#pragma once

#include "appserver/AppServer.h"

#include <QTemporaryDir>
#include <memory>

namespace tarvik {

namespace devservices {
class DevServices;
}

// Everything a demo session needs on a machine with nothing set up: a product folder
// and a registry file of its own, a fresh demo database with the settings file the
// module's local server component reads, the server class registered for in-process
// activation, and the development document and translation services on free loopback
// ports, serving demo documents filed under some of the log rows. Removed again when
// destroyed.
class DemoEnvironment {
public:
    // The class id and ProgID the module activates when the protocol is not "DCOM".
    static inline const QString kClassIdNet =
        QStringLiteral("{907B211F-16A9-4557-B3AA-A2F27DB79C17}");
    static inline const QString kProgIdNet = QStringLiteral("QGnRexanBD.QGnRexan");
    static inline const QString kDemoUser = QStringLiteral("TARVIK");
    // How many log rows get a document of their own.
    static constexpr int kDocuments = 12;

    explicit DemoEnvironment(int rexanRows = 10000, bool withServices = true);
    // The same on a database of the caller's (an empty PostgreSQL database, say), which
    // is initialised and filled like the SQLite one; the settings file names it.
    DemoEnvironment(const appserver::DatabaseSettings& database, int rexanRows, bool withServices);
    ~DemoEnvironment();
    DemoEnvironment(const DemoEnvironment&) = delete;
    DemoEnvironment& operator=(const DemoEnvironment&) = delete;

    QString productFolder() const { return m_folder.path(); }
    const appserver::DatabaseSettings& database() const { return m_database; }
    const appserver::DemoCredentials& credentials() const { return m_credentials; }
    QString password(const QString& user) const { return m_credentials.password(user); }
    // Empty without the services.
    QString documentUrl() const;
    QString translationUrl() const;
    // The log rows with a demo document, by RMT_LOGE.
    const QList<int>& documentRows() const { return m_documentRows; }

private:
    void start(int rexanRows, bool withServices);
    void writeServerSettings();
    void writeDocuments(const QString& folder);
    void writeDictionary(const QString& folder);
    void pointServicesAt(const QString& documentUrl, const QString& translationUrl);

    QTemporaryDir m_folder;
    appserver::DatabaseSettings m_database;
    appserver::DemoCredentials m_credentials;
    std::unique_ptr<devservices::DevServices> m_services;
    QList<int> m_documentRows;
};

} // namespace tarvik
