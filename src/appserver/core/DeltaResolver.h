#pragma once

#include "Engine.h"
#include "Schema.h"

#include "platform/db/DataPacket.h"

#include <QSqlDatabase>
#include <optional>

namespace tarvik::appserver {

// Turns a delta into INSERT, UPDATE and DELETE statements on one table, all in one
// transaction: any failing row rolls everything back and is reported. Rows are
// located by the table's primary key, or by the original values of the pfInWhere
// fields when the table has none; a modify also requires the columns it changes to
// still hold the values the client read, so a concurrent change is noticed.
class DeltaResolver {
public:
    DeltaResolver(QSqlDatabase& db, const Engine& engine, const TableDef& table);

    // On a table with a company column, rows are found, written and moved only
    // within these companies.
    void limitToCompanies(const QList<int>& companies);
    // Rows are found and written only when they meet `condition` (SQL over the
    // table's columns, qualified by its name), before and after the write; a row
    // written outside it fails with `refusal`. Unless `keysShown`, a taken key is
    // refused without saying so, as it may be a row outside the condition.
    void limitToRows(const QString& condition, const QString& refusal, bool keysShown);
    // Values the server writes itself into these columns of every inserted or
    // modified row, whatever the client sent; they are not part of the old-value check.
    void stamp(const QVariantMap& onInsert, const QVariantMap& onModify);

    // Throws EServerError when the transaction itself cannot be started or committed.
    ApplyResult apply(const Delta& delta, int maxErrors);

private:
    struct Failure {
        QString message;
        QString engineMessage;
        bool stale = false;
    };
    struct Binding {
        QString sql;
        QVariantList values;
    };

    std::optional<Failure> applyRow(const Delta& delta, const DeltaRow& row);
    std::optional<Failure> run(const Binding& statement, TUpdateKind kind, bool expectOneRow);
    bool locate(const Delta& delta, const DeltaRow& row, Binding& where, QString& problem) const;
    QVariantList currentValues(const Delta& delta, const DeltaRow& row) const;
    // A note's attachments and mail details go with it, and come only after it.
    QVariantList noteKey(const QVariantList& values) const;
    std::optional<Failure> deleteNoteDetails(const QVariantList& values);
    std::optional<Failure> checkNoteOfDetail(const DeltaRow& row);
    bool exec(const QString& sql);
    std::optional<Failure> checkScope(const Delta& delta, const DeltaRow& row);
    std::optional<Failure> keepHiddenKeysHidden(QStringList& names, QVariantList& values);
    bool isStamped(const ColumnDef& column) const;

    QSqlDatabase& m_db;
    const Engine& m_engine;
    const TableDef& m_table;
    QList<const ColumnDef*> m_columns; // per delta field, nullptr when not a column
    std::optional<QList<int>> m_companies;
    QString m_scope;
    QString m_scopeRefusal;
    bool m_scopeShowsKeys = false;
    QVariantMap m_stampInsert;
    QVariantMap m_stampModify;
    std::optional<Failure> checkCompany(const Delta& delta, const DeltaRow& row) const;
};

} // namespace tarvik::appserver
