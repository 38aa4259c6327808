#pragma once

#include "Engine.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace tarvik::appserver {

struct DemoOptions {
    int rexanRows = 10000;
    quint32 seed = 1;
    // The demo users' password; empty takes TARVIK_DEMO_PASSWORD, and when that is
    // not set either every user gets a random one.
    QString password;
};

// The demo users and their passwords, for init to print once.
struct DemoCredentials {
    struct User {
        QString code;
        QString password;
        QString description;
    };
    QList<User> users;
    QString password(const QString& code) const;
};

// Fills an empty database (no users yet) with demo companies, users and their
// rights, programs, GN_REXAN and GN_WEBSE rows, in one transaction. Throws
// EServerError; a database that already holds users is refused untouched.
DemoCredentials fillDemoTables(QSqlDatabase& db, const Engine& engine, const DemoOptions& options);

// Points the demo companies' web-service rows (server data, which no client writes)
// at the development services actually started. Throws EServerError.
void pointDemoServices(QSqlDatabase& db, const QString& documentUrl, const QString& translationUrl);

} // namespace tarvik::appserver
