/*
 * Builds a demo session inside a temporary folder. Both constructors settle m_database and hand
 * over to start(), which sets the environment, fills the database, writes the settings, registers
 * the server class and, if wanted, starts the services. The order matters: writeDocuments logs in
 * through the registered class with the password that fillDemoData returned, and the service
 * addresses can be stored only once the services run.
 */
#include "DemoEnvironment.h"

#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "devservices/DevServices.h"
#include "platform/core/Exception.h"
#include "platform/core/Registry.h"
#include "platform/db/Field.h"
#include "platform/remote/ServerActivation.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace tarvik {

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Earlier content is dropped. A write that takes fewer bytes than given counts as a failure,
    // just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        throw Exception(QStringLiteral("No se pudo escribir %1: %2").arg(path, file.errorString()));
    }
}

// A one-page PDF naming the log row it was filed under.
void writeDocument(const QString& path, const QStringList& lines) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    // The first line doubles as the PDF title; value(0) yields an empty string for an empty list
    // instead of failing.
    writer.setTitle(lines.value(0));
    QPainter painter(&writer);
    // The painter stays inactive when painting on the writer could not begin, for example because
    // the file cannot be created.
    if (!painter.isActive()) {
        throw Exception(QStringLiteral("No se pudo escribir %1").arg(path));
    }
    QFont font = painter.font();
    font.setPointSize(14);
    painter.setFont(font);
    // resolution() is in dots per inch, so the text starts one inch from the left and top and
    // advances a third of an inch per line. At 1200 dots, the baselines are 1200, 1600, 2000 and
    // so on.
    const int step = writer.resolution() / 3;
    int y = writer.resolution();
    for (const QString& line : lines) {
        painter.drawText(writer.resolution(), y, line);
        y += step;
    }
}

// A connection of the demo user to the demo server, logged in.
void logIn(SDCOMConnection& connection, const QString& password) {
    connection.setServerGUID(DemoEnvironment::kClassIdNet);
    connection.setConnected(true);
    QVariantList params{QString(),
                        DemoEnvironment::kDemoUser,
                        password,
                        QStringLiteral("C"),
                        1,
                        QStringLiteral("QGnRexan"),
                        QStringLiteral("127.0.0.1"),
                        QStringLiteral("LOCAL")};
    QVariantList args{QVariant(params), QVariantList(), QString()};
    // A result of 1 is treated as a refused login. The third argument goes in empty and is read
    // afterwards for the reason.
    if (connection.AppServer()->invoke(QStringLiteral("ProgramLogin"), args).toInt() == 1) {
        throw Exception(QStringLiteral("El usuario de demostración no pudo iniciar sesión: ") +
                        args[2].toString());
    }
}

} // namespace

DemoEnvironment::DemoEnvironment(int rexanRows, bool withServices)
    : m_folder(QDir::tempPath() + QStringLiteral("/tarvik-demo-XXXXXX")) {
    if (!m_folder.isValid()) {
        throw Exception(QStringLiteral("No se pudo crear la carpeta de demostración: ") +
                        m_folder.errorString());
    }
    // The database file lies in the temporary folder, so it goes away together with it.
    m_database.engine = QStringLiteral("sqlite");
    m_database.path = m_folder.filePath(QStringLiteral("tarvik.db"));
    start(rexanRows, withServices);
}

// The temporary folder here holds just the settings, registry and service files. The database
// belongs to the caller, and the destructor does not drop what was filled into it.
DemoEnvironment::DemoEnvironment(const appserver::DatabaseSettings& database, int rexanRows,
                                 bool withServices)
    : m_folder(QDir::tempPath() + QStringLiteral("/tarvik-demo-XXXXXX")), m_database(database) {
    if (!m_folder.isValid()) {
        throw Exception(QStringLiteral("No se pudo crear la carpeta de demostración: ") +
                        m_folder.errorString());
    }
    start(rexanRows, withServices);
}

