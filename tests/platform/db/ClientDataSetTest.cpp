/*
 * Drives TClientDataSet against a server held in memory: rows are fetched through a provider,
 * changed in the client, kept in a change log and sent back as a delta. The fixture offers three
 * employees keyed by COD; its tests open the dataset, change rows through the helpers and compare
 * the log, the client's rows or the server's rows. Some tests also write straight into the
 * server's table, which plays the other user whose change makes an apply be refused. The last two
 * tests build their own dataset, one without a provider and one with 100000 rows.
 */
#include "platform/db/ClientDataSet.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include "MemoryAppServer.h"
#include "TestPrinters.h"

using namespace tarvik;
using tarvik::test::MemoryAppServer;
using tarvik::test::MemoryRemoteServer;

namespace {
const QString kProvider = QStringLiteral("SPrvdrGnRexan");

QVariantList employee(int cod, const QString& name, double salary) {
    return {cod, name, salary};
}

// The members are public because the change steps of the table-driven test are lambdas that reach
// them through a reference to this class.
class ClientDataSetTest : public ::testing::Test {
public:
    ClientDataSetTest() : remote(&server) {
        FieldInfo cod{QStringLiteral("COD"),           TFieldType::ftInteger, 0, true, false,
                      pfInUpdate | pfInWhere | pfInKey};
        FieldInfo nom{QStringLiteral("NOM"), TFieldType::ftString, 40};
        FieldInfo sal{QStringLiteral("SAL"), TFieldType::ftFloat};
        auto& table = server.addProvider(kProvider, {cod, nom, sal}, {QStringLiteral("COD")});
        for (int i = 1; i <= 3; ++i) {
            // Row 2, used by most of the tests, is therefore {2, "Empleado 2", 2000.0}.
            table.rows.append(employee(i, QStringLiteral("Empleado %1").arg(i), 1000.0 * i));
        }
        cds.setRemoteServer(&remote);
        cds.setProviderName(kProvider);
        // The parameters come from the command text, so it is set before P_COD_EMPR is looked up
        // by name.
        cds.SetCommandText(QStringLiteral("SELECT * FROM GN_REXAN WHERE COD_EMPR = :P_COD_EMPR"));
        cds.Params().ParamByName(QStringLiteral("P_COD_EMPR")).setAsInteger(5);
    }

    TField* field(const char* name) { return cds.FieldByName(QString::fromLatin1(name)); }
    // Leaves the cursor on the edited row, which later checks rely on. The ASSERT returns from
    // this helper only: when the row is not found the failure is recorded and the calling test
    // goes on.
    void editName(int cod, const QString& name) {
        ASSERT_TRUE(cds.Locate(QStringLiteral("COD"), cod));
        cds.Edit();
        field("NOM")->setAsString(name);
        cds.Post();
    }
    // SAL is not set, so the new row carries a null salary, which shows up as an empty QVariant in
    // the delta and on the server.
    void insertRow(int cod, const QString& name) {
        cds.Append();
        field("COD")->setAsInteger(cod);
        field("NOM")->setAsString(name);
        cds.Post();
    }
    void deleteRow(int cod) {
        ASSERT_TRUE(cds.Locate(QStringLiteral("COD"), cod));
        cds.Delete();
    }
    // Walks the dataset itself, so the cursor ends after the last row and the caller has to locate
    // a row again before using the current one.
    QList<QVariantList> clientRows() {
        QList<QVariantList> rows;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            rows.append({field("COD")->Value(), field("NOM")->Value(), field("SAL")->Value()});
        }
        return rows;
    }

    // The order matters: members are destroyed from last to first, so the dataset goes before the
    // remote server it was given, and that one before the server it points to.
    MemoryAppServer server;
    MemoryRemoteServer remote;
    TClientDataSet cds;
};
} // namespace

