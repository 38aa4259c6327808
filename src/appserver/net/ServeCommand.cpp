/*
 * Runs the service process from its arguments to its exit code. The settings and the database
 * parts are loaded first, then the daemon is built, the signal path prepared and listening begun.
 * A signal handler only writes a byte to a socket pair; a notifier in the event loop reads it and
 * performs the stop.
 */
#include "ServeCommand.h"

#include "AppServerDaemon.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvik::appserver::net {

namespace {
// The handler writes to end 1 and the event loop reads from end 0.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Nothing else is safe in a signal handler; the event loop does the stopping.
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

void printLine(std::FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    // Standard output into a pipe or file is block-buffered, so without the flush a supervisor
    // waiting for the listening line might not see it.
    std::fflush(stream);
}

QString settingsFile(const QStringList& args) {
    QStringList rest = args;
    if (!rest.isEmpty() && rest.first() == u"--settings") {
        rest.removeFirst();
    }
    if (rest.size() != 1 || rest.first().startsWith(u'-')) {
        throw Exception(QStringLiteral("Uso: tarvik-appserver serve ARCHIVO.ini"));
    }
    return rest.first();
}
} // namespace

int serveWith(const QStringList& args, const FactoryFromSettings& makeFactory) {
    std::unique_ptr<QCoreApplication> ownApp;
    if (QCoreApplication::instance() == nullptr) {
        // QCoreApplication keeps references to argc and argv, so they must outlive it; static
        // storage ensures that.
        static int argc = 1;
        static char name[] = "tarvik-appserver";
        static char* argv[] = {name, nullptr};
        ownApp = std::make_unique<QCoreApplication>(argc, argv);
    }
    try {
        const QString file = settingsFile(args);
        ServeSettings settings = ServeSettings::load(file);
        ServiceParts parts = makeFactory(file);
        // Zero means no bound. With 40 database sessions and MaxSessions=100 the service takes 40;
        // with 200 it keeps 100.
        if (parts.databaseSessions > 0 && parts.databaseSessions < settings.maxSessions) {
            printLine(stdout, QStringLiteral("La base de datos admite conexiones para %1 sesiones: "
                                             "se atienden %1 en lugar de MaxSessions=%2")
                                  .arg(parts.databaseSessions)
                                  .arg(settings.maxSessions));
            settings.maxSessions = parts.databaseSessions;
        }
        AppServerDaemon daemon(std::move(settings), std::move(parts.factory));
        daemon.setPasswordChecker(std::move(parts.checkPassword));
        // The pair has to exist before the handlers are installed, because onSignal() writes to it
        // without checking.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
            throw Exception(QStringLiteral("No se pueden atender las señales del sistema"));
        }
        QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&daemon, &notifier] {
            char byte = 0;
            [[maybe_unused]] const auto got = ::read(g_signalPipe[0], &byte, 1);
            notifier.setEnabled(false);
            printLine(stdout, QStringLiteral("Deteniendo: las sesiones terminan su llamada"));
            // A call that does not end in time is not waited for: the process ends and
            // the database rolls back what that call had not committed.
            std::thread([seconds = daemon.settings().stopTimeoutSeconds] {
                // Started before daemon.stop(), so the limit holds even while stop() blocks this
                // thread. std::_Exit runs no destructors or exit handlers that could wait for a
                // running call.
                std::this_thread::sleep_for(std::chrono::seconds(seconds));
                printLine(stderr, QStringLiteral("Detenido sin esperar a las llamadas en curso"));
                std::_Exit(0);
            }).detach();
            daemon.stop();
            QCoreApplication::quit();
        });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        // Writing to a connection the peer has closed then fails with an error instead of ending
        // the process.
        std::signal(SIGPIPE, SIG_IGN);

        // A signal that arrives between here and exec() is not lost: its byte stays in the socket
        // pair until the loop runs.
        daemon.start();
        printLine(stdout,
                  QStringLiteral("Escuchando en %1:%2%3")
                      .arg(daemon.serverAddress().toString())
                      .arg(daemon.serverPort())
                      .arg(daemon.settings().isTls() ? QStringLiteral(" (TLS)") : QString()));
        QCoreApplication::exec();
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        return 0;
    } catch (const Exception& e) {
        printLine(stderr, e.message());
        return 1;
    }
}

} // namespace tarvik::appserver::net
