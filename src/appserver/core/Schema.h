#pragma once

#include "platform/db/FieldType.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvik::appserver {

struct ColumnDef {
    QString name;
    TFieldType type = TFieldType::ftString;
    int size = 0; // characters of ftString and ftFixedChar
    bool required = false;
};

// One table as the server creates it; the engine turns it into its own DDL.
struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;

    // Case-insensitive; nullptr when the table has no such column.
    const ColumnDef* column(const QString& columnName) const;
};

// Every table of the database in its latest shape, the server's own tables included.
const QList<TableDef>& schemaTables();

// Case-insensitive; nullptr for a table the server does not own.
const TableDef* findTable(const QString& tableName);

// The tables that hold what no client may read: the password hashes.
bool isPrivateTable(const QString& tableName);

// A column no client statement may read: every column of a private table. (The
// users' mailbox passwords are stored sealed for their user, and a session gets only
// its own: see MailboxPassword and the engines' client connections.)
bool isProtectedColumn(const QString& tableName, const QString& columnName);
// A column clients read as null: the web services' database passwords, which no
// client needs.
bool isHiddenColumn(const QString& tableName, const QString& columnName);

// The tables a client writes (deltas and group statements): the log, the audit
// trail, notes with their files and employees, Word merges and user reports. The
// server's own data (users, hashes, rights, companies, programs, web services,
// settings) is never among them.
bool isClientWritable(const QString& tableName);
const QStringList& clientWritableTables();

// The column that names a row's company, on the tables that have one.
inline const QString kCompanyColumn = QStringLiteral("COD_EMPR");
bool hasCompanyColumn(const TableDef& table);
// The tables of the schema with a company column.
QList<const TableDef*> companyTables();

// The schema version this build creates and upgrades to.
int latestSchemaVersion();

} // namespace tarvik::appserver