TEST_F(ClientDataSetTest, OpenFetchesThroughTheProviderOnDemand) {
    // The constructor has already set the remote server, the provider and the command, and none of
    // these connects; the connection waits for Open.
    EXPECT_EQ(remote.connects, 0);
    cds.Open();
    EXPECT_EQ(remote.connects, 1);
    EXPECT_EQ(server.lastCommandText,
              QStringLiteral("SELECT * FROM GN_REXAN WHERE COD_EMPR = :P_COD_EMPR"));
    EXPECT_EQ(server.lastParams,
              (ParamList{{QStringLiteral("P_COD_EMPR"), TFieldType::ftInteger, 5}}));
    EXPECT_EQ(cds.RecordCount(), 3);
    ASSERT_EQ(cds.FieldCount(), 3);
    EXPECT_EQ(cds.Fields()[1]->FieldName(), QStringLiteral("NOM"));
    EXPECT_EQ(cds.Fields()[1]->Size(), 40);
    EXPECT_TRUE(field("COD")->Required());
    EXPECT_EQ(cds.FieldDefs().Count(), 3);
    ASSERT_EQ(cds.IndexDefs().Count(), 1);
    EXPECT_EQ(cds.IndexDefs()[0].Fields(), QStringLiteral("COD"));
    EXPECT_TRUE(cds.IndexDefs()[0].Options().testFlag(TIndexOption::ixPrimary));
    EXPECT_EQ(field("NOM")->AsString(), QStringLiteral("Empleado 1"));
    cds.Close();
    EXPECT_EQ(cds.FieldCount(), 0) << "fields made from the packet go with the close";
}

TEST_F(ClientDataSetTest, PersistentFieldsAreBoundByNameAndKeepTheirDefinition) {
    // The column is called NOM on the server, so binding ignores case. The dataset is the parent,
    // as findChild shows below, and it deletes the field; the test must not.
    auto* nom = new TField(&cds, QStringLiteral("nom"), TFieldType::ftString, 40,
                           TFieldKind::fkData, QStringLiteral("CdsNom"));
    nom->setDisplayLabel(QStringLiteral("Nombre"));
    auto* upper = new TField(&cds, QStringLiteral("NOM_MAYU"), TFieldType::ftString, 40,
                             TFieldKind::fkCalculated);
    // Runs for the current row and is run again when the cursor moves, which is why Next turns
    // "EMPLEADO 1" into "EMPLEADO 2".
    cds.OnCalcFields = [&](TDataSet*) { upper->setAsString(nom->AsString().toUpper()); };
    cds.Open();
    EXPECT_EQ(cds.FieldCount(), 2) << "only the persistent fields show";
    EXPECT_EQ(cds.FieldByName(QStringLiteral("NOM")), nom);
    EXPECT_EQ(nom->AsString(), QStringLiteral("Empleado 1"));
    EXPECT_EQ(upper->AsString(), QStringLiteral("EMPLEADO 1"));
    EXPECT_EQ(cds.findChild<TField*>(QStringLiteral("CdsNom")), nom);
    cds.Next();
    EXPECT_EQ(upper->AsString(), QStringLiteral("EMPLEADO 2"));
    cds.Close();
    cds.Open();
    // A field created by hand outlives the close with its label, unlike the fields an open makes
    // from the packet.
    EXPECT_EQ(nom->DisplayLabel(), QStringLiteral("Nombre"));
    cds.Close();

    // Added while the dataset is closed. The server has no such column, so the next Open has to
    // fail.
    new TField(&cds, QStringLiteral("NO_EXISTE"), TFieldType::ftInteger);
    try {
        cds.Open();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Campo 'NO_EXISTE' no encontrado"));
    }
    EXPECT_FALSE(cds.Active());
    // These are the three persistent fields (nom, NOM_MAYU and NO_EXISTE), not the three columns
    // of the server: the failed open neither removes nor adds fields.
    EXPECT_EQ(cds.FieldCount(), 3);
}

