#pragma once

#include "platform/core/Event.h"
#include "platform/core/Exception.h"
#include "platform/db/ChangeLog.h"
#include "platform/db/DataPacket.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/db/RemoteServer.h"

#include <QPointer>
#include <functional>
#include <vector>

class QIODevice;

namespace tarvik {

enum class TReconcileAction : quint8 { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// A row the server refused, as the reconcile handler sees it: the server's message,
// and the delta row that was sent.
class EReconcileError : public EDatabaseError {
public:
    EReconcileError(ApplyError error, DeltaRow row)
        : EDatabaseError(error.message), m_error(std::move(error)), m_row(std::move(row)) {}
    const ApplyError& error() const { return m_error; }
    const DeltaRow& deltaRow() const { return m_row; }

private:
    ApplyError m_error;
    DeltaRow m_row;
};

class TClientDataSet;
using TReconcileErrorEvent =
    Event<TClientDataSet*, const EReconcileError&, TUpdateKind, TReconcileAction&>;

// A dataset over a provider of the application server, or over rows of its own
// (CreateDataSet, or Open without a provider when FieldDefs or persistent fields
// describe the columns). Rows are kept compactly; changes wait in a change log until
// ApplyUpdates sends them as a delta.
class TClientDataSet : public TDataSet {
    Q_OBJECT

public:
    explicit TClientDataSet(QObject* owner = nullptr);
    ~TClientDataSet() override;

    QString ProviderName() const { return m_providerName; }
    void setProviderName(const QString& name);
    TCustomRemoteServer* RemoteServer() const { return m_remoteServer.data(); }
    void setRemoteServer(TCustomRemoteServer* server);
    QString CommandText() const { return m_commandText; }
    // Re-parses Params when the text changes, keeping the values of same-name ones.
    virtual void SetCommandText(const QString& text);
    TParams& Params() { return m_params; }
    const TParams& Params() const { return m_params; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool CanModify() const override { return !m_readOnly; }

    // Opens empty over FieldDefs (or the persistent fields), whatever the provider.
    void CreateDataSet();

    int ChangeCount() const { return m_log.count(); }
    TUpdateStatus UpdateStatus() const;
    // Sends the pending changes; returns the number of rows the server refused.
    // Accepted: the change log is merged. Refused: the server wrote nothing, every
    // change stays pending and OnReconcileError decides, per refused row, what
    // becomes of it (raSkip keeps it, raCancel reverts it, raRefresh takes the
    // server's row, raMerge and raCorrect keep the client's values over the server's
    // current row for the next attempt, raAbort stops reconciling).
    int ApplyUpdates(int maxErrors);
    void CancelUpdates();
    void RevertRecord();
    void MergeChangeLog();
    // The pending changes as they would be sent.
    tarvik::Delta delta() const;

    // An XML data packet (format described in ClientDataSetXml.cpp): the columns,
    // the rows and the pending changes. Saving posts a pending edit first and
    // replaces the file only once it is completely written; loading opens the
    // dataset on the file's rows with their pending changes. Both throw
    // EDatabaseError for a file that cannot be written or read.
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);
    // The same data packet written to a device; eachRow runs after every row, so a
    // long write can let the screen catch up. Returns false when the device refused
    // a write (the device knows why).
    bool SaveToStream(QIODevice& device, const std::function<void()>& eachRow = {});

    // Bytes held by the rows and the change log.
    std::size_t memoryUsage() const;

    TReconcileErrorEvent OnReconcileError;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() const override { return int(m_rows.rowCount()); }
    QVariantList InternalReadRecord(int index) const override { return m_rows.row(index); }
    QVariant InternalReadValue(int index, int column) const override {
        return m_rows.value(index, column);
    }
    const RowStore* InternalRows() const override { return &m_rows; }
    void InternalPost() override;
    void InternalDelete() override;
    quint64 InternalBookmarkId(int index) const override { return m_ids[std::size_t(index)]; }
    int InternalBookmarkIndex(quint64 id) const override;
    QVariant InternalOldValue(const TField* field) const override;

private:
    IAppServer* appServer() const;
    QList<FieldInfo> memoryColumns() const;
    void openRows(QList<FieldInfo> columns, RowStore rows);
    int indexOfId(quint32 id) const;
    quint32 currentId() const;
    void insertStoredRow(int position, quint32 id, const QVariantList& values);
    void removeStoredRow(int index);
    void setStoredRow(int index, const QVariantList& values);
    void revertEntry(const ChangeLog::Entry& entry);
    void refreshEntry(const ChangeLog::Entry& entry, const QVariantList& current);
    void mergeEntry(const ChangeLog::Entry& entry, const QVariantList& current, bool keepServer);
    void reconcile(const std::vector<ChangeLog::Entry>& sent, const tarvik::Delta& delta,
                   const ApplyResult& result);
    void compactIfWasteful();

    QString m_providerName;
    QPointer<TCustomRemoteServer> m_remoteServer;
    QString m_commandText;
    TParams m_params;
    bool m_readOnly = false;
    bool m_createMode = false;
    bool m_loadMode = false;

    QList<FieldInfo> m_columns;
    // Where the open's rows came from; the delta names them for the server.
    QString m_tableName;
    QStringList m_keyFields;
    RowStore m_rows;
    std::vector<quint32> m_ids; // stable id of the row at each position
    quint32 m_nextId = 0;
    ChangeLog m_log;
    qsizetype m_rewrites = 0; // rows rewritten since the store was last compacted
};

} // namespace tarvik
