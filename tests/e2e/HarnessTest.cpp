// The harness proved on the shipped module: a query by example typed and run through the
// real dialog, a message box answered by its role, the about box opened from the Tarvik
// image and closed by its button.
#include "E2e.h"

#include <QLabel>
#include <QSet>
#include <gtest/gtest-spi.h>

namespace tarvik::test::e2e {
namespace {

class Harness : public SharedModuleTest {};

TEST_F(Harness, QueryByExampleTypedAndRunShowsTheRowsOfTheDatabase) {
    QWidget* log = s_module->logForm();
    auto* qbe = find<QAbstractButton>(log, "DBQbe1");
    ASSERT_NE(qbe, nullptr);
    const QString company = selectedCompany(*s_module, log);
    ASSERT_FALSE(company.isEmpty());

    UserAtDialogs user;
    user.at(QStringLiteral("QQBE"), [](QWidget& dialog) {
        EXPECT_TRUE(isShown(&dialog));
        EXPECT_TRUE(dialog.isModal()) << "the QBE dialog runs modally";
        typeCondition(dialog, QStringLiteral("COD_RETO"), QStringLiteral("= 0"));
        user::click(find<QAbstractButton>(&dialog, "SpdBttnAceptar"));
    });
    ASSERT_TRUE(user.run([&] { user::click(qbe); }));

    QStringList expected;
    for (const QStringList& row : s_module->db().rows(
             QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_RETO = 0 AND COD_EMPR = ? "
                            "ORDER BY RMT_LOGE"),
             {company})) {
        expected << row.first();
    }
    ASSERT_FALSE(expected.isEmpty());
    QStringList shown = gridColumn(log, {QStringLiteral("RMT_LOGE"), QStringLiteral("Secuencial")});
    std::sort(shown.begin(), shown.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(shown, expected);
}

TEST_F(Harness, AMessageBoxAnsweredByRole) {
    QWidget* log = s_module->logForm();
    auto* qbe = find<QAbstractButton>(log, "DBQbe1");
    ASSERT_NE(qbe, nullptr);
    const int before =
        gridColumn(log, {QStringLiteral("RMT_LOGE"), QStringLiteral("Secuencial")}).size();

    // Nothing typed: the dialog asks whether to query every row; "No" keeps it open, and
    // the user cancels it.
    UserAtDialogs user;
    user.at(QStringLiteral("QQBE"), [](QWidget& dialog) {
        user::click(find<QAbstractButton>(&dialog, "SpdBttnLimpiar"));
        user::click(find<QAbstractButton>(&dialog, "SpdBttnAceptar"));
    });
    user.answerBox(QMessageBox::NoRole);
    user.at(QStringLiteral("QQBE"), [](QWidget& dialog) {
        EXPECT_TRUE(isShown(&dialog)) << "still open after No";
        user::click(find<QAbstractButton>(&dialog, "SpdBttnCancelar"));
    });
    ASSERT_TRUE(user.run([&] { user::click(qbe); }));
    EXPECT_EQ(user.boxTexts(), QStringList{QStringLiteral("Consulta Todos los Registros ?")});
    EXPECT_EQ(gridColumn(log, {QStringLiteral("RMT_LOGE"), QStringLiteral("Secuencial")}).size(),
              before);
}

QPointer<QWidget> g_log;

void openAboutAndLeaveIt(bool expectIt) {
    UserAtDialogs user(30000, 200);
    if (expectIt) {
        user.at(QStringLiteral("FrmGnAcerc"), [](QWidget&) {});
    }
    user.run([] { user::click(find<QLabel>(g_log, "ImgTarvik")); });
}

// A window the test leaves open, or one it did not expect, fails the test with what the
// window shows, and is closed so that the test goes on.
TEST_F(Harness, AWindowLeftOpenOrUnexpectedFailsWithItsTexts) {
    g_log = s_module->logForm();
    EXPECT_NONFATAL_FAILURE(openAboutAndLeaveIt(true),
                            "a window was left open: tarvik::TFrmGnAcerc \"FrmGnAcerc\" "
                            "showing [Acerca de TARVIK");
    EXPECT_NONFATAL_FAILURE(openAboutAndLeaveIt(false), "a window nobody expected opened");
    EXPECT_EQ(openWindow(QStringLiteral("FrmGnAcerc")), nullptr);
}

TEST_F(Harness, AboutBoxOpensFromTheTarvikImageAndClosesByItsButton) {
    QWidget* log = s_module->logForm();
    auto* image = find<QLabel>(log, "ImgTarvik");
    ASSERT_NE(image, nullptr);
    QStringList shown;
    UserAtDialogs user;
    user.at(QStringLiteral("FrmGnAcerc"), [&](QWidget& about) {
        QString why;
        EXPECT_TRUE(isShown(&about, &why)) << why.toStdString();
        EXPECT_TRUE(about.isModal());
        shown = shownTexts(&about);
        user::click(find<QAbstractButton>(&about, "OkButton"));
    });
    ASSERT_TRUE(user.run([&] { user::click(image); }));
    EXPECT_TRUE(shown.contains(QStringLiteral("Acerca de TARVIK YXM")))
        << shown.join(u'|').toStdString();
    EXPECT_EQ(openWindow(QStringLiteral("FrmGnAcerc")), nullptr);
}

} // namespace
} // namespace tarvik::test::e2e

namespace tarvik::test::e2e {
namespace {

// The same module on the other servers: PostgreSQL in-process, and `serve` over the
// network on both engines.
class HarnessServers : public ::testing::TestWithParam<Server> {};

TEST_P(HarnessServers, LoadsAndQueriesByExample) {
    ShippedModule module({.engine = GetParam().engine,
                          .network = GetParam().network,
                          .rows = 60,
                          .services = false});
    TARVIK_SKIP_WITHOUT(module);
    ASSERT_TRUE(module.load());
    QWidget* log = module.logForm();
    const QString company = selectedCompany(module, log);
    UserAtDialogs user;
    user.at(QStringLiteral("QQBE"), [](QWidget& dialog) {
        typeCondition(dialog, QStringLiteral("COD_RETO"), QStringLiteral("= 0"));
        user::click(find<QAbstractButton>(&dialog, "SpdBttnAceptar"));
    });
    ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(log, "DBQbe1")); }));
    const int expected = module.db().count(
        QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_RETO = 0 AND COD_EMPR = ?"),
        {company});
    EXPECT_GT(expected, 0);
    EXPECT_EQ(gridColumn(log, {QStringLiteral("RMT_LOGE"), QStringLiteral("Secuencial")}).size(),
              expected);
}

INSTANTIATE_TEST_SUITE_P(Servers, HarnessServers, otherServers(), serverName);

} // namespace
} // namespace tarvik::test::e2e
