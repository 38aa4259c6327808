#pragma once

#include "ServerSession.h"

#include <QString>
#include <QStringList>
#include <concepts>
#include <functional>

namespace tarvik::appserver::net {

// What the service needs of the database of a settings file.
struct ServiceParts {
    ServiceParts() = default;
    template <typename F>
    requires std::convertible_to<F, SessionFactory> ServiceParts(F f)
        : factory(std::move(f)) {} // NOLINT: a bare factory is the usual case

    SessionFactory factory;
    PasswordChecker checkPassword;
    int databaseSessions = 0; // the sessions the database has connections for; 0: no bound
};

// Builds the parts for the database of a settings file. Throws Exception.
using FactoryFromSettings = std::function<ServiceParts(const QString& iniFile)>;

// The body of `tarvik-appserver serve SETTINGS.ini` (or `--settings SETTINGS.ini`):
// listens as the [Server] section says, writes "Escuchando en ADDRESS:PORT" on standard
// output once it accepts connections, and runs until SIGTERM or SIGINT, when every
// session finishes its current call and the process exits with 0. A setting it cannot
// run with is reported on standard error with exit code 1. `args` are the arguments
// after the sub-command.
int serveWith(const QStringList& args, const FactoryFromSettings& makeFactory);

} // namespace tarvik::appserver::net