// Later changes to a row are folded into its existing entry, and the entry disappears when the row
// ends up as it was read. Nothing is applied here, so the server's rows stay the same for all the
// cases.
TEST_F(ClientDataSetTest, TheChangeLogKeepsOneEntryPerChangedRow) {
    // The expected kinds are listed in delta order, and their number is also the expected
    // ChangeCount.
    struct Case {
        const char* name;
        std::function<void(ClientDataSetTest&)> changes;
        QList<TUpdateKind> sent;
    };
    const std::vector<Case> cases{
        {"edit", [](auto& t) { t.editName(2, QStringLiteral("a")); }, {TUpdateKind::ukModify}},
        {"edit twice",
         [](auto& t) {
             t.editName(2, QStringLiteral("a"));
             t.editName(2, QStringLiteral("b"));
         },
         {TUpdateKind::ukModify}},
        {"edit back to the value read",
         [](auto& t) {
             t.editName(2, QStringLiteral("a"));
             // Writing back the value that was read removes the entry, although two edits were
             // posted.
             t.editName(2, QStringLiteral("Empleado 2"));
         },
         {}},
        {"edit that changes nothing",
         [](auto& t) {
             // No Locate is needed: after Open the cursor is on the first row, "Empleado 1".
             t.cds.Edit();
             t.field("NOM")->setAsString(QStringLiteral("Empleado 1"));
             t.cds.Post();
         },
         {}},
        {"insert", [](auto& t) { t.insertRow(9, QStringLiteral("n")); }, {TUpdateKind::ukInsert}},
        {"insert then edit it",
         [](auto& t) {
             t.insertRow(9, QStringLiteral("n"));
             // The server has never seen row 9, so the edit changes the pending insert and adds no
             // ukModify.
             t.editName(9, QStringLiteral("m"));
         },
         {TUpdateKind::ukInsert}},
        {"insert then delete it",
         [](auto& t) {
             t.insertRow(9, QStringLiteral("n"));
             // An insert that is deleted before it is sent leaves nothing to tell the server.
             t.deleteRow(9);
         },
         {}},
        {"edit then delete",
         [](auto& t) {
             t.editName(3, QStringLiteral("a"));
             // The edit is absorbed: the server only needs to hear about the delete.
             t.deleteRow(3);
         },
         {TUpdateKind::ukDelete}},
        {"three rows",
         [](auto& t) {
             // The delta follows the order in which the changes were made, not the order of the
             // rows; by position, the edit of row 2 would come before the appended row 9.
             t.deleteRow(1);
             t.insertRow(9, QStringLiteral("n"));
             t.editName(2, QStringLiteral("a"));
         },
         {TUpdateKind::ukDelete, TUpdateKind::ukInsert, TUpdateKind::ukModify}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientDataSetTest& t = *this;
        // Reopening drops the changes of the previous case and fetches the rows again, so each
        // case starts with an empty log.
        cds.Close();
        cds.Open();
        c.changes(t);
        EXPECT_EQ(cds.ChangeCount(), c.sent.size());
        QList<TUpdateKind> kinds;
        for (const DeltaRow& row : cds.delta().rows) {
            kinds.append(row.kind);
        }
        EXPECT_EQ(kinds, c.sent);
    }
}

TEST_F(ClientDataSetTest, TheDeltaCarriesTheValuesReadAndTheValuesWanted) {
    cds.Open();
    editName(2, QStringLiteral("Ana"));
    editName(2, QStringLiteral("Ana María"));
    insertRow(9, QStringLiteral("Nuevo"));
    deleteRow(3);
    EXPECT_EQ(cds.UpdateStatus(), TUpdateStatus::usInserted) << "after the delete: row 9";
    ASSERT_TRUE(cds.Locate(QStringLiteral("COD"), 2));
    EXPECT_EQ(cds.UpdateStatus(), TUpdateStatus::usModified);
    // The old value is the one fetched from the server, not "Ana" from the edit in between.
    EXPECT_EQ(field("NOM")->OldValue(), QVariant(QStringLiteral("Empleado 2")));

    const Delta delta = cds.delta();
    EXPECT_EQ(delta.fields.size(), 3);
    ASSERT_EQ(delta.rows.size(), 3);
    // A modification carries the whole row as read, the whole row as wanted and one flag per
    // field. Only NOM is flagged, since the key and the salary are equal on both sides.
    EXPECT_EQ(delta.rows[0], (DeltaRow{TUpdateKind::ukModify,
                                       employee(2, QStringLiteral("Empleado 2"), 2000.0),
                                       employee(2, QStringLiteral("Ana María"), 2000.0),
                                       {false, true, false}}));
    // An insert has no old values and no flags.
    EXPECT_EQ(delta.rows[1],
              (DeltaRow{TUpdateKind::ukInsert, {}, {9, QStringLiteral("Nuevo"), QVariant()}, {}}));
    // A delete carries only the row as it was read, which is what the server needs to find it and
    // compare it.
    EXPECT_EQ(
        delta.rows[2],
        (DeltaRow{
            TUpdateKind::ukDelete, employee(3, QStringLiteral("Empleado 3"), 3000.0), {}, {}}));
}

TEST_F(ClientDataSetTest, AnAcceptedApplyMergesTheChangeLog) {
    cds.Open();
    EXPECT_EQ(cds.ApplyUpdates(-1), 0);
    EXPECT_TRUE(server.deltas.isEmpty()) << "nothing pending, nothing sent";
    editName(1, QStringLiteral("Uno"));
    insertRow(4, QStringLiteral("Cuatro"));
    deleteRow(2);
    // Deleting row 2 left the cursor on row 3, so this edit is for row 3. No Post follows, so the
    // apply has to do it.
    cds.Edit();
    field("NOM")->setAsString(QStringLiteral("Tres"));
    EXPECT_EQ(cds.ApplyUpdates(-1), 0) << "a pending edit is posted first";
    EXPECT_EQ(cds.ChangeCount(), 0);
    // One delta carried all four changes; the empty apply at the start added none.
    EXPECT_EQ(server.deltas.size(), 1);
    EXPECT_EQ(server.table(kProvider).rows,
              (QList<QVariantList>{employee(1, QStringLiteral("Uno"), 1000.0),
                                   employee(3, QStringLiteral("Tres"), 3000.0),
                                   {4, QStringLiteral("Cuatro"), QVariant()}}));
    ASSERT_TRUE(cds.Locate(QStringLiteral("COD"), 1));
    EXPECT_EQ(cds.UpdateStatus(), TUpdateStatus::usUnmodified);
    // Once accepted, the values sent become the new starting point, so OldValue is now "Uno" and
    // not "Empleado 1".
    EXPECT_EQ(field("NOM")->OldValue(), QVariant(QStringLiteral("Uno")));
    cds.Close();
    cds.Open();
    // A fresh fetch gives what the client already showed, in the same order and with the null
    // salary of row 4.
    EXPECT_EQ(clientRows(), server.table(kProvider).rows);
}

TEST_F(ClientDataSetTest, AFailedApplyKeepsEveryChange) {
    cds.Open();
    editName(1, QStringLiteral("Uno"));
    // Makes the apply fail as a whole, in contrast to a refused row: the caller gets an exception
    // and not an error count.
    server.failApplyWith = QStringLiteral("Sin sesión");
    try {
        cds.ApplyUpdates(-1);
        FAIL() << "no exception";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sin sesión"));
    }
    // The log is not emptied until the server has accepted it, so the same edit can be sent again.
    EXPECT_EQ(cds.ChangeCount(), 1);
    EXPECT_EQ(field("NOM")->AsString(), QStringLiteral("Uno"));
}

namespace {
// One way of answering a refused row. Two changes are pending, the edit of row 2 and the insert of
// row 7, so a changesAfter of 2 means that both remain and 1 that the refused edit has left the
// log.
struct ReconcileCase {
    const char* name;
    std::optional<TReconcileAction> action; // none: no handler
    int changesAfter;
    QVariantList clientRow; // row 2 as the client holds it afterwards
    bool retrySucceeds;
    QVariantList serverRowAfterRetry;
};
} // namespace

// The client reads {2, "Empleado 2", 2000.0} and changes the name to "Cliente", while the server's
// row becomes {2, "Otro usuario", 2500.0}. The first apply is refused because the row is no longer
// as read; the second shows whether the chosen action settled the conflict.
TEST_F(ClientDataSetTest, ReconcileActionsDecideWhatBecomesOfARefusedRow) {
    const QString other = QStringLiteral("Otro usuario");
    const QString mine = QStringLiteral("Cliente");
    // Cancel goes back to the row as read, with salary 2000, although the server now has 2500;
    // refresh takes the server's row. Both drop the edit. Merge puts the changed name over the
    // server's row, giving "Cliente" with 2500. Correct keeps the client's row whole, so its 2000
    // replaces the server's 2500 on the retry.
    const std::vector<ReconcileCase> cases{
        {"no handler", std::nullopt, 2, employee(2, mine, 2000.0), false, {}},
        {"skip", TReconcileAction::raSkip, 2, employee(2, mine, 2000.0), false, {}},
        {"cancel", TReconcileAction::raCancel, 1, employee(2, QStringLiteral("Empleado 2"), 2000.0),
         true, employee(2, other, 2500.0)},
        {"refresh", TReconcileAction::raRefresh, 1, employee(2, other, 2500.0), true,
         employee(2, other, 2500.0)},
        {"merge", TReconcileAction::raMerge, 2, employee(2, mine, 2500.0), true,
         employee(2, mine, 2500.0)},
        {"correct", TReconcileAction::raCorrect, 2, employee(2, mine, 2000.0), true,
         employee(2, mine, 2000.0)},
    };
    for (const ReconcileCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto& rows = server.table(kProvider).rows;
        // An earlier case may have changed this row and added row 7 through its retry, so the
        // table is put back to the three original rows before the dataset is opened.
        rows[1] = employee(2, QStringLiteral("Empleado 2"), 2000.0);
        rows.resize(3);
        cds.Close();
        cds.OnReconcileError = nullptr;
        cds.Open();
        editName(2, mine);
        insertRow(7, QStringLiteral("Siete"));
        rows[1] = employee(2, other, 2500.0); // someone else changed it meanwhile

        QStringList heard;
        if (c.action) {
            // Called with the dataset standing on the refused row. The error brings the server's
            // current values and the delta row that was sent, and the answer goes back through the
            // last parameter.
            cds.OnReconcileError = [&](TClientDataSet* d, const EReconcileError& e,
                                       TUpdateKind kind, TReconcileAction& action) {
                heard.append(e.message());
                EXPECT_EQ(kind, TUpdateKind::ukModify);
                EXPECT_EQ(e.error().currentValues, employee(2, other, 2500.0));
                EXPECT_EQ(e.deltaRow().newValues, employee(2, mine, 2000.0));
                EXPECT_EQ(d->FieldByName(QStringLiteral("COD"))->AsInteger(), 2)
                    << "positioned on the refused row";
                action = *c.action;
            };
        }
        // The result counts the rows the server refused. It is 1 even when the action then settles
        // the conflict on the client.
        EXPECT_EQ(cds.ApplyUpdates(-1), 1);
        EXPECT_EQ(heard,
                  c.action
                      ? QStringList{QStringLiteral("El registro fue modificado por otro usuario")}
                      : QStringList{});
        EXPECT_EQ(server.table(kProvider).rows.size(), 3) << "the server wrote nothing";
        EXPECT_EQ(cds.ChangeCount(), c.changesAfter);
        ASSERT_TRUE(cds.Locate(QStringLiteral("COD"), 2));
        EXPECT_EQ(
            (QVariantList{field("COD")->Value(), field("NOM")->Value(), field("SAL")->Value()}),
            c.clientRow);

        // The retry has to succeed or fail without help. Clearing the handler also lets go of
        // "heard", which it holds by reference and which ends with this iteration.
        cds.OnReconcileError = nullptr;
        // Without a handler, or with skip, the log still holds the old values first read, so the
        // server refuses the row again.
        EXPECT_EQ(cds.ApplyUpdates(-1), c.retrySucceeds ? 0 : 1);
        if (c.retrySucceeds) {
            EXPECT_EQ(server.table(kProvider).rows[1], c.serverRowAfterRetry);
            EXPECT_EQ(server.table(kProvider).rows.size(), 4) << "the insert went in as well";
            EXPECT_EQ(cds.ChangeCount(), 0);
        }
    }
}

TEST_F(ClientDataSetTest, AbortStopsReconcilingTheRemainingRows) {
    cds.Open();
    editName(1, QStringLiteral("a"));
    editName(2, QStringLiteral("b"));
    // The salary changes on the server while the client edited the name, so a change in another
    // column is enough for a refusal. Both rows are hit, to leave a second one for the abort to
    // stop before.
    server.table(kProvider).rows[0][2] = 1.0;
    server.table(kProvider).rows[1][2] = 2.0;
    int calls = 0;
    cds.OnReconcileError = [&](TClientDataSet*, const EReconcileError&, TUpdateKind,
                               TReconcileAction& action) {
        ++calls;
        action = TReconcileAction::raAbort;
    };
    // Both refused rows are counted, although the handler hears only about the first; the abort
    // leaves both edits in the log.
    EXPECT_EQ(cds.ApplyUpdates(-1), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cds.ChangeCount(), 2);
}

TEST_F(ClientDataSetTest, CancelUpdatesAndRevertRecordRestoreTheRowsRead) {
    cds.Open();
    // Taken before the first change, as the state that both values and row order must return to.
    const QList<QVariantList> read = clientRows();
    editName(1, QStringLiteral("a"));
    deleteRow(2);
    insertRow(8, QStringLiteral("ocho"));
    editName(3, QStringLiteral("c"));
    deleteRow(3);
    deleteRow(1);
    // This row is never posted. CancelUpdates has to abandon it as well and return the dataset to
    // browsing.
    cds.Append();
    field("COD")->setAsInteger(99);
    cds.CancelUpdates();
    EXPECT_EQ(cds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(clientRows(), read);

    editName(1, QStringLiteral("a"));
    editName(3, QStringLiteral("c"));
    ASSERT_TRUE(cds.Locate(QStringLiteral("COD"), 1));
    // Undoes the current row only: row 1 reads as fetched again, and the edit of row 3 stays as
    // the single entry in the log.
    cds.RevertRecord();
    EXPECT_EQ(field("NOM")->AsString(), QStringLiteral("Empleado 1"));
    EXPECT_EQ(cds.ChangeCount(), 1);
    EXPECT_EQ(cds.delta().rows[0].newValues, employee(3, QStringLiteral("c"), 3000.0));
}

// Each step: 'e' edits the row with that code, 'd' deletes it, 'i' inserts a new one
// before the current row. Undoing them all must give back the rows as read, in order.
struct UndoCase {
    // Becomes part of the test's name, so it has to be unique and made of characters that
    // GoogleTest accepts there.
    const char* name;
    std::vector<std::pair<char, int>> steps;
};

class UndoOrderTest : public ClientDataSetTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoOrderTest, CancelUpdatesPutsEveryRowBackInItsPlace) {
    cds.Open();
    const QList<QVariantList> read = clientRows();
    for (const auto& [kind, cod] : GetParam().steps) {
        switch (kind) {
        case 'e':
            editName(cod, QStringLiteral("cambiado"));
            break;
        case 'd':
            deleteRow(cod);
            break;
        default:
            // Insert places the row before the current one, so going to the first row puts it at
            // the top and shifts the position of every row read.
            cds.First();
            cds.Insert();
            field("COD")->setAsInteger(cod);
            cds.Post();
            break;
        }
    }
    cds.CancelUpdates();
    EXPECT_EQ(clientRows(), read);
    EXPECT_EQ(cds.ChangeCount(), 0);
}

// Deleting 1 and then 2 takes both from the first position, because row 2 moves up. Putting them
// back there in the order of deletion would give 2, 1, 3, but the rows read were 1, 2, 3. The
// other cases add an edit to a deleted row, an insert that shifts the positions, or a last row
// deleted before the first.
INSTANTIATE_TEST_SUITE_P(
    ChangeLog, UndoOrderTest,
    ::testing::Values(UndoCase{"TwoDeletesAtTheSamePlace", {{'d', 1}, {'d', 2}}},
                      UndoCase{"EveryRowDeletedFromTheTop", {{'d', 1}, {'d', 2}, {'d', 3}}},
                      UndoCase{"EditedRowDeletedAfterAnother", {{'e', 2}, {'d', 1}, {'d', 2}}},
                      UndoCase{"DeleteAfterAnInsertAtTheTop", {{'i', 7}, {'d', 1}, {'d', 2}}},
                      UndoCase{"EditedLastRowDeletedFirst", {{'e', 3}, {'d', 3}, {'d', 1}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ClientDataSetTest, CommandTextParametersAndReadOnly) {
    cds.Params().ParamByName(QStringLiteral("P_COD_EMPR")).setAsInteger(8);
    // A new command text keeps the value of a parameter whose name is still in it, so P_COD_EMPR
    // stays 8 and only PDT_ACT_HORA_INIC is added.
    cds.SetCommandText(QStringLiteral("SELECT * FROM GN_REXAN WHERE COD_EMPR = :P_COD_EMPR AND "
                                      "ACT_HORA >= :PDT_ACT_HORA_INIC"));
    EXPECT_EQ(cds.Params().Count(), 2);
    EXPECT_EQ(cds.Params().ParamByName(QStringLiteral("P_COD_EMPR")).AsInteger(), 8);
    cds.setReadOnly(true);
    cds.Open();
    EXPECT_EQ(server.lastParams.size(), 2);
    try {
        cds.Edit();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("No se puede modificar un conjunto de datos de solo lectura"));
    }
    // Refused like the edit, and the count below shows that no row went away.
    EXPECT_THROW(cds.Delete(), EDatabaseError);
    EXPECT_EQ(cds.RecordCount(), 3);
    EXPECT_THROW(cds.setProviderName(QStringLiteral("Otro")), EDatabaseError)
        << "the provider does not change under an open dataset";
}

TEST(ClientDataSetMemory, WithoutProviderItNeedsADescriptionOfItsColumns) {
    TClientDataSet cds;
    try {
        cds.Open();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Falta el proveedor de datos o el paquete de datos"));
    }
    // With columns described by hand the same dataset opens without a server, even after the
    // failed attempt above.
    cds.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftString, 5);
    cds.Open();
    cds.Append();
    cds.Fields()[0]->setAsString(QStringLiteral("x"));
    cds.Post();
    try {
        // The posted row is a pending change, so there is something to send and no provider to
        // send it to. The message is shorter than the one from Open, which would also have
        // accepted a data packet.
        cds.ApplyUpdates(-1);
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Falta el proveedor de datos"));
    }
}

// Compares the memory the dataset reports with what one QVariant per cell would take, then checks
// that the last row and a row found by value are still right.
TEST(ClientDataSetMemory, ALargeLogStaysCompact) {
    MemoryAppServer server;
    const QList<FieldInfo> fields{
        {QStringLiteral("COD_EMPR"), TFieldType::ftSmallint},
        {QStringLiteral("SEQ_REXA"), TFieldType::ftInteger, 0, true, false, pfInKey | pfInWhere},
        {QStringLiteral("ACT_USUA"), TFieldType::ftString, 20},
        {QStringLiteral("ACT_HORA"), TFieldType::ftDateTime},
        {QStringLiteral("COD_RETO"), TFieldType::ftInteger},
        {QStringLiteral("MEN_RETO"), TFieldType::ftString, 200},
        {QStringLiteral("NUM_RADI"), TFieldType::ftString, 30},
        {QStringLiteral("FEC_TRAN"), TFieldType::ftDate},
    };
    auto& table = server.addProvider(kProvider, fields, {QStringLiteral("SEQ_REXA")});
    constexpr int kRows = 100000;
    table.rows.reserve(kRows);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    // The columns vary in different ways: ACT_USUA repeats 40 names, MEN_RETO is empty in six rows
    // out of seven, and NUM_RADI is different in every row.
    for (int i = 0; i < kRows; ++i) {
        table.rows.append({5, i, QStringLiteral("USUARIO%1").arg(i % 40), start.addSecs(i * 37),
                           i % 7 == 0 ? 1 : 0,
                           i % 7 == 0 ? QStringLiteral("Documento radicado") : QString(),
                           QStringLiteral("2024-RAD-%1").arg(i, 8, 10, QChar(u'0')),
                           start.date().addDays(i % 365)});
    }
    MemoryRemoteServer remote(&server);
    TClientDataSet cds;
    cds.setRemoteServer(&remote);
    cds.setProviderName(kProvider);
    cds.Open();
    // With the server's rows gone, the checks below can only be met from what the client holds.
    table.rows.clear();
    ASSERT_EQ(cds.RecordCount(), kRows);

    const double perRow = double(cds.memoryUsage()) / kRows;
    // Counts only the QVariant objects, not the text they refer to. If a QVariant takes 32 bytes,
    // eight columns make 256 and the limit is 128 bytes per row.
    const double variantPerCell = double(fields.size() * sizeof(QVariant));
    EXPECT_LT(perRow, variantPerCell / 2) << perRow << " bytes per row";

    cds.Last();
    // The sequence starts at 0, so the last of 100000 rows holds 99999.
    EXPECT_EQ(cds.FieldByName(QStringLiteral("SEQ_REXA"))->AsInteger(), kRows - 1);
    EXPECT_TRUE(cds.Locate(QStringLiteral("NUM_RADI"), QStringLiteral("2024-RAD-00054321")));
    // The number 00054321 was built from i = 54321, and RecNo counts from 1, hence 54322.
    EXPECT_EQ(cds.RecNo(), 54322);
}
