/*
 * Runs a master form against a server class activated inside the test process, on a freshly filled
 * SQLite or PostgreSQL database. SetUp builds the database, registers the server class, redirects
 * the error library into shown and fills the session; start() then creates and shows the form on
 * that session. Tests act through the form and check the result through a direct connection beside
 * the server. TearDown undoes the registrations, which belong to the process and not to the
 * fixture.
 */
#pragma once

#include "../appserver/TestDatabase.h"

#include "appserver/AppServer.h"
#include "appserver/core/PasswordHash.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"
#include "framework/SessionState.h"
#include "master/FormaMaestro.h"
#include "notes/TQNotas.h"
#include "platform/core/Application.h"
#include "platform/core/HostLibraries.h"
#include "platform/core/HostLibrary.h"
#include "platform/core/Registry.h"
#include "platform/remote/ServerActivation.h"
#include "qbe/TQSDBQbe.h"

#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// In the global namespace because QString lives there: gtest finds a PrintTo by looking in the
// namespace of the argument's type.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tarvik::test {

using appserver::testing::engineName;
using appserver::testing::engineParamName;
using appserver::testing::TestEngine;

// A master form on the log table GN_REXAN, as a module declares it; the alias of the
// main table is the test's choice.
class RexanForm : public TfrmFormaMaestro {
public:
    explicit RexanForm(const QString& commandText) {
        setObjectName(QStringLiteral("FrmPruebaRexan"));
        // Owned by the form through the parent argument, so the plain pointer below is never
        // deleted by hand.
        CdsMain = new SClientDataSet(this);
        CdsMain->setObjectName(QStringLiteral("CdsMain"));
        CdsMain->setProviderName(QStringLiteral("SPrvdrGnRexan"));
        CdsMain->setRemoteServer(DCOMCnction);
        CdsMain->setSMainTable(QStringLiteral("GN_REXAN"));
        CdsMain->SetCommandText(commandText);
        DBQbe1->setDataset(CdsMain);
        dtsFrm->setDataSet(CdsMain);
        NotasTarvik->setTituloForma(QStringLiteral("Prueba Grupo"));
    }
    SClientDataSet* CdsMain;
};

// A demo database on one engine, its server class activated in process, a signed-in
// session and the errors the form shows. PostgreSQL fails instead of skipping when
// it is required.
class EngineFormBase : public ::testing::Test {
protected:
    // Chosen by the derived fixture. SetUp may call it because the object is fully constructed by
    // then.
    virtual TestEngine engine() const = 0;

    static inline const QString kClassId = QStringLiteral("{7C1D2E90-4B3A-4F5E-8D6C-1A2B3C4D5E6F}");
    static inline const QString kProgId = QStringLiteral("QGnRexanBD.PruebaGrupo");
    static constexpr int kRows = 45;

    void SetUp() override {
        const QString reason = appserver::testing::unavailableReason(engine());
        if (!reason.isEmpty()) {
            if (appserver::testing::isRequired(engine())) {
                // FAIL and GTEST_SKIP both return from SetUp at once, and the test body does not
                // run. TearDown still does, with errors left null.
                FAIL() << "required database engine not available: " << reason.toStdString();
            }
            GTEST_SKIP() << reason.toStdString();
        }
        session().clear();
        Application::instance().resetTerminated();
        Application::instance().setTag(0);
        database = std::make_unique<appserver::testing::TestDatabase>(engine());
        appserver::initDatabase(database->settings());
        appserver::DemoOptions options;
        options.rexanRows = kRows;
        options.seed = 15;
        options.password = appserver::randomPassword();
        const appserver::DemoCredentials credentials =
            appserver::fillDemoData(database->settings(), options);
        // The password is random for each test, so it is kept here for signIn to put into the
        // session.
        password = credentials.password(QStringLiteral("TARVIK"));
        registerServerClass(kProgId, kClassId);
        const appserver::DatabaseSettings settings = database->settings();
        // The factory captures the settings by value, since it is called after this function has
        // returned.
        ServerActivation::registerInProcess(
            kClassId, [settings] { return appserver::createAppServer(settings); });
        errors = std::make_unique<HostLibrary>(QStringLiteral(TARVIK_QVEERROR_FILE));
        // Hands the library a plain function and this fixture as its context. The pointer is only
        // valid while the fixture lives, so TearDown has to clear it.
        errors->entry<void(TErrorPresenter, void*)>("SetErrorPresenter")(&recordError, this);
        // Comes last because it reads password, which is set above.
        signIn(QStringLiteral("1CSSSSSSSSS"));
    }

