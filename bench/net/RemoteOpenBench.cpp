// Opening GN_REXAN over loopback against the same open in-process, in one run, the
// rate of new sessions for 50 concurrent clients, and that rate again while 200
// connections that never log in hold sockets open. Prints ratios; asserts nothing.
// The rate's bound is what the machine does for the same hash parameters with the
// check queue's number of bare libsodium checks at once, measured in the same run:
// one check alone is no fair input, as concurrent argon2id runs share the memory
// bandwidth and the kernel's page allocation for their 64 MiB each.
#include "appserver/AppServer.h"
#include "appserver/core/PasswordHash.h"
#include "appserver/net/AppServerDaemon.h"
#include "appserver/net/FrameCodec.h"
#include "appserver/net/Protocol.h"
#include "appserver/net/RemoteAppServer.h"
#include "appserver/net/Serve.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sodium.h>
#include <thread>
#include <vector>

using namespace tarvik;
using namespace tarvik::appserver;

namespace {
const QString kPassword = QStringLiteral("bench-clave-1");

void login(IAppServer& server, const QString& user) {
    QVariantList args{QVariantList{QStringLiteral("L"), user, kPassword, QStringLiteral("U"), 1,
                                   QStringLiteral("GNREXAN"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("DCOM")},
                      QVariant(), QVariant()};
    if (server.invoke(QStringLiteral("ProgramLogin"), args).toInt() == 1) {
        throw Exception(QStringLiteral("login refused: %1").arg(args.value(2).toString()));
    }
}

double openSeconds(IAppServer& server, const QString& sql, qsizetype& rows) {
    QElapsedTimer timer;
    timer.start();
    const DataPacket packet = server.AS_GetRecords(QStringLiteral("SPrvdrGnRexan"), sql, {});
    rows = packet.rows.rowCount();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The daemon accepts on its own thread, as the service's main loop would.
struct Service {
    QThread thread;
    QObject context;
    std::unique_ptr<net::AppServerDaemon> daemon;
    quint16 port = 0;

    explicit Service(const DatabaseSettings& db) {
        context.moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            &context,
            [&] {
                net::ServeSettings s;
                s.port = 0;
                s.maxSessions = 200;
                s.maxSessionsPerUser = 200; // every client logs in as the same user
                net::ServiceParts parts = serviceParts(db);
                daemon = std::make_unique<net::AppServerDaemon>(s, std::move(parts.factory));
                daemon->setPasswordChecker(std::move(parts.checkPassword));
                daemon->start();
                port = daemon->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~Service() {
        QMetaObject::invokeMethod(
            &context, [&] { daemon.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

// 50 clients at once, each logs in and opens 1000 rows; returns sessions per second.
double sessionRate(const net::RemoteSettings& remoteSettings, const QString& user, int clients,
                   int& failures) {
    const QString small = QStringLiteral("SELECT * FROM GN_REXAN WHERE RMT_LOGE <= 1000");
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            try {
                net::RemoteAppServer s(QStringLiteral("127.0.0.1"), remoteSettings);
                login(s, user);
                qsizetype rows = 0;
                openSeconds(s, small, rows);
            } catch (const Exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                ++failed;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    failures = failed;
    return clients / (double(timer.nsecsElapsed()) / 1e9);
}

// Checks per second of `parallel` threads verifying `checks` passwords in all straight
// through libsodium, with nothing of ours around them.
double bareCheckRate(const QByteArray& hash, int parallel, int checks) {
    std::atomic<int> next{0};
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < parallel; ++i) {
        threads.emplace_back([&] {
            const QByteArray password = kPassword.toUtf8();
            while (next++ < checks) {
                if (crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                             quint64(password.size())) != 0) {
                    wrong = true;
                }
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    if (wrong) {
        throw Exception(QStringLiteral("the bare check refused the password"));
    }
    return checks / (double(timer.nsecsElapsed()) / 1e9);
}

// Connections from another loopback address that send a hello and never log in; a
// connection the server closes is opened again at once, so that `count` stay open.
class UnauthenticatedFlood {
public:
    UnauthenticatedFlood(quint16 port, int count)
        : m_thread([this, port, count] { run(port, count); }) {
        while (!m_ready) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~UnauthenticatedFlood() {
        m_stop = true;
        m_thread.join();
    }
    int reconnects() const { return m_reconnects; }

private:
    void run(quint16 port, int count) {
        const QByteArray hello = [] {
            net::WireWriter w;
            w.writeArrayHeader(2);
            w.writeText(QString::fromLatin1(net::kProtocolName));
            w.writeInt(net::kProtocolVersion);
            return net::encodeFrame(w.data());
        }();
        std::vector<std::unique_ptr<QTcpSocket>> sockets(static_cast<std::size_t>(count));
        const auto open = [&](std::unique_ptr<QTcpSocket>& s) {
            s = std::make_unique<QTcpSocket>();
            s->setProxy(QNetworkProxy::NoProxy);
            s->bind(QHostAddress(QStringLiteral("127.0.0.2")));
            s->connectToHost(QHostAddress::LocalHost, port);
            if (s->waitForConnected(1000)) {
                s->write(hello);
                s->waitForBytesWritten(100);
            }
        };
        for (auto& s : sockets) {
            open(s);
        }
        m_ready = true;
        // Bounded: at most this many reconnects, whatever the server does.
        constexpr int kMaxReconnects = 20000;
        while (!m_stop && m_reconnects < kMaxReconnects) {
            for (auto& s : sockets) {
                s->waitForReadyRead(0);
                s->readAll();
                if (s->state() != QAbstractSocket::ConnectedState && !m_stop) {
                    open(s);
                    ++m_reconnects;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_reconnects{0};
    std::thread m_thread;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<int> sizes =
        argc > 1 ? QList<int>{QString::fromLatin1(argv[1]).toInt()} : QList<int>{100000, 1000000};
    try {
        for (const int size : sizes) {
            QTemporaryDir dir;
            DatabaseSettings db;
            db.engine = QStringLiteral("sqlite");
            db.path = dir.filePath(QStringLiteral("bench.sqlite"));
            initDatabase(db);
            DemoOptions options;
            options.rexanRows = size;
            options.password = kPassword;
            const DemoCredentials users = fillDemoData(db, options);
            const QString user = users.users.value(0).code;
            const QString sql = QStringLiteral("SELECT * FROM GN_REXAN");

            auto local = createAppServer(db);
            login(*local, user);
            Service service(db);
            net::RemoteSettings remoteSettings;
            remoteSettings.port = service.port;
            net::RemoteAppServer remote(QStringLiteral("127.0.0.1"), remoteSettings);
            login(remote, user);

            qsizetype localRows = 0;
            qsizetype remoteRows = 0;
            openSeconds(*local, sql, localRows); // warm the page cache for both
            const double inProcess = openSeconds(*local, sql, localRows);
            const double overLoopback = openSeconds(remote, sql, remoteRows);
            std::printf("GN_REXAN %d rows: in-process %.3f s (%lld rows), remote %.3f s "
                        "(%lld rows), ratio %.2f (target <= 2)\n",
                        size, inProcess, qlonglong(localRows), overLoopback, qlonglong(remoteRows),
                        overLoopback / inProcess);
            if (localRows != remoteRows) {
                std::fprintf(stderr, "the remote open read %lld rows instead of %lld\n",
                             qlonglong(remoteRows), qlonglong(localRows));
                return 1;
            }

            if (size == sizes.first()) {
                constexpr int kClients = 50;
                constexpr int kFlood = 200;
                constexpr int kSamples = 5;
                const QByteArray hash = hashPassword(kPassword).toLatin1();
                const int parallel = std::min(int(std::thread::hardware_concurrency()),
                                              passwordHashSettings().effectiveConcurrentChecks());
                // Around the sessions, so that a change in the machine's load meanwhile
                // moves the bound as it moves the sessions.
                const double bareBefore = bareCheckRate(hash, parallel, kClients);
                int failures = 0;
                const double quiet = sessionRate(remoteSettings, user, kClients, failures);
                std::printf("%d concurrent clients, login and open of 1000 rows: %.1f "
                            "sessions/s (%d failed)\n",
                            kClients, quiet, failures);
                double flooded = 0;
                int floodFailures = 0;
                int reconnects = 0;
                {
                    UnauthenticatedFlood flood(service.port, kFlood);
                    flooded = sessionRate(remoteSettings, user, kClients, floodFailures);
                    reconnects = flood.reconnects();
                }
                std::printf("the same while %d connections without a login hold sockets open "
                            "(%d reopened): %.1f sessions/s (%d failed), ratio %.2f (target "
                            ">= 0.8)\n",
                            kFlood, reconnects, flooded, floodFailures, flooded / quiet);
                const double bareAfter = bareCheckRate(hash, parallel, kClients);
                if (failures + floodFailures > 0) {
                    throw Exception(
                        QStringLiteral("%1 sessions failed").arg(failures + floodFailures));
                }
                const QString small =
                    QStringLiteral("SELECT * FROM GN_REXAN WHERE RMT_LOGE <= 1000");
                // What one session costs in-process, login (its argon2id hash check)
                // apart from the open, to show what the rate is made of.
                double loginSeconds = 0;
                double smallOpenSeconds = 0;
                for (int i = 0; i < kSamples; ++i) {
                    QElapsedTimer t;
                    t.start();
                    auto s = createAppServer(db);
                    login(*s, user);
                    loginSeconds += double(t.nsecsElapsed()) / 1e9;
                    qsizetype rows = 0;
                    smallOpenSeconds += openSeconds(*s, small, rows);
                }
                double checkSeconds = 0;
                for (int i = 0; i < kSamples; ++i) {
                    QElapsedTimer t;
                    t.start();
                    verifyPassword(QString::fromLatin1(hash), kPassword);
                    checkSeconds += double(t.nsecsElapsed()) / 1e9 / kSamples;
                }
                std::printf("one in-process session: login %.1f ms, open of 1000 rows %.1f ms, "
                            "one check alone %.1f ms (%.1f checks/s if %d at once took as "
                            "long), on %u hardware threads\n",
                            1000 * loginSeconds / kSamples, 1000 * smallOpenSeconds / kSamples,
                            1000 * checkSeconds, parallel / checkSeconds, parallel,
                            std::thread::hardware_concurrency());
                const double bound = (bareBefore + bareAfter) / 2;
                std::printf("bound: %d bare libsodium checks at once: %.1f checks/s before, "
                            "%.1f after the sessions; calm %.1f sessions/s, ratio %.2f (target "
                            ">= 0.5); flooded %.1f, ratio %.2f of the bound (target >= 0.4)\n",
                            parallel, bareBefore, bareAfter, quiet, quiet / bound, flooded,
                            flooded / bound);
            }
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
