#pragma once

#include "platform/db/IAppServer.h"

#include <QMap>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tarvik::appserver::net::test {

// What the stub sessions share: one table of (COD, NOM) rows, and a gate that can hold
// an ApplyUpdates call in the middle until the test lets it go.
struct StubDatabase {
    std::mutex mutex;
    std::condition_variable changed;
    QMap<int, QString> rows;
    int sessionsOpened = 0;
    QString protocol; // what the last Set_Appserver recorded
    int sessionsClosed = 0;
    bool holdApply = false;
    bool applyWaiting = false;

    void waitUntilApplyWaiting();
    void releaseApply();
    void waitForClosedSessions(int count);
};

// A small server object for the network tests: ProgramLogin accepts password
// "clave" (user "bloqueado" gets the answer of a blocked user); "Doble" doubles its
// first argument in place; "Espera" takes as many milliseconds as asked;
// "Set_Appserver" records its first argument; "Falla" raises a server
// error with its three texts; provider "Eco" returns :N generated rows, "Tabla" the shared table,
// which ApplyUpdates changes in one step or not at all.
class StubAppServer : public IAppServer {
public:
    explicit StubAppServer(std::shared_ptr<StubDatabase> db);
    ~StubAppServer() override;

    DataPacket AS_GetRecords(const QString& provider, const QString& commandText,
                             const ParamList& params) override;
    ApplyResult AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                int maxErrors) override;
    QStringList AS_GetProviderNames() override;
    QVariant invoke(const QString& method, QVariantList& args) override;

private:
    std::shared_ptr<StubDatabase> m_db;
};

} // namespace tarvik::appserver::net::test
