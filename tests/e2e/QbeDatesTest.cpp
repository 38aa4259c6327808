// Free expressions of the QBE dialog with the standard's date literals, typed by the user
// into the shipped module's dialog, on both engines: the rows shown are the rows the
// database itself selects for those days.
#include "E2e.h"

#include <QDate>

namespace tarvik::test::e2e {
namespace {

class QbeDates : public ::testing::TestWithParam<TestEngine> {};

TEST_P(QbeDates, ExprTakesIsoDateLiterals) {
    ShippedModule module({.engine = GetParam(), .rows = 120, .services = false});
    TARVIK_SKIP_WITHOUT(module);
    ASSERT_TRUE(module.load());
    QWidget* log = module.logForm();
    const QString company = selectedCompany(module, log);
    const QDate today = QDate::currentDate();
    const QString from = today.addDays(-200).toString(Qt::ISODate);
    const QString to = today.addDays(-20).toString(Qt::ISODate);
    ASSERT_TRUE(queryByExample(
        log, {{QStringLiteral("FEC_TRAN"),
               QStringLiteral("EXPR(FEC_TRAN >= '%1' AND FEC_TRAN < '%2')").arg(from, to)}}));
    const QStringList expected =
        column(module,
               QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_EMPR = ? AND FEC_TRAN >= ? "
                              "AND FEC_TRAN < ? ORDER BY 1"),
               {company, from, to});
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(sortedNumbers(shownRows(log)), expected);
    EXPECT_TRUE(module.errors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, QbeDates,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         appserver::testing::engineParamName);

} // namespace
} // namespace tarvik::test::e2e
