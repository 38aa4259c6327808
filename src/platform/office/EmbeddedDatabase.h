#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

namespace tarvik {

// A desktop database file of its own (SQLite) that exports create and fill. Opened on
// a connection of its own, closed and released with the object.
class EmbeddedDatabase {
public:
    explicit EmbeddedDatabase(const QString& fileName);
    ~EmbeddedDatabase();
    EmbeddedDatabase(const EmbeddedDatabase&) = delete;
    EmbeddedDatabase& operator=(const EmbeddedDatabase&) = delete;

    // Throws Exception with the engine's message.
    void Exec(const QString& statement);
    void Begin();
    void Commit();
    // Inserts rows through one prepared statement with a placeholder per value.
    class Insert {
    public:
        Insert(EmbeddedDatabase& database, const QString& table, const QStringList& columns);
        ~Insert();
        Insert(const Insert&) = delete;
        Insert& operator=(const Insert&) = delete;
        void Row(const QVariantList& values);

    private:
        struct Query;
        std::unique_ptr<Query> m_query;
    };

private:
    QString m_connection;
    QString m_fileName;
};

} // namespace tarvik
