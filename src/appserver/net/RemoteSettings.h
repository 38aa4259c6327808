#pragma once

#include "Protocol.h"

#include <QString>

namespace tarvik::appserver::net {

// How a host reaches `tarvik-appserver serve` on another computer: the [AppServer]
// section of its settings file. File names are relative to the settings file's folder.
struct RemoteSettings {
    quint16 port = kDefaultPort;
    bool tls = false;
    // PEM certificates to trust besides the system's (a private authority or the
    // server's own certificate); the server's name must match its certificate.
    QString caCertificatesFile;
    int connectTimeoutSeconds = 15;
    // Longest wait for the server without any byte arriving.
    int callTimeoutSeconds = 600;

    // A missing file or section gives the defaults. Throws Exception for a value that
    // cannot be read.
    static RemoteSettings load(const QString& iniFile);
};

} // namespace tarvik::appserver::net
