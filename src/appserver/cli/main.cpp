// tarvik-appserver: the application server's command line.
//   tarvik-appserver init [--settings FILE] [--demo]
//   tarvik-appserver serve [--settings] FILE
//   tarvik-appserver mailbox-key FILE
//   tarvik-appserver mailbox [--settings FILE] USER ADDRESS   (password on standard input)
#include "appserver/AppServer.h"
#include "appserver/core/MailboxPassword.h"
#include "appserver/net/Serve.h"

#include "platform/core/Exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::appserver;

namespace {
// A relative name, so it is looked up in the working directory of the process.
const QString kDefaultSettings = QStringLiteral("tarvik-appserver.ini");

// Adds the line end itself. The text goes through fputs and not a printf format, so a percent sign
// in a path or message prints as it is.
void print(FILE* to, const QString& line) {
    std::fputs(qPrintable(line + u'\n'), to);
}

// Tries the named file, then the default file, then built-in values. A named file that cannot be
// read is an error from load() and never falls back to the other two.
DatabaseSettings settingsFrom(const QString& file) {
    if (!file.isEmpty()) {
        return DatabaseSettings::load(file);
    }
    if (QFileInfo::exists(kDefaultSettings)) {
        return DatabaseSettings::load(kDefaultSettings);
    }
    // The engine stays empty, which engineName() reads as sqlite, so a bare "init" works on
    // tarvik.db in the working directory.
    DatabaseSettings s;
    s.path = QStringLiteral("tarvik.db");
    return s;
}

// Brings the schema up first and loads demo data only with --demo. A status of 2 from here goes
// straight out of main, without the general usage text, because the message about the bad value
// has already been printed.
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
    // process() ends the program itself on --help or an unknown option, so the code below sees
    // only arguments that parsed.
    parser.process(arguments);

