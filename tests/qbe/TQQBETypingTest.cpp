// The query-by-example dialog worked as a user works it: keys typed into the cell
// editors, clicks on the buttons and in the menus, the date picker opened from the
// grid. Each statement the dialog builds runs on every engine.
#include "QbeInput.h"
#include "QbeServer.h"

#include "controls/TTarvikDate.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/AsignarSQL.h"
#include "qbe/TQQBE.h"
#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::qbe::testing;

namespace {

const QString kForm = QStringLiteral("TFrmGnRexan");
// Without a trailing blank, because the text the dialog builds starts with one.
const QString kSelect = QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN");

// Four columns, so the positions are NOM_FILE 0, COD_RETO 1, FEC_TRAN 2 and RMT_LOGE 3; tests that
// write to d.campos by number rely on this order.
TArCamposList logFields() {
    return {
        {QStringLiteral("NOM_FILE"), QStringLiteral("Archivo Original"), QStringLiteral("S"), {}},
        {QStringLiteral("COD_RETO"), QStringLiteral("Codigo Retorno"), QStringLiteral("I"), {}},
        {QStringLiteral("FEC_TRAN"), QStringLiteral("Fecha Transacción"), QStringLiteral("D"), {}},
        {QStringLiteral("RMT_LOGE"), QStringLiteral("Secuencial"), QStringLiteral("I"), {}},
    };
}

// Gives the position in d.campos, whereas rowOf gives the row in the open grid. An unknown name
// records a failure and yields 0, so the caller never indexes out of range.
int fieldIndex(const char* campo) {
    const TArCamposList fields = logFields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].lStNombCampo == QLatin1String(campo)) {
            return i;
        }
    }
    ADD_FAILURE() << "no field " << campo;
    return 0;
}

int rowOf(TQQBE& q, const QString& campo) {
    for (int row = 0; row < q.StringGrid1->rowCount(); ++row) {
        if (q.StringGrid1->item(row, 3)->text() == campo) {
            return row;
        }
    }
    ADD_FAILURE() << "no row " << campo.toStdString();
    return 0;
}

// Reads the grid's item, not the editor over it. What is being typed appears here only once the
// editor has handed it over, which is how the tests see that it was committed.
QString cellText(TQQBE& q, const QString& campo) {
    return q.StringGrid1->item(rowOf(q, campo), 1)->text();
}

class TypingTest : public ::testing::Test {
protected:
    // Runs once after the last test of a suite, not after each test, so the tests of a suite can
    // share the running servers.
    static void TearDownTestSuite() { releaseSharedServers(); }
    void SetUp() override { FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy"); }

    LlamarQBEData request(const QString& formato = QStringLiteral("dd/mm/yyyy")) {
        LlamarQBEData d;
        d.campos = logFields();
        d.tabla = QStringLiteral("GN_REXAN");
        d.formatoFecha = formato;
        return d;
    }

    // Runs the dialog shown, with the user's actions.
    bool run(LlamarQBEData& d, const std::function<void(TQQBE&)>& user) {
        // The dialog is really shown, because keys, clicks and item positions need visible,
        // laid-out widgets. hide() still runs when a failed ASSERT ends the user's actions early,
        // since that leaves only the inner lambda.
        TQQBE::RunnerOverride runner([&](TQQBE& q) {
            q.show();
            user(q);
            q.hide();
        });
        TQQBE dialog(nullptr, kForm);
        return dialog.FboGn_LlamarQBE(d);
    }

    QStringList messages() { return dialogs.texts(); }

    test::TempProductFolder home;
    test::ScopedFormatSettings formats;
    test::ScopedDialogScript dialogs;
};

// What is still in the cell editor when the user accepts is what is checked and built.
struct PendingCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* campo;
    const char* before;       // the cell's text when the dialog opens
    const char* typed;        // typed over it, the editor left open
    bool enter;               // accepted with Enter in the editor, else with a click on Aceptar
    const char* sql;          // accepted with this text; nullptr: refused, the dialog stays open
    const char* refused = ""; // what the refusal names
};

// googletest finds this by the argument's type, so it has to stay in the same namespace as the
// struct; without it a failure would print the raw bytes of the case.
void PrintTo(const PendingCase& c, std::ostream* os) {
    *os << c.name;
}

