#pragma once

#include "appserver/core/DatabaseSettings.h"
#include "appserver/core/DemoData.h"

#include "platform/db/IAppServer.h"

#include <memory>

namespace tarvik::appserver {

// A new server session on the database. Throws EServerError when the database
// cannot be opened or has no schema.
std::unique_ptr<IAppServer> createAppServer(const DatabaseSettings& settings);

// How many server sessions the database has connections for now; 0 when the engine
// sets no bound. Throws EServerError.
int databaseSessionRoom(const DatabaseSettings& settings);

class PasswordCheck;
// The password check of a whole service on the database (see PasswordCheck).
std::unique_ptr<PasswordCheck> createPasswordCheck(const DatabaseSettings& settings);

// PostgreSQL: the statements a superuser runs in the database, besides creating the
// roles and the database, that its owner may not run itself (see the README).
QStringList postgresSuperuserStatements();

// Creates the schema, or upgrades it to this build's version. Throws EServerError.
void initDatabase(const DatabaseSettings& settings);

// Fills an initialised, empty database with demo data; see fillDemoTables.
DemoCredentials fillDemoData(const DatabaseSettings& settings, const DemoOptions& options);

// See pointDemoServices.
void pointDemoServiceAddresses(const DatabaseSettings& settings, const QString& documentUrl,
                               const QString& translationUrl);

// Gives a user a mailbox and its password, sealed with the settings' mailbox key (an
// empty password clears it). Throws EServerError when the user does not exist, and
// Exception when there is a password but no key.
void setMailbox(const DatabaseSettings& settings, const QString& user, const QString& mailbox,
                const QString& password);

} // namespace tarvik::appserver
