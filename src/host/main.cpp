// tarvik-host: the stand-in for the Tarvik host. Loads the log module, hands it the
// nine session values and embeds its form.
//   tarvik-host --demo [--rows N] [--screenshot FILE]
//   tarvik-host --settings FILE [--password-file FILE] [--screenshot FILE]
//   tarvik-host [--password-file FILE] [--screenshot FILE] P1 P2 P3 P4 P5 P7 P8 P9
// The password (P6) is never taken from the command line, where every user of the computer
// can read it: it comes from a file of mode 0600 (the settings file itself when it holds P6,
// or --password-file), from TARVIK_PASSWORD, or is asked for on the terminal.
#include "host/DemoEnvironment.h"
#include "host/DemoQuery.h"
#include "host/HostPassword.h"
#include "host/ModuleHost.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "platform/core/LocalTimeZone.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace tarvik;

namespace {

// Flushed at once, so that progress lines show before a long step even when the output goes to a
// pipe or a file.
void print(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// One of the two is enough; a variable that is set but empty counts as no display.
bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Looks through the raw arguments because the answer is needed before QApplication and the parser
// exist. Comparing only the length of the name also finds the joined form, as in
// "--screenshot=a.png".
bool argumentGiven(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0 ||
            std::strncmp(argv[i], name, std::strlen(name)) == 0) {
            return true;
        }
    }
    return false;
}

// The array counts from 0, so Pn sits at n - 1.
constexpr std::size_t kPassword = 5; // P6

// Only gathers the places a password may come from; sessionPassword() picks one. hasEnvironment is
// kept apart from the text so that a variable set to nothing can be told from one not set.
PasswordSources passwordSources(const QString& file) {
    PasswordSources sources;
    sources.file = file;
    sources.hasEnvironment = qEnvironmentVariableIsSet("TARVIK_PASSWORD");
    sources.environment = qEnvironmentVariable("TARVIK_PASSWORD");
    sources.ask = terminalQuestion(QStringLiteral("Contraseña: "));
    return sources;
}

// Fills the nine values from the keys P1 to P9 of [Sesion]; a missing key leaves an empty value.
// The password file counts only when the settings file has no P6.
std::array<QString, 9> settingsValues(const QString& file, const QString& passwordFile) {
    if (!QFileInfo::exists(file)) {
        throw Exception(QStringLiteral("No existe el archivo de configuración %1").arg(file));
    }
    TIniFile ini(file);
    std::array<QString, 9> values;
    for (int i = 0; i < 9; ++i) {
        values[std::size_t(i)] =
            ini.ReadString(QStringLiteral("Sesion"), QStringLiteral("P%1").arg(i + 1), QString());
    }
    // The presence of the key decides, not its text. A file that holds P6 must pass
    // isPrivateFile(), or the session is refused even though the value has been read.
    if (!ini.ValueExists(QStringLiteral("Sesion"), QStringLiteral("P6"))) {
        values[kPassword] = sessionPassword(passwordSources(passwordFile));
    } else if (!isPrivateFile(file)) {
        throw Exception(QStringLiteral("El archivo de configuración %1 guarda la contraseña: "
                                       "debe ser un archivo del usuario con permisos 0600")
                            .arg(file));
    }
    return values;
}

// Keeps the option objects together, so that run() asks the parser with the same ones main()
// registered.
struct Options {
    QCommandLineOption demo;
    QCommandLineOption rows;
    QCommandLineOption settings;
    QCommandLineOption passwordFile;
    QCommandLineOption screenshot;
};

