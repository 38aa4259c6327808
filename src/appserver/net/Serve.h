#pragma once

#include "ServeCommand.h"

#include "appserver/core/DatabaseSettings.h"

#include <QStringList>

namespace tarvik::appserver {

// `tarvik-appserver serve SETTINGS.ini`: the application server as a network service
// on the database of the settings file's [Database] section. `args` are the arguments
// after "serve". Returns the process exit code.
int runServe(const QStringList& args);

// What the service runs on the database: sessions of the in-process server, logins
// checked on one shared connection before a session opens its own, and the sessions
// the database has connections for.
net::ServiceParts serviceParts(const DatabaseSettings& database);

} // namespace tarvik::appserver
