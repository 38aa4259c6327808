#pragma once

#include "AppServerContract.h"
#include "DatabaseSettings.h"
#include "Engine.h"
#include "Providers.h"
#include "ResultBudget.h"
#include "RowAccess.h"

#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvik::appserver {

// One server session in this process: its own database connection, login state
// and company. Used from the thread that created it (database connections are
// bound to their thread); many may live at once.
class InProcessAppServer : public AppServerContract {
public:
    // Throws EServerError when the database cannot be opened or holds no schema.
    InProcessAppServer(const DatabaseSettings& settings, std::unique_ptr<Engine> engine);
    ~InProcessAppServer() override;
    InProcessAppServer(const InProcessAppServer&) = delete;
    InProcessAppServer& operator=(const InProcessAppServer&) = delete;

    DataPacket AS_GetRecords(const QString& provider, const QString& commandText,
                             const ParamList& params) override;
    ApplyResult AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                int maxErrors) override;
    QStringList AS_GetProviderNames() override;

    int ProgramLogin(QVariant& params, QVariant& data, QVariant& msg) override;
    void Set_Appserver(QVariant& protocol, QVariant& computer) override;
    void AsignaEmpresa(QVariant& company) override;
    QDateTime BuscarFechaServidor() override;
    int EjecutarSQL(QVariant& sql, QVariant& result, QVariant& msg) override;
    int Generic(QVariant& params, QVariant& output) override;
    void ActualizarSalidas(QVariant& program) override;
    void cancelCall() override;

    bool isLoggedIn() const { return m_loggedIn; }
    int company() const { return m_company; }

private:
    void requireLogin() const;
    const TableDef* deltaTable(const ProviderDef& provider, const Delta& delta) const;
    void checkRights(const TableDef& table, const Delta& delta) const;
    bool hasRight(int flag) const;
    // The session's rows beyond its companies, for the server's own statements.
    RowScope ownScope() const;
    void refreshCompanies();
    QVariant serverSetting(const QString& name, const QVariant& fallback);
    QList<int> companiesOf(const QString& user);

    DatabaseSettings m_settings;
    std::unique_ptr<Engine> m_engine;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::function<void()> m_cancel;

    bool m_loggedIn = false;
    QString m_user;
    QString m_userType;
    QString m_program;
    int m_company = 0;
    QString m_protocol;
    QString m_computer;
    // The nine flags of the login's permission string for the program.
    QString m_rights;
    // False when the program has no rights row for the user: the session only reads.
    bool m_hasRights = false;
    // The companies whose rows the session reads and writes: the user's.
    QList<int> m_companies;
    // Where the client's own SQL runs, confined by the engine, and how another thread
    // stops what runs there.
    std::unique_ptr<ClientConnection> m_client;
    // The memory of the session's latest result, counted among the process's.
    ResultLease m_resultLease;
    std::mutex m_clientCancelMutex;
    std::function<void()> m_clientCancel;
};

} // namespace tarvik::appserver
