#pragma once

#include <QStringList>

namespace tarvik::appserver {

// `tarvik-appserver serve SETTINGS.ini`: the application server as a network service
// on the database of the settings file's [Database] section. `args` are the arguments
// after "serve". Returns the process exit code.
int runServe(const QStringList& args);

} // namespace tarvik::appserver
