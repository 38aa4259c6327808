// tarvik-host: the stand-in for the Tarvik host.
//   tarvik-host --demo [--rows N]   a demo session on a fresh demo database
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "framework/SessionState.h"
#include "host/DemoEnvironment.h"
#include "loginterface/LogQuery.h"
#include "platform/core/Exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace tarvik;

namespace {
void print(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
}

// Connects and logs in the way the session start does: the .NET identity for a
// protocol other than "DCOM", local activation, ProgramLogin with the entry values.
QVariantList startSession(SDCOMConnection& connection) {
    SessionState& s = session();
    s.AsignarTipoUsuario(s.gStParamPermisos);
    s.gStUsuario = s.gStParamUsuario;
    s.gStPassWord = s.gStParamPassWord;
    connection.setComputerName(QString());
    connection.setServerGUID(s.gStServerGUIDNet);
    connection.setServerName(s.gStServerNameNet);
    connection.setServerGUIDNet(s.gStServerGUIDNet);
    connection.setServerNameNet(s.gStServerNameNet);
    connection.setPublicKeyToken(s.gStPublicKeyToken);
    connection.setConnected(true);

    QVariantList appserverArgs{s.gStParamProtocolo, s.gStParamServidor};
    connection.AppServer()->invoke(QStringLiteral("Set_Appserver"), appserverArgs);
    const QVariantList params{s.gStParamLogin,
                              s.gStUsuario,
                              s.gStPassWord,
                              s.gStTipoUsuario,
                              s.gStEmpresa.toInt(),
                              s.gStPrograma,
                              QStringLiteral("127.0.0.1"),
                              s.gStParamProtocolo};
    QVariantList args{QVariant(params), QVariantList(), QString()};
    const int result = connection.AppServer()->invoke(QStringLiteral("ProgramLogin"), args).toInt();
    if (result == 1) {
        throw Exception(QStringLiteral("Error al iniciar sesión: ") + args[2].toString());
    }
    return args[1].toList();
}

int runDemo(int rows) {
    print(QStringLiteral("Preparando la base de datos de demostración..."));
    DemoEnvironment demo(rows);
    print(QStringLiteral("Carpeta del producto: %1").arg(demo.productFolder()));
    print(QStringLiteral("Usuarios de demostración:"));
    for (const auto& u : demo.credentials().users) {
        print(QStringLiteral("  %1  contraseña: %2  (%3)").arg(u.code, u.password, u.description));
    }

    SessionState& s = session();
    s.gStParamProtocolo = QStringLiteral("LOCAL");
    s.gStParamUsuario = DemoEnvironment::kDemoUser;
    s.gStParamPassWord = demo.password(DemoEnvironment::kDemoUser);
    s.gStParamPermisos = QStringLiteral("1CSSSSSSSSS");
    s.gStServerGUIDNet = DemoEnvironment::kClassIdNet;
    s.gStServerNameNet = DemoEnvironment::kProgIdNet;
    s.gStPrograma = QStringLiteral("QGnRexan");

    SDCOMConnection connection;
    connection.setObjectName(QStringLiteral("DCOMCnction"));
    const QVariantList login = startSession(connection);
    print(QStringLiteral("Sesión iniciada: motor %1, base %2, empresas %3")
              .arg(login.value(0).toString(), login.value(1).toString(),
                   login.value(8).toString().split(u'\n').join(QStringLiteral(", "))));

    QVariantList company{QVariant(QVariantList{1})};
    connection.AppServer()->invoke(QStringLiteral("AsignaEmpresa"), company);

    SClientDataSet log;
    log.setObjectName(QStringLiteral("SClntDtStGnRexan"));
    log.setRemoteServer(&connection);
    log.setProviderName(QStringLiteral("SPrvdrGnRexan"));
    log.setSMainTable(QStringLiteral("GN_REXAN"));
    log.setReadOnly(true);
    log.SetCommandText(logQueryText() +
                       QStringLiteral(" WHERE COD_EMPR = :P_COD_EMPR ORDER BY RMT_LOGE"));
    log.Params().ParamByName(QStringLiteral("P_COD_EMPR")).setValue(1);
    log.Open();
    print(QStringLiteral("SPrvdrGnRexan devolvió %1 filas de la empresa 1. Primeras filas:")
              .arg(log.RecordCount()));
    const QStringList shown{QStringLiteral("RMT_LOGE"), QStringLiteral("ACT_HORA"),
                            QStringLiteral("COD_RETO"), QStringLiteral("RAD_DOCU"),
                            QStringLiteral("NOM_FILE")};
    QStringList header;
    for (const QString& name : shown) {
        header << log.FieldByName(name)->DisplayLabel();
    }
    print(QStringLiteral("  ") + header.join(QStringLiteral(" | ")));
    for (int i = 0; i < 5 && !log.Eof(); ++i, log.Next()) {
        QStringList cells;
        for (const QString& name : shown) {
            cells << log.FieldByName(name)->DisplayText();
        }
        print(QStringLiteral("  ") + cells.join(QStringLiteral(" | ")));
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvik-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Anfitrión de Tarvik para el módulo de log de la interfaz documental."));
    parser.addHelpOption();
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Sesión de demostración."));
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Filas de GN_REXAN de demostración."),
                                        QStringLiteral("N"), QStringLiteral("10000"));
    parser.addOptions({demoOption, rowsOption});
    parser.process(app);
    if (!parser.isSet(demoOption)) {
        parser.showHelp(2);
    }
    try {
        return runDemo(parser.value(rowsOption).toInt());
    } catch (const EServerError& e) {
        std::fputs(qPrintable(e.error().message + u'\n'), stderr);
        return 1;
    } catch (const Exception& e) {
        std::fputs(qPrintable(e.message() + u'\n'), stderr);
        return 1;
    }
}
