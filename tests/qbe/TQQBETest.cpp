// The query-by-example dialog driven on the offscreen platform: a runner stands in for
// the user at the modal dialog, and its messages go through the scripted service.
#include "QbeServer.h"

#include "controls/CodeLists.h"
#include "controls/TTarvikDate.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/TQQBE.h"
#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace tarvik;
using namespace tarvik::qbe::testing;

namespace {

// The dialog keeps its saved queries in Consultas/TFrmGnRexan, a folder named after this form, so
// tests that write or look for .qqb files have to spell the same name in their paths.
const QString kForm = QStringLiteral("TFrmGnRexan");

// Each entry holds the column name, the caption shown, a type letter and the starting expression.
// Tests address entries and grid rows by position (0 is NOM_FILE, 1 COD_RETO, 2 FEC_TRAN, 4
// RMT_LOGE), so a field added in the middle shifts those numbers; append new ones instead.
TArCamposList logFields() {
    return {
        {QStringLiteral("NOM_FILE"), QStringLiteral("Archivo Original"), QStringLiteral("S"), {}},
        {QStringLiteral("COD_RETO"), QStringLiteral("Codigo Retorno"), QStringLiteral("I"), {}},
        {QStringLiteral("FEC_TRAN"), QStringLiteral("Fecha Transacción"), QStringLiteral("D"), {}},
        {QStringLiteral("MEN_RETO"), QStringLiteral("Mensaje"), QStringLiteral("M"), {}},
        {QStringLiteral("RMT_LOGE"), QStringLiteral("Secuencial"), QStringLiteral("I"), {}},
    };
}

// Finds a row by the column name held in grid column 3. An unknown name records a failure and
// falls back to row 0, so the caller goes on without a bad index, and later failures in the same
// test may only be a consequence of this one.
int rowOf(TQQBE& q, const QString& campo) {
    for (int row = 0; row < q.StringGrid1->rowCount(); ++row) {
        if (q.StringGrid1->item(row, 3)->text() == campo) {
            return row;
        }
    }
    ADD_FAILURE() << "no row " << campo.toStdString();
    return 0;
}

QString expression(TQQBE& q, const QString& campo) {
    return q.StringGrid1->item(rowOf(q, campo), 1)->text();
}

// Sets the item's text directly, without opening a cell editor, so nothing is pending when a
// button is clicked afterwards.
void type(TQQBE& q, const QString& campo, const QString& text) {
    q.StringGrid1->item(rowOf(q, campo), 1)->setText(text);
}

// The members are constructed before SetUp runs, so formats already exists when the process-wide
// short date format is changed for the test.
class TQQBETest : public ::testing::Test {
protected:
    void SetUp() override { FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy"); }

    // The smallest request the dialog accepts. Flags such as clauswhere, restingir and
    // permiteFiltro stay at their defaults, and a test sets just the ones it is about.
    LlamarQBEData request() {
        LlamarQBEData d;
        d.campos = logFields();
        d.tabla = QStringLiteral("GN_REXAN");
        d.formatoFecha = QStringLiteral("dd/mm/yyyy");
        return d;
    }

    // Runs the dialog once with the user's actions.
    bool run(LlamarQBEData& d, const std::function<void(TQQBE&)>& user) {
        // The override has to be in scope while FboGn_LlamarQBE runs, because the lambda takes the
        // user's place inside that call. The dialog is new in every run, so what one run passes to
        // the next travels in d or in the saved-query files. A failed ASSERT in the user's actions
        // leaves only that lambda; the dialog call still returns.
        TQQBE::RunnerOverride runner([&](TQQBE& q) {
            ++shown;
            user(q);
        });
        TQQBE dialog(nullptr, kForm);
        return dialog.FboGn_LlamarQBE(d);
    }

    // Texts of the messages so far, in the order they were raised; a test with two runs clears the
    // script between them if it wants to count from zero.
    QStringList messages() { return dialogs.texts(); }

    test::TempProductFolder home;
    test::ScopedFormatSettings formats;
    test::ScopedDialogScript dialogs;
    // Counts how often the runner was entered. A cancelled dialog and one that never opened would
    // both give false, and this tells them apart.
    int shown = 0;
};

TEST_F(TQQBETest, ShowsOneRowPerFieldWithItsOperatorsAndPlaceholder) {
    LlamarQBEData d = request();
    // A starting expression goes into the cell as it is, while the date row, which has none, shows
    // the date format as its placeholder.
    d.campos[1].lStValoCampo = QStringLiteral("= 7");
    ASSERT_FALSE(run(d, [](TQQBE& q) {
        EXPECT_EQ(q.Caption(), QStringLiteral("TARVIK QBE - Query by Example Ver 20.0.7.3"));
        ASSERT_EQ(q.StringGrid1->rowCount(), 5);
        EXPECT_EQ(q.StringGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("EXPRESION QBE"));
        EXPECT_EQ(q.StringGrid1->item(2, 0)->text(), QStringLiteral("Fecha Transacción"));
        EXPECT_EQ(q.StringGrid1->item(2, 2)->text(), QStringLiteral("D"));
        EXPECT_EQ(expression(q, QStringLiteral("FEC_TRAN")), QStringLiteral("dd/mm/yyyy"));
        EXPECT_EQ(expression(q, QStringLiteral("COD_RETO")), QStringLiteral("= 7"));
        // Column 3 identifies the row, so the user must not be able to change it; column 1 is
        // where conditions are typed.
        EXPECT_FALSE(q.StringGrid1->item(0, 3)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(q.StringGrid1->item(0, 1)->flags() & Qt::ItemIsEditable);
        ASSERT_EQ(q.QsCmbCodigo1->count(), 14);
        // Descriptions and codes are parallel lists: position 9 reads as the between description
        // in the combo and yields the between template for the cell.
        EXPECT_TRUE(q.QsCmbCodigo1->itemText(9).startsWith(QStringLiteral("x between a and b")));
        EXPECT_EQ(q.QsCmbCodigo1->Codigos()[9], QStringLiteral("between    and"));
        EXPECT_EQ(q.PppMnExpresiones->Items()->Count(), 15);
        EXPECT_EQ(q.FormatoFecha1->Count(), 8);
        // The filter page stays hidden because the request leaves permiteFiltro unset.
        EXPECT_FALSE(q.PageControl1->isTabVisible(1));
        q.SpdBttnCancelar->Click();
    }));
    EXPECT_EQ(shown, 1);
}

TEST_F(TQQBETest, AcceptedRowsBecomeTheWhereTextWithTheirValuesBound) {
    LlamarQBEData d = request();
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        // The text pattern is sent as a bound value, while the number typed for RMT_LOGE is
        // written into the statement as =5. That is why two conditions produce a single parameter.
        type(q, QStringLiteral("NOM_FILE"), QStringLiteral("JUAN%"));
        type(q, QStringLiteral("RMT_LOGE"), QStringLiteral("5"));
        q.SpdBttnAceptar->Click();
    }));
    // The text starts with a blank and its own where, so a caller can append it directly to a
    // SELECT without a condition.
    EXPECT_EQ(d.sql,
              QStringLiteral(" where  (UPPER(NOM_FILE) like UPPER(:QBE1)) and (RMT_LOGE=5)"));
    ASSERT_EQ(d.params.size(), 1);
    EXPECT_EQ(d.params[0].value, QVariant(QStringLiteral("JUAN%")));
    EXPECT_EQ(d.campos[0].lStValoCampo, QStringLiteral("JUAN%"));
    EXPECT_EQ(d.campos[2].lStValoCampo, QString()); // the placeholder is not kept
    EXPECT_TRUE(messages().isEmpty());

