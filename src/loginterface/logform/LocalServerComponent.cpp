#include "LocalServerComponent.h"

#include "appserver/AppServer.h"
#include "appserver/net/RemoteAppServer.h"
#include "appserver/net/RemoteSettings.h"
#include "loginterface/exports/ModuleLifecycle.h"
#include "platform/core/Exception.h"
#include "platform/core/ProductFolder.h"
#include "platform/remote/ServerActivation.h"

#include <QFile>

namespace tarvik {

QString localServerSettingsFile() {
    return ProductFolder::subPath(QStringLiteral("tarvik-appserver.ini"));
}

void registerLocalServerComponent() {
    ServerActivation::registerInProcess(QString::fromUtf16(ServerIdentity::kServerGUIDNet), [] {
        const QString file = localServerSettingsFile();
        if (!QFile::exists(file)) {
            throw Exception(
                QStringLiteral("No se encontró la configuración del servidor local: %1").arg(file));
        }
        return appserver::createAppServer(appserver::DatabaseSettings::load(file));
    });
    // Read at each connection: the product folder is the host's, known once it loads us.
    ServerActivation::setRemoteActivator([](const QString& computerName, const QString&,
                                            const QString&) -> std::unique_ptr<IAppServer> {
        const auto settings = appserver::net::RemoteSettings::load(localServerSettingsFile());
        return std::make_unique<appserver::net::RemoteAppServer>(computerName, settings);
    });
}

} // namespace tarvik