class PendingEditorTest : public TypingTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingEditorTest, IsCommittedBeforeTheChecks) {
    const PendingCase& c = GetParam();
    LlamarQBEData d = request();
    d.campos[fieldIndex(c.campo)].lStValoCampo = QString::fromUtf8(c.before);
    // Only a refused case raises a message. An accepted one gets no answer queued and is checked
    // below to have asked nothing.
    if (c.sql == nullptr) {
        dialogs << DialogAnswer::press(DialogButton::OK);
    }
    bool stayedOpen = false;
    const bool accepted = run(d, [&](TQQBE& q) {
        // The editor is left open on purpose: at this point the grid's item still has the old
        // text, and the test is about who commits the new one.
        QLineEdit* editor = typeInCell(q.StringGrid1, rowOf(q, QString::fromLatin1(c.campo)),
                                       QString::fromUtf8(c.typed));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.typed));
        if (c.enter) {
            pressKey(editor, Qt::Key_Return, QStringLiteral("\r"));
        } else {
            click(q.SpdBttnAceptar);
        }
        // Read here because the dialog exists only inside run.
        stayedOpen = q.ModalResult() == TQQBE::TModalResult::mrNone;
        if (stayedOpen) {
            // The refusal must not cost the user the text: the cell now holds what was typed,
            // ready to be corrected.
            EXPECT_EQ(cellText(q, QString::fromLatin1(c.campo)), QString::fromUtf8(c.typed));
            click(q.SpdBttnCancelar);
        }
    });
    if (c.sql == nullptr) {
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages().size(), 1) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(messages()[0].contains(QString::fromUtf8(c.refused)))
            << messages()[0].toStdString();
        return;
    }
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(d.sql, QString::fromUtf8(c.sql));
    // The value handed back is the typed one. If the pending text were missed, "= 7" would come
    // back in the number case.
    EXPECT_EQ(d.campos[fieldIndex(c.campo)].lStValoCampo, QString::fromUtf8(c.typed));
    // Running the statement shows that each engine accepts its syntax, and the typed conditions
    // are chosen so that rows match.
    for (const QList<QVariant>& rows : runOnEveryEngine(kSelect + d.sql, d.params)) {
        EXPECT_FALSE(rows.isEmpty());
    }
}

// In the first case a lost editor text would leave nothing typed, and the dialog would ask about
// querying every row. In "= 8 or 1=1" the first comparison is fine, so the refusal must name the
// part «1», which is not the column.
const PendingCase kPending[] = {
    {"PatternAcceptedWithoutAskingForEveryRow", "NOM_FILE", "", "%a%", false,
     " where  (UPPER(NOM_FILE) like UPPER(:QBE1))"},
    {"NumberTypedOverAnotherReplacesIt", "COD_RETO", "= 7", ">= 0", false,
     " where  (COD_RETO >= 0)"},
    {"EnterInTheEditorAcceptsWhatItHolds", "RMT_LOGE", "", "<= 30", true,
     " where  (RMT_LOGE <= 30)"},
    {"WiderConditionTypedOverIsRefusedByItsPart", "COD_RETO", "= 7", "= 8 or 1=1", false, nullptr,
     "«1»"},
    {"HalfTypedDateIsRefused", "FEC_TRAN", "", "15/mm/2020", false, nullptr,
     "Campo «Fecha Transacción»"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PendingEditorTest, ::testing::ValuesIn(kPending),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TypingTest, NuevaConsultaSavesWhatTheEditorHolds) {
    LlamarQBEData d = request();
    d.campos[1].lStValoCampo = QStringLiteral("= 7");
    EXPECT_FALSE(run(d, [](TQQBE& q) {
        // The editor still holds "= 8" when Nueva Consulta is clicked; a save that read only the
        // items would write "= 7".
        typeInCell(q.StringGrid1, rowOf(q, QStringLiteral("COD_RETO")), QStringLiteral("= 8"));
        click(q.SpdBttnNueva);
        click(q.SpdBttnCancelar);
    }));
    QFile file(home.path() + QStringLiteral("/Consultas/TFrmGnRexan/SQL001.qqb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The date row's placeholder is written as the cell shows it.
    EXPECT_EQ(file.readAll(), QByteArray("[SQL]\nCOD_RETO== 8\nFEC_TRAN=dd/mm/yyyy\n"));
}

TEST_F(TypingTest, CellEditorOffersTheOperatorMenu) {
    LlamarQBEData d = request();
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        QLineEdit* editor =
            typeInCell(q.StringGrid1, rowOf(q, QStringLiteral("COD_RETO")), QStringLiteral("= 1"));
        ASSERT_NE(editor, nullptr);
        // Sent to the editor itself, as a right click inside it would be, because an open editor
        // receives the event instead of the grid.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, editor->rect().center(),
                                    editor->mapToGlobal(editor->rect().center()));
        QApplication::sendEvent(editor, &menuEvent);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* orItem = nullptr;
        for (QAction* action : menu->actions()) {
            // The entry is looked up by its visible text, so the test does not depend on its
            // position in the menu.
            if (action->text().startsWith(QStringLiteral("x = y or x = z"))) {
                orItem = action;
            }
        }
        ASSERT_NE(orItem, nullptr);
        EXPECT_EQ(menu->actions().size(), 15);
        // The menu is clicked where the entry is drawn, as a user would, instead of triggering the
        // action in code.
        click(menu, menu->actionGeometry(orItem).center());
        // The template lands where the user types, and the editor stays open.
        ASSERT_EQ(openEditor(q.StringGrid1), editor);
        EXPECT_EQ(editor->text(), QStringLiteral("= 1 or "));
        // The cursor has to end up behind the template, or the keys typed next would land inside
        // it.
        EXPECT_EQ(editor->cursorPosition(), editor->text().size());
        typeKeys(editor, QStringLiteral("COD_RETO = 0"));
        click(q.SpdBttnAceptar);
    }));
    // The first comparison was typed without a column and gets the row's own in front: "= 1"
    // becomes COD_RETO = 1. The second names its column already and is not given another.
    EXPECT_EQ(d.sql, QStringLiteral(" where  (COD_RETO = 1 or COD_RETO = 0)"));
    for (const QList<QVariant>& rows : runOnEveryEngine(kSelect + d.sql, d.params)) {
        EXPECT_FALSE(rows.isEmpty());
    }
}

