#pragma once

#include "platform/core/Event.h"
#include "platform/db/DataSet.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QTimer;

namespace tarvik {

class TClientDataSet;

// The audit trail of one dataset: before each edit is posted and before each delete
// it writes one GN_LOGBO row with what changed or went, who, when, from which
// computer and for which employee. Any failure to prepare or write that row is
// raised inside the dataset's Before handler, so the user's change does not happen.
class TQDatasetLog : public QObject {
    Q_OBJECT

public:
    explicit TQDatasetLog(QObject* owner = nullptr);
    ~TQDatasetLog() override;

    TDataSet* DataSet() const { return FDataSet.data(); }
    // Chains the logger behind the handlers already assigned to the dataset's
    // BeforeDelete, BeforeEdit and BeforePost. The dataset watched until then gets
    // its own handlers back; nullptr stops watching.
    virtual void SetDataSet(TDataSet* dataSet);

    bool Enabled() const { return FEnabled; }
    void setEnabled(bool enabled) { FEnabled = enabled; }
    // Milliseconds without writes after which the activity timer stops.
    int CloseTime() const { return FCloseTime; }
    void setCloseTime(int milliseconds) { FCloseTime = milliseconds; }
    // Field names reported on every edit, matched by substring without regard to case.
    QString FieldsToReportOnEdit() const { return FFieldsToReportOnEdit; }
    void setFieldsToReportOnEdit(const QString& fields) { FFieldsToReportOnEdit = fields; }
    // The user code written with every row; without one nothing can be logged.
    QString Usuario() const { return FUsuario; }
    void setUsuario(const QString& user) { FUsuario = user; }

    // The activity timer's tick.
    void IdleTimerTick();

private:
    enum class Kind : quint8 { None, ServerClientDataSet, ClientDataSet, Query, Other };

    void DoBeforeDelete(TDataSet* dataSet);
    void DoBeforeEdit(TDataSet* dataSet);
    void DoBeforePost(TDataSet* dataSet);

    void prepareWrite();
    void PrepareLogDataSet();
    void ResolveTableName();
    void CheckUser() const;
    void ReadClientIdentity();
    void ResolveKeyFields(const TDataSet* dataSet);
    QDateTime logTime() const;
    void WriteLogRecord(const QString& type, const QString& text);
    void unhook();

    QPointer<TDataSet> FDataSet;
    Kind m_kind = Kind::None;
    bool FEnabled = true;
    int FCloseTime = 60000;
    QString FFieldsToReportOnEdit;
    QString FUsuario;
    std::unique_ptr<TClientDataSet> FCds;
    QString FTableName;
    double FEmpleado = 0;
    QString FDipMachine;
    QString FNmbMachine;
    EventHook<TDataSet*> FDatasetBeforeDelete;
    EventHook<TDataSet*> FDatasetBeforeEdit;
    EventHook<TDataSet*> FDatasetBeforePost;
    QStringList FFieldsValuesBeforeEdit;
    QTimer* FTimer = nullptr; // child of the logger
    QDateTime FLastTimePosted;
    QString FFieldsPrimaryKey;
    bool FFieldsPrimaryKeyVerified = false;
};

} // namespace tarvik