    // With clauswhere at 0 the text continues a where the caller already has, so it starts with
    // and. The same d is passed again: the accepted JUAN% comes back in its cell, and sql is built
    // afresh rather than extended.
    d.clauswhere = 0;
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        EXPECT_EQ(expression(q, QStringLiteral("NOM_FILE")), QStringLiteral("JUAN%"));
        q.SpdBttnAceptar->Click();
    }));
    EXPECT_TRUE(d.sql.startsWith(QStringLiteral(" and (UPPER(NOM_FILE)")));
}

TEST_F(TQQBETest, NothingTypedIsAskedAboutOrRefusedWhenRestricted) {
    LlamarQBEData d = request();
    // Answers are used in the order queued: the first click on Aceptar gets No, the second gets
    // Yes.
    dialogs << DialogAnswer::press(DialogButton::No) << DialogAnswer::press(DialogButton::Yes);
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        q.SpdBttnAceptar->Click();
        EXPECT_EQ(q.ModalResult(), TQQBE::TModalResult::mrNone); // "No" keeps it open
        q.SpdBttnAceptar->Click();
    }));
    // Accepting without conditions leaves the text empty, with no dangling where.
    EXPECT_EQ(d.sql, QString());
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Consulta Todos los Registros ?"),
                                       QStringLiteral("Consulta Todos los Registros ?")}));
    EXPECT_EQ(dialogs->calls()[0].type, MessageType::Confirmation);
    EXPECT_EQ(dialogs->calls()[0].caption, QString());

    // Forgets the first run's messages, so that the texts and calls()[0] below belong to the
    // restricted run.
    dialogs->clear();
    d.restingir = true;
    dialogs << DialogAnswer::press(DialogButton::OK);
    // With restingir set there is no question to say yes to: the warning appears, no result is
    // set, and the call returns false once the runner ends.
    EXPECT_FALSE(run(d, [](TQQBE& q) { q.SpdBttnAceptar->Click(); }));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Query Restringido a Filtrar Siempre")});
    EXPECT_EQ(dialogs->calls()[0].type, MessageType::Warning);
    EXPECT_EQ(dialogs->unexpectedCount(), 0);
}

