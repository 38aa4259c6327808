#include "LocalServerComponent.h"

#include "appserver/AppServer.h"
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
}

} // namespace tarvik
