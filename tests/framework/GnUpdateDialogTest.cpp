/*
 * Plays the user of the group update dialog with simulated clicks and keys and checks the list of
 * changes it returns. FboGn_EstructurarCambios shows the dialog modally, so a ModalRunnerOverride
 * must be in place before the call; its lambda runs instead of the modal loop and does the typing.
 * The last part needs no form: it checks as plain text how CortarPrefijo cuts a query where a
 * company and date clause is to follow.
 */
#include "MasterFormFixture.h"

#include "framework/dialogs/ModalForm.h"
#include "master/FiltroFechas.h"
#include "master/GnUpdate.h"
#include "platform/core/Clock.h"
#include "platform/ui/SpeedButton.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace tarvik::test {
namespace {

class GnUpdateDialogTest : public MasterFormTest {
protected:
    // Types value into VALOR of the row of field, as a user does.
    static void type(TFrmGnUpdate& dialog, const QString& field, const QString& value) {
        QTableWidget* grid = dialog.StrngGrdUpdate;
        // An exact match in any column of the grid; the first hit gives the row, and VALOR is
        // column 3 of it.
        const QList<QTableWidgetItem*> found = grid->findItems(field, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << field.toStdString();
        const QRect cell = grid->visualRect(grid->model()->index(found.front()->row(), 3));
        // Sent to the viewport, which is the widget that receives the mouse in a Qt item view. The
        // double click opens the cell's editor.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QLineEdit* editor = nullptr;
        // Editors closed earlier can still be children of the viewport, as Qt deletes them later,
        // so only a visible one counts.
        for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>()) {
            editor = open->isVisible() ? open : editor;
        }
        ASSERT_NE(editor, nullptr);
        // Selects the text already in the cell, so that typing replaces it instead of adding to
        // it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, value);
        // Left open: "Si" stores what is still in the editor.
    }
};

TEST_F(GnUpdateDialogTest, ListsOnlyTheFieldsAGroupUpdateMayChange) {
    TestMasterForm& f = start();
    QStringList names;
    for (const TArregloCampos& campo : f.Lista) {
        names.append(campo.lStNombCampo.toUpper());
    }
    // Without this an empty list would pass every check for an absent field below.
    ASSERT_FALSE(names.isEmpty());
    for (const char* hidden :
         {"COD_EMPR", "ACT_USUA", "ACT_HORA", "ACT_ESTA", "ADJ_GUID", "CAS_CONT"}) {
        EXPECT_FALSE(names.contains(QLatin1String(hidden))) << hidden;
    }
    EXPECT_TRUE(names.contains(QStringLiteral("WES_URLU")));
}

TEST_F(GnUpdateDialogTest, SearchCaptionAndTheCellsAUserMayEnter) {
    // The year in the caption comes from the clock, so it is fixed to make the expected text hold
    // in any year.
    ScopedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    TestMasterForm& f = start();
    int shownCount = 0;
    ModalRunnerOverride runner([&](TForm& form) {
        auto& dialog = static_cast<TFrmGnUpdate&>(form);
        dialog.show();
        // Counted outside the lambda to prove that it ran; otherwise its checks could be skipped
        // without a failure.
        ++shownCount;
        EXPECT_EQ(dialog.Caption(), u"Tarvik 2026 - Actualización en Grupo.");
        QTableWidget* grid = dialog.StrngGrdUpdate;
        // The name and type cells do not take the selection.
        grid->setCurrentCell(0, 3);
        const QRect name = grid->visualRect(grid->model()->index(1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, name.center());
        EXPECT_EQ(grid->currentColumn(), 3);
        EXPECT_FALSE(grid->item(1, 2)->flags() & Qt::ItemIsEditable);
        // The search finds a description whatever its letter case.
        const int target =
            grid->findItems(QStringLiteral("WES_SERV"), Qt::MatchExactly).front()->row();
        const QString description = grid->item(target, 0)->text();
        // Typed in lower case one key at a time, as the search follows the input; the row found
        // must be the one the description was read from.
        QTest::keyClicks(dialog.EdtCampos, description.toLower());
        EXPECT_EQ(grid->currentRow(), target) << description.toStdString();
        // This button leaves without accepting, hence the false result and the empty list below.
        QTest::mouseClick(dialog.SpeedButton2, Qt::LeftButton);
    });
    TFrmGnUpdate dialog(&f);
    QList<TArregloCampos> cambios;
    EXPECT_FALSE(dialog.FboGn_EstructurarCambios(f.Lista, cambios));
    EXPECT_EQ(shownCount, 1);
    EXPECT_TRUE(cambios.isEmpty());
}

TEST_F(GnUpdateDialogTest, SiRefusesNoValueAndANumberColumnWithTextThenKeepsTheValue) {
    TestMasterForm& f = start();
    // Adds a numeric column, type N, to the form's list. It goes last, which decides its place in
    // the result.
    f.Lista.append(
        {QStringLiteral("RAD_DOCU"), QStringLiteral("Radicado"), QStringLiteral("N"), QString()});
    ModalRunnerOverride runner([&](TForm& form) {
        auto& dialog = static_cast<TFrmGnUpdate&>(form);
        dialog.show();
        // First press, with nothing entered: the dialog reports an error and stays open.
        QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        // Second press: "12a" is not a number, so a warning appears, answered by the OK queued
        // below before the dialog runs.
        type(dialog, QStringLiteral("RAD_DOCU"), QStringLiteral("12a"));
        QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        // The blanks around the number are trimmed: " -4.5 " comes back as "-4.5".
        type(dialog, QStringLiteral("RAD_DOCU"), QStringLiteral(" -4.5 "));
        // Its editor is still open when the button is pressed, so this value also shows that open
        // input is stored. The comma must not split it.
        type(dialog, QStringLiteral("WES_SERV"), QStringLiteral("uno, dos"));
        QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    dialogs << DialogAnswer::press(DialogButton::OK);
    TFrmGnUpdate dialog(&f);
    QList<TArregloCampos> cambios;
    ASSERT_TRUE(dialog.FboGn_EstructurarCambios(f.Lista, cambios));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().message, u"No Existen Modificaciones Para Actualizar!!!");
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls().front().type, MessageType::Warning);
    QStringList pairs;
    for (const TArregloCampos& c : cambios) {
        pairs.append(c.lStNombCampo + u'=' + c.lStValoCampo);
    }
    // The order is that of the list and not of the typing: RAD_DOCU was entered first but stands
    // last.
    EXPECT_EQ(pairs,
              (QStringList{QStringLiteral("WES_SERV=uno, dos"), QStringLiteral("RAD_DOCU=-4.5")}));
}

// One query to cut: base is the full text, alias the table's alias or empty, and code the company
// number as it stands in base. prefix and clause are the two expected parts.
struct PrefixCase {
    const char* name;
    const char* base;
    const char* alias;
    const char* code;
    const char* prefix;
    const char* clause;
};

class CortarPrefijoTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(CortarPrefijoTest, KeepsTheCompanyQueryUpToWhereTheNewClauseGoes) {
    const PrefixCase& c = GetParam();
    const QString alias = QString::fromLatin1(c.alias);
    const PrefijoConsulta cut =
        CortarPrefijo(QString::fromLatin1(c.base), alias, QString::fromLatin1(c.code),
                      ClausulaFiltroFechas(alias, true));
    EXPECT_EQ(cut.prefijo.toStdString(), c.prefix);
    EXPECT_EQ(cut.clausula.toStdString(), c.clause);
}

// The cut falls where the company condition begins. In OwnConditionFirst, "A.TIP_DOCU = 3 AND "
// stays in the prefix and the clause carries no WHERE; in RestrictionFirst the WHERE itself is
// cut, so the clause brings its own. "=5" and "= 2" show that blanks after the equals sign do not
// matter, and the last case has a two-digit code that must be matched whole.
INSTANTIATE_TEST_SUITE_P(
    CompanyQueries, CortarPrefijoTest,
    ::testing::Values(
        PrefixCase{"NoWhere", "SELECT * FROM GN_REXAN", "", "1", "SELECT * FROM GN_REXAN",
                   "WHERE COD_EMPR = :P_COD_EMPR AND ACT_HORA >= :PDT_ACT_HORA_INIC AND "
                   "ACT_HORA < :PDT_ACT_HORA_FINA"},
        PrefixCase{"RestrictionFirst", "SELECT * FROM GN_REXAN WHERE COD_EMPR =5 AND 1=0", "", "5",
                   "SELECT * FROM GN_REXAN ",
                   "WHERE COD_EMPR = :P_COD_EMPR AND ACT_HORA >= :PDT_ACT_HORA_INIC AND "
                   "ACT_HORA < :PDT_ACT_HORA_FINA"},
        PrefixCase{"OwnConditionFirst",
                   "SELECT * FROM GN_REXAN A WHERE A.TIP_DOCU = 3 AND A.COD_EMPR = 2 AND 1=0", "A",
                   "2", "SELECT * FROM GN_REXAN A WHERE A.TIP_DOCU = 3 AND ",
                   "A.COD_EMPR = :P_COD_EMPR AND A.ACT_HORA >= :PDT_ACT_HORA_INIC AND "
                   "A.ACT_HORA < :PDT_ACT_HORA_FINA"},
        PrefixCase{"CompanyTenIsNotCompanyOne",
                   "SELECT * FROM GN_REXAN WHERE TIP_DOCU = 3 AND COD_EMPR = 10 AND 1=0", "", "10",
                   "SELECT * FROM GN_REXAN WHERE TIP_DOCU = 3 AND ",
                   "COD_EMPR = :P_COD_EMPR AND ACT_HORA >= :PDT_ACT_HORA_INIC AND "
                   "ACT_HORA < :PDT_ACT_HORA_FINA"}),
    [](const ::testing::TestParamInfo<PrefixCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace tarvik::test
