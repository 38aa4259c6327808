#pragma once

#include "platform/db/IAppServer.h"
#include "platform/db/RemoteServer.h"

#include <QString>
#include <memory>

namespace tarvik {

// The connection component that activates a remote data module by class id, on the
// local computer (ComputerName empty) or on another one, and exposes its dispatch
// interface as AppServer. A class must be known to the registry (ProgID and class id
// entries) and to the activation registry to be activated.
class TDCOMConnection : public TCustomRemoteServer {
    Q_OBJECT

public:
    explicit TDCOMConnection(QObject* owner = nullptr);
    ~TDCOMConnection() override;

    QString ComputerName() const { return m_computerName; }
    void setComputerName(const QString& name);
    // Class id in registry form; setting it disconnects and takes the ProgID the
    // registry knows for it.
    QString ServerGUID() const { return m_serverGUID; }
    void setServerGUID(const QString& classId);
    // ProgID; setting it disconnects and takes the class id the registry knows for it.
    QString ServerName() const { return m_serverName; }
    void setServerName(const QString& progId);

    bool Connected() const { return m_server != nullptr; }
    void setConnected(bool connected) { SetConnected(connected); }
    // The dispatch interface; throws when not connected.
    IAppServer* AppServer() const;
    IAppServer* GetServer() override;

    // True while the component is being set up from its stored properties: property
    // writes then do not disconnect or look anything up.
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }

protected:
    virtual void SetConnected(bool connected);

private:
    QString m_computerName;
    QString m_serverGUID;
    QString m_serverName;
    std::unique_ptr<IAppServer> m_server;
    bool m_loading = false;
};

} // namespace tarvik
