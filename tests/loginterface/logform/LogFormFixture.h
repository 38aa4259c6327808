/*
 * Runs the log form against a private copy of the demo database and local services, so that tests
 * can change rows and documents freely. SetUp prepares the files, starts the services, writes
 * their addresses into the database and fills the session; the form does not exist until a test
 * calls start(). The company and row helpers work on what start() created, while sql() reaches the
 * database file directly, past the application server. TearDown takes things apart in reverse and
 * resets the process-wide session and application state.
 */
#pragma once

#include "appserver/AppServer.h"
#include "controls/CodeLists.h"
#include "data/InProcessSession.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"
#include "devservices/DevServices.h"
#include "framework/SessionState.h"
#include "loginterface/logform/DtmGnRexan.h"
#include "loginterface/logform/FrmGnRexan.h"
#include "loginterface/logform/LogQuery.h"
#include "platform/core/Application.h"
#include "platform/core/Registry.h"
#include "platform/remote/ServerActivation.h"
#include "qbe/TQSDBQbe.h"

#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace tarvik::test {

// A document the development service holds, and the key it is filed under.
struct FiledDocument {
    QString radicado;
    QString expediente;
    QString identificador;
    QString file;
    QByteArray bytes;
};

inline const FiledDocument kCarta{QStringLiteral("202400000901"), QStringLiteral("2024-1001-901"),
                                  QStringLiteral("202400000901"), QStringLiteral("carta.pdf"),
                                  QByteArrayLiteral("%PDF-1.4\n% carta de prueba\n%%EOF\n")};
// A document with no content, for telling an empty file apart from one that is not found.
inline const FiledDocument kVacio{QStringLiteral("202400000902"), QStringLiteral("2024-1001-902"),
                                  QStringLiteral("202400000902"), QStringLiteral("vacio.pdf"),
                                  QByteArray()};

// The demo database copied for the test and its server in-process, the development
// document and translation services on free loopback ports with the GN_WEBSE rows
// pointing at them, a scripted dialog service and a recording shell.
class LogFormTest : public ::testing::Test {
protected:
    static inline const QString kClassId = QStringLiteral("{0C5E3A1B-7D42-4F8E-9B16-3A2D5C7E9F01}");
    static inline const QString kProgId = QStringLiteral("QGnRexanBD.PruebaLog");
    // The demo row the document tests file their documents under.
    static constexpr int kRow = 7;

