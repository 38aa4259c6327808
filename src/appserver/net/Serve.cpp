#include "Serve.h"

#include "ServeCommand.h"
#include "ServeSettings.h"

#include "appserver/AppServer.h"
#include "appserver/core/PasswordHash.h"

namespace tarvik::appserver {

int runServe(const QStringList& args) {
    return net::serveWith(args, [](const QString& iniFile) {
        const DatabaseSettings database = DatabaseSettings::load(iniFile);
        configurePasswordHashing(net::ServeSettings::load(iniFile).passwordHashing);
        return net::SessionFactory([database] { return createAppServer(database); });
    });
}

} // namespace tarvik::appserver
