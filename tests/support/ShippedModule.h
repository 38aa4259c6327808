#pragma once

// The shipped module run as tarvik-host runs it, for end-to-end tests.
//
//   ShippedModule module;                                   // demo SQLite, in-process
//   ShippedModule module({.engine = TestEngine::Postgresql, .network = true});
//   TARVIK_SKIP_WITHOUT(module);                            // PostgreSQL not here: skip
//   ASSERT_TRUE(module.load());                             // QVeLoadDllW, host shown
//   QWidget* log = module.logForm();                        // "FrmGnRexan"
//   auto* qbe = find<QAbstractButton>(log, "DBQbe1");
//   UserAtDialogs user; ... user.run([&] { user::click(qbe); });
//   EXPECT_EQ(module.db().count("SELECT COUNT(*) FROM GN_REXAN"), ...);
//
// What it sets up: a demo product folder (TARVIK_HOME, TARVIK_REGISTRY) with a demo
// database made by the code of `tarvik-appserver init --demo` on SQLite or on a fresh
// PostgreSQL database of the test server (TARVIK_TEST_PG_*; TARVIK_REQUIRE_PG=1 fails
// instead of skipping), the development document and translation services, and a
// stand-in `xdg-open` first on PATH that records what the desktop was asked to open. With
// `network` a `tarvik-appserver serve` process serves that database and the module
// reaches it with protocol "DCOM" on 127.0.0.1. The built libQGnRexan.so is loaded once
// per process with dlopen by the host's ModuleLibrary and reached only through its
// exported entries; the module keeps its own copy of the framework, so its dialogs are
// the desktop's and run in its own modal runner. Everything is put back when the object
// goes.
#include "UserAtDialogs.h"

#include "../appserver/TestDatabase.h"
#include "IndependentDb.h"
#include "host/DemoEnvironment.h"
#include "host/ModuleHost.h"
#include "platform/core/HostLibrary.h"

#include <QProcess>
#include <cstdint>
#include <memory>

namespace tarvik::test {

using appserver::testing::TestEngine;

struct ShippedModuleOptions {
    TestEngine engine = TestEngine::Sqlite;
    // Through `tarvik-appserver serve` instead of in-process.
    bool network = false;
    // GN_REXAN rows of the demo.
    int rows = 200;
    // The development document and translation services.
    bool services = true;
    // P7 of the session values: the user's rights.
    QString permissions = QStringLiteral("1CSSSSSSSSS");
};

class ShippedModule {
public:
    explicit ShippedModule(ShippedModuleOptions options = {});
    ~ShippedModule();
    ShippedModule(const ShippedModule&) = delete;
    ShippedModule& operator=(const ShippedModule&) = delete;

    // Empty when the engine can run here; else why not (skip, or fail when required).
    QString unavailable() const { return m_unavailable; }
    bool required() const;
    // True when everything was set up (false with the failures reported).
    bool ready() const { return m_ready; }

    // QVeLoadDllW with the demo user's session values into the host window, which is
    // then shown at 1100x760 (CambiarTamano follows); every message box on the way fails
    // the test with its text. False when the module gave no window or it is not shown.
    bool load(const QString& user = DemoEnvironment::kDemoUser);
    // QVeUnLoadDll; the host window stays.
    void unload();
    // PFormCreate on the host window's central part: the bare master form.
    QObject* createMasterForm();
    // The host window resized as the user would; the module is told by CambiarTamano.
    void resizeHost(int width, int height);

    HostWindow& window() { return *m_window; }
    const ModuleLibrary& library() const { return *m_library; }
    // The log form the module embedded ("FrmGnRexan"); a failure and nullptr without it.
    QWidget* logForm() const;

    DemoEnvironment& demo() { return *m_demo; }
    QString productFolder() const;
    const appserver::DatabaseSettings& database() const { return m_demo->database(); }
    QString password(const QString& user = DemoEnvironment::kDemoUser) const;
    // The database read by its own connection.
    IndependentDb& db();
    // The session values the host hands over at load.
    std::array<QString, 9> sessionValues(const QString& user) const;

    // What the desktop was asked to open so far, in order, and a copy of each file taken
    // when it was asked (the module may remove its temporary file afterwards).
    QStringList openedDocuments() const;
    QStringList openedCopies() const;
    // Waits (bounded) until the desktop was asked to open `count` documents.
    bool waitForOpened(int count, int timeoutMs = 15000) const;

    // The errors the module showed through the host's error library (libQVeError's
    // PGnMostrarError), as "title [kind] message". Each fails the test as it comes, unless
    // the test said it expects them.
    const QStringList& errors() const { return m_errors; }
    void expectErrors(bool expect = true) { m_expectErrors = expect; }
    void clearErrors() { m_errors.clear(); }

private:
    void startServe();
    static void showError(void* context, std::uintptr_t window, const char16_t* title,
                          const char16_t* kind, const char16_t* message);

    ShippedModuleOptions m_options;
    QByteArray m_home;
    QByteArray m_registry;
    QByteArray m_path;
    QString m_unavailable;
    bool m_ready = false;
    std::unique_ptr<appserver::testing::TestDatabase> m_pg;
    std::unique_ptr<DemoEnvironment> m_demo;
    std::unique_ptr<QProcess> m_serve;
    quint16 m_servePort = 0;
    const ModuleLibrary* m_library = nullptr;
    std::unique_ptr<HostWindow> m_window;
    std::unique_ptr<IndependentDb> m_db;
    std::unique_ptr<HostLibrary> m_errorLibrary;
    QStringList m_errors;
    bool m_expectErrors = false;
};

} // namespace tarvik::test

// Skips (or, when the engine is required, fails) a test whose module cannot run here.
#define TARVIK_SKIP_WITHOUT(module)                                                                \
    do {                                                                                           \
        if (!(module).unavailable().isEmpty()) {                                                   \
            if ((module).required()) {                                                             \
                FAIL() << (module).unavailable().toStdString();                                    \
            }                                                                                      \
            GTEST_SKIP() << (module).unavailable().toStdString();                                  \
        }                                                                                          \
        ASSERT_TRUE((module).ready());                                                             \
    } while (false)
