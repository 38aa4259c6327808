/*
 * Runs a master form against an in-process server on a private copy of the demo database, behind a
 * wrapper that logs each invoke and can reshape the login answer. SetUp registers the server
 * factory under a class id and puts the same id in the session, so it has to run before start()
 * creates and shows the form. The ServerShape belongs to the fixture and is shared with every
 * server the factory makes: a test sets its optionals before start() and reads its log afterwards.
 * Errors shown through the error library end up in a list instead, and TearDown undoes the
 * process-wide settings.
 */
#pragma once

#include "appserver/AppServer.h"
#include "controls/CodeLists.h"
#include "data/InProcessSession.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"
#include "data/TQDatasetLog.h"
#include "framework/SessionState.h"
#include "master/FormaMaestro.h"
#include "notes/TQNotas.h"
#include "platform/core/Application.h"
#include "platform/core/HostLibraries.h"
#include "platform/core/HostLibrary.h"
#include "platform/core/Registry.h"
#include "platform/remote/ServerActivation.h"
#include "qbe/TQSDBQbe.h"

#include "support/QtPrinters.h"
#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <optional>

namespace tarvik::test {

// What reached the server, and a login answer trimmed or extended the way older and
// newer servers send it.
struct ServerShape {
    // An optional left unset keeps that part of the login answer as the server gave it.
    std::optional<int> loginItems;
    std::optional<bool> trace;
    std::optional<QString> engine;
    // Parallel to arguments: entry i of both lists belongs to the same call, so they must grow
    // together.
    QStringList methods;
    QList<QVariantList> arguments;
    int count(const QString& method) const { return int(methods.count(method)); }
    // Searches from the end, so the latest call wins. A method that was never called gives an
    // empty list, just like a call without arguments; count() tells the two apart.
    QVariantList lastArguments(const QString& method) const {
        for (qsizetype i = methods.size() - 1; i >= 0; --i) {
            if (methods[i] == method) {
                return arguments[i];
            }
        }
        return {};
    }
};

// Owns the wrapped server but only refers to the shape, which must therefore outlive every server
// built on it.
class ShapedServer : public IAppServer {
public:
    ShapedServer(std::unique_ptr<IAppServer> inner, ServerShape& shape)
        : m_inner(std::move(inner)), m_shape(shape) {}

    // Record and update traffic passes straight through and leaves no trace in the shape; only
    // invoke() is logged.
    DataPacket AS_GetRecords(const QString& provider, const QString& commandText,
                             const ParamList& params) override {
        return m_inner->AS_GetRecords(provider, commandText, params);
    }
    ApplyResult AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                int maxErrors) override {
        return m_inner->AS_ApplyUpdates(provider, delta, maxErrors);
    }
    QStringList AS_GetProviderNames() override { return m_inner->AS_GetProviderNames(); }
    QVariant invoke(const QString& method, QVariantList& args) override {
        // Logged before the call, so the arguments are those the client sent, not the ones the
        // server wrote back, and a call that throws is still counted.
        m_shape.methods.append(method);
        m_shape.arguments.append(args);
        QVariant result = m_inner->invoke(method, args);
        if (method == u"ProgramLogin" && args.size() > 1) {
            QVariantList data = args[1].toList();
            // The flag sits at index 15, so a shorter list is first padded with null values: an
            // answer of 12 items gains four.
            if (m_shape.trace) {
                while (data.size() < 16) {
                    data.append(QVariant());
                }
                data[15] = *m_shape.trace;
            }
            if (m_shape.engine && !data.isEmpty()) {
                data[0] = *m_shape.engine;
            }
            // Trimming comes last and wins over the other two: with loginItems at 10, a trace flag
            // just written at index 15 is cut off again.
            if (m_shape.loginItems) {
                data = data.mid(0, *m_shape.loginItems);
            }
            // The list edited above is a copy; the caller sees the changes only once it is put
            // back.
            args[1] = data;
        }
        return result;
    }

private:
    std::unique_ptr<IAppServer> m_inner;
    ServerShape& m_shape;
};

// A master form on the web-service table, small enough to check row by row; or on
// another table through its provider (a form that writes needs a table clients write).
class TestMasterForm : public TfrmFormaMaestro {
public:
    explicit TestMasterForm(const QString& table = QStringLiteral("GN_WEBSE"),
                            const QString& provider = QStringLiteral("SPrvdrGnWebse")) {
        // The object name matters beyond lookup: it becomes part of the file names a Word merge
        // writes, such as CW_Data02_FrmPruebaMaestro.txt.
        setObjectName(QStringLiteral("FrmPruebaMaestro"));
        CdsMain = new SClientDataSet(this);
        CdsMain->setObjectName(QStringLiteral("CdsMain"));
        CdsMain->setProviderName(provider);
        CdsMain->setRemoteServer(DCOMCnction);
        CdsMain->setSMainTable(table);
        CdsMain->SetCommandText(QStringLiteral("SELECT * FROM %1").arg(table));
        // The query component and the data source must point at the same dataset, or a query would
        // act on other rows than the form shows.
        DBQbe1->setDataset(CdsMain);
        dtsFrm->setDataSet(CdsMain);
        NotasTarvik->setTituloForma(QStringLiteral("Prueba Maestro"));
    }
    SClientDataSet* CdsMain;
};