    void TearDown() override {
        // The form goes first, while the server class and the error library it works with are
        // still registered.
        form.reset();
        // Null when SetUp left early; in that case neither the presenter nor the class was
        // registered.
        if (errors) {
            errors->entry<void(TErrorPresenter, void*)>("SetErrorPresenter")(nullptr, nullptr);
            ServerActivation::unregisterInProcess(kClassId);
        }
        session().clear();
        Application::instance().resetTerminated();
        Application::instance().setTitle(QString());
    }

    // Fills the session the form reads when it starts, so a test that needs other permissions
    // calls it again before start().
    void signIn(const QString& permisos) {
        SessionState& s = session();
        s.gStParamProtocolo = QStringLiteral("LOCAL");
        s.gStServerGUIDNet = kClassId;
        s.gStServerNameNet = kProgId;
        s.gStParamUsuario = QStringLiteral("TARVIK");
        s.gStParamPassWord = password;
        s.gStParamPermisos = permisos;
        s.gStPrograma = QStringLiteral("QGnRexan");
        s.gStParamFecha = QStringLiteral("25/12/2024");
    }

    // prepare runs between the form's creation and its session start, as a module's
    // own OnCreate would.
    RexanForm& start(const QString& commandText = QStringLiteral("SELECT * FROM GN_REXAN"),
                     const std::function<void(RexanForm&)>& prepare = {}) {
        // The new form is built before the previous one is destroyed, so two exist for a moment
        // when a test starts twice. References to the earlier form are invalid afterwards.
        form = std::make_unique<RexanForm>(commandText);
        form->DoCreate();
        // An empty std::function is false, so the default argument skips this step.
        if (prepare) {
            prepare(*form);
        }
        form->DoShow();
        return *form;
    }

    // The first column of the first row, read beside the server.
    QVariant scalar(const QString& sql) { return database->scalar(sql); }
    // A null or non-numeric value becomes 0, so an expected 0 does not tell "no rows" from "no
    // number".
    int count(const QString& sql) { return scalar(sql).toInt(); }
    void exec(const QString& sql) {
        QSqlQuery q(database->direct());
        // A fatal assertion leaves only this helper; the calling test continues with the failure
        // recorded.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    struct ShownError {
        QString title;
        QString kind;
        QString message;
    };
    // Static, because the library takes a plain function pointer; the context leads back to the
    // fixture. The texts are copied into QStrings, so the caller's buffers are not needed later.
    static void recordError(void* context, TarvikWindow, const char16_t* title,
                            const char16_t* kind, const char16_t* message) {
        static_cast<EngineFormBase*>(context)->shown.push_back(
            {QString::fromUtf16(title), QString::fromUtf16(kind), QString::fromUtf16(message)});
    }
    // Joins the recorded messages into one text, which tests stream into their assertions to show
    // what went wrong.
    QString shownMessages() const {
        QStringList all;
        for (const ShownError& e : shown) {
            all.append(e.message);
        }
        return all.join(u'\n');
    }

    // Members are destroyed in reverse order, so the product folder outlives everything declared
    // below it.
    TempProductFolder folder;
    ScopedDialogScript dialogs;
    ScopedFormatSettings formats;
    std::unique_ptr<appserver::testing::TestDatabase> database;
    QString password;
    std::unique_ptr<HostLibrary> errors;
    std::vector<ShownError> shown;
    std::unique_ptr<RexanForm> form;
};

// The fixture on the engine of the test's parameter.
class EngineFormTest : public EngineFormBase, public ::testing::WithParamInterface<TestEngine> {
protected:
    TestEngine engine() const override { return GetParam(); }
};

} // namespace tarvik::test