TEST_F(TQQBETest, RowsThatCannotBeAppliedKeepTheDialogOpenAndAreNamed) {
    LlamarQBEData d = request();
    // One answer is enough for two bad rows, because both are named in a single message.
    dialogs << DialogAnswer::press(DialogButton::OK);
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        // A placeholder with only its day and year filled in is neither the untouched placeholder
        // nor a date, so it must be refused instead of being skipped as empty.
        type(q, QStringLiteral("FEC_TRAN"), QStringLiteral("15/mm/2020"));
        type(q, QStringLiteral("COD_RETO"), QStringLiteral("= 1; DROP TABLE GN_REXAN"));
        q.SpdBttnAceptar->Click();
        EXPECT_EQ(q.ModalResult(), TQQBE::TModalResult::mrNone);
        // The refusal left the dialog open, so the same two cells are corrected and accepted in
        // the same run.
        type(q, QStringLiteral("FEC_TRAN"), QStringLiteral("15/03/2020"));
        type(q, QStringLiteral("COD_RETO"), QStringLiteral("between 1 and 500"));
        q.SpdBttnAceptar->Click();
    }));
    ASSERT_EQ(messages().size(), 1);
    const QString message = messages()[0];
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("No se puede realizar la consulta; revise estas condiciones:\n")));
    // Rows are named by the caption the user sees, not by the column name.
    EXPECT_TRUE(message.contains(QStringLiteral("Campo «Fecha Transacción»")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Campo «Codigo Retorno»")))
        << message.toStdString();
    // The text from the refused attempt must not survive in the statement built after the
    // correction.
    EXPECT_FALSE(d.sql.contains(QStringLiteral("DROP")));
    EXPECT_TRUE(d.sql.contains(QStringLiteral("FEC_TRAN"))) << d.sql.toStdString();
}

TEST_F(TQQBETest, OperatorsTemplatesAndDatesGoIntoTheSelectedCell) {
    test::ScopedClock clock(QDateTime(QDate(2021, 6, 9), QTime(10, 0)));
    // Each time the date picker opens, this stands in for the user and chooses 15 March 2020, so
    // the cells below differ only by the dialog's format and by what they held before.
    TTarvikDate::RunnerOverride picker([](TTarvikDate& form) {
        form.MnthClndrTarvik()->setSelectedDate(QDate(2020, 3, 15));
        form.BtnAceptar()->click();
    });
    LlamarQBEData d = request();
    ASSERT_FALSE(run(d, [](TQQBE& q) {
        const int reto = rowOf(q, QStringLiteral("COD_RETO"));
        // Templates go to the current cell, so it has to be selected before the combo or the menu
        // is used.
        q.StringGrid1->setCurrentCell(reto, 1);
        q.QsCmbCodigo1->setItemIndex(9);
        // The handler is called by hand, since setting the index here stands for the user's choice
        // in the list.
        q.QsCmbCodigo1->OnChange(q.QsCmbCodigo1);
        EXPECT_EQ(expression(q, QStringLiteral("COD_RETO")), QStringLiteral("between    and"));
        // The menu item adds to the text already there: "between    and" followed by " or " gives
        // "between    and or ".
        q.findChild<TMenuItem*>(QStringLiteral("PruebaToken12"))->Click();
        EXPECT_EQ(expression(q, QStringLiteral("COD_RETO")), QStringLiteral("between    and or "));
        // A double click on the expression cell adds the row's own column name at the end, which
        // is what a second comparison after or needs.
        q.expressionDoubleClick(q.StringGrid1, reto, 1);
        EXPECT_EQ(expression(q, QStringLiteral("COD_RETO")),
                  QStringLiteral("between    and or COD_RETO"));

        // The date picker writes in the dialog's format; a submenu format changes it.
        const int fecha = rowOf(q, QStringLiteral("FEC_TRAN"));
        // Column 2 shows the type, and a double click on it in a date row opens the picker. The
        // placeholder is replaced by the date, not extended.
        q.expressionDoubleClick(q.StringGrid1, fecha, 2);
        EXPECT_EQ(expression(q, QStringLiteral("FEC_TRAN")), QStringLiteral("15/03/2020"));
        q.findChild<TMenuItem*>(QStringLiteral("Formato4"))->Click();
        EXPECT_EQ(q.FormatoFechaQBE(), QStringLiteral("yyyy-mm-dd"));
        // When the cell already holds an operator, the picked date is added behind it in quotes,
        // giving >= '2020-03-15' instead of the bare date seen above.
        type(q, QStringLiteral("FEC_TRAN"), QStringLiteral(">="));
        q.expressionDoubleClick(q.StringGrid1, fecha, 2);
        EXPECT_EQ(expression(q, QStringLiteral("FEC_TRAN")), QStringLiteral(">= '2020-03-15'"));

        q.Edit1->setText(QStringLiteral("secu"));
        // The search looks at captions without regard to case: "secu" matches "Secuencial" and
        // moves the selection to the RMT_LOGE row.
        q.Edit1Change(QStringLiteral("secu"));
        EXPECT_EQ(q.StringGrid1->currentRow(), rowOf(q, QStringLiteral("RMT_LOGE")));
        q.SpdBttnCancelar->Click();
    }));
    // The format picked in the submenu belonged to the dialog alone; the process setting still has
    // the format of the request.
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

TEST_F(TQQBETest, TheDialogsFormatBecomesTheProcessFormat) {
    // Differs from the request's format only in the case of the month letters, which is enough to
    // show that opening the dialog overwrites the process setting. Cancelling does not put the old
    // one back.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    LlamarQBEData d = request();
    ASSERT_FALSE(run(d, [](TQQBE& q) { q.SpdBttnCancelar->Click(); }));
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_FALSE(FormatSettings().UpdateFormatSettings);
}

TEST_F(TQQBETest, OrderingListAddsMovesRewritesAndDeletes) {
    LlamarQBEData d = request();
    // One name carries a table prefix and the other does not; the final text has to show E. in
    // front of both.
    d.campos[0].lStNombCampo = QStringLiteral("E.NOM_EMPL");
    d.campos[1].lStNombCampo = QStringLiteral("COD_EMPL");
    d.tabla = QStringLiteral("E");
    dialogs << DialogAnswer::press(DialogButton::Yes);
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        q.StringGrid1->setCurrentCell(1, 1);
        q.RdDesc->setChecked(true);
        // The entry takes the direction marked at the moment of the click, here DESC for COD_EMPL.
        q.SpdBtnCriterio->Click();
        q.SpdBtnCriterio->Click(); // already listed
        q.StringGrid1->setCurrentCell(0, 1);
        q.RdAsc->setChecked(true);
        q.SpdBtnCriterio->Click();
        q.StringGrid1->setCurrentCell(4, 1);
        q.SpdBtnCriterio->Click();
        // Four clicks gave three entries because the repeated COD_EMPL was not added. The list now
        // reads COD_EMPL, NOM_EMPL, RMT_LOGE.
        ASSERT_EQ(q.ListBoxO->count(), 3);
        q.ListBoxO->setCurrentRow(1);
        q.SpbArriba->Click();
        // The first click moved NOM_EMPL from position 1 to 0 and the selection went with it, so
        // this one finds nothing above and changes nothing. Had the selection stayed at 1, it
        // would have swapped the two back.
        q.SpbArriba->Click(); // at the top already
        // Position 2 is still RMT_LOGE, which the swap did not touch; deleting it leaves NOM_EMPL
        // and COD_EMPL.
        q.ListBoxO->setCurrentRow(2);
        q.SpdBttnBorrado->Click();
        q.ListBoxO->setCurrentRow(1);
        // In Qt, click() emits clicked as a user's press does, which the setChecked() calls above
        // do not.
        q.RdDesc->click();
        EXPECT_EQ(q.ListBoxO->item(1)->text(), QStringLiteral("COD_EMPL - DESC"));
        q.SpdBttnAceptar->Click();
    }));
    // Entries are listed as "name - direction" but written as "name direction", joined by commas
    // in list order.
    EXPECT_EQ(d.sql, QStringLiteral(" order by E.NOM_EMPL ASC,E.COD_EMPL DESC"));
}