// A filter box ticked with only blanks typed into its cells is no filter.
TEST_F(TypingTest, FilterCellsWithOnlyBlanksAreNoFilter) {
    LlamarQBEData d = request();
    d.campos.append(
        {QStringLiteral("COD_EMPL"), QStringLiteral("Empleado"), QStringLiteral("I"), QString()});
    d.permiteFiltro = true;
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        q.PageControl1->setCurrentIndex(1);
        click(q.CBAdicContr);
        ASSERT_TRUE(q.CBAdicContr->isChecked());
        // The blanks are still in the open editor when the button is clicked, so they are
        // committed first and then have to count as empty.
        typeInCell(q.SGAdicContr, 1, QStringLiteral("   "));
        click(q.SpeedButton1);
    }));
    EXPECT_FALSE(d.filtroContr);
    EXPECT_EQ(d.sql, QString());
    EXPECT_TRUE(messages().isEmpty()); // a ticked box asks nothing
}

// Every date format of the dialog, every month: the picker's date and the same text
// typed into the editor are read as that day, and the statement runs.
const char* const kFormats[] = {"mm/dd/yyyy",  "dd/mm/yyyy",  "yyyy/mm/dd", "yyyy-mm-dd",
                                "yyyy/mmm/dd", "yyyy-mmm-dd", "yyyymmdd",   "yyyyddmm"};

// The parameter pairs a format with a month from 1 to 12. Eight formats and twelve months make 96
// runs of the test.
class DateFormatTest : public TypingTest,
                       public ::testing::WithParamInterface<std::tuple<const char*, int>> {
protected:
    // A day is searched as a range from its midnight up to, but not including, the next one, so
    // rows with any time of day are found. 15 March 2021 gives 2021-03-15 00:00 and 2021-03-16
    // 00:00.
    void expectTheDay(const LlamarQBEData& d, const QDate& date) {
        EXPECT_EQ(d.sql, QStringLiteral(" where  (FEC_TRAN >= :QBE1 AND FEC_TRAN < :QBE2)"));
        ASSERT_EQ(d.params.size(), 2);
        EXPECT_EQ(d.params[0].value.toDateTime(), QDateTime(date, QTime(0, 0)));
        EXPECT_EQ(d.params[1].value.toDateTime(), QDateTime(date.addDays(1), QTime(0, 0)));
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        // DateFormatsOnServer runs this text with the dates of every format and month.
    }
};

