#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvik {

// A desktop database file of its own (SQLite) that exports create and fill. Opened on
// a connection of its own, used by one thread, closed and released with the object.
class EmbeddedDatabase {
public:
    explicit EmbeddedDatabase(const QString& fileName);
    ~EmbeddedDatabase();
    EmbeddedDatabase(const EmbeddedDatabase&) = delete;
    EmbeddedDatabase& operator=(const EmbeddedDatabase&) = delete;

    // One statement; throws Exception with the engine's message.
    void Exec(const QString& statement);
    void Begin();
    void Commit();

    // Inserts rows into a table, some rows per statement: the values of a row are given
    // column by column (from 0), copied as they are given; Write ends the row. Text is
    // UTF-8. Rows wait to be stored until enough have come or Flush is called; a row the
    // engine refuses throws Exception with its message, and the rows waiting with it
    // are not stored.
    class Insert {
    public:
        Insert(EmbeddedDatabase& database, const QString& table, const QStringList& columns);
        ~Insert();
        Insert(const Insert&) = delete;
        Insert& operator=(const Insert&) = delete;

        void Null(int column);
        void Integer(int column, qint64 value);
        void Real(int column, double value);
        void Text(int column, QByteArrayView utf8);
        void Blob(int column, QByteArrayView bytes);
        void Write();
        void Flush();

    private:
        struct Value {
            enum Kind : quint8 { Null, Integer, Real, Text, Blob };
            Kind kind = Null;
            qint64 integer = 0;
            double real = 0;
            qsizetype offset = 0; // text and blobs, in m_bytes
            qsizetype size = 0;
        };
        Value& at(int column);
        void setBytes(int column, Value::Kind kind, QByteArrayView bytes);
        void store(sqlite3_stmt* statement, int firstRow, int rows);

        int m_columns = 0;
        int m_batchRows = 1;
        sqlite3_stmt* m_one = nullptr;   // one row
        sqlite3_stmt* m_batch = nullptr; // m_batchRows rows, when more than one
        std::vector<Value> m_values;     // the waiting rows, row after row
        QByteArray m_bytes;
        int m_waiting = 0;
    };

private:
    sqlite3* m_db = nullptr;
};

} // namespace tarvik