TEST_F(TQQBETest, LimpiarEmptiesEveryExpressionAndFilter) {
    LlamarQBEData d = request();
    d.campos.append({QStringLiteral("COD_EMPL"), QStringLiteral("Empleado"), QStringLiteral("I"),
                     QStringLiteral("= 3")});
    // The request opens with both pages filled in, so that Limpiar has an expression, a filter box
    // with a value and two indicators to empty.
    d.permiteFiltro = true;
    d.filtroEmple = true;
    d.emple[0] = QStringLiteral("ANA%");
    d.indicador = QStringLiteral("AJ");
    dialogs << DialogAnswer::press(DialogButton::No);
    ASSERT_FALSE(run(d, [](TQQBE& q) {
        EXPECT_TRUE(q.PageControl1->isTabVisible(1));
        // The letters in indicador stand for boxes: A ticks box 0 and J ticks box 3.
        EXPECT_TRUE(q.CBIndActi[0]->isChecked());
        EXPECT_TRUE(q.CBIndActi[3]->isChecked());
        EXPECT_EQ(q.SGAdicEmple->item(0, 1)->text(), QStringLiteral("ANA%"));
        EXPECT_TRUE(q.SGAdicEmple->isEnabled());
        q.SpdBttnLimpiar->Click();
        EXPECT_EQ(expression(q, QStringLiteral("COD_EMPL")), QString());
        // The date row goes back to its placeholder rather than to an empty cell, and the dialog
        // still counts that as nothing typed.
        EXPECT_EQ(expression(q, QStringLiteral("FEC_TRAN")), QStringLiteral("dd/mm/yyyy"));
        EXPECT_FALSE(q.CBIndActi[0]->isChecked());
        EXPECT_FALSE(q.CBAdicEmple->isChecked());
        // The grid follows its box: when the tick goes, it is disabled and its values are emptied
        // too.
        EXPECT_FALSE(q.SGAdicEmple->isEnabled());
        EXPECT_EQ(q.SGAdicEmple->item(0, 1)->text(), QString());
        q.SpdBttnAceptar->Click(); // nothing typed: the question, answered No
        q.SpdBttnCancelar->Click();
    }));
}

