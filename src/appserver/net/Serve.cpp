#include "Serve.h"

#include "ServeCommand.h"

#include "appserver/AppServer.h"

namespace tarvik::appserver {

int runServe(const QStringList& args) {
    return net::serveWith(args, [](const QString& iniFile) {
        const DatabaseSettings database = DatabaseSettings::load(iniFile);
        return net::SessionFactory([database] { return createAppServer(database); });
    });
}

} // namespace tarvik::appserver
