#include "DemoEnvironment.h"

#include "platform/core/Exception.h"
#include "platform/core/Registry.h"
#include "platform/remote/ServerActivation.h"

#include <QDir>

namespace tarvik {

DemoEnvironment::DemoEnvironment(int rexanRows)
    : m_folder(QDir::tempPath() + QStringLiteral("/tarvik-demo-XXXXXX")) {
    if (!m_folder.isValid()) {
        throw Exception(QStringLiteral("No se pudo crear la carpeta de demostración: ") +
                        m_folder.errorString());
    }
    qputenv("TARVIK_HOME", m_folder.path().toUtf8());
    qputenv("TARVIK_REGISTRY", m_folder.filePath(QStringLiteral("registry.json")).toUtf8());

    m_database.engine = QStringLiteral("sqlite");
    m_database.path = m_folder.filePath(QStringLiteral("tarvik.db"));
    appserver::initDatabase(m_database);
    appserver::DemoOptions options;
    options.rexanRows = rexanRows;
    m_credentials = appserver::fillDemoData(m_database, options);

    registerServerClass(kProgIdNet, kClassIdNet);
    const appserver::DatabaseSettings database = m_database;
    ServerActivation::registerInProcess(
        kClassIdNet, [database] { return appserver::createAppServer(database); });
}

DemoEnvironment::~DemoEnvironment() {
    ServerActivation::unregisterInProcess(kClassIdNet);
}

} // namespace tarvik
