#pragma once

#include "appserver/core/DatabaseSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tarvik::test {

// The database read by a connection of its own (sqlite3's C library or libpq), never
// through the client dataset or the server under test: what a test checks the module
// wrote. Values come back as the engine's text (NULL as a null QString).
class IndependentDb {
public:
    explicit IndependentDb(const appserver::DatabaseSettings& database);
    ~IndependentDb();
    IndependentDb(const IndependentDb&) = delete;
    IndependentDb& operator=(const IndependentDb&) = delete;

    // Every row of a query; parameters bound by position ("?" in the text, written $1..
    // for PostgreSQL by the reader itself). A failure, and no rows, when it fails.
    QList<QStringList> rows(const QString& sql, const QStringList& parameters = {});
    // The first column of the first row.
    QString scalar(const QString& sql, const QStringList& parameters = {});
    int count(const QString& sql, const QStringList& parameters = {}) {
        return scalar(sql, parameters).toInt();
    }
    // A statement as the database's administrator runs it (test set-up only).
    void execute(const QString& sql);

private:
    bool m_sqlite = true;
    void* m_handle = nullptr;
};

} // namespace tarvik::test