TEST_F(TQQBETest, SecondPageHandsBackFiltersIndicatorsAndRefusesBadValues) {
    LlamarQBEData d = request();
    d.campos.append(
        {QStringLiteral("COD_EMPL"), QStringLiteral("Empleado"), QStringLiteral("I"), QString()});
    d.permiteFiltro = true;
    d.boBiEmple = true;
    // One answer for one refusal; the second click on SpeedButton1 must raise no message at all.
    dialogs << DialogAnswer::press(DialogButton::OK);
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        EXPECT_FALSE(q.PCFiltros->isTabVisible(1)); // the main query names BI_EMPLE
        EXPECT_FALSE(q.SGAdicContr->isEnabled());
        q.CBAdicContr->setChecked(true);
        EXPECT_TRUE(q.SGAdicContr->isEnabled());
        EXPECT_EQ(q.SGAdicContr->item(1, 0)->text(), QStringLiteral("Centro de Costo"));
        // Starts like a value but goes on with more text, so it is refused by the name of its
        // filter row instead of being handed back.
        q.SGAdicContr->item(1, 1)->setText(QStringLiteral("12A'); DELETE FROM NM_CONTR"));
        // Box 4 is ticked before box 1, yet the result is IB: the letters follow the order of the
        // boxes, not of the clicks.
        q.CBIndActi[4]->setChecked(true);
        q.CBIndActi[1]->setChecked(true);
        q.SpeedButton1->Click();
        EXPECT_EQ(q.ModalResult(), TQQBE::TModalResult::mrNone);
        q.SGAdicContr->item(1, 1)->setText(QStringLiteral("> 100"));
        q.SpeedButton1->Click(); // a filter is chosen: no question about every row
    }));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("Filtro «Centro de Costo»")))
        << messages()[0].toStdString();
    // Filters come back in their own flags and value arrays, not in sql, which stays empty because
    // the first page has no condition.
    EXPECT_TRUE(d.filtroContr);
    EXPECT_FALSE(d.filtroEmple);
    EXPECT_EQ(d.contr[1], QStringLiteral("> 100"));
    EXPECT_EQ(d.indicador, QStringLiteral("IB"));
    EXPECT_EQ(d.sql, QString());

    // Unticking empties the grid; a ticked box with every value empty is no filter.
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        // The value accepted in the first run was kept in d, so the grid opens with it.
        EXPECT_EQ(q.SGAdicContr->item(1, 1)->text(), QStringLiteral("> 100"));
        q.CBAdicContr->setChecked(false);
        EXPECT_EQ(q.SGAdicContr->item(1, 1)->text(), QString());
        // Ticking the box again does not bring the old value back, so the dialog is accepted with
        // a ticked box over an empty grid, and filtroContr comes out false.
        q.CBAdicContr->setChecked(true);
        q.SpeedButton1->Click();
    }));
    EXPECT_FALSE(d.filtroContr);
    // The indicators were loaded from d and accepted untouched, so they survive a run that changed
    // only the filter.
    EXPECT_EQ(d.indicador, QStringLiteral("IB"));
}

