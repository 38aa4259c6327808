/*
 * Writes rows through EmbeddedDatabase into a file in a temporary folder and reads them back with
 * the sqlite3 command-line program, so the stored data is judged by a reader other than the class
 * under test. An Insert is bound to one database, table and column list; a row is filled by column
 * index, ended with Write, and the rows still held go out with Flush. The two bulk tests do this
 * inside Begin and Commit and close the database before reading. The others provoke refusals and
 * check what the exception says or what the file holds afterwards.
 */
#include "platform/office/EmbeddedDatabase.h"
#include "ExportSupport.h"
#include "platform/core/Exception.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Trimming drops the final newline of the program's output; without it a later split on newlines
// would give one empty element too many and no list would match.
QString sqlite3(const QString& file, const QString& statement) {
    return runProgram(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, statement})
        .trimmed();
}

// One kind of value, and how the sqlite3 program quotes it back with its type.
struct ValueCase {
    // Takes the column index from the caller, so a case does not depend on where its column sits
    // in the table.
    std::function<void(EmbeddedDatabase::Insert&, int)> give;
    // The middle of an output line, quote(V) and typeof(V) joined by the program's default
    // separator. O'Neil, for example, comes back with its quote doubled and the type text.
    const char* stored;
};

const std::vector<ValueCase>& valueCases() {
    // Built once and returned by reference. The integer 1 << 40 does not fit in 32 bits, and the
    // three-byte blob is given with its length because it starts with a zero byte, where a C
    // string would end.
    static const std::vector<ValueCase> cases{
        {[](auto& insert, int c) { insert.Null(c); }, "NULL|null"},
        {[](auto& insert, int c) { insert.Integer(c, qint64(1) << 40); }, "1099511627776|integer"},
        {[](auto& insert, int c) { insert.Integer(c, -5); }, "-5|integer"},
        {[](auto& insert, int c) { insert.Real(c, 1024.5); }, "1024.5|real"},
        {[](auto& insert, int c) { insert.Real(c, 1e300); }, "1.0e+300|real"},
        {[](auto& insert, int c) { insert.Text(c, "línea ñ €"); }, "'línea ñ €'|text"},
        {[](auto& insert, int c) { insert.Text(c, "O'Neil"); }, "'O''Neil'|text"},
        // Empty is a value, not NULL, even from no buffer at all.
        {[](auto& insert, int c) { insert.Text(c, QByteArrayView()); }, "''|text"},
        {[](auto& insert, int c) { insert.Blob(c, QByteArrayView("\0\1\xff", 3)); },
         "X'0001FF'|blob"},
        {[](auto& insert, int c) { insert.Blob(c, QByteArrayView()); }, "X''|blob"},
    };
    return cases;
}

class EmbeddedDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Has to be declared after dir, since members are initialised in declaration order and the
    // path is taken from it.
    QString file = dir.filePath(QStringLiteral("datos.sqlite"));
};

// More rows than one statement takes, and some over: every row in order, every value
// with its type, text copied when it is given.
TEST_F(EmbeddedDatabaseTest, StoresEveryKindOfValueInTheOrderGiven) {
    // 135 rows: two groups of 64 and 7 left over. With ten value cases the list is gone through
    // thirteen times plus five rows, so a case falls on different positions within a group.
    const int rows = 64 * 2 + 7;
    QStringList expected;
    {
        EmbeddedDatabase database(file);
        // V has no declared type, so SQLite applies no conversion and typeof reports the type that
        // was bound.
        database.Exec(QStringLiteral("CREATE TABLE \"T\" (N INTEGER, V, C TEXT)"));
        database.Begin();
        EmbeddedDatabase::Insert insert(
            database, QStringLiteral("T"),
            {QStringLiteral("N"), QStringLiteral("V"), QStringLiteral("C")});
        QByteArray reused;
        for (int n = 0; n < rows; ++n) {
            const ValueCase& value = valueCases()[std::size_t(n) % valueCases().size()];
            insert.Integer(0, n);
            value.give(insert, 1);
            reused = "fila " + QByteArray::number(n);
            insert.Text(2, reused);
            // fill keeps the length, so a row that only pointed at this buffer could read back as
            // six x's where row 0 should say "fila 0".
            reused.fill('x'); // the row keeps what it was given
            insert.Write();
            // The first arg replaces both %1 places, the second fills %2. Row 1 gives
            // "1|1099511627776|integer|fila 1".
            expected << QStringLiteral("%1|%2|fila %1").arg(n).arg(QString::fromUtf8(value.stored));
        }
        // Rows can still be held by the insert at this point, so Flush has to come before Commit.
        insert.Flush();
        database.Commit();
    }
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT N, quote(V), typeof(V), C FROM T ORDER BY "
                                           "rowid"))
                  .split(u'\n'),
              expected);
}