    void SetUp() override {
        session().clear();
        Application::instance().resetTerminated();
        Application::instance().setTag(0);
        settings.engine = QStringLiteral("sqlite");
        settings.path = dir.filePath(QStringLiteral("tarvik.db"));
        // The copy comes before any sql() call, since those open settings.path.
        ASSERT_TRUE(QFile::copy(InProcessSession::demoDatabase(40), settings.path));
        // QFile::copy carries the source's permissions over, and a read-only demo file would make
        // the later updates fail.
        QFile(settings.path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        registerServerClass(kProgId, kClassId);
        // The activation callback captures a copy of the settings by value, so it does not hold a
        // pointer to the fixture.
        const appserver::DatabaseSettings copy = settings;
        ServerActivation::registerInProcess(kClassId,
                                            [copy] { return appserver::createAppServer(copy); });

        for (const FiledDocument* d : {&kCarta, &kVacio}) {
            QFile file(documents.filePath(d->file));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(d->bytes);
        }
        QFile index(documents.filePath(QStringLiteral("index.json")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        // The eight texts go into a single arg call, which replaces the markers in one pass; a
        // value that contained a percent marker would not be expanded again.
        index.write(QStringLiteral(R"({"documentos": [
            {"radicado": "%1", "expediente": "%2", "identificador": "%3", "archivo": "%4"},
            {"radicado": "%5", "expediente": "%6", "identificador": "%7", "archivo": "%8"}]})")
                        .arg(kCarta.radicado, kCarta.expediente, kCarta.identificador, kCarta.file,
                             kVacio.radicado, kVacio.expediente, kVacio.identificador, kVacio.file)
                        .toUtf8());
        // Closing flushes the index to disk before the services start and may read it.
        index.close();
        devservices::DevServicesConfig config;
        config.documentsFolder = documents.path();
        config.dictionariesFolder = dictionaries.path();
        // Port 0 lets the system pick a free port, so test programs can run side by side. The real
        // addresses are known only after start(), which is why the two updates follow it.
        config.documentPort = 0;
        config.translationPort = 0;
        services = std::make_unique<devservices::DevServices>(config);
        services->start();
        sql(QStringLiteral("UPDATE GN_WEBSE SET WES_URLU = '%1' WHERE TIP_SERV = 'G'")
                .arg(services->documentUrl()));
        sql(QStringLiteral("UPDATE GN_WEBSE SET WES_URLU = '%1' WHERE TIP_SERV = 'EML'")
                .arg(services->translationUrl()));

        // The session must be complete before start(), whose data module and form are built from
        // this state. Class and program identifiers match the in-process server registered above.
        SessionState& s = session();
        s.gStParamProtocolo = QStringLiteral("LOCAL");
        s.gStServerGUIDNet = kClassId;
        s.gStServerNameNet = kProgId;
        s.gStParamUsuario = QStringLiteral("TARVIK");
        s.gStParamPassWord = InProcessSession::kPassword;
        s.gStParamPermisos = QStringLiteral("1CSSSSSSSSS");
        s.gStParamFecha = QStringLiteral("25/12/2024");
    }

    void TearDown() override {
        // The form goes first because it was constructed on the data module; both go before the
        // services and the server registration they may still use.
        form.reset();
        dataModule.reset();
        services->stop();
        ServerActivation::unregisterInProcess(kClassId);
        session().clear();
        Application::instance().resetTerminated();
        Application::instance().setTitle(QString());
    }

    // Call once per test, before the other helpers that touch the form or the data module. The
    // data module comes first because the form's constructor takes it by reference.
    TFrmGnRexan& start() {
        dataModule = std::make_unique<TDtmGnRexan>();
        dataModule->DoCreate();
        form = std::make_unique<TFrmGnRexan>(*dataModule);
        form->DoCreate();
        form->DoShow();
        return *form;
    }

    void selectCompany(const QString& code) {
        form->cmbEmpresa->setItemIndex(form->cmbEmpresa->Codigos().IndexOf(code));
        // The change handler is called explicitly after the index is set, so the form reacts as to
        // a user's choice. The code is looked up in the combo's own list.
        form->cmbEmpresa->OnChange(form->cmbEmpresa);
    }

    // Files the demo row under a document's key with the stored name given.
    void fileRow(const FiledDocument& document, const QString& storedName) {
        // RAD_DOCU is written without quotes, as a number, and the others as text. A quote in the
        // stored name is doubled for SQL: d'oc.pdf becomes d''oc.pdf. The first arg call fills %1
        // to %4, and the second puts the row into the remaining %5.
        sql(QStringLiteral("UPDATE GN_REXAN SET RAD_DOCU = %1, EXP_DOCU = '%2', IDE_DOCU = '%3', "
                           "NOM_FILE = '%4' WHERE RMT_LOGE = %5")
                .arg(document.radicado, document.expediente, document.identificador,
                     QString(storedName).replace(u'\'', QStringLiteral("''")))
                .arg(kRow));
    }

    // The log opened on the demo row alone.
    void openRow() {
        SClientDataSet& log = *dataModule->SClntDtStGnRexan;
        // The log is closed before its command changes and reopened afterwards, so the records
        // come from the new query.
        log.Close();
        log.SetCommandText(logQueryText() + QStringLiteral(" WHERE RMT_LOGE = %1").arg(kRow));
        log.Open();
        ASSERT_EQ(log.RecordCount(), 1);
    }

    void sql(const QString& statement) {
        // A fresh name for each call keeps the connection apart from the default one and from
        // those the server opens.
        const QString name = QUuid::createUuid().toString();
        {
            // The block destroys the query and the database handle before removeDatabase runs; Qt
            // warns about a connection still in use if they are alive at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(settings.path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // A loopback address where nothing listens.
    static QString closedAddress() {
        // Listening on port 0 obtains a port that was free a moment ago; after the close, a
        // connection to it is refused.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        const quint16 port = server.serverPort();
        server.close();
        return QStringLiteral("http://127.0.0.1:%1/SHTTPRIOServiceManager.svc").arg(port);
    }

    QStringList messages() { return dialogs.texts(); }

    // Members are destroyed from the last to the first, so the form, the data module and the
    // services go before the temporary folders they read from. Keep that order when adding one.
    TempProductFolder folder;
    ScopedDialogScript dialogs;
    ScopedShell shell;
    ScopedFormatSettings formats;
    QTemporaryDir dir;
    QTemporaryDir documents;
    QTemporaryDir dictionaries;
    appserver::DatabaseSettings settings;
    std::unique_ptr<devservices::DevServices> services;
    std::unique_ptr<TDtmGnRexan> dataModule;
    std::unique_ptr<TFrmGnRexan> form;
};

} // namespace tarvik::test
