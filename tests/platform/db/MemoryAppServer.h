#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/IAppServer.h"
#include "platform/db/RemoteServer.h"

#include <QMap>

namespace tarvik::test {

// An application server holding its tables in memory, for the client side of the
// datasets: one table per provider, resolved by key with the usual optimistic check
// (a modify or delete whose read values no longer match the stored row is refused),
// all rows or none.
class MemoryAppServer : public IAppServer {
public:
    struct Table {
        QList<FieldInfo> fields;
        QStringList keyFields;
        QList<QVariantList> rows;
    };

    Table& addProvider(const QString& name, QList<FieldInfo> fields, QStringList keyFields);
    Table& table(const QString& name) { return m_tables[name]; }

    DataPacket AS_GetRecords(const QString& provider, const QString& commandText,
                             const ParamList& params) override;
    ApplyResult AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                int maxErrors) override;
    QStringList AS_GetProviderNames() override { return m_tables.keys(); }
    QVariant invoke(const QString& method, QVariantList& args) override;

    QString lastCommandText;
    ParamList lastParams;
    QList<Delta> deltas; // every delta received, in order
    int getRecordsCalls = 0;
    QString failApplyWith; // when set, the apply fails as a whole with this message

private:
    Table& find(const QString& provider);
    QList<int> keyColumns(const Table& table) const;
    int findRow(const Table& table, const QVariantList& values) const;

    QMap<QString, Table> m_tables;
};

// A connection that hands out one in-memory server, counting the connects.
class MemoryRemoteServer : public TCustomRemoteServer {
    Q_OBJECT

public:
    explicit MemoryRemoteServer(MemoryAppServer* server, QObject* owner = nullptr)
        : TCustomRemoteServer(owner), m_server(server) {}
    IAppServer* GetServer() override {
        if (!m_connected) {
            m_connected = true;
            ++connects;
        }
        return m_server;
    }
    int connects = 0;

private:
    MemoryAppServer* m_server;
    bool m_connected = false;
};

} // namespace tarvik::test
