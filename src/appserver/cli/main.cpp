// tarvik-appserver: the application server's command line.
//   tarvik-appserver init [--settings FILE] [--demo]
//   tarvik-appserver serve [--settings] FILE
#include "appserver/AppServer.h"
#include "appserver/net/Serve.h"

#include "platform/core/Exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::appserver;

namespace {
const QString kDefaultSettings = QStringLiteral("tarvik-appserver.ini");

void print(FILE* to, const QString& line) {
    std::fputs(qPrintable(line + u'\n'), to);
}

DatabaseSettings settingsFrom(const QString& file) {
    if (!file.isEmpty()) {
        return DatabaseSettings::load(file);
    }
    if (QFileInfo::exists(kDefaultSettings)) {
        return DatabaseSettings::load(kDefaultSettings);
    }
    DatabaseSettings s;
    s.path = QStringLiteral("tarvik.db");
    return s;
}

int runInit(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Crea o actualiza la base de datos del servidor de aplicaciones."));
    parser.addHelpOption();
    const QCommandLineOption settingsOption(
        QStringLiteral("settings"),
        QStringLiteral("Archivo de configuración (sección [Database]; [Demo] Password)."),
        QStringLiteral("FILE"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Carga los datos de demostración."));
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Filas de GN_REXAN de demostración."),
                                        QStringLiteral("N"), QStringLiteral("10000"));
    parser.addOptions({settingsOption, demoOption, rowsOption});
    parser.process(arguments);

    const QString file = parser.value(settingsOption);
    const DatabaseSettings settings = settingsFrom(file);
    initDatabase(settings);
    print(stdout, QStringLiteral("Base de datos lista (%1).")
                      .arg(settings.engineName() == u"sqlite" ? settings.path : settings.name));
    if (!parser.isSet(demoOption)) {
        return 0;
    }
    DemoOptions options;
    bool ok = false;
    options.rexanRows = parser.value(rowsOption).toInt(&ok);
    if (!ok || options.rexanRows < 0) {
        print(stderr,
              QStringLiteral("Número de filas no válido: %1").arg(parser.value(rowsOption)));
        return 2;
    }
    if (!file.isEmpty()) {
        const IniSection demo(file, QStringLiteral("Demo"));
        options.password = demo.value(QStringLiteral("Password"));
    }
    const DemoCredentials credentials = fillDemoData(settings, options);
    print(stdout, QStringLiteral("Datos de demostración cargados. Usuarios:"));
    for (const DemoCredentials::User& u : credentials.users) {
        print(stdout,
              QStringLiteral("  %1  contraseña: %2  (%3)").arg(u.code, u.password, u.description));
    }
    return 0;
}

void usage() {
    print(stderr, QStringLiteral("Uso: tarvik-appserver init [--settings FILE] [--demo]"));
    print(stderr, QStringLiteral("     tarvik-appserver serve [--settings] FILE"));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-appserver"));
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        usage();
        return 2;
    }
    const QString command = arguments.takeAt(1);
    try {
        if (command == u"init") {
            return runInit(arguments);
        }
        // Without its settings file, serve is a usage error like an unknown command.
        if (command == u"serve" && arguments.size() > 1) {
            arguments.removeFirst();
            return runServe(arguments);
        }
    } catch (const EServerError& e) {
        print(stderr, e.error().message);
        if (!e.error().engineMessage.isEmpty()) {
            print(stderr, e.error().engineMessage);
        }
        return 1;
    } catch (const Exception& e) {
        print(stderr, e.message());
        return 1;
    }
    usage();
    return 2;
}