void DemoEnvironment::start(int rexanRows, bool withServices) {
    // Both variables apply to the whole process and are set before the database, the registration
    // and the services are touched. A second DemoEnvironment in the same process overwrites them.
    qputenv("TARVIK_HOME", m_folder.path().toUtf8());
    qputenv("TARVIK_REGISTRY", m_folder.filePath(QStringLiteral("registry.json")).toUtf8());
    appserver::initDatabase(m_database);
    appserver::DemoOptions options;
    options.rexanRows = rexanRows;
    // password() answers from these credentials, so this must precede writeDocuments, which logs
    // in as the demo user.
    m_credentials = appserver::fillDemoData(m_database, options);
    writeServerSettings();

    registerServerClass(kProgIdNet, kClassIdNet);
    // The factory captures this copy by value and so does not refer back to the DemoEnvironment.
    const appserver::DatabaseSettings database = m_database;
    ServerActivation::registerInProcess(
        kClassIdNet, [database] { return appserver::createAppServer(database); });

    // Without services m_services stays null, no documents or dictionary are written,
    // documentRows() is empty and the service addresses in the database remain as fillDemoData
    // left them.
    if (!withServices) {
        return;
    }
    const QString documents = m_folder.filePath(QStringLiteral("documentos"));
    const QString dictionaries = m_folder.filePath(QStringLiteral("diccionarios"));
    QDir().mkpath(documents);
    QDir().mkpath(dictionaries);
    // The folders are filled before the services that serve them are started.
    writeDocuments(documents);
    writeDictionary(dictionaries);
    devservices::DevServicesConfig config;
    config.documentsFolder = documents;
    config.dictionariesFolder = dictionaries;
    // Port 0 asks for any free port, which is why the addresses are read back from the services
    // after start().
    config.documentPort = 0;
    config.translationPort = 0;
    m_services = std::make_unique<devservices::DevServices>(config);
    try {
        m_services->start();
    } catch (const std::exception& e) {
        // Rethrown as Exception, so that a caller sees the same type as for the other failures
        // reported here.
        throw Exception(QStringLiteral("No se pudieron iniciar los servicios de desarrollo: ") +
                        QString::fromUtf8(e.what()));
    }
    pointServicesAt(m_services->documentUrl(), m_services->translationUrl());
}

// The services are stopped before the server class is unregistered. The members then go in reverse
// order of declaration, so m_folder outlives m_services and the files are removed last.
DemoEnvironment::~DemoEnvironment() {
    if (m_services) {
        m_services->stop();
    }
    ServerActivation::unregisterInProcess(kClassIdNet);
}

QString DemoEnvironment::documentUrl() const {
    return m_services ? m_services->documentUrl() : QString();
}

QString DemoEnvironment::translationUrl() const {
    return m_services ? m_services->translationUrl() : QString();
}

// Writes the connection in m_database as an INI file. SQLite needs just its path; any other engine
// gets host, port, name and user, and the optional lines are left out when their value is empty.
void DemoEnvironment::writeServerSettings() {
    QString text = QStringLiteral("[Database]\nEngine=%1\n").arg(m_database.engineName());
    if (m_database.engineName() == u"sqlite") {
        text += QStringLiteral("Path=%1\n").arg(m_database.path);
    } else {
        // The last arg() fills %3 and %4 in one pass, so a "%4" inside the database name would
        // stay plain text.
        text += QStringLiteral("Host=%1\nPort=%2\nName=%3\nUser=%4\n")
                    .arg(m_database.host)
                    .arg(m_database.port)
                    .arg(m_database.name, m_database.user);
        if (!m_database.clientUser.isEmpty()) {
            text += QStringLiteral("ClientUser=%1\n").arg(m_database.clientUser);
        }
        if (!m_database.password.isEmpty()) {
            // Beside the settings, readable by the user alone.
            const QString file = m_folder.filePath(QStringLiteral("db-password"));
            writeFile(file, m_database.password.toUtf8());
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
            // The settings carry the name of the password file, not the password.
            text += QStringLiteral("PasswordFile=db-password\n");
        }
    }
    writeFile(m_folder.filePath(QStringLiteral("tarvik-appserver.ini")), text.toUtf8());
}