TEST_P(DateFormatTest, PickedAndTypedDatesAreThatDay) {
    const QString format = QString::fromLatin1(std::get<0>(GetParam()));
    // Day 15 cannot be a month, so a format that is read with day and month swapped cannot pass by
    // chance.
    const QDate date(2021, std::get<1>(GetParam()), 15);
    const QString written = FormatDateTime(format, date);
    QList<QDate> opened;
    TTarvikDate::RunnerOverride picker([&](TTarvikDate& form) {
        opened.append(form.MnthClndrTarvik()->selectedDate());
        form.MnthClndrTarvik()->setSelectedDate(date);
        click(form.BtnAceptar());
    });
    // Set far from the date that is picked, so the first entry in opened can only come from the
    // clock.
    test::ScopedClock clock(QDateTime(QDate(2030, 1, 1), QTime(9, 0)));

    LlamarQBEData d = request(format);
    ASSERT_TRUE(run(d, [&](TQQBE& q) {
        QTableWidget* g = q.StringGrid1;
        const int row = rowOf(q, QStringLiteral("FEC_TRAN"));
        EXPECT_EQ(cellText(q, QStringLiteral("FEC_TRAN")), format); // the placeholder
        const QPoint tipo = g->visualItemRect(g->item(row, 2)).center();
        doubleClick(g->viewport(), tipo);
        EXPECT_EQ(cellText(q, QStringLiteral("FEC_TRAN")), written);
        // The picker opens on the date it gave last.
        click(q.SpdBttnLimpiar);
        // Limpiar put the placeholder back in the cell, so the picker cannot take its starting
        // date from there; it has to remember its last answer.
        doubleClick(g->viewport(), tipo);
        EXPECT_EQ(cellText(q, QStringLiteral("FEC_TRAN")), written);
        click(q.SpdBttnAceptar);
    }));
    EXPECT_EQ(opened, (QList<QDate>{QDate(2030, 1, 1), date}));
    expectTheDay(d, date);

    // The first run stored its date in d. Emptied, the row opens with the placeholder again, and
    // the second run depends on the typed text alone.
    d.campos[2].lStValoCampo.clear();
    ASSERT_TRUE(run(d, [&](TQQBE& q) {
        typeInCell(q.StringGrid1, rowOf(q, QStringLiteral("FEC_TRAN")), written);
        click(q.SpdBttnAceptar);
    }));
    expectTheDay(d, date);
}

// Range leaves out its end, so 1 to 13 gives the months 1 to 12.
INSTANTIATE_TEST_SUITE_P(FormatsAndMonths, DateFormatTest,
                         ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Range(1, 13)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, int>>& param) {
                             // Test names allow no slashes or dashes. They are spelled out rather
                             // than dropped, because yyyy/mm/dd and yyyy-mm-dd would otherwise
                             // share one name: month 3 of the latter becomes
                             // yyyyDashmmDashdd_month3.
                             std::string name;
                             for (const char* c = std::get<0>(param.param); *c != 0; ++c) {
                                 name += *c == '/'   ? std::string("Slash")
                                         : *c == '-' ? std::string("Dash")
                                                     : std::string(1, *c);
                             }
                             return name + "_month" + std::to_string(std::get<1>(param.param));
                         });

// The text the dialog builds for a date, with the day of every format and month, runs
// on each engine and finds the rows of that day.
class DateFormatsOnServer : public EngineTest {};