// The demo database copied for the test, its server class registered for in-process
// activation through ShapedServer, and the entry values of a demo session.
class MasterFormTest : public ::testing::Test {
protected:
    static inline const QString kClassId = QStringLiteral("{5B0F1E63-8C0A-4C69-9E53-2B1C3E4D5A61}");
    static inline const QString kProgId = QStringLiteral("QGnRexanBD.PruebaMaestro");

    void SetUp() override {
        // Session and application are shared by the whole process, so whatever an earlier test
        // left there is cleared first.
        session().clear();
        Application::instance().resetTerminated();
        Application::instance().setTag(0);
        settings.engine = QStringLiteral("sqlite");
        settings.path = dir.filePath(QStringLiteral("tarvik.db"));
        ASSERT_TRUE(QFile::copy(InProcessSession::demoDatabase(8), settings.path));
        // A copied file takes over the permissions of its source; a read-only demo file would
        // otherwise give a database that cannot be written.
        QFile(settings.path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        registerServerClass(kProgId, kClassId);
        // The factory runs after SetUp has returned, so it holds the settings by value. The shape
        // goes in as a pointer because all servers must write to the fixture's one log.
        const appserver::DatabaseSettings copy = settings;
        ServerShape* shapePtr = &shape;
        ServerActivation::registerInProcess(kClassId, [copy, shapePtr] {
            return std::make_unique<ShapedServer>(appserver::createAppServer(copy), *shapePtr);
        });
        errors = std::make_unique<HostLibrary>(QStringLiteral(TARVIK_QVEERROR_FILE));
        errors->entry<void(TErrorPresenter, void*)>("SetErrorPresenter")(&recordError, this);
        signIn(QStringLiteral("TARVIK"), QStringLiteral("1CSSSSSSSSS"));
    }

    void TearDown() override {
        // The form goes first, while its server class, session and error presenter are still in
        // place.
        form.reset();
        // The library was given a pointer to this fixture, which must not stay behind once the
        // test is over.
        errors->entry<void(TErrorPresenter, void*)>("SetErrorPresenter")(nullptr, nullptr);
        ServerActivation::unregisterInProcess(kClassId);
        session().clear();
        Application::instance().resetTerminated();
        Application::instance().setTitle(QString());
    }

    // Only fills the session and contacts no server, so a test can call it again before start() to
    // enter as another user or with other permissions.
    void signIn(const QString& user, const QString& permisos) {
        SessionState& s = session();
        s.gStParamProtocolo = QStringLiteral("LOCAL");
        s.gStServerGUIDNet = kClassId;
        s.gStServerNameNet = kProgId;
        s.gStParamUsuario = user;
        s.gStParamPassWord = InProcessSession::kPassword;
        s.gStParamPermisos = permisos;
        s.gStPrograma = QStringLiteral("QGnRexan");
        s.gStParamFecha = QStringLiteral("25/12/2024");
    }

    // Runs a statement on the test's database copy, beside the server.
    void sql(const QString& statement) {
        // A unique connection name keeps this connection apart from the others open in the
        // process.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(settings.path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
    int count(const QString& statement) {
        const QString name = QUuid::createUuid().toString();
        // Stays -1 when opening or the query fails or no row comes back, so a failure differs from
        // a COUNT(*) of 0.
        int result = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(settings.path);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(statement) && q.next()) {
                    result = q.value(0).toInt();
                }
            }
        }
        // Qt wants a connection removed only after the last database and query object using it is
        // gone, hence the inner block above.
        QSqlDatabase::removeDatabase(name);
        return result;
    }

    // Creates and shows the form: the session start runs.
    TestMasterForm& start() {
        form = std::make_unique<TestMasterForm>();
        form->DoCreate();
        form->DoShow();
        return *form;
    }

    // Needs start() first. The change handler is called by hand after the index is set, standing
    // in for a user's choice.
    void selectCompany(const QString& code) {
        form->cmbEmpresa->setItemIndex(form->cmbEmpresa->Codigos().IndexOf(code));
        form->cmbEmpresa->OnChange(form->cmbEmpresa);
    }

    struct ShownError {
        QString title;
        QString kind;
        QString message;
    };
    // Static because the library takes a plain function pointer; the fixture comes back through
    // the context. The texts are copied, so nothing depends on the caller's buffers afterwards.
    static void recordError(void* context, TarvikWindow, const char16_t* title,
                            const char16_t* kind, const char16_t* message) {
        static_cast<MasterFormTest*>(context)->shown.push_back(
            {QString::fromUtf16(title), QString::fromUtf16(kind), QString::fromUtf16(message)});
    }

    TempProductFolder folder;
    ScopedDialogScript dialogs;
    ScopedFormatSettings formats;
    QTemporaryDir dir;
    appserver::DatabaseSettings settings;
    ServerShape shape;
    std::unique_ptr<HostLibrary> errors;
    std::vector<ShownError> shown;
    // Declared last and so destroyed first, before the members it relies on.
    std::unique_ptr<TestMasterForm> form;
};

} // namespace tarvik::test