// Gathers the nine values from one of the sources, loads the module and then either runs the event
// loop or saves a picture and ends. Failures leave as exceptions, which main() prints and turns
// into exit code 1.
int run(QApplication& app, QCommandLineParser& parser, const Options& o) {
    // Declared before the module and the window, hence destroyed after them: the demonstration
    // environment stays up as long as the form may use it. It stays null outside --demo, which is
    // tested again before the first query.
    std::unique_ptr<DemoEnvironment> environment;
    std::array<QString, 9> values;
    QString shot = parser.value(o.screenshot);
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(o.demo)) {
        print(QStringLiteral("Preparando la demostración..."));
        // toInt() gives 0 when the text of --rows is not a number.
        environment = std::make_unique<DemoEnvironment>(parser.value(o.rows).toInt());
        print(QStringLiteral("Carpeta del producto: %1").arg(environment->productFolder()));
        print(QStringLiteral("Servicio de documentos: %1").arg(environment->documentUrl()));
        print(QStringLiteral("Servicio de traducción: %1").arg(environment->translationUrl()));
        QStringList rowsWithDocument;
        for (const int row : environment->documentRows()) {
            rowsWithDocument << QString::number(row);
        }
        print(QStringLiteral("Registros con documento (Secuencial): %1")
                  .arg(rowsWithDocument.join(QStringLiteral(", "))));
        // The order is that of P1 to P9: the user is the fifth value and the user's password the
        // sixth. The last joins "1.0;" and today's date as day/month/year.
        values = {QString(),
                  QStringLiteral("LOCAL"),
                  QString(),
                  QString(),
                  DemoEnvironment::kDemoUser,
                  environment->password(DemoEnvironment::kDemoUser),
                  QStringLiteral("1CSSSSSSSSS"),
                  QString(),
                  QStringLiteral("1.0;") +
                      QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))};
    } else if (parser.isSet(o.settings)) {
        values = settingsValues(parser.value(o.settings), parser.value(o.passwordFile));
    } else if (positional.size() == 9) {
        // Nine values mean that the password was typed along with the others; the run stops
        // instead of using it.
        throw Exception(QStringLiteral(
            "La contraseña no se acepta en la línea de órdenes, donde la ven todos los usuarios "
            "del equipo: indique P1 a P5 y P7 a P9, y la contraseña con --password-file o "
            "TARVIK_PASSWORD."));
    } else if (positional.size() == 8) {
        // "from" moves on only when a slot is filled, which leaves the gap for P6: positional 4
        // goes to values[4], slot 5 is passed over, positional 5 goes to values[6] and positional
        // 7 to values[8].
        for (std::size_t i = 0, from = 0; i < 9; ++i) {
            if (i != kPassword) {
                values[i] = positional[qsizetype(from++)];
            }
        }
        values[kPassword] = sessionPassword(passwordSources(parser.value(o.passwordFile)));
    } else {
        // showHelp() ends the process with code 2, so the code below never runs with unfilled
        // values.
        parser.showHelp(2);
    }
    // From here on a filled shot means picture mode, whether asked for or forced by the lack of a
    // display.
    if (shot.isEmpty() && !hasDisplay()) {
        shot = QDir(QDir::tempPath()).filePath(QStringLiteral("tarvik-host.png"));
        print(QStringLiteral("No hay pantalla disponible (DISPLAY y WAYLAND_DISPLAY vacíos): se "
                             "guarda una imagen del formulario en lugar de abrir la ventana."));
    }

    ModuleLibrary module(ModuleLibrary::defaultPath());
    // The window keeps a reference to the module, so the module must be declared first and outlive
    // it.
    HostWindow window(module);
    window.resize(1100, 760);
    if (!window.load(values)) {
        throw Exception(QStringLiteral("El módulo no devolvió ninguna ventana."));
    }
    if (shot.isEmpty()) {
        window.show();
        return app.exec();
    }
    window.show();
    // This path has no event loop, so the pending show, layout and paint events are handled here
    // before the picture is taken.
    QApplication::processEvents();
    if (environment) {
        // The session start leaves the grid empty until a query: the picture shows the log
        // after the first one, as a newcomer would run it.
        const DemoQueryResult query = runFirstQuery(window.embedded());
        print(QStringLiteral("Consulta inicial: %1 registros").arg(query.rows));
    }
    // Grabbed before unload(), while the module's form is still embedded. The image is checked
    // only after unloading, so a failed save does not skip that step.
    const QImage image = window.grab().toImage();
    window.unload();
    // The format is fixed: a name ending in ".jpg" still gets PNG data.
    if (image.isNull() || !image.save(shot, "PNG")) {
        throw Exception(QStringLiteral("No se pudo guardar la imagen %1").arg(shot));
    }
    print(QStringLiteral("Imagen del formulario guardada en %1")
              .arg(QFileInfo(shot).absoluteFilePath()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    pinLocalTimeZone();
    // Without a display, or for a picture only, the windows are drawn offscreen.
    if ((argumentGiven(argc, argv, "--screenshot") || !hasDisplay()) &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must be set before QApplication is built, which picks its platform then. A value the
        // user has set is left alone.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvik-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Anfitrión de Tarvik para el módulo de log de la interfaz documental."));
    parser.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Sesión de demostración."));
    const QCommandLineOption rows(QStringLiteral("rows"),
                                  QStringLiteral("Filas de GN_REXAN de demostración."),
                                  QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("Archivo con los valores P1..P9 de [Sesion]."),
                                      QStringLiteral("ARCHIVO"));
    const QCommandLineOption passwordFile(
        QStringLiteral("password-file"),
        QStringLiteral("Archivo con la contraseña (P6) en su primera línea, con permisos 0600."),
        QStringLiteral("ARCHIVO"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Guarda una imagen PNG del formulario tras iniciar la sesión y termina."),
        QStringLiteral("ARCHIVO"));
    parser.addOptions({demo, rows, settings, passwordFile, screenshot});
    parser.addPositionalArgument(
        QStringLiteral("P1..P5 P7..P9"),
        QStringLiteral("Los valores de la sesión salvo la contraseña (P6), que se toma de "
                       "--password-file, de TARVIK_PASSWORD o se pregunta."));
    // Deals with --help and unknown options by itself and ends the process, so the code below sees
    // only options that were understood.
    parser.process(app);
    try {
        // The braces fill Options by position and its fields share one type: a changed order would
        // still compile and mix the options up.
        return run(app, parser, {demo, rows, settings, passwordFile, screenshot});
    } catch (const Exception& e) {
        std::fputs(qPrintable(e.message() + u'\n'), stderr);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
