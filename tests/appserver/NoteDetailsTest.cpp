// A note's attachments (GN_NFILE) and mail details (GN_CONOT) live and die with it on
// the server, whatever the client sends: none is stored without its note, a deleted
// note takes them along in its own transaction, and a new note under a reused number
// inherits nothing. Judged on the database through its own connection.
#include "ContractSuite.h"

#include "platform/db/IAppServer.h"

#include <QSqlQuery>

namespace tarvik::appserver::testing {
namespace {

const QString kForm = QStringLiteral("FrmGnRexan");

// The condition 1 = 0 matches no row, so the packet brings back just the table's columns, enough
// for insert to build a delta on.
DataPacket shapeOf(IAppServer& server, const QString& provider, const QString& table) {
    return server.AS_GetRecords(provider, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table),
                                {});
}

// Asks the server for the table's shape, then sends a delta with one inserted row through the same
// provider. The result goes back unchecked, because some callers expect ok() and others an error.
ApplyResult insert(IAppServer& server, const QString& provider, const QString& table,
                   const QVariantMap& values) {
    return server.AS_ApplyUpdates(
        provider, deltaOf(shapeOf(server, provider, table), TUpdateKind::ukInsert, 0, values), -1);
}

QVariantMap note(int number) {
    return {{QStringLiteral("FOR_NOTA"), kForm},
            {QStringLiteral("RMT_NOTA"), number},
            {QStringLiteral("TIP_ALER"), QStringLiteral("U")},
            {QStringLiteral("TEM_NOTA"), QStringLiteral("Nota %1").arg(number)},
            {QStringLiteral("USU_NOTA"), QStringLiteral("TARVIK")}};
}
// The form can be replaced, so a case can keep a stored note's number and still point at no stored
// note.
QVariantMap file(int number, const QString& path, const QString& form = kForm) {
    return {{QStringLiteral("FOR_NOTA"), form},
            {QStringLiteral("RMT_NOTA"), number},
            {QStringLiteral("RUT_FILE"), path}};
}
// The company is a QVariant so that a test can send a null one; QVariant() stands for a detail
// without its company.
QVariantMap detail(int number, const QVariant& company, double employee) {
    return {{QStringLiteral("FOR_NOTA"), kForm},
            {QStringLiteral("RMT_NOTA"), number},
            {QStringLiteral("COD_EMPR"), company},
            {QStringLiteral("COD_EMPL"), employee}};
}

// Provider and table are kept apart because GN_NFILE is also written through the generic provider
// DtsPTemporal, and the refusal has to hold on that path too.
struct OrphanCase {
    const char* name;
    const char* provider;
    const char* table;
    QVariantMap values;
};

// Only note 1 of FrmGnRexan is stored, so each case fails to name it in its own way: by number, by
// form, by the case of the form's letters, or by leaving the number out.
TEST_P(AppServerContractTest, NoteDetailsAreRefusedWithoutTheirNote) {
    auto server = session();
    ASSERT_TRUE(
        insert(*server, QStringLiteral("DtsPGnNotas"), QStringLiteral("GN_NOTAS"), note(1)).ok());
    // A note is identified by form and number together. With note 1 stored under FrmGnRexan,
    // number 1 under FrmOtra or FRMGNREXAN is a different key, so the form is expected to match
    // letter for letter.
    const OrphanCase cases[] = {
        {"file of note 0", "DtsPGnNfile", "GN_NFILE", file(0, QStringLiteral("/srv/a.pdf"))},
        {"file of a missing note", "DtsPGnNfile", "GN_NFILE",
         file(2, QStringLiteral("/srv/a.pdf"))},
        {"file of the note in another form", "DtsPGnNfile", "GN_NFILE",
         file(1, QStringLiteral("/srv/a.pdf"), QStringLiteral("FrmOtra"))},
        {"file of the note's name in capitals", "DtsPGnNfile", "GN_NFILE",
         file(1, QStringLiteral("/srv/a.pdf"), kForm.toUpper())},
        {"file without a number",
         "DtsPGnNfile",
         "GN_NFILE",
         {{QStringLiteral("FOR_NOTA"), kForm}, {QStringLiteral("RUT_FILE"), QStringLiteral("x")}}},
        {"detail of a missing note", "DtsPGnConot", "GN_CONOT", detail(2, 1, 1001)},
        {"file through the generic provider", "DtsPTemporal", "GN_NFILE",
         file(3, QStringLiteral("/srv/a.pdf"))},
    };
    for (const OrphanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ApplyResult r = insert(*server, QString::fromLatin1(c.provider),
                                     QString::fromLatin1(c.table), c.values);
        // An assertion rather than an expectation, because the next line reads errors[0], which
        // exists only if an error was reported.
        ASSERT_EQ(r.errorCount, 1);
        EXPECT_TRUE(r.errors[0].message.contains(QStringLiteral("no está guardada")))
            << r.errors[0].message.toStdString();
    }
    // Counted on the test's own connection: a row that was refused in the reply but written all
    // the same would show up here.
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_NFILE")).toInt(), 0);
    EXPECT_EQ(m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM GN_CONOT")).toInt(), 0);

    // Under the saved note they are taken.
    EXPECT_TRUE(insert(*server, QStringLiteral("DtsPGnNfile"), QStringLiteral("GN_NFILE"),
                       file(1, QStringLiteral("/srv/a.pdf")))
                    .ok());
    EXPECT_TRUE(insert(*server, QStringLiteral("DtsPGnConot"), QStringLiteral("GN_CONOT"),
                       detail(1, 1, 1001))
                    .ok());
    // A detail without its company is refused in words the user can act on.
    const ApplyResult noCompany = insert(*server, QStringLiteral("DtsPGnConot"),
                                         QStringLiteral("GN_CONOT"), detail(1, QVariant(), 1002));
    // Note 1 exists and already took a detail, so the one thing wrong with this row is its null
    // company. That separates this refusal from the missing-note one above.
    ASSERT_EQ(noCompany.errorCount, 1);
    EXPECT_EQ(noCompany.errors[0].message,
              QStringLiteral("El registro de GN_CONOT no indica la empresa: indique una de las "
                             "empresas de la sesión"));
}

// Two notes get the same kinds of details; note 1 is deleted and later stored again, while note 2
// stays untouched to show that nothing beyond the deleted note's rows is removed.
TEST_P(AppServerContractTest, DeletedNoteTakesItsDetailsAndANewOneInheritsNone) {
    auto server = session();
    // After the loop each note has two files and one detail, which is where the later counts of 2
    // and 1 for note 2 come from.
    for (int n : {1, 2}) {
        ASSERT_TRUE(
            insert(*server, QStringLiteral("DtsPGnNotas"), QStringLiteral("GN_NOTAS"), note(n))
                .ok());
        for (const char* path : {"/srv/a.pdf", "/srv/b.pdf"}) {
            ASSERT_TRUE(insert(*server, QStringLiteral("DtsPGnNfile"), QStringLiteral("GN_NFILE"),
                               file(n, QString::fromLatin1(path)))
                            .ok());
        }
        // The employee differs per note: 1001 for note 1 and 1002 for note 2.
        ASSERT_TRUE(insert(*server, QStringLiteral("DtsPGnConot"), QStringLiteral("GN_CONOT"),
                           detail(n, 1, 1000 + n))
                        .ok());
    }
    // Counts by number alone, without the form. That is enough here because all rows in this test
    // belong to FrmGnRexan.
    const auto rows = [&](const char* table, int n) {
        return m_database
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RMT_NOTA = %2")
                         .arg(QLatin1String(table))
                         .arg(n))
            .toInt();
    };
    // The delete is built from the row as the server returns it, so the note is read first.
    const DataPacket notes =
        server->AS_GetRecords(QStringLiteral("DtsPGnNotas"),
                              QStringLiteral("SELECT * FROM GN_NOTAS WHERE RMT_NOTA = 1"), {});
    // The delta below refers to row 0, so exactly one row must have come back.
    ASSERT_EQ(notes.rows.rowCount(), 1);
    // The packet names only the note and says nothing of its files or detail, so their
    // disappearance has to be the server's own doing.
    ASSERT_TRUE(server
                    ->AS_ApplyUpdates(QStringLiteral("DtsPGnNotas"),
                                      deltaOf(notes, TUpdateKind::ukDelete, 0), -1)
                    .ok());
    EXPECT_EQ(rows("GN_NOTAS", 1), 0);
    EXPECT_EQ(rows("GN_NFILE", 1), 0);
    EXPECT_EQ(rows("GN_CONOT", 1), 0);
    EXPECT_EQ(rows("GN_NFILE", 2), 2) << "another note's files stay";
    EXPECT_EQ(rows("GN_CONOT", 2), 1);

    // Rows a note deleted before left behind go when a new note takes the number.
    QSqlQuery q(m_database->direct());
    // Written straight to the database, since note 1 no longer exists and the server would refuse
    // these rows as orphans. They imitate leftovers under a free number.
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE) "
                                      "VALUES ('FrmGnRexan', 1, '/srv/viejo.pdf')")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO GN_CONOT (FOR_NOTA, RMT_NOTA, COD_EMPR, "
                                      "COD_EMPL) VALUES ('FrmGnRexan', 1, 1, 7)")));
    // Storing note 1 again has to clear the leftover file and detail, or the new note would show
    // /srv/viejo.pdf as its own.
    ASSERT_TRUE(
        insert(*server, QStringLiteral("DtsPGnNotas"), QStringLiteral("GN_NOTAS"), note(1)).ok());
    // The count of 1 shows that the clearing spares the new note itself, and the last check that
    // it keeps to number 1.
    EXPECT_EQ(rows("GN_NOTAS", 1), 1);
    EXPECT_EQ(rows("GN_NFILE", 1), 0);
    EXPECT_EQ(rows("GN_CONOT", 1), 0);
    EXPECT_EQ(rows("GN_NFILE", 2), 2);
}

} // namespace
} // namespace tarvik::appserver::testing
