/*
 * Runs a daemon on a thread with its own event loop and gives tests a blocking client that can
 * send any bytes. Starting, stopping and destroying the daemon are posted to that thread through
 * m_context and waited for, while the counters are read straight from the calling thread.
 * RawClient builds frames with the same encoder the protocol uses, and its readers turn a lost
 * connection into an empty result.
 */
#include "DaemonFixture.h"

#include "appserver/net/Protocol.h"
#include "platform/db/IAppServer.h"

#include <QMetaObject>
#include <gtest/gtest.h>

namespace tarvik::appserver::net::test {

// Only EServerError is turned into text; any other exception goes on to the caller.
QString serverMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const EServerError& e) {
        return e.error().message;
    }
    return {};
}

ServeSettings loopbackSettings() {
    ServeSettings s;
    s.port = 0;
    s.login.failureDelayMs = 1;
    s.login.maxFailureDelayMs = 4;
    return s;
}

DaemonThread::DaemonThread(ServeSettings settings, SessionFactory factory) {
    m_context = std::make_unique<QObject>();
    // A functor invoked on an object runs in that object's thread, so moving m_context is what
    // brings the later calls onto m_thread.
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QString failure;
    // The blocking call lets the lambda capture locals by reference. The failure travels back as
    // text, so that the exception does not escape into the event loop.
    QMetaObject::invokeMethod(
        m_context.get(),
        [&] {
            m_daemon = std::make_unique<AppServerDaemon>(std::move(settings), std::move(factory));
            try {
                m_daemon->start();
                m_port = m_daemon->serverPort();
            } catch (const Exception& e) {
                failure = e.message();
            }
        },
        Qt::BlockingQueuedConnection);
    if (!failure.isEmpty()) {
        ADD_FAILURE() << failure.toStdString();
    }
}

DaemonThread::~DaemonThread() {
    // The daemon goes while the loop still runs; after quit() nobody would serve this call and it
    // would block for good.
    QMetaObject::invokeMethod(
        m_context.get(), [this] { m_daemon.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

int DaemonThread::sessionCount() const {
    return m_daemon->sessionCount();
}

void DaemonThread::stop() {
    QMetaObject::invokeMethod(
        m_context.get(), [this] { m_daemon->stop(); }, Qt::BlockingQueuedConnection);
}

void DaemonThread::post(std::function<void()> work) {
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}

// The channel works on m_socket, which is declared before it and is therefore built first.
RawClient::RawClient(quint16 port, const QHostAddress& from) : m_channel(m_socket, WireLimits{}) {
    if (!from.isNull()) {
        EXPECT_TRUE(m_socket.bind(from)) << m_socket.errorString().toStdString();
    }
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(m_socket.waitForConnected(30000)) << m_socket.errorString().toStdString();
}

void RawClient::send(const QByteArray& bytes) {
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(30000);
}

void RawClient::sendFrame(const QByteArray& payload) {
    send(encodeFrame(payload));
}

void RawClient::sendHello(int version) {
    WireWriter w;
    w.writeArrayHeader(2);
    w.writeText(QString::fromLatin1(kProtocolName));
    w.writeInt(version);
    sendFrame(w.data());
}

int RawClient::login(const QString& password, const QString& user, QByteArray* replyOut) {
    sendHello();
    if (readFrame().isEmpty()) {
        return -1;
    }
    WireWriter w;
    w.writeArrayHeader(3);
    w.writeInt(int(Op::Invoke));
    w.writeText(QStringLiteral("ProgramLogin"));
    writeList(w, {QVariantList{QStringLiteral("L"), user, password, QStringLiteral("U"), 1,
                               QStringLiteral("GNREXAN")},
                  QVariant(), QVariant()});
    sendFrame(w.data());
    const QByteArray reply = readFrame();
    if (replyOut != nullptr) {
        *replyOut = reply;
    }
    if (reply.isEmpty()) {
        return -1;
    }
    WireReader r(reply, WireLimits{});
    r.readArrayHeader();
    if (Status(r.readInt()) != Status::Ok) {
        return -1;
    }
    return r.readValue().toInt();
}

QByteArray RawClient::readFrame() {
    try {
        return m_channel.readFrame(60000, 60000).value();
    } catch (const EConnectionLost&) {
        return {};
    }
}

QString RawClient::faultAndClose() {
    const QByteArray frame = readFrame();
    if (frame.isEmpty()) {
        return {};
    }
    WireReader r(frame, WireLimits{});
    r.readArrayHeader();
    if (Status(r.readInt()) != Status::ProtocolFault) {
        return QStringLiteral("(no fault)");
    }
    const QString message = r.readText();
    // The fault must be the last frame: a second read has to find the connection closed.
    EXPECT_TRUE(readFrame().isEmpty()) << "the connection stayed open";
    return message;
}

} // namespace tarvik::appserver::net::test