TEST_P(DateFormatsOnServer, EveryFormatAndMonthFindsThatDay) {
    const DataPacket all = db().fetch(QStringLiteral("SELECT FEC_TRAN FROM GN_REXAN"));
    // The row count is the divisor of the remainder below, so an empty table has to stop the test
    // here.
    ASSERT_GT(all.rows.rowCount(), 0);
    for (const char* format : kFormats) {
        for (int month = 1; month <= 12; ++month) {
            // Goes through the table's rows by remainder to borrow a year and a day that occur in
            // the data, so that some of the searches have rows to find.
            const QDate date = all.rows.value(month % all.rows.rowCount(), 0).toDateTime().date();
            // The month is replaced by the one under test, and the day is limited to 28 so that
            // the date exists in February too: a row of 31 May tried with month 2 becomes the 28th
            // of February.
            const QDate day(date.year(), month, std::min(date.day(), 28));
            AsignarSQLData data;
            data.campos = {{QStringLiteral("FEC_TRAN"), QStringLiteral("Fecha"),
                            QStringLiteral("D"), FormatDateTime(QString::fromLatin1(format), day)}};
            // Value 1 makes the text start with where, as needed behind kSelect.
            data.clauswhere = 1;
            data.formatoSesion = QString::fromLatin1(format);
            data.formatoFecha = QString::fromLatin1(format);
            // Calls the builder directly, without a dialog, so that all formats and months run in
            // one test for each engine.
            AsignarSQL(data);
            SCOPED_TRACE(std::string(format) + " " + std::to_string(month));
            ASSERT_EQ(data.sql, QStringLiteral(" where  (FEC_TRAN >= :QBE1 AND FEC_TRAN < :QBE2)"));
            // The expected number is counted here from the rows already fetched, independently of
            // the engine's date comparison. It may be 0 for a day without rows, and then the
            // search has to find none.
            int expected = 0;
            for (qsizetype r = 0; r < all.rows.rowCount(); ++r) {
                expected += all.rows.value(r, 0).toDateTime().date() == day ? 1 : 0;
            }
            const DataPacket found = db().fetch(kSelect + data.sql, data.params);
            EXPECT_EQ(found.rows.rowCount(), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DateFormatsOnServer,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

// A blank date format reads dates in the process's short date format.
TEST_F(TypingTest, BlankFormatReadsTheProcessFormat) {
    // Set after SetUp has written its own format, so this is the one in force when the dialog
    // opens.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    LlamarQBEData d = request(QString());
    ASSERT_TRUE(run(d, [](TQQBE& q) {
        EXPECT_EQ(cellText(q, QStringLiteral("FEC_TRAN")), QStringLiteral("dd/MM/yyyy"));
        // Day and month are both below 13, so either order would be a valid date; the process
        // format makes this 5 December, not 12 May.
        typeInCell(q.StringGrid1, rowOf(q, QStringLiteral("FEC_TRAN")),
                   QStringLiteral("05/12/2020"));
        click(q.SpdBttnAceptar);
    }));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_EQ(d.params.size(), 2);
    EXPECT_EQ(d.params[0].value.toDateTime().date(), QDate(2020, 12, 5));
    // With no format of its own in the request, the dialog leaves the process setting as it found
    // it, down to the capital letters.
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
}

// Loading a saved query writes back what the grid shows: the value of a line broken
// by hand on one line, the placeholder in the dialog's format; keys of columns the
// form no longer offers stay. A file that needs nothing is left as it is.
TEST_F(TypingTest, LoadedQueryFileIsRewrittenAsTheGridShowsIt) {
    // The NOM_FILE value continues on an indented second line, the placeholder is in a format
    // other than the request's, OTRO is no column of the form, and the lines end in CR LF. Loading
    // has to cope with each of these.
    const QString path =
        home.writeFile(QStringLiteral("Consultas/TFrmGnRexan/Cartas.qqb"),
                       "[SQL]\r\nFEC_TRAN=dd/mm/yyyy\r\nNOM_FILE=carta\r\n  urgente%\r\nOTRO=b\r\n"
                       "[ORDER]\r\n0=NOM_FILE - ASC\r\n");
    // One value on one line and no date row: nothing here differs from what the grid will show.
    const QByteArray intact = "[SQL]\nNOM_FILE=a%\n";
    const QString other = home.writeFile(QStringLiteral("Consultas/TFrmGnRexan/Otra.qqb"), intact);
    const auto load = [](TQQBE& q, int item) {
        click(q.LstVwConsulta->viewport(),
              q.LstVwConsulta->visualItemRect(q.LstVwConsulta->item(item)).center());
    };
    LlamarQBEData d = request(QStringLiteral("yyyy-mm-dd"));
    ASSERT_TRUE(run(d, [&](TQQBE& q) {
        ASSERT_EQ(q.LstVwConsulta->count(), 2);
        load(q, 0);
        EXPECT_EQ(cellText(q, QStringLiteral("NOM_FILE")), QStringLiteral("carta urgente%"));
        // The stored dd/mm/yyyy is recognised as a placeholder although the dialog uses another
        // format. Taken as a typed value, it would be refused as a date on accepting.
        EXPECT_EQ(cellText(q, QStringLiteral("FEC_TRAN")), QStringLiteral("yyyy-mm-dd"));
        load(q, 1);
        // Loads the first file a second time, now in its rewritten form, which must give the same
        // grid.
        load(q, 0);
        click(q.SpdBttnAceptar);
    }));
    EXPECT_EQ(d.sql, QStringLiteral(" where  (UPPER(NOM_FILE) like UPPER(:QBE1)) order by "
                                    "NOM_FILE ASC"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The two halves of the broken value are joined by one blank, line ends are plain LF, and OTRO
    // and the ordering section are kept.
    EXPECT_EQ(file.readAll(), QByteArray("[SQL]\nFEC_TRAN=yyyy-mm-dd\nNOM_FILE=carta urgente%\n"
                                         "OTRO=b\n[ORDER]\n0=NOM_FILE - ASC\n"));
    QFile untouched(other);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    // Compared byte for byte: loading must not add a date placeholder or an empty ordering
    // section.
    EXPECT_EQ(untouched.readAll(), intact);
    for (const QList<QVariant>& rows : runOnEveryEngine(kSelect + d.sql, d.params)) {
        EXPECT_TRUE(rows.isEmpty());
    }
}

// Values of a hand-written saved query, loaded and accepted in the dialog: whatever
// their size, the dialog answers at once, refusing what it cannot read by name.
struct HugeCase {
    const char* name;
    const char* campo;
    // A function rather than the bytes, so that a value of a megabyte is built when its test runs
    // and not when the table is initialised.
    std::function<QByteArray()> value;
    bool accepted;
    const char* refused = "";
};

void PrintTo(const HugeCase& c, std::ostream* os) {
    *os << c.name;
}

class HugeValueTest : public TypingTest, public ::testing::WithParamInterface<HugeCase> {};

TEST_P(HugeValueTest, IsAnsweredWithinBounds) {
    const HugeCase& c = GetParam();
    // The value is written as one line behind its column name, so its size reaches the dialog
    // through the same loading path as an ordinary saved query.
    home.writeFile(QStringLiteral("Consultas/TFrmGnRexan/Grande.qqb"),
                   QByteArray("[SQL]\n") + c.campo + '=' + c.value() + '\n');
    LlamarQBEData d = request();
    if (!c.accepted) {
        dialogs << DialogAnswer::press(DialogButton::OK);
    }
    bool stayedOpen = false;
    const bool accepted = run(d, [&](TQQBE& q) {
        q.LstVwConsulta->setCurrentRow(0);
        click(q.LstVwConsulta->viewport(),
              q.LstVwConsulta->visualItemRect(q.LstVwConsulta->item(0)).center());
        // Makes sure the value reached the cell; an empty one would turn the test into the case of
        // nothing typed.
        EXPECT_FALSE(cellText(q, QString::fromLatin1(c.campo)).isEmpty());
        click(q.SpdBttnAceptar);
        stayedOpen = q.ModalResult() == TQQBE::TModalResult::mrNone;
        if (stayedOpen) {
            click(q.SpdBttnCancelar);
        }
    });
    EXPECT_EQ(accepted, c.accepted);
    if (!c.accepted) {
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages().size(), 1);
        // The refusal has to say why or where: "demasiados niveles" for the nesting, the field's
        // caption for the others.
        EXPECT_TRUE(messages()[0].contains(QString::fromUtf8(c.refused)))
            << messages()[0].left(300).toStdString();
        return;
    }
    EXPECT_TRUE(messages().isEmpty());
    // The long pattern matches no file name; what counts is that each engine takes it as a
    // parameter and answers.
    for (const QList<QVariant>& rows : runOnEveryEngine(kSelect + d.sql, d.params)) {
        EXPECT_TRUE(rows.isEmpty());
    }
}

QByteArray repeated(const char* text, int times) {
    return QByteArray(text).repeated(times);
}

// 200000 times "EXPR(" is 1,000,000 bytes, and the closing parentheses add 200,000 more, so a
// reader that went one call deeper per level without a limit could exhaust the stack. The second
// and third values never form a complete EXPR(...). The last is a plain pattern of 20,002
// characters, which is long but valid and therefore accepted.
const HugeCase kHuge[] = {
    {"NestedFreeExpressionsOfAMegabyte", "COD_RETO",
     [] { return repeated("EXPR(", 200000) + repeated(")", 200000); }, false, "demasiados niveles"},
    {"UnclosedFreeExpression", "COD_RETO", [] { return "EXPR(" + repeated(")x", 300000); }, false,
     "Campo «Codigo Retorno»"},
    {"ExprWordsWithoutParentheses", "COD_RETO", [] { return repeated("expr ", 200000); }, false,
     "Campo «Codigo Retorno»"},
    {"LongPatternIsSearched", "NOM_FILE", [] { return '%' + repeated("zq", 10000) + '%'; }, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, HugeValueTest, ::testing::ValuesIn(kHuge),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
