#pragma once

#include "platform/db/IAppServer.h"

#include <QObject>

namespace tarvik {

// A connection component that client datasets reach their providers through.
class TCustomRemoteServer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The server's dispatch interface, connecting first when not yet connected. The
    // connection keeps ownership. Throws when it cannot connect.
    virtual IAppServer* GetServer() = 0;
};

} // namespace tarvik
