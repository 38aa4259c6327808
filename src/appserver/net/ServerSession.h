#pragma once

#include "WireFormat.h"

#include "platform/remote/IAppServer.h"

#include <QSslConfiguration>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tarvik::appserver::net {

class FrameChannel;

// Makes the server object of one session, on the session's own thread.
using SessionFactory = std::function<std::unique_ptr<IAppServer>()>;

struct SessionConfig {
    SessionFactory factory;
    std::optional<QSslConfiguration> tls;
    WireLimits limits;
    int idleTimeoutMs = 1800000;
    int requestTimeoutMs = 60000;
};

// One connection, served on the calling thread from the hello frame to the close:
// one server object, calls in order, nothing but ProgramLogin until a login has
// succeeded. A protocol fault ends this session only.
class ServerSession {
public:
    // `refusal`, when not empty, is sent instead of serving (too many sessions).
    ServerSession(qintptr socketDescriptor, const SessionConfig& config,
                  const std::atomic<bool>& stopping, QString refusal = {});

    void run();

private:
    void serve(FrameChannel& channel);
    // Answers one request; throws EProtocolError when the connection must close.
    void handle(FrameChannel& channel, const QByteArray& frame);

    qintptr m_descriptor;
    const SessionConfig& m_config;
    const std::atomic<bool>& m_stopping;
    QString m_refusal;
    std::unique_ptr<IAppServer> m_server;
    bool m_loggedIn = false;
};

} // namespace tarvik::appserver::net
