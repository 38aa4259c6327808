#pragma once

#include "WireFormat.h"

#include "platform/db/IAppServer.h"

#include <QSslConfiguration>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tarvik::appserver::net {

class CallWatchdog;
class ConnectionAdmission;
class FrameChannel;
class LoginThrottle;
struct ConnectionSlot;

// Makes the server object of one session, on the session's own thread.
using SessionFactory = std::function<std::unique_ptr<IAppServer>()>;
// Checks a login's user and password before any server object exists: empty when
// they match, else the refusal the client is shown. Throws EServerError when it
// cannot tell.
using PasswordChecker = std::function<QString(const QString& user, const QString& password)>;

struct SessionConfig {
    SessionFactory factory;
    // Empty: the server object's own login checks the password.
    PasswordChecker checkPassword;
    std::optional<QSslConfiguration> tls;
    WireLimits limits;      // once logged in
    WireLimits loginLimits; // before: small frames, little memory
    int idleTimeoutMs = 1800000;
    int requestTimeoutMs = 60000;
    int loginTimeoutMs = 10000;      // idle and request time-out before the login
    int statementTimeoutMs = 600000; // a call of the server object, at most
    std::shared_ptr<CallWatchdog> watchdog;
    std::shared_ptr<LoginThrottle> throttle;
    std::shared_ptr<ConnectionAdmission> admission;
};

// One connection, served on the calling thread from the hello frame to the close:
// nothing but ProgramLogin (and Set_Appserver) until a login has succeeded, and no
// server object either, so that a connection without a login holds no database
// session. A protocol fault ends this session only.
class ServerSession {
public:
    ServerSession(qintptr socketDescriptor, const SessionConfig& config,
                  const std::atomic<bool>& stopping, std::shared_ptr<ConnectionSlot> slot);
    ~ServerSession();

    void run();

private:
    void serve(FrameChannel& channel);
    // Answers one request; throws EProtocolError when the connection must close.
    void handle(FrameChannel& channel, const QByteArray& frame);
    void login(FrameChannel& channel, QVariantList& args);
    void openServer();
    // Takes the session's place among the logged-in ones; throws EProtocolError when
    // a limit is reached.
    void admitSession(const QString& user);
    // Runs a call of the server object under the watchdog; returns the reply.
    QByteArray watched(const std::function<QByteArray()>& call);
    bool stopRequested() const;
    // Waits, unless the server stops first.
    void pause(int ms) const;

    qintptr m_descriptor;
    const SessionConfig& m_config;
    const std::atomic<bool>& m_stopping;
    std::shared_ptr<ConnectionSlot> m_slot;
    std::unique_ptr<IAppServer> m_server;
    bool m_loggedIn = false;
    int m_failedLogins = 0;
    std::optional<QVariantList> m_setAppserver; // kept until there is a server object
};

} // namespace tarvik::appserver::net