// Documents for the first filed rows of each company, indexed by their search key.
void DemoEnvironment::writeDocuments(const QString& folder) {
    // Declared before the data set that points to it, so it is destroyed after the data set.
    SDCOMConnection connection;
    logIn(connection, password(kDemoUser));
    SClientDataSet log;
    log.setRemoteServer(&connection);
    log.setProviderName(QStringLiteral("SPrvdrGnRexan"));
    // The three NOT NULL conditions cover the fields that make up the search key of an index
    // entry; a row lacking one could not be looked up. The ordering makes the choice of rows
    // repeatable.
    log.SetCommandText(QStringLiteral(
        "SELECT RMT_LOGE, COD_EMPR, RAD_DOCU, EXP_DOCU, CAST(IDE_DOCU as varchar(30)) IDE_DOCU, "
        "NOM_FILE FROM GN_REXAN WHERE RAD_DOCU IS NOT NULL AND EXP_DOCU IS NOT NULL AND "
        "IDE_DOCU IS NOT NULL ORDER BY RMT_LOGE"));
    log.Open();
    QJsonArray index;
    // Ends after kDocuments rows in total, or earlier when the query yields fewer; an empty result
    // still produces an index, with an empty list.
    for (; !log.Eof() && index.size() < kDocuments; log.Next()) {
        const int row = log.FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger();
        // Goes through qint64 to print plain digits: 20240000123 stays "20240000123", where the
        // default text of a double would be "2.024e+10".
        const QString radicado =
            QString::number(qint64(log.FieldByName(QStringLiteral("RAD_DOCU"))->AsFloat()));
        const QString expediente = log.FieldByName(QStringLiteral("EXP_DOCU"))->AsString();
        const QString identificador = log.FieldByName(QStringLiteral("IDE_DOCU"))->AsString();
        const QString file = QStringLiteral("documento-%1.pdf").arg(row);
        writeDocument(QDir(folder).filePath(file),
                      {QStringLiteral("Documento de demostración"),
                       QStringLiteral("Secuencial: %1").arg(row),
                       QStringLiteral("Empresa: %1")
                           .arg(log.FieldByName(QStringLiteral("COD_EMPR"))->AsString()),
                       QStringLiteral("Radicado: %1").arg(radicado),
                       QStringLiteral("Expediente: %1").arg(expediente),
                       QStringLiteral("Identificador: %1").arg(identificador),
                       QStringLiteral("Archivo original: %1")
                           .arg(log.FieldByName(QStringLiteral("NOM_FILE"))->AsString())});
        // "archivo" is the bare file name, since the PDF and the index share one folder.
        index.append(QJsonObject{{QStringLiteral("radicado"), radicado},
                                 {QStringLiteral("expediente"), expediente},
                                 {QStringLiteral("identificador"), identificador},
                                 {QStringLiteral("archivo"), file}});
        m_documentRows.append(row);
    }
    // Written after the loop, when each PDF it names exists.
    writeFile(QDir(folder).filePath(QStringLiteral("index.json")),
              QJsonDocument(QJsonObject{{QStringLiteral("documentos"), index}}).toJson());
}

// The demo users' language 1: the form's own texts with their accents put back.
void DemoEnvironment::writeDictionary(const QString& folder) {
    const std::pair<const char*, const char*> texts[] = {
        {"Codigo Retorno", "Código Retorno"},
        {"Pais Zelna", "País Zelna"},
        {"Dpto Zelna", "Departamento Zelna"},
        {"Visualizar", "Visualizar documento"},
    };
    QJsonArray translations;
    // The source strings are UTF-8 bytes, hence fromUtf8 for the accented texts.
    for (const auto& [original, translated] : texts) {
        translations.append(
            QJsonObject{{QStringLiteral("original"), QString::fromUtf8(original)},
                        {QStringLiteral("traducido"), QString::fromUtf8(translated)}});
    }
    const QJsonObject section{{QStringLiteral("traducciones"), translations}};
    // The three groups share one list, so a text added above appears in each of them.
    const QJsonObject root{{QStringLiteral("texto"), section},
                           {QStringLiteral("etiqueta"), section},
                           {QStringLiteral("campo"), section}};
    // The language folder has to exist first, because QFile creates files but no folders.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("1")));
    writeFile(QDir(folder).filePath(QStringLiteral("1/QGnRexan.json")),
              QJsonDocument(root).toJson());
}

// The demo rows name the services' default ports; they get the ports actually used.
// The addresses are the server's own data, so they are written as init writes them.
void DemoEnvironment::pointServicesAt(const QString& documentUrl, const QString& translationUrl) {
    appserver::pointDemoServiceAddresses(m_database, documentUrl, translationUrl);
}

} // namespace tarvik
