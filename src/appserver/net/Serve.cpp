/*
 * Joins the generic service loop to the real database: runServe() hands serveWith() a callback
 * that checks the secret files, loads the settings, sets up password hashing and returns the parts
 * the sessions run on.
 */
#include "Serve.h"

#include "ServeCommand.h"
#include "ServeSettings.h"

#include "appserver/AppServer.h"
#include "appserver/core/PasswordCheck.h"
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
        // Done before serviceParts() creates the password check, so the configured hashing is in
        // place by then.
        configurePasswordHashing(serve.passwordHashing);
        return serviceParts(database);
    });
}

net::ServiceParts serviceParts(const DatabaseSettings& database) {
    net::ServiceParts parts;
    parts.factory = [database] { return createAppServer(database); };
    std::shared_ptr<PasswordCheck> check = createPasswordCheck(database);
    // An empty string means the password was accepted. The captured shared_ptr keeps the one check
    // alive for as long as a copy of this function exists.
    parts.checkPassword = [check](const QString& user, const QString& password) {
        return check->check(user, password) ? QString() : loginRefusedText();
    };
    parts.databaseSessions = databaseSessionRoom(database);
    return parts;
}

} // namespace tarvik::appserver
