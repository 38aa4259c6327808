/*
 * Runs the document and translation services in one process until SIGINT or SIGTERM arrives.
 * Command-line values fill a configuration whose ports are checked before the services object is
 * built. Once start has returned, the two service addresses go to standard output, and the main
 * thread sleeps until a signal handler sets the shared flag. The exit code is 2 for a bad port, 1
 * when start throws and 0 after a stop by signal.
 */
#include "devservices/DevServices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

// Written by the handler and read by the main loop; volatile sig_atomic_t is the type a signal
// handler may portably write.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-devservices"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Development document-integration and translation SOAP services on "
                       "loopback."));
    parser.addHelpOption();
    const QCommandLineOption documents(QStringLiteral("documents"),
                                       QStringLiteral("Folder of the documents and index.json."),
                                       QStringLiteral("folder"), QStringLiteral("."));
    const QCommandLineOption dictionaries(
        QStringLiteral("dictionaries"),
        QStringLiteral("Folder of the dictionaries (<language>/<program>.json)."),
        QStringLiteral("folder"), QStringLiteral("."));
    const QCommandLineOption documentPort(QStringLiteral("document-port"),
                                          QStringLiteral("Port of the document service (0: any)."),
                                          QStringLiteral("port"), QStringLiteral("52057"));
    const QCommandLineOption translationPort(
        QStringLiteral("translation-port"),
        QStringLiteral("Port of the translation service (0: any)."), QStringLiteral("port"),
        QStringLiteral("54310"));
    parser.addOptions({documents, dictionaries, documentPort, translationPort});
    parser.process(app);

    tarvik::devservices::DevServicesConfig config;
    config.documentsFolder = parser.value(documents);
    config.dictionariesFolder = parser.value(dictionaries);
    bool portsOk = true;
    bool ok = false;
    config.documentPort = parser.value(documentPort).toInt(&ok);
    // toInt yields 0 for text that is no number, and 0 is a valid choice here, so ok is what tells
    // "abc" from "0". 65535 passes and 65536 does not.
    portsOk = portsOk && ok && config.documentPort >= 0 && config.documentPort < 65536;
    config.translationPort = parser.value(translationPort).toInt(&ok);
    portsOk = portsOk && ok && config.translationPort >= 0 && config.translationPort < 65536;
    if (!portsOk) {
        std::fprintf(stderr, "tarvik-devservices: invalid port\n");
        return 2;
    }

    tarvik::devservices::DevServices services(config);
    try {
        services.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvik-devservices: %s\n", e.what());
        return 1;
    }
    // Whoever started us reads the chosen addresses from these two lines.
    QTextStream out(stdout);
    out << "document-service " << services.documentUrl() << '\n'
        << "translation-service " << services.translationUrl() << '\n';
    // A reader on a pipe would otherwise see nothing, since the process stays alive and the text
    // would wait in the stream's buffer.
    out.flush();

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop) {
        // pause returns after a handler has run, and the loop then tests the flag again.
        pause();
    }
    services.stop();
    return 0;
}
