#pragma once

#include "Engine.h"

#include <QSqlDatabase>

namespace tarvik::appserver {

// Creates and upgrades the schema. The version lives in AS_VERSI; each upgrade step
// runs in its own transaction and is written so that running it again changes
// nothing, so an interrupted upgrade can simply be run again.
class SchemaManager {
public:
    SchemaManager(QSqlDatabase& db, const Engine& engine);

    // 0 when the database holds no schema yet.
    int version();
    // Brings the schema to latestSchemaVersion(). Throws EServerError.
    void upgrade();

private:
    bool hasTable(const QString& name);
    void ensureTable(const TableDef& table);
    void ensureColumns(const TableDef& table);
    void exec(const QString& sql);
    void setVersion(int version);

    QSqlDatabase& m_db;
    const Engine& m_engine;
};

} // namespace tarvik::appserver
