#pragma once

#include "AppServerContract.h"
#include "DatabaseSettings.h"
#include "Engine.h"

#include <QHash>
#include <QSqlDatabase>
#include <memory>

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
    const TableDef* targetTable(const QString& provider) const;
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
    // Per provider (lower-cased name), the last command text it ran: a generic
    // provider resolves its deltas on the table that text reads.
    QHash<QString, QString> m_lastCommand;
};

} // namespace tarvik::appserver
