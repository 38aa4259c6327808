#include "appserver/net/FrameCodec.h"
#include "appserver/net/Protocol.h"
#include "appserver/net/RemoteAppServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace tarvik::appserver::net {
namespace {

// `serve` as a real process: started, stopped with SIGTERM, killed, restarted.
class ServeProcess {
public:
    explicit ServeProcess(const QByteArray& ini) {
        const QString file = m_dir.filePath(QStringLiteral("appserver.ini"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(ini);
        out.close();
        m_process.setProgram(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/net_test_daemon"));
        m_process.setArguments({file});
        // Under the address sanitizer freed memory is held back for a while; the tests
        // of the server's memory want to see what it keeps, not what it has freed.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                       QStringLiteral("quarantine_size_mb=0"));
        m_process.setProcessEnvironment(env);
    }
    ~ServeProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Starts and waits for the listening line; returns the port.
    quint16 start() {
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted());
        static const QRegularExpression listening(QStringLiteral("Escuchando en [^:]+:(\\d+)"));
        QString seen;
        while (m_process.waitForReadyRead(60000) || m_process.canReadLine()) {
            seen += QString::fromLocal8Bit(m_process.readLine());
            const auto match = listening.match(seen);
            if (match.hasMatch()) {
                return quint16(match.captured(1).toUInt());
            }
        }
        ADD_FAILURE() << "no listening line: " << seen.toStdString()
                      << m_process.readAllStandardError().toStdString();
        return 0;
    }
    void signal(int sig) { ::kill(pid_t(m_process.processId()), sig); }
    QProcess& process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

std::unique_ptr<RemoteAppServer> session(quint16 port) {
    RemoteSettings settings;
    settings.port = port;
    auto server = std::make_unique<RemoteAppServer>(QStringLiteral("127.0.0.1"), settings);
    QVariantList args{QVariantList{{}, {}, QStringLiteral("clave")}, {}, {}};
    EXPECT_EQ(server->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    return server;
}

QString lostMessage(RemoteAppServer& server) {
    try {
        server.AS_GetProviderNames();
    } catch (const EServerError& e) {
        return e.error().message;
    }
    return {};
}

TEST(ServeProcess, SigtermEndsSessionsAndExitsCleanly) {
    ServeProcess serve("[Server]\nPort=0\n");
    const quint16 port = serve.start();
    auto server = session(port);
    EXPECT_EQ(server->AS_GetProviderNames().size(), 2);
    serve.signal(SIGTERM);
    ASSERT_TRUE(serve.process().waitForFinished(120000));
    EXPECT_EQ(serve.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(serve.process().exitCode(), 0);
    EXPECT_TRUE(serve.process().readAllStandardOutput().contains("Deteniendo"));
    EXPECT_EQ(lostMessage(*server),
              QStringLiteral("Se perdió la conexión con el servidor de aplicaciones en "
                             "127.0.0.1, puerto %1")
                  .arg(port));
}

TEST(ServeProcess, AKilledServerIsReportedAndARestartServesAtOnce) {
    ServeProcess serve("[Server]\nPort=0\n");
    const quint16 port = serve.start();
    auto server = session(port);
    serve.signal(SIGKILL);
    ASSERT_TRUE(serve.process().waitForFinished(120000));
    EXPECT_EQ(lostMessage(*server),
              QStringLiteral("Se perdió la conexión con el servidor de aplicaciones en "
                             "127.0.0.1, puerto %1")
                  .arg(port));
    EXPECT_FALSE(server->isConnected());

    ServeProcess again(QStringLiteral("[Server]\nPort=%1\n").arg(port).toUtf8());
    EXPECT_EQ(again.start(), port);
    EXPECT_EQ(session(port)->AS_GetProviderNames().size(), 2);
}

TEST(ServeProcess, RefusesPlainTextOnANonLoopbackAddress) {
    ServeProcess serve("[Server]\nListen=0.0.0.0\nPort=0\n");
    serve.process().start();
    ASSERT_TRUE(serve.process().waitForFinished(120000));
    EXPECT_EQ(serve.process().exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(serve.process().readAllStandardError()).trimmed(),
              QStringLiteral("El servidor no escucha en 0.0.0.0 sin TLS: configure [Server] "
                             "Certificate y PrivateKey, o permita expresamente "
                             "AllowPlainNonLoopback=true"));
}

// A field of /proc/PID/status, in KiB.
qint64 statusKiB(qint64 pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

QByteArray helloFrame() {
    WireWriter w;
    w.writeArrayHeader(2);
    w.writeText(QString::fromLatin1(kProtocolName));
    w.writeInt(kProtocolVersion);
    return encodeFrame(w.data());
}

QByteArray loginFrame(const QString& password) {
    WireWriter w;
    w.writeArrayHeader(3);
    w.writeInt(int(Op::Invoke));
    w.writeText(QStringLiteral("ProgramLogin"));
    writeList(w, {QVariantList{QStringLiteral("L"), QStringLiteral("ana"), password}, QVariant(),
                  QVariant()});
    return encodeFrame(w.data());
}

// `count` nulls in one request, as a peer sends them: the header of an array, then
// one tag byte per value.
QByteArray nullsRequest(int count) {
    WireWriter w;
    w.writeArrayHeader(3);
    w.writeInt(int(Op::Invoke));
    w.writeText(QStringLiteral("Doble"));
    w.writeArrayHeader(count);
    return encodeFrame(w.data() + QByteArray(count, char(WireTag::Null)));
}

// Sends bytes without waiting long for a server that may have closed already.
void sendBriefly(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    QElapsedTimer timer;
    timer.start();
    while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState &&
           timer.elapsed() < 2000) {
        socket.waitForBytesWritten(100);
    }
}

TEST(ServeProcess, PeersWithoutALoginSendingLargeFramesDoNotGrowTheServer) {
    ServeProcess serve("[Server]\nPort=0\nMaxPendingLogins=400\nMaxPendingPerAddress=400\n");
    const quint16 port = serve.start();
    const qint64 pid = serve.process().processId();
    EXPECT_EQ(session(port)->AS_GetProviderNames().size(), 2);
    const qint64 before = statusKiB(pid, "VmHWM");
    ASSERT_GT(before, 0);

    std::vector<std::unique_ptr<QTcpSocket>> peers;
    const auto open = [&] {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(s->waitForConnected(10000));
        peers.push_back(std::move(s));
        return peers.back().get();
    };
    // 150 hellos announcing 16 MiB, each followed by a mebibyte of it.
    const QByteArray bigHello = QByteArray("\x01\x00\x00\x00", 4) + QByteArray(1 << 20, 'x');
    for (int i = 0; i < 150; ++i) {
        sendBriefly(*open(), bigHello);
    }
    // 20 requests of 4 MiB of nulls after a hello, without a login.
    const QByteArray nulls = nullsRequest(4 << 20);
    for (int i = 0; i < 20; ++i) {
        QTcpSocket* s = open();
        sendBriefly(*s, helloFrame());
        sendBriefly(*s, nulls);
    }
    QThread::msleep(300);
    const qint64 growthMiB = (statusKiB(pid, "VmHWM") - before) / 1024;
    EXPECT_LT(growthMiB, 64) << "the server's peak resident size grew by " << growthMiB << " MiB";
    EXPECT_EQ(session(port)->AS_GetProviderNames().size(), 2);
}

TEST(ServeProcess, ALoggedInPeerCannotMakeARequestTakeMoreMemoryThanItsBound) {
    ServeProcess serve("[Server]\nPort=0\n");
    const quint16 port = serve.start();
    const qint64 pid = serve.process().processId();
    EXPECT_EQ(session(port)->AS_GetProviderNames().size(), 2);
    const qint64 before = statusKiB(pid, "VmHWM");
    // 4 MiB of nulls would decode into 128 MiB of variants; the decoder refuses first.
    const QByteArray nulls = nullsRequest(4 << 20);
    for (int i = 0; i < 10; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(s.waitForConnected(10000));
        sendBriefly(s, helloFrame() + loginFrame(QStringLiteral("clave")));
        sendBriefly(s, nulls);
        s.waitForDisconnected(10000);
    }
    const qint64 growthMiB = (statusKiB(pid, "VmHWM") - before) / 1024;
    EXPECT_LT(growthMiB, 100) << "the server's peak resident size grew by " << growthMiB << " MiB";
}

TEST(ServeProcess, TheErrorOutputNamesEachFailedLoginButNotItsPasswordNorANormalEnd) {
    ServeProcess serve("[Server]\nPort=0\n[Login]\nFailureDelayMs=1\n");
    const quint16 port = serve.start();
    {
        RemoteSettings settings;
        settings.port = port;
        RemoteAppServer guesser(QStringLiteral("127.0.0.1"), settings);
        QVariantList args{QVariantList{QStringLiteral("L"), QStringLiteral("ana"),
                                       QStringLiteral("ojo-secreto-42")},
                          {},
                          {}};
        EXPECT_EQ(guesser.invoke(QStringLiteral("ProgramLogin"), args).toInt(), 1);
    }
    for (int i = 0; i < 3; ++i) {
        auto user = session(port);
        EXPECT_EQ(user->AS_GetProviderNames().size(), 2);
    }
    QThread::msleep(300);
    serve.signal(SIGTERM);
    ASSERT_TRUE(serve.process().waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(serve.process().readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Inicio de sesión fallido: usuario 'ana' desde "
                                               "127.0.0.1:")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("ojo-secreto-42"))) << errors.toStdString();
    EXPECT_EQ(errors.count(u'\n'), 1) << errors.toStdString();
}

TEST(ServeProcess, SigtermEndsTheServerWhileAPeersFrameIsHalfSent) {
    ServeProcess serve("[Server]\nPort=0\n");
    const quint16 port = serve.start();
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(peer.waitForConnected(10000));
    const QByteArray frame = loginFrame(QStringLiteral("clave"));
    sendBriefly(peer, helloFrame() + frame.left(frame.size() / 2));
    QThread::msleep(200);
    QElapsedTimer timer;
    timer.start();
    serve.signal(SIGTERM);
    ASSERT_TRUE(serve.process().waitForFinished(10000));
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST(ServeProcess, SigtermEndsTheServerWithinItsStopTimeOutWhateverACallDoes) {
    ServeProcess serve("[Server]\nPort=0\nStopTimeout=1\n");
    const quint16 port = serve.start();
    std::thread caller([port] {
        auto server = session(port);
        QVariantList args{30000};
        EXPECT_THROW(server->invoke(QStringLiteral("Espera"), args), EServerError);
    });
    QThread::msleep(500);
    QElapsedTimer timer;
    timer.start();
    serve.signal(SIGTERM);
    EXPECT_TRUE(serve.process().waitForFinished(10000));
    EXPECT_LT(timer.elapsed(), 4000);
    caller.join();
}

} // namespace
} // namespace tarvik::appserver::net
