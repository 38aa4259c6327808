#include "Serve.h"

#include "ServeCommand.h"
#include "ServeSettings.h"

#include "appserver/AppServer.h"
#include "appserver/core/PasswordHash.h"

namespace tarvik::appserver {

int runServe(const QStringList& args) {
    return net::serveWith(args, [](const QString& iniFile) {
        // A secret another account can read is no secret: the service will not run on it.
        QStringList secrets = DatabaseSettings::secretFiles(iniFile);
        const net::ServeSettings serve = net::ServeSettings::load(iniFile);
        if (!serve.privateKeyFile.isEmpty()) {
            secrets.append(serve.privateKeyFile);
        }
        for (const QString& file : secrets) {
            requireOwnerOnly(file);
        }
        const DatabaseSettings database = DatabaseSettings::load(iniFile);
        configurePasswordHashing(serve.passwordHashing);
        return net::SessionFactory([database] { return createAppServer(database); });
    });
}

} // namespace tarvik::appserver
