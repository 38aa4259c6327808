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

// The schema version this build creates and upgrades to.
int latestSchemaVersion();

} // namespace tarvik::appserver