    const QString file = parser.value(settingsOption);
    const DatabaseSettings settings = settingsFrom(file);
    initDatabase(settings);
    // SQLite is identified by its file path, a server engine by its database name.
    print(stdout, QStringLiteral("Base de datos lista (%1).")
                      .arg(settings.engineName() == u"sqlite" ? settings.path : settings.name));
    // Only a notice, and init still succeeds. SQLite is left out because the client role is a
    // PostgreSQL matter.
    if (settings.engineName() != u"sqlite" && settings.clientRolePassword().isEmpty()) {
        print(stdout, QStringLiteral("El rol %1 de los clientes no tiene contraseña propia: se "
                                     "conecta sin contraseña (ClientPasswordFile le da una).")
                          .arg(settings.clientRole()));
    }
    if (!parser.isSet(demoOption)) {
        return 0;
    }
    DemoOptions options;
    bool ok = false;
    // Without --rows the parser supplies "10000". Text such as "abc" clears ok and "-5" fails the
    // range test, while 0 is accepted. The schema is already in place when a bad number is refused
    // here.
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

// A new key file for the mailbox passwords, readable by its owner only.
int runMailboxKey(const QStringList& arguments) {
    // The list holds the program name and the file, since main has taken the command out. Any
    // other count returns 2, which main answers with the usage text.
    if (arguments.size() != 2) {
        return 2;
    }
    const QString path = arguments[1];
    // Created private and exclusive in one call: there is no moment in which another
    // account could open it, and an existing key is never replaced.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // An existing file gets a message of its own: passwords already sealed with that key could
        // not be opened with a new one.
        if (errno == EEXIST) {
            print(stderr,
                  QStringLiteral("El archivo %1 ya existe; no se reemplaza una clave en uso.")
                      .arg(path));
        } else {
            print(stderr, QStringLiteral("No se puede escribir %1: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        return 1;
    }
    const QByteArray text = MailboxPassword::newKeyText() + '\n';
    // write() may store fewer bytes than asked without reporting an error, so anything short of
    // the full length counts as a failure.
    const bool written = ::write(fd, text.constData(), std::size_t(text.size())) == text.size();
    // Saved at once, because close() and unlink() may change errno before the message is built.
    const int error = errno;
    // A close() that fails can be the first sign that the data did not reach the disk. The file is
    // then removed: it can only be the one created above, thanks to O_EXCL, and if left behind it
    // would make the next attempt stop with EEXIST.
    if (::close(fd) != 0 || !written) {
        ::unlink(name.constData());
        print(stderr, QStringLiteral("No se puede escribir %1: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        return 1;
    }
    print(stdout, QStringLiteral("Clave creada en %1; nómbrela en [Mail] KeyFile.").arg(path));
    return 0;
}

// The password is read from standard input, so it never shows in a process list.
int runMailbox(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Asigna el buzón de correo de un usuario; la contraseña del buzón se lee "
                       "de la entrada estándar."));
    parser.addHelpOption();
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            QStringLiteral("Archivo de configuración."),
                                            QStringLiteral("FILE"));
    parser.addOption(settingsOption);
    parser.addPositionalArgument(QStringLiteral("USUARIO"), QStringLiteral("Código del usuario."));
    parser.addPositionalArgument(QStringLiteral("BUZON"), QStringLiteral("Dirección de correo."));
    parser.process(arguments);
    // Checked before standard input is read, so a wrong call shows the usage text at once and does
    // not wait for a password.
    if (parser.positionalArguments().size() != 2) {
        return 2;
    }
    QTextStream in(stdin);
    // Takes the first line without its line end. An empty line or no input at all gives an empty
    // password, which setMailbox stores as none.
    const QString password = in.readLine();
    const DatabaseSettings settings = settingsFrom(parser.value(settingsOption));
    setMailbox(settings, parser.positionalArguments()[0], parser.positionalArguments()[1],
               password);
    print(stdout, QStringLiteral("Buzón asignado a %1.").arg(parser.positionalArguments()[0]));
    return 0;
}

// Goes to standard error, so it never mixes with output that a script captures.
void usage() {
    print(stderr, QStringLiteral("Uso: tarvik-appserver init [--settings FILE] [--demo]"));
    print(stderr, QStringLiteral("     tarvik-appserver serve [--settings] FILE"));
    print(stderr, QStringLiteral("     tarvik-appserver mailbox-key FILE"));
    print(stderr, QStringLiteral("     tarvik-appserver mailbox [--settings FILE] USUARIO BUZON"));
}
} // namespace

// Exit status 0 means done, 1 a failure that was reported and 2 wrong usage; serve returns
// whatever runServe gives.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-appserver"));
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        usage();
        return 2;
    }
    // Only the command is removed. The program name stays at index 0, where
    // QCommandLineParser::process expects it and skips it.
    const QString command = arguments.takeAt(1);
    try {
        if (command == u"init") {
            return runInit(arguments);
        }
        if (command == u"mailbox-key") {
            // A 2 is not returned here: control falls past the remaining comparisons to usage() at
            // the end. Other results leave at once, their message already printed.
            if (const int result = runMailboxKey(arguments); result != 2) {
                return result;
            }
        }
        if (command == u"mailbox") {
            if (const int result = runMailbox(arguments); result != 2) {
                return result;
            }
        }
        // Without its settings file, serve is a usage error like an unknown command.
        if (command == u"serve" && arguments.size() > 1) {
            // Drops the program name as well, so runServe receives just what follows the command,
            // for example "--settings", "FILE".
            arguments.removeFirst();
            return runServe(arguments);
        }
    } catch (const EServerError& e) {
        // Server errors can carry two texts, the Spanish message and the engine's own words; the
        // second is printed only when there is one.
        print(stderr, e.error().message);
        if (!e.error().engineMessage.isEmpty()) {
            print(stderr, e.error().engineMessage);
        }
        return 1;
    } catch (const Exception& e) {
        print(stderr, e.message());
        return 1;
    }
    // Reached by an unknown command, by serve without a file and by the mailbox commands that
    // returned 2.
    usage();
    return 2;
}
