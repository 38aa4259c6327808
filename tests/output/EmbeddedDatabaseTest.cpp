#include "platform/office/EmbeddedDatabase.h"
#include "ExportSupport.h"
#include "platform/core/Exception.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

const QString kTable =
    QStringLiteral("CREATE TABLE \"T\" (A INTEGER NOT NULL, B DOUBLE, C VARCHAR (20), D BLOB)");
const QStringList kColumns{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                           QStringLiteral("D")};

// Every kind of value an export hands over, the ones the driver formats itself too.
QList<QVariantList> sampleRows() {
    return {{1, 1024.5, QStringLiteral("documento.pdf"), QByteArray("\0\1\xff", 3)},
            {qlonglong(1) << 40, -0.0, QStringLiteral("línea ñ \u20ac"), QByteArray()},
            {true, QVariant(), QString(), QVariant()},
            {2, 1e300, QString(QLatin1String("")), QByteArray("")},
            {3, QVariant(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)), QDate(1899, 12, 30)},
            {4u, 0.1, QTime(8, 30), QVariant(QMetaType::fromType<QString>())}};
}

// The rows as the Qt driver alone writes them.
void writeWithDriver(const QString& file, const QList<QVariantList>& rows) {
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("own"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(kTable));
        ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO \"T\" (A,B,C,D) VALUES (?,?,?,?)")));
        for (const QVariantList& row : rows) {
            for (int i = 0; i < row.size(); ++i) {
                query.bindValue(i, row[i]);
            }
            ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("own"));
}

QString dump(const QString& file) {
    return runProgram(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file,
                                                  QStringLiteral("SELECT quote(A), typeof(A), "
                                                                 "quote(B), typeof(B), quote(C), "
                                                                 "typeof(C), quote(D), typeof(D) "
                                                                 "FROM T ORDER BY rowid")});
}

} // namespace

TEST(EmbeddedDatabase, InsertsEveryValueAsTheDriverWould) {
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.sqlite"));
    const QString driver = dir.filePath(QStringLiteral("driver.sqlite"));
    {
        EmbeddedDatabase database(ours);
        database.Exec(kTable);
        database.Begin();
        EmbeddedDatabase::Insert insert(database, QStringLiteral("T"), kColumns);
        for (const QVariantList& row : sampleRows()) {
            insert.Row(row);
        }
        database.Commit();
    }
    writeWithDriver(driver, sampleRows());
    const QString expected = dump(driver);
    EXPECT_EQ(expected.count(u'\n'), sampleRows().size());
    EXPECT_EQ(dump(ours), expected);
}

TEST(EmbeddedDatabase, RefusedRowSaysWhatTheDriverSays) {
    QTemporaryDir dir;
    QString driverText;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("own"));
        db.setDatabaseName(dir.filePath(QStringLiteral("driver.sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(kTable));
        ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO \"T\" (A,B,C,D) VALUES (?,?,?,?)")));
        for (int i = 0; i < 4; ++i) {
            query.bindValue(i, QVariant());
        }
        ASSERT_FALSE(query.exec());
        driverText = query.lastError().text();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("own"));
    ASSERT_FALSE(driverText.isEmpty());

    EmbeddedDatabase database(dir.filePath(QStringLiteral("ours.sqlite")));
    database.Exec(kTable);
    EmbeddedDatabase::Insert insert(database, QStringLiteral("T"), kColumns);
    try {
        insert.Row({QVariant(), 1.0, QStringLiteral("x"), QVariant()});
        FAIL() << "the row was written";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), driverText);
    }
    // The statement is usable again after the refusal.
    insert.Row({5, 1.0, QStringLiteral("x"), QVariant()});
}
