#pragma once

#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"

namespace tarvik {

// The client dataset behind nearly every table of the module: its SQL list and its
// command text are always the same text, and with AutoApply every post and delete
// reaches the server at once.
class SClientDataSet : public TClientDataSet {
    Q_OBJECT

public:
    explicit SClientDataSet(QObject* owner = nullptr);

    bool AutoApply() const { return m_autoApply; }
    void setAutoApply(bool on) { m_autoApply = on; }
    // Kept for the stored form settings; reading gives 0 and empty text.
    int Company() const { return 0; }
    void setCompany(int) {}
    QString Criteria() const { return {}; }
    void setCriteria(const QString&) {}
    QString SortCriteria() const { return {}; }
    void setSortCriteria(const QString&) {}
    // The one table the dataset writes.
    QString SMainTable() const { return m_mainTable; }
    void setSMainTable(const QString& table) { m_mainTable = table; }
    bool SAuditFields() const { return m_auditFields; }
    void setSAuditFields(bool on) { m_auditFields = on; }
    bool DebugMode() const { return m_debugMode; }
    void setDebugMode(bool on) { m_debugMode = on; }

    TStrings& SQL() { return m_sql; }
    const TStrings& SQL() const { return m_sql; }
    void SetSQL(const TStrings& lines);

    // Closes the dataset always, even when the text does not change.
    void SetCommandText(const QString& text) override;
    // After the stored settings were applied: the SQL list takes the command text.
    void Loaded();
    void Post() override;

    // The reconcile handler installed by the constructor: the reconcile dialog
    // decides; any choice but cancel leaves the dataset in edit state.
    void MarnelReconcileError(TClientDataSet* dataSet, const EReconcileError& error,
                              TUpdateKind updateKind, TReconcileAction& action);
    // An alternative handler: the refusal becomes a database error.
    void TarvikReconcileError(TClientDataSet* dataSet, const EReconcileError& error,
                              TUpdateKind updateKind, TReconcileAction& action);

protected:
    void InternalDelete() override;

private:
    void SQLChanged();
    void DoAutoApply();

    bool m_autoApply = true;
    QString m_mainTable;
    bool m_auditFields = false;
    bool m_debugMode = false;
    TStringList m_sql;
};

} // namespace tarvik
