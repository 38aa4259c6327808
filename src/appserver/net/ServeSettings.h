#pragma once

#include "LoginThrottle.h"
#include "Protocol.h"

#include "appserver/core/PasswordHash.h"

#include <QHostAddress>
#include <QString>

namespace tarvik::appserver::net {

// The [Server] and [Login] sections of the settings file of `tarvik-appserver serve`. File names
// are relative to the settings file's folder.
struct ServeSettings {
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 port = kDefaultPort; // 0: any free port, announced on standard output
    QString certificateFile;     // PEM; with privateKeyFile, every connection uses TLS
    QString privateKeyFile;      // PEM, unencrypted, readable only by the service's user
    bool allowPlainNonLoopback = false;
    int idleTimeoutSeconds = 1800;
    int requestTimeoutSeconds = 60;
    int maxSessions = 100;
    int maxSessionsPerUser = 10; // so that no one user takes them all
    // Connections without a login yet, in all and from one address.
    int maxPendingLogins = 256;
    int maxPendingPerAddress = 64;
    // Before its login a connection may stay silent this long, and send frames this big.
    int loginTimeoutSeconds = 10;
    int loginFrameBytes = 64 * 1024;
    // Seconds a call of the server (a statement) may run before it is cancelled.
    int statementTimeoutSeconds = 600;
    // After SIGTERM, seconds the running calls get before the process ends anyway.
    int stopTimeoutSeconds = 5;

    LoginThrottleSettings login;          // [Login]
    PasswordHashSettings passwordHashing; // [Login]

    bool isTls() const { return !certificateFile.isEmpty(); }

    // Throws Exception with the offending key for a value that cannot be read.
    static ServeSettings load(const QString& iniFile);
    // Throws Exception for settings the service must not run with.
    void validate() const;
};

} // namespace tarvik::appserver::net