// Rows of large values are stored before they pile up, still in order and whole.
TEST_F(EmbeddedDatabaseTest, LargeValuesAreStoredWholeAndInOrder) {
    QStringList expected;
    {
        EmbeddedDatabase database(file);
        database.Exec(QStringLiteral("CREATE TABLE \"T\" (N INTEGER, B BLOB)"));
        database.Begin();
        EmbeddedDatabase::Insert insert(database, QStringLiteral("T"),
                                        {QStringLiteral("N"), QStringLiteral("B")});
        for (int n = 0; n < 40; ++n) {
            // Every fourth row is large: row 0 has 307200 bytes and row 4 has 307204, while row 1
            // has a single byte. The length differs in each row, so a swapped or cut value shows.
            const QByteArray bytes(n % 4 == 0 ? 300 * 1024 + n : n, char('a' + n % 26));
            insert.Integer(0, n);
            insert.Blob(1, bytes);
            insert.Write();
            // Row 1 gives "1|1|62" and row 4 "4|307204|6565". SQLite's hex writes capitals, hence
            // toUpper.
            expected << QStringLiteral("%1|%2|%3")
                            .arg(n)
                            .arg(bytes.size())
                            .arg(QString::fromLatin1(bytes.left(2).toHex().toUpper()));
        }
        insert.Flush();
        database.Commit();
    }
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT N, length(B), hex(substr(B, 1, 2)) FROM T "
                                           "ORDER BY rowid"))
                  .split(u'\n'),
              expected);
}

// A refused row says the engine's reason, at the latest when the rows are flushed, and
// the insert takes rows again afterwards.
TEST_F(EmbeddedDatabaseTest, ARefusedRowSaysTheEnginesReasonAndTheInsertGoesOn) {
    EmbeddedDatabase database(file);
    database.Exec(QStringLiteral("CREATE TABLE \"T\" (A INTEGER NOT NULL, B TEXT)"));
    EmbeddedDatabase::Insert insert(database, QStringLiteral("T"),
                                    {QStringLiteral("A"), QStringLiteral("B")});
    // One refusal falls within the first 64 rows and one after them. The error may come out of
    // Write or only out of Flush, so both calls are inside the try.
    for (const int refusedAt : {3, 70}) {
        try {
            for (int n = 0; n < 100; ++n) {
                if (n == refusedAt) {
                    insert.Null(0);
                } else {
                    insert.Integer(0, n);
                }
                insert.Text(1, "x");
                insert.Write();
            }
            insert.Flush();
            FAIL() << "the row was written";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("NOT NULL constraint failed: T.A")))
                << e.message().toStdString();
        }
    }
    // 500 lies outside the 0 to 99 used above, so rows kept from the refused rounds cannot be
    // mistaken for this one.
    insert.Integer(0, 500);
    insert.Text(1, "después");
    insert.Write();
    insert.Flush();
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT B FROM T WHERE A = 500")), u"después");
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT count(*) FROM T WHERE A IS NULL")), u"0");
}

// A statement runs alone: nothing after it is run unseen.
TEST_F(EmbeddedDatabaseTest, ExecRunsOneStatementOnly) {
    EmbeddedDatabase database(file);
    database.Exec(QStringLiteral("CREATE TABLE \"B\" (X INTEGER)"));
    // Table A must be missing afterwards although its CREATE comes first and is valid: the text is
    // refused before any part of it runs. Blank space after the semicolon, as in the next call, is
    // accepted.
    EXPECT_THROW(database.Exec(QStringLiteral("CREATE TABLE \"A\" (X INTEGER); DROP TABLE \"B\"")),
                 Exception);
    database.Exec(QStringLiteral("CREATE TABLE \"C\" (X INTEGER);  \n"));
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM "
                                           "sqlite_master ORDER BY name)")),
              u"B,C");
}

TEST_F(EmbeddedDatabaseTest, AFileThatCannotBeCreatedIsSaidInSpanish) {
    // SQLite creates a missing file but not the folders above it, so opening this path fails.
    const QString inMissingFolder = dir.filePath(QStringLiteral("no/existe/datos.sqlite"));
    try {
        EmbeddedDatabase database(inMissingFolder);
        FAIL() << "the database opened";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("No se pudo crear la base de datos ") +
                                           QDir::toNativeSeparators(inMissingFolder) + u':'))
            << e.message().toStdString();
    }
}

} // namespace