TEST_F(TQQBETest, SavedQueriesAreListedLoadedRenamedAndDeleted) {
    LlamarQBEData d = request();
    dialogs << DialogAnswer::press(DialogButton::OK);
    ASSERT_FALSE(run(d, [&](TQQBE& q) {
        EXPECT_EQ(q.LstVwConsulta->count(), 0);
        // The first saved query has a condition on NOM_FILE and one ordering entry; the second has
        // a condition on COD_RETO and no ordering. They share nothing, so anything left over from
        // one shows up when the other is loaded.
        type(q, QStringLiteral("NOM_FILE"), QStringLiteral("carta%"));
        q.StringGrid1->setCurrentCell(4, 1);
        q.SpdBtnCriterio->Click();
        q.SpdBttnNueva->Click();
        type(q, QStringLiteral("NOM_FILE"), QString());
        type(q, QStringLiteral("COD_RETO"), QStringLiteral("= 0"));
        q.ListBoxO->clear();
        q.SpdBttnNueva->Click();
        ASSERT_EQ(q.LstVwConsulta->count(), 2);
        // A new query is named by the number already listed plus one, in three digits: with one in
        // the list the next is SQL002.
        EXPECT_EQ(q.LstVwConsulta->item(1)->text(), QStringLiteral("SQL002"));

        q.SpdBttnAnterior->Click(); // nothing selected: the first is loaded
        EXPECT_EQ(expression(q, QStringLiteral("NOM_FILE")), QStringLiteral("carta%"));
        // Loading replaces the whole grid: the "= 0" still in COD_RETO from before is emptied
        // because this query has no such condition.
        EXPECT_EQ(expression(q, QStringLiteral("COD_RETO")), QString());
        EXPECT_EQ(q.ListBoxO->count(), 1);
        q.SpdBttnAnterior->Click(); // first: nothing happens
        EXPECT_EQ(q.LstVwConsulta->currentRow(), 0);
        q.SpdBttnSiguiente->Click();
        EXPECT_EQ(expression(q, QStringLiteral("COD_RETO")), QStringLiteral("= 0"));
        // The ordering list is replaced in the same way, so a query without ordering empties it.
        EXPECT_EQ(q.ListBoxO->count(), 0);

        // Rename in place: a taken name is refused and the file keeps its name.
        q.findChild<TMenuItem*>(QStringLiteral("Renombrar1"))->Click();
        // The call stands for the end of editing in the list. Siguiente left item 1 current, so
        // SQL002 would take the name of item 0, and both its text and its file have to stay as
        // they were.
        EXPECT_THROW(q.LstVwConsultaEdited(QStringLiteral("SQL001")), Exception);
        EXPECT_EQ(q.LstVwConsulta->item(1)->text(), QStringLiteral("SQL002"));
        q.findChild<TMenuItem*>(QStringLiteral("Renombrar1"))->Click();
        // Taken as a path, this name would put the file one level up, in Consultas itself; the
        // check on fuera.qqb after the run looks exactly there.
        EXPECT_THROW(q.LstVwConsultaEdited(QStringLiteral("../fuera")), Exception);
        q.findChild<TMenuItem*>(QStringLiteral("Renombrar1"))->Click();
        // Blanks around the new name are dropped before it is used.
        q.LstVwConsultaEdited(QStringLiteral(" Errores "));
        EXPECT_EQ(q.LstVwConsulta->item(1)->text(), QStringLiteral("Errores"));

        q.LstVwConsulta->setCurrentRow(0);
        q.findChild<TMenuItem*>(QStringLiteral("Borrar1"))->Click();
        ASSERT_EQ(q.LstVwConsulta->count(), 1);
        // The next new query is named by the count again.
        q.SpdBttnNueva->Click();
        // One query is left after the deletion, so the count gives SQL002 again. The name is free
        // because the file that had it is now Errores.
        EXPECT_EQ(q.LstVwConsulta->item(1)->text(), QStringLiteral("SQL002"));
        q.SpdBttnCancelar->Click();
    }));
    const QString folder = home.path() + QStringLiteral("/Consultas/TFrmGnRexan/");
    // The dialog was cancelled, yet the files have changed: saving, renaming and deleting take
    // effect at once and do not wait for Aceptar.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("Errores.qqb")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("SQL001.qqb")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("SQL002.qqb")));
    EXPECT_FALSE(QFile::exists(home.path() + QStringLiteral("/Consultas/fuera.qqb")));

    // The next dialog lists the files without regard to case.
    ASSERT_FALSE(run(d, [](TQQBE& q) {
        ASSERT_EQ(q.LstVwConsulta->count(), 2);
        EXPECT_EQ(q.LstVwConsulta->item(0)->text(), QStringLiteral("Errores"));
        EXPECT_EQ(q.LstVwConsulta->item(1)->text(), QStringLiteral("SQL002"));
        q.SpdBttnCancelar->Click();
    }));
}

