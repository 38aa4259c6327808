/*
 * Clicks the group delete and group update menu items of a form on SQLite and PostgreSQL and
 * checks what reaches the tables. A test first narrows the form's dataset through the QBE, then
 * queues the answers to the coming dialogs, and only then clicks, because the click runs the
 * command to its end. UpdateDialogScript stands in for the user in the dialog that asks for new
 * values. Results are counted with conditions written separately from the form's query, so a wrong
 * statement cannot confirm itself. Later tests cover missing rights, queries the commands refuse
 * and a log table that is gone.
 */
#include "EngineFormFixture.h"

#include "framework/dialogs/ModalForm.h"
#include "master/GnUpdate.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SpeedButton.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

namespace tarvik::test {
namespace {

// Fills VALOR of the named fields as a user does (double click into the cell, type,
// Enter) and answers "Si", or "No" when nothing is given.
class UpdateDialogScript {
public:
    // The callback captures this, so the script must stay in scope, at the same address, until the
    // menu click that opens the dialog has returned.
    explicit UpdateDialogScript(QList<QPair<QString, QString>> values)
        : m_values(std::move(values)), m_override([this](TForm& form) { run(form); }) {}
    int shown = 0;
    // Text of column 1, appended on each showing and not cleared in between, so a script used for
    // two commands holds both sets.
    QStringList titles;

private:
    // A failed ASSERT here leaves this method but not the test that clicked, so the checks after
    // the click still run and report their own failures.
    void run(TForm& form) {
        auto* dialog = qobject_cast<TFrmGnUpdate*>(&form);
        ASSERT_NE(dialog, nullptr);
        ++shown;
        // The grid must be on screen before the clicks below: cell positions come from its layout,
        // and the search for the editor skips widgets that are not visible.
        dialog->show();
        QTableWidget* grid = dialog->StrngGrdUpdate;
        for (int r = 0; r < grid->rowCount(); ++r) {
            titles.append(grid->item(r, 1)->text());
        }
        for (const auto& [field, value] : m_values) {
            // Searches the whole grid, not one column, and uses the row of the first hit, so a
            // field name must not occur earlier as the text of some other cell.
            const QList<QTableWidgetItem*> found = grid->findItems(field, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << field.toStdString();
            // visualRect gives viewport coordinates. Without scrolling, a row below the visible
            // part would be clicked outside the viewport and no editor would open.
            grid->scrollToItem(grid->item(found.front()->row(), 3));
            const QRect cell = grid->visualRect(grid->model()->index(found.front()->row(), 3));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QLineEdit* editor = nullptr;
            // The viewport can hold more than one line edit, for instance one from a cell edited
            // before, so a hidden one never replaces the candidate found so far.
            for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>()) {
                editor = open->isVisible() ? open : editor;
            }
            ASSERT_NE(editor, nullptr);
            // Selecting the old text makes the typed value replace it instead of being added to
            // it. Return then commits the cell before the next field or button is clicked.
            editor->selectAll();
            QTest::keyClicks(editor, value);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QTest::mouseClick(m_values.isEmpty() ? dialog->SpeedButton2 : dialog->SpeedButton1,
                          Qt::LeftButton);
        dialog->close();
    }

    QList<QPair<QString, QString>> m_values;
    // Declared last, so it is built after the values its callback reads and destroyed before them.
    ModalRunnerOverride m_override;
};

// One way of choosing rows, told twice. The fields must agree: independent repeats the 10 that
// startAndSelect binds to QBE1, and also names COD_EMPR = 1, which is in neither of the other two
// texts because the form adds the company itself.
struct Selection {
    const char* name;
    const char* commandText; // the module's main query
    const char* condition;   // what the QBE appends, bound to QBE1
    const char* independent; // the same rows, written out for the direct connection
};

// Both entries select the same rows and differ just in the alias, so the tests can expect the same
// statement text from either.
const Selection kSelections[] = {
    {"NoAlias", "SELECT * FROM GN_REXAN", " and TIP_DOCU <= :QBE1",
     "COD_EMPR = 1 AND TIP_DOCU <= 10"},
    {"AliasA", "SELECT * FROM GN_REXAN A", " and A.TIP_DOCU <= :QBE1",
     "COD_EMPR = 1 AND TIP_DOCU <= 10"},
};

// googletest finds this overload by argument type and prints the name in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const Selection& s, std::ostream* os) {
    *os << s.name;
}

// Runs each test once per pair of engine and selection. The engine() override hands the first half
// of the pair to the base fixture.
class GroupCommandTest : public EngineFormBase,
                         public ::testing::WithParamInterface<std::tuple<TestEngine, Selection>> {
protected:
    TestEngine engine() const override { return std::get<0>(GetParam()); }
    const Selection& selection() const { return std::get<1>(GetParam()); }

    // Starts the form on the module's query and runs the QBE condition, bound as the
    // dialog binds it; returns how many rows it selects.
    int startAndSelect() {
        RexanForm& f = start(QString::fromLatin1(selection().commandText));
        f.DBQbe1->Qquery(QString::fromLatin1(selection().condition),
                         {{QStringLiteral("QBE1"), TFieldType::ftInteger, 10}});
        EXPECT_TRUE(f.CdsMain->Active()) << shownMessages().toStdString();
        const int selected = count(where());
        // An empty selection would let later checks such as "no selected rows are left" pass
        // without proving anything.
        EXPECT_GT(selected, 0);
        EXPECT_EQ(f.CdsMain->RecordCount(), selected);
        // Has to be read before the command runs, since the delete tests expect total - selected
        // afterwards. With 80 rows and 12 selected, 68 must remain.
        total = count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN"));
        return selected;
    }
    // The text ends inside the WHERE clause, so callers can append " AND ...". That works because
    // the conditions are joined by AND alone; an OR would need brackets.
    QString where() const {
        return QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE ") +
               QString::fromLatin1(selection().independent);
    }
    // The tests look for type D after a delete and type E after an update.
    int logRows(const char* type) {
        return count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO WHERE LOG_TIPO = '%1'")
                         .arg(QLatin1String(type)));
    }
    // Click returns when the command is over, so answers must be queued beforehand. The two checks
    // then catch a message shown to the user and a dialog the test did not foresee.
    void clickItem(TMenuItem* item) {
        item->Click();
        EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
        EXPECT_EQ(dialogs->unexpectedCount(), 0);
    }

