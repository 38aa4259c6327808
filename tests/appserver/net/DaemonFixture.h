#pragma once

#include "appserver/net/AppServerDaemon.h"
#include "appserver/net/FrameChannel.h"

#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <memory>

namespace tarvik::appserver::net::test {

// A daemon listening on a free loopback port, accepting on a thread of its own so that
// the test thread can block in a client.
class DaemonThread {
public:
    DaemonThread(ServeSettings settings, SessionFactory factory);
    ~DaemonThread();

    quint16 port() const { return m_port; }
    int sessionCount() const;
    int loggedInCount() const { return m_daemon->loggedInCount(); }
    int pendingCount() const { return m_daemon->pendingCount(); }
    quint64 refusedCount() const { return m_daemon->refusedCount(); }
    bool isStopping() const { return m_daemon->isStopping(); }
    // Stops the daemon the way SIGTERM does; returns when every session has ended.
    void stop();
    // Runs `work` on the accepting thread, without waiting for it.
    void post(std::function<void()> work);

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<AppServerDaemon> m_daemon;
    quint16 m_port = 0;
};

// Loopback on a free port; failed logins are delayed by a few milliseconds only, so
// that the tests of other things stay fast.
ServeSettings loopbackSettings();

// The message of the server fault a call raises; empty when it raises none.
QString serverMessage(const std::function<void()>& call);

// A client that speaks raw bytes, for the tests of bad input.
class RawClient {
public:
    explicit RawClient(quint16 port, const QHostAddress& from = {});

    void send(const QByteArray& bytes);
    void sendFrame(const QByteArray& payload);
    void sendHello(int version = 1);
    // Sends the hello and a ProgramLogin; returns the login's result, or -1 when no
    // answer came. The reply's payload is kept in `reply` when given.
    int login(const QString& password, const QString& user = QStringLiteral("ana"),
              QByteArray* reply = nullptr);
    // The next frame, or an empty array once the server has closed the connection.
    QByteArray readFrame();
    // The text of the protocol fault the server sent before it closed, or empty.
    QString faultAndClose();
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    FrameChannel m_channel;
};

} // namespace tarvik::appserver::net::test