// What the dialog builds runs on each engine, saved-query files written by hand
// included: their text reaches the statement only as values.
class TQQBEOnServer : public EngineTest {
protected:
    test::TempProductFolder home;
    test::ScopedFormatSettings formats;
    test::ScopedDialogScript dialogs;
};

TEST_P(TQQBEOnServer, LoadedQueryFromAHandWrittenFileRunsAsValues) {
    // A line is split at its first equals sign, so "COD_RETO=>= 0" gives the value ">= 0". The
    // NOM_FILE text contains a quote and SQL words and must end up whole in one parameter; the
    // second ordering entry has more than a column name and a direction.
    home.writeFile(QStringLiteral("Consultas/TFrmGnRexan/Ataque.qqb"),
                   "[SQL]\nNOM_FILE=x') OR 1=1 --\nCOD_RETO=>= 0\nFEC_TRAN=dd/mm/yyyy\n"
                   "[ORDER]\n0=RMT_LOGE - DESC\n1=RMT_LOGE; DROP TABLE GN_REXAN - ASC\n");
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    LlamarQBEData d;
    d.campos = logFields();
    d.formatoFecha = QStringLiteral("dd/mm/yyyy");
    // For the message about the second ordering entry; accepting again after its removal raises
    // none.
    dialogs << DialogAnswer::press(DialogButton::OK);
    TQQBE::RunnerOverride runner([](TQQBE& q) {
        q.LstVwConsulta->setCurrentRow(0);
        q.LstVwConsultaClick();
        q.SpdBttnAceptar->Click(); // the foreign ordering entry is named
        EXPECT_EQ(q.ModalResult(), TQQBE::TModalResult::mrNone);
        // takeItem() gives the item to the caller, who has to delete it.
        delete q.ListBoxO->takeItem(1);
        q.SpdBttnAceptar->Click();
    });
    TQQBE dialog(nullptr, kForm);
    ASSERT_TRUE(dialog.FboGn_LlamarQBE(d));
    // FEC_TRAN held the placeholder and so adds no condition. None of the text typed for NOM_FILE
    // appears here, just the parameter :QBE1 in its place.
    EXPECT_EQ(d.sql, QStringLiteral(" where  (UPPER(NOM_FILE) like UPPER(:QBE1)) and "
                                    "(COD_RETO >= 0) order by RMT_LOGE DESC"));
    const DataPacket rows =
        db().fetch(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN") + d.sql, d.params);
    // The whole text is compared as a file name, which no row has. Had its OR 1=1 been read as
    // SQL, rows would have come back.
    EXPECT_EQ(rows.rows.rowCount(), 0);
    EXPECT_EQ(db().rexanCount(), QbeServer::kRexanRows);

    // d still carries the values accepted above; with this one emptied, COD_RETO >= 0 is the only
    // condition of the second run.
    d.campos[0].lStValoCampo.clear();
    // Created while the first override is still in scope, this one takes over for the second
    // dialog; the two end in reverse order of creation.
    TQQBE::RunnerOverride again([](TQQBE& q) { q.SpdBttnAceptar->Click(); });
    TQQBE second(nullptr, kForm);
    ASSERT_TRUE(second.FboGn_LlamarQBE(d));
    const DataPacket all =
        db().fetch(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN") + d.sql, d.params);
    // The ordering list starts empty in each dialog.
    EXPECT_FALSE(d.sql.contains(QStringLiteral("order by")));
    const DataPacket expected =
        db().fetch(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_RETO >= 0"));
    // Neither statement orders its rows, so each engine may return them in its own order; sorting
    // the ids makes the two lists comparable.
    const auto ids = [](const DataPacket& packet) {
        QList<int> list;
        for (qsizetype i = 0; i < packet.rows.rowCount(); ++i) {
            list.append(packet.rows.value(i, 0).toInt());
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    // Without this, two empty results would count as equal and the comparison would prove nothing.
    EXPECT_FALSE(ids(expected).isEmpty());
    EXPECT_EQ(ids(all), ids(expected));
}

INSTANTIATE_TEST_SUITE_P(Engines, TQQBEOnServer,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace

// Translation lengthens captions after the dialog is built: each button and label gets
// the room its text asks for, inside the dialog, on both pages.
TEST_F(TQQBETest, LongerCaptionsGrowTheDialogInsteadOfBeingCut) {
    TQQBE dialog(nullptr, kForm);
    const QString longer = QStringLiteral(" (texto traducido bastante más largo)");
    // The captions change after the constructor has laid the dialog out, so sizes computed only
    // once would be too small here.
    for (auto* b : dialog.findChildren<TSpeedButton*>()) {
        b->setCaption(b->Caption() + longer);
    }
    dialog.show();
    for (int page = 0; page < dialog.PageControl1->count(); ++page) {
        dialog.PageControl1->setCurrentIndex(page);
        // Qt posts a LayoutRequest when size hints change. Sending the pending ones now brings the
        // geometry up to date without running the event loop; measured earlier, the buttons could
        // still have their old sizes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* shown = dialog.PageControl1->widget(page);
        for (auto* b : shown->findChildren<TSpeedButton*>()) {
            // A hidden button takes no room in the layout, so its size says nothing.
            if (!b->isVisible()) {
                continue;
            }
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_GE(b->width(), b->sizeHint().width());
            // A button's position is relative to its parent, so it is mapped to the dialog before
            // being compared with the dialog's own rectangle.
            const QRect inDialog(b->mapTo(&dialog, QPoint(0, 0)), b->size());
            EXPECT_TRUE(dialog.rect().contains(inDialog));
        }
    }
    // The dialog may grow for longer texts but must not fall below 636 by 366.
    EXPECT_GE(dialog.width(), 636);
    EXPECT_GE(dialog.height(), 366);
}