    int total = 0;
};

// The two counts belong together: the first shows that the selection is gone, the second that no
// other row went with it.
TEST_P(GroupCommandTest, DeleteByStatementRemovesExactlyTheSelectionAndLogsIt) {
    const int selected = startAndSelect();
    dialogs << DialogAnswer::press(DialogButton::Yes);
    clickItem(form->LogGeneral1);
    EXPECT_EQ(count(where()), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")), total - selected);
    EXPECT_FALSE(form->CdsMain->Active());
    // One statement leaves one log row however many records it removes. The scalar queries below
    // read GN_LOGBO without a condition and rely on that.
    ASSERT_EQ(logRows("D"), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LOG_TABL FROM GN_LOGBO")).toString(), u"GN_REXAN");
    EXPECT_EQ(scalar(QStringLiteral("SELECT LOG_USUA FROM GN_LOGBO")).toString(), u"TARVIK");
    const QString statement = scalar(QStringLiteral("SELECT LOG_REGI FROM GN_LOGBO")).toString();
    EXPECT_TRUE(statement.startsWith(QStringLiteral(" DELETE \r\nGN_REXAN WHERE ")))
        << statement.toStdString();
    EXPECT_FALSE(statement.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive));
    // The statement names the table without an alias, so in the AliasA case A.TIP_DOCU has to
    // arrive as TIP_DOCU.
    EXPECT_FALSE(statement.contains(QLatin1String("A.")));
    // The log shows the statement as it ran: the company and the QBE value written in.
    EXPECT_TRUE(statement.endsWith(QStringLiteral("COD_EMPR = 1 and TIP_DOCU <= 10\r\n")))
        << statement.toStdString();
    // A colon followed by a letter or underscore would be a parameter marker left without its
    // value.
    EXPECT_FALSE(statement.contains(QRegularExpression(QStringLiteral(":[A-Za-z_]"))))
        << statement.toStdString();
}

TEST_P(GroupCommandTest, UpdateByStatementStampsTheSelectionAndLogsIt) {
    const int selected = startAndSelect();
    // The text holds a quote and a comma, so it goes wrong if the value is written without
    // doubling the quote or is split at the comma.
    UpdateDialogScript dialog({{QStringLiteral("SER_ZELN"), QStringLiteral("777")},
                               {QStringLiteral("EXP_DOCU"), QStringLiteral("O'Brien, 2")}});
    dialogs << DialogAnswer::press(DialogButton::OK);
    clickItem(form->LogGeneral2);
    EXPECT_EQ(dialog.shown, 1);
    // The company and the time stamp must not be offered for editing; the stamp is set by the
    // command itself, as the SET list below shows.
    EXPECT_FALSE(dialog.titles.contains(QStringLiteral("COD_EMPR")));
    EXPECT_FALSE(dialog.titles.contains(QStringLiteral("ACT_HORA")));
    EXPECT_EQ(count(where() + QStringLiteral(" AND SER_ZELN = 777 AND EXP_DOCU = 'O''Brien, 2' "
                                             "AND ACT_ESTA = 'M' AND ACT_USUA = 'TARVIK'")),
              selected);
    // Counts 777 over the whole table: a number above selected would mean that rows outside the
    // selection were changed too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE SER_ZELN = 777")),
              selected);
    EXPECT_FALSE(form->CdsMain->Active());
    ASSERT_EQ(logRows("E"), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LOG_TABL FROM GN_LOGBO")).toString(), u"GN_REXAN");
    // The log shows the statement as it ran, every bound value written in.
    const QString statement = scalar(QStringLiteral("SELECT LOG_REGI FROM GN_LOGBO")).toString();
    // One statement gives its rows the same ACT_HORA, so MAX simply picks that value. It is read
    // back because the test cannot know the time in advance.
    const QString stamped =
        scalar(QStringLiteral("SELECT MAX(ACT_HORA) FROM GN_REXAN WHERE SER_ZELN = 777"))
            .toDateTime()
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // EXP_DOCU comes before SER_ZELN although the script typed them the other way round, so the
    // SET list does not follow the order of typing.
    EXPECT_TRUE(statement.startsWith(
        QStringLiteral("Update GN_REXAN set  EXP_DOCU = 'O''Brien, 2',  SER_ZELN = 777, "
                       "ACT_USUA = 'TARVIK', ACT_HORA = '%1', ACT_ESTA = 'M' WHERE ")
            .arg(stamped)))
        << statement.toStdString() << " / " << stamped.toStdString();
    EXPECT_TRUE(statement.contains(QStringLiteral("COD_EMPR = 1 and TIP_DOCU <= 10")))
        << statement.toStdString();
    // The time in ACT_HORA does not trip this pattern, because its colons are followed by digits.
    EXPECT_FALSE(statement.contains(QRegularExpression(QStringLiteral(":[A-Za-z_]"))))
        << statement.toStdString();
}

TEST_P(GroupCommandTest, DeleteRecordByRecordGoesThroughTheAuditTrail) {
    const int selected = startAndSelect();
    // Leaves the cursor on the last record, so the command cannot count on being started from the
    // first one.
    form->CdsMain->Last();
    // One OK is for the command and one more for each record: with 3 records selected, 4 answers
    // are queued.
    dialogs << DialogAnswer::press(DialogButton::OK);
    for (int i = 0; i < selected; ++i) {
        dialogs << DialogAnswer::press(DialogButton::OK);
    }
    clickItem(form->LogRegistro1);
    EXPECT_EQ(count(where()), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")), total - selected);
    // Here the log gets one row per record, where the delete by statement writes a single row for
    // the whole group.
    EXPECT_EQ(logRows("D"), selected);
}

// Deals with the same dialog as the update by statement, but the value is applied record by
// record, so the log holds as many E rows as records selected. The comma in the text must not cut
// it in two.
TEST_P(GroupCommandTest, UpdateRecordByRecordKeepsAValueWithACommaWhole) {
    const int selected = startAndSelect();
    UpdateDialogScript dialog({{QStringLiteral("EXP_DOCU"), QStringLiteral("Caja 4, folio 12")},
                               {QStringLiteral("SER_ZELN"), QStringLiteral("555")}});
    dialogs << DialogAnswer::press(DialogButton::OK);
    clickItem(form->LogRegistro2);
    EXPECT_EQ(count(where() + QStringLiteral(" AND EXP_DOCU = 'Caja 4, folio 12' AND "
                                             "SER_ZELN = 555")),
              selected);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE SER_ZELN = 555")),
              selected);
    EXPECT_EQ(logRows("E"), selected);
    EXPECT_FALSE(form->CdsMain->Active());
}

TEST_P(GroupCommandTest, CancellingAnyConfirmationChangesNothing) {
    const int selected = startAndSelect();
    // Run after each refused step. The dataset must still be open, whereas the completed commands
    // that check it leave it closed.
    const auto unchanged = [&] {
        EXPECT_EQ(count(where()), selected);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")), 0);
        EXPECT_TRUE(form->CdsMain->Active());
    };
    dialogs << DialogAnswer::press(DialogButton::No);
    form->LogGeneral1->Click();
    unchanged();
    dialogs << DialogAnswer::press(DialogButton::Cancel);
    form->LogRegistro1->Click();
    unchanged();
    {
        // The block ends this script before the next one is created, so two overrides of the modal
        // runner never exist together.
        UpdateDialogScript dialog({{QStringLiteral("SER_ZELN"), QStringLiteral("1")}});
        // One Cancel for each of the two updates. The dialog count of 2 shows that the values were
        // asked for both times and still not applied.
        dialogs << DialogAnswer::press(DialogButton::Cancel)
                << DialogAnswer::press(DialogButton::Cancel);
        form->LogGeneral2->Click();
        form->LogRegistro2->Click();
        EXPECT_EQ(dialog.shown, 2);
    }
    unchanged();
    {
        // With no values the script presses the other button, and no confirmation is queued for
        // these clicks.
        UpdateDialogScript dialog({});
        form->LogGeneral2->Click();
        form->LogRegistro2->Click();
    }
    unchanged();
    EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
}

// Two engines and two selections make four runs of each test above, with names that end in
// _NoAlias or _AliasA.
INSTANTIATE_TEST_SUITE_P(
    Engines, GroupCommandTest,
    ::testing::Combine(::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                       ::testing::ValuesIn(kSelections)),
    [](const ::testing::TestParamInfo<std::tuple<TestEngine, Selection>>& row) {
        return engineName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).name;
    });

using GroupRefusalTest = EngineFormTest;

// The right is withdrawn before the form starts, so the form never sees it granted. Both delete
// commands must answer with the warning and leave the table and the log as they were.
TEST_P(GroupRefusalTest, WithoutRightsEachCommandOnlySaysSo) {
    exec(QStringLiteral("UPDATE AS_PERMI SET PER_BORR = 'N' WHERE COD_USUA = 'TARVIK'"));
    RexanForm& f = start();
    f.DBQbe1->Qquery(QString(), {});
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN"));
    for (TMenuItem* item : {f.LogRegistro1, f.LogGeneral1}) {
        item->Click();
        // Guards the calls to back() below, which is undefined on an empty list.
        ASSERT_FALSE(dialogs->calls().empty());
        EXPECT_EQ(dialogs->calls().back().text, u"Usuario No Tiene Permiso De Borrado");
        EXPECT_EQ(dialogs->calls().back().type, MessageType::Warning);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")), 0);
}

TEST_P(GroupRefusalTest, UpdateWithoutEditRightsOnlySaysSo) {
    exec(QStringLiteral("UPDATE AS_PERMI SET PER_MODI = 'N' WHERE COD_USUA = 'TARVIK'"));
    RexanForm& f = start();
    for (TMenuItem* item : {f.LogRegistro2, f.LogGeneral2}) {
        item->Click();
        ASSERT_FALSE(dialogs->calls().empty());
        EXPECT_EQ(dialogs->calls().back().text,
                  u"Usuario No Tiene Permiso De Actualización en Grupo");
    }
}

// A main query the group commands must turn down, with the text the user reads. The message goes
// through fromUtf8 because some of them carry accents.
struct RefusedQuery {
    const char* name;
    const char* commandText;
    const char* message;
};

void PrintTo(const RefusedQuery& q, std::ostream* os) {
    *os << q.name;
}

class StatementRefusalTest
    : public EngineFormBase,
      public ::testing::WithParamInterface<std::tuple<TestEngine, RefusedQuery>> {
protected:
    TestEngine engine() const override { return std::get<0>(GetParam()); }
};

// Sets the query text directly instead of going through the QBE, so the command meets it as
// written in the table below. The reason arrives in shown and no dialog is called, which means the
// refusal comes before any confirmation.
TEST_P(StatementRefusalTest, NothingRunsAndTheUserReadsWhy) {
    const RefusedQuery& query = std::get<1>(GetParam());
    RexanForm& f = start();
    f.CdsMain->SetCommandText(QString::fromLatin1(query.commandText));
    f.CdsMain->Open();
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN"));
    UpdateDialogScript dialog({{QStringLiteral("SER_ZELN"), QStringLiteral("9")}});
    f.LogGeneral1->Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back().message, QString::fromUtf8(query.message));
    // The update command is tried for the queries with more than one table, found by a comma or
    // JOIN in the text. Messages add up in shown, hence 2 after the second click.
    if (QString::fromLatin1(query.commandText).contains(u',') ||
        QString::fromLatin1(query.commandText).contains(QLatin1String("JOIN"))) {
        f.LogGeneral2->Click();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown.back().message, QString::fromUtf8(query.message));
        EXPECT_EQ(dialog.shown, 0);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")), before);
    // 9 is the value the script would have typed, so a row holding it would show that the update
    // ran after all.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE SER_ZELN = 9")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")), 0);
    EXPECT_TRUE(dialogs->calls().empty());
}

// TwoTablesWithoutWhere lacks conditions as well, yet expects the message about a single table, so
// the number of tables is judged first. An ORDER BY alone does not count as a condition.
const RefusedQuery kRefusedQueries[] = {
    {"NoConditions", "SELECT * FROM GN_REXAN", "La consulta principal no tiene condiciones."},
    {"NoConditionsButOrder", "SELECT * FROM GN_REXAN ORDER BY RMT_LOGE",
     "La consulta principal no tiene condiciones."},
    {"TwoTables", "SELECT A.* FROM GN_REXAN A, GN_EMPRE E WHERE A.COD_EMPR = E.COD_EMPR",
     "La consulta principal debe ser de una única tabla."},
    {"TwoTablesWithoutWhere", "SELECT A.* FROM GN_REXAN A, GN_EMPRE E",
     "La consulta principal debe ser de una única tabla."},
    {"Join",
     "SELECT A.* FROM GN_REXAN A JOIN GN_EMPRE E ON A.COD_EMPR = E.COD_EMPR WHERE A.COD_EMPR = 1",
     "La consulta principal debe ser de una única tabla."},
};

INSTANTIATE_TEST_SUITE_P(
    Engines, StatementRefusalTest,
    ::testing::Combine(::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                       ::testing::ValuesIn(kRefusedQueries)),
    [](const ::testing::TestParamInfo<std::tuple<TestEngine, RefusedQuery>>& row) {
        return engineName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).name;
    });

