#pragma once

#include "RemoteSettings.h"

#include "platform/db/IAppServer.h"

#include <functional>
#include <memory>

class QTcpSocket;

namespace tarvik::appserver::net {

class FrameChannel;
class WireReader;

// The server contract over a connection to `tarvik-appserver serve`: one object is
// one session. Used from the thread that created it. A failure of the connection
// (lost, timed out, a malformed answer, a fault the server closed on) is raised as
// EServerError and leaves the object disconnected; every later call raises the same.
class RemoteAppServer : public IAppServer {
public:
    // Connects to `host` and opens a session. Throws Exception when the server
    // cannot be reached, is not trusted, or refuses the session.
    RemoteAppServer(const QString& host, const RemoteSettings& settings);
    ~RemoteAppServer() override;

    DataPacket AS_GetRecords(const QString& provider, const QString& commandText,
                             const ParamList& params) override;
    ApplyResult AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                int maxErrors) override;
    QStringList AS_GetProviderNames() override;
    QVariant invoke(const QString& method, QVariantList& args) override;

    bool isConnected() const;

private:
    // Sends one request and hands the results of an Ok reply to `read`; anything
    // else is raised.
    void call(const QByteArray& request, qsizetype resultCount,
              const std::function<void(WireReader&)>& read);
    QByteArray receive();
    [[noreturn]] void lose(const QString& message, const QString& detail);
    void checkUsable() const;

    QString m_endpoint;
    RemoteSettings m_settings;
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<FrameChannel> m_channel;
    QString m_failure; // why the session ended, when it has
};

// Makes protocol "DCOM" with a computer name reach `tarvik-appserver serve` on that
// computer, with the port and trust of `settings`.
void installRemoteActivator(const RemoteSettings& settings);

} // namespace tarvik::appserver::net
