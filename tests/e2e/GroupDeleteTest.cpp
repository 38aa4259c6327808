// Group delete of the log form's current query, as a user with the rights runs it from the
// menu and confirms it in the real confirmation box; the database judged by its own
// connection, in-process on both engines and over the network.
#include "E2e.h"

namespace tarvik::test::e2e {
namespace {

// Picks the menu entry: OneStatement runs "Log General", RecordByRecord runs "Log Registro". The
// mode also decides how many boxes must be answered and how many log rows are expected.
enum class Mode { OneStatement, RecordByRecord };

struct DeleteCase {
    const char* name;
    TestEngine engine;
    bool network;
    Mode mode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeleteCase; failures then print the case name instead of raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* out) {
    *out << c.name;
}

class GroupDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(GroupDelete, DeletesTheQueryAndLogsIt) {
    const DeleteCase& c = GetParam();
    ShippedModule module({.engine = c.engine, .network = c.network, .rows = 60, .services = false});
    TARVIK_SKIP_WITHOUT(module);
    ASSERT_TRUE(module.load());
    QWidget* log = module.logForm();
    const QString company = selectedCompany(module, log);
    ASSERT_TRUE(queryByExample(log, {{QStringLiteral("COD_RETO"), QStringLiteral("<> 0")}}));
    // Read before the delete, because afterwards these rows can no longer be selected; the size of
    // this list also sets the number of boxes and log rows expected.
    const QStringList selected =
        column(module,
               QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_EMPR = ? AND COD_RETO <> 0 "
                              "ORDER BY 1"),
               {company});
    ASSERT_FALSE(selected.isEmpty());
    // Ties the grid to the SQL above: if the form showed other rows, the later checks would judge
    // the wrong selection.
    ASSERT_EQ(sortedNumbers(shownRows(log)), selected);
    // The complement of the selection: rows of other companies and rows whose COD_RETO is 0. A
    // NULL COD_RETO in this company would land in neither list, so the final comparison relies on
    // there being none.
    const QStringList kept = column(
        module,
        QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE NOT (COD_EMPR = ? AND COD_RETO <> 0) "
                       "ORDER BY 1"),
        {company});
    const int logged = module.db().count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO"));

    // The log is read-only to editing, not to the group commands the user has the right to:
    // both are offered.
    QMenuBar* bar = menuBar(log);
    EXPECT_EQ(menuCaptions(
                  findMenu(bar, {QStringLiteral("Edición"), QStringLiteral("Borrado en Grupo")})),
              (QStringList{QStringLiteral("Log Registro"), QStringLiteral("Log General")}));
    const QString entry = c.mode == Mode::OneStatement ? QStringLiteral("Log General")
                                                       : QStringLiteral("Log Registro");
    UserAtDialogs user;
    // Answers are queued before the menu is chosen. The first is for the question about the whole
    // selection, whose accepting button has a different role in each mode.
    user.answerBox(c.mode == Mode::OneStatement ? QMessageBox::YesRole : QMessageBox::AcceptRole);
    // Record by record, every record is confirmed on its own as well.
    const qsizetype perRecord = c.mode == Mode::RecordByRecord ? selected.size() : 0;
    // With 12 rows selected, record by record queues 13 answers in all, while one statement queues
    // just the first.
    for (qsizetype i = 0; i < perRecord; ++i) {
        user.answerBox(QMessageBox::AcceptRole);
    }
    ASSERT_TRUE(user.run([&] {
        user::chooseMenu(bar,
                         {QStringLiteral("Edición"), QStringLiteral("Borrado en Grupo"), entry});
    }));
    // Fatal on a mismatch, since first() below needs at least one text.
    ASSERT_EQ(user.boxTexts().size(), 1 + perRecord);
    EXPECT_TRUE(user.boxTexts().first().startsWith(u"Realmente Desea Borrar Toda La Selección"));
    // For one statement perRecord is 0, so both sides are empty lists.
    EXPECT_EQ(user.boxTexts().mid(1),
              QStringList(perRecord, QStringLiteral("Eliminar Registro ?")));

    // Compares the whole table, so a selected row left behind fails as surely as another row lost.
    EXPECT_EQ(column(module, QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN ORDER BY 1")), kept)
        << "exactly the rows of the query are gone";
    const QList<QStringList> written = module.db().rows(
        QStringLiteral("SELECT LOG_TIPO, LOG_USUA, LOG_TABL, LOG_REGI FROM GN_LOGBO"));
    ASSERT_GT(written.size(), logged) << "the delete left no log";
    for (qsizetype i = logged; i < written.size(); ++i) {
        EXPECT_EQ(written[i].value(1), DemoEnvironment::kDemoUser);
        EXPECT_EQ(written[i].value(2).trimmed().toUpper(), u"GN_REXAN")
            << written[i].join(u'|').toStdString();
    }
    // With 12 rows selected, one statement adds a single log row of type D, and record by record
    // adds 12.
    if (c.mode == Mode::OneStatement) {
        EXPECT_EQ(written.size(), logged + 1);
        EXPECT_EQ(written.last().value(0), u"D");
    } else {
        EXPECT_EQ(written.size(), logged + selected.size()) << "one log row per record";
    }
    EXPECT_TRUE(shownRows(log).isEmpty());
}

// Over the network each engine runs one mode only: SQLite the single statement, PostgreSQL record
// by record.
INSTANTIATE_TEST_SUITE_P(
    Servers, GroupDelete,
    ::testing::Values(
        DeleteCase{"SQLiteOneStatement", TestEngine::Sqlite, false, Mode::OneStatement},
        DeleteCase{"SQLiteRecordByRecord", TestEngine::Sqlite, false, Mode::RecordByRecord},
        DeleteCase{"PostgreSQLOneStatement", TestEngine::Postgresql, false, Mode::OneStatement},
        DeleteCase{"PostgreSQLRecordByRecord", TestEngine::Postgresql, false, Mode::RecordByRecord},
        DeleteCase{"SQLiteNetworkOneStatement", TestEngine::Sqlite, true, Mode::OneStatement},
        DeleteCase{"PostgreSQLNetworkRecordByRecord", TestEngine::Postgresql, true,
                   Mode::RecordByRecord}),
    [](const ::testing::TestParamInfo<DeleteCase>& row) { return std::string(row.param.name); });

// Without the right the entries are not offered, and nothing is deleted.
TEST(GroupDeleteRights, AUserWithoutTheRightIsNotOfferedIt) {
    ShippedModule module({.rows = 60, .services = false});
    TARVIK_SKIP_WITHOUT(module);
    ASSERT_TRUE(module.load(QStringLiteral("AUDITOR")));
    QWidget* log = module.logForm();
    ASSERT_TRUE(queryByExample(log, {{QStringLiteral("COD_RETO"), QStringLiteral("<> 0")}}));
    QMenu* edition = findMenu(menuBar(log), {QStringLiteral("Edición")});
    ASSERT_NE(edition, nullptr);
    EXPECT_FALSE(menuCaptions(edition).contains(QStringLiteral("Borrado en Grupo")))
        << menuCaptions(edition).join(u'|').toStdString();
    // The query did find rows, so an empty selection cannot explain the missing entry.
    EXPECT_FALSE(shownRows(log).isEmpty());
    EXPECT_EQ(module.db().count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")), 60);
}

} // namespace
} // namespace tarvik::test::e2e