// The log row is written for a delete that has already been done, and failing to write it must not
// bring the records back. The user gets a warning instead of an error message.
TEST_P(GroupRefusalTest, ALogRowThatCannotBeWrittenIsReportedAndTheDeleteStands) {
    RexanForm& f = start();
    f.DBQbe1->Qquery(QStringLiteral(" and TIP_DOCU <= :QBE1"),
                     {{QStringLiteral("QBE1"), TFieldType::ftInteger, 10}});
    const int selected = f.CdsMain->RecordCount();
    ASSERT_GT(selected, 0);
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN"));
    exec(QStringLiteral("DROP TABLE GN_LOGBO"));
    // Yes confirms the delete and OK closes the warning about the log, which accounts for the two
    // calls expected below.
    dialogs << DialogAnswer::press(DialogButton::Yes) << DialogAnswer::press(DialogButton::OK);
    f.LogGeneral1->Click();
    EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")), before - selected);
    ASSERT_EQ(dialogs->calls().size(), 2u);
    EXPECT_EQ(dialogs->calls().back().type, MessageType::Warning);
    // Compares just the opening words and leaves the rest of the text open.
    EXPECT_TRUE(dialogs->calls().back().text.startsWith(
        QStringLiteral("La operación en grupo se realizó, pero no fue posible registrarla")))
        << dialogs->calls().back().text.toStdString();
    EXPECT_EQ(dialogs->unexpectedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupRefusalTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace
} // namespace tarvik::test
