#include "appserver/net/RemoteAppServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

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

} // namespace
} // namespace tarvik::appserver::net
