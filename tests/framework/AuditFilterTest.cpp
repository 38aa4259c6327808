/*
 * Drives a form over GN_REXAN with simulated clicks and keys, and compares the rows it shows with
 * counts taken by separate SQL, on SQLite and on PostgreSQL. One group of tests types audit dates
 * and runs the filter, another gives it bad dates, and a third picks saved queries from the popup
 * menu. Tests that click or build a query store need the form started first, because they go
 * through its controls. Messages collect in shown, which is how a test tells a refusal from a
 * query that ran.
 */
#include "EngineFormFixture.h"

#include "platform/core/FormatSettings.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/ConsultasGuardadas.h"

#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

namespace tarvik::test {
namespace {

// One query the form can open with. The literal condition in extra keeps the expected count
// independent of the parameter binding being tested.
struct FilterForm {
    const char* name;
    const char* commandText;
    const char* extra; // the module's own condition, for the independent count
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const FilterForm& f, std::ostream* os) {
    *os << f.name;
}

// The first two rows differ only in the table alias, so they must give the same count. The 10 in
// the last row has to match the value SetUp gives PIN_TIPO.
const FilterForm kForms[] = {
    {"NoAlias", "SELECT * FROM GN_REXAN", ""},
    {"AliasA", "SELECT * FROM GN_REXAN A", ""},
    // The module's own condition and parameter come before the company restriction and
    // stay, with the parameter's value.
    {"ModuleParameterKept", "SELECT * FROM GN_REXAN WHERE TIP_DOCU <= :PIN_TIPO",
     " AND TIP_DOCU <= 10"},
};

// Each query form runs on each engine. The tuple holds the engine first and the form second, and
// the helpers below read it by those positions.
class AuditFilterTest : public EngineFormBase,
                        public ::testing::WithParamInterface<std::tuple<TestEngine, FilterForm>> {
protected:
    TestEngine engine() const override { return std::get<0>(GetParam()); }

    void SetUp() override {
        EngineFormBase::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Known audit times: rows 1-12 on 5 March 2024 (the last one at 23:59:59), rows
        // 13-20 on 6 March at midnight, whatever their company.
        stamp(QStringLiteral("RMT_LOGE BETWEEN 1 AND 11"),
              QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
        stamp(QStringLiteral("RMT_LOGE = 12"), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
        // Midnight exactly is the edge case: ACT_HORA < 6 March leaves these rows out of a one-day
        // range, while <= would let them in.
        stamp(QStringLiteral("RMT_LOGE BETWEEN 13 AND 20"),
              QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
        start(QString::fromLatin1(std::get<1>(GetParam()).commandText), [](RexanForm& f) {
            // Only one of the three queries declares this parameter, so it is looked up and the
            // other two pass by.
            if (f.CdsMain->Params().FindParam(QStringLiteral("PIN_TIPO"))) {
                // The module's query has a WHERE of its own: restrictions join with AND.
                f.DBQbe1->setTag(1);
            }
        });
        // filter() dereferences the date edits, so the test stops here if the form did not provide
        // the first one, and prints the messages raised so far.
        ASSERT_NE(form->EdtFecIfil, nullptr) << shownMessages().toStdString();
        // The value the module gave its parameter for the query on screen.
        if (TParam* p = form->CdsMain->Params().FindParam(QStringLiteral("PIN_TIPO"))) {
            // Must equal the literal in the extra condition of ModuleParameterKept, or the form
            // and the independent count would select different rows.
            p->setAsInteger(10);
        }
    }
    // The condition is joined to the statement as SQL text, so callers pass constants. The time is
    // bound, which leaves its format to the driver of each engine.
    void stamp(const QString& where, const QDateTime& when) {
        QSqlQuery q(database->direct());
        q.prepare(QStringLiteral("UPDATE GN_REXAN SET ACT_HORA = ? WHERE ") + where);
        q.addBindValue(when);
        ASSERT_TRUE(q.exec());
    }
    // Counts the rows of company 1 in the half-open range from <= ACT_HORA < to, without using the
    // form. From 5 to 6 March, a row at 23:59:59 counts and one at midnight of the 6th does not.
    int between(const QDateTime& from, const QDateTime& to) {
        QSqlQuery q(database->direct());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1 AND "
                                 "ACT_HORA >= ? AND ACT_HORA < ?") +
                  QString::fromLatin1(std::get<1>(GetParam()).extra));
        q.addBindValue(from);
        q.addBindValue(to);
        // GoogleTest's ASSERT macros need a void function, so a failure is only recorded here. The
        // value then reads as 0.
        EXPECT_TRUE(q.exec() && q.next());
        return q.value(0).toInt();
    }
    // Types both dates as a user does and runs the filter.
    void filter(const QString& first, const QString& last) {
        // This click brings up the date panel, and the last one in this method applies the dates.
        QTest::mouseClick(form->SpFiltroFecha, Qt::LeftButton);
        for (auto [edit, text] : {std::pair{form->EdtFecIfil, first}, {form->EdtFecFfil, last}}) {
            // Whatever date is already there has to go first, or the typed text would mix with it.
            // Sending keys instead of calling setText passes the text through the key handling of
            // the edit.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, text);
        }
        QTest::mouseClick(form->SpFecFiltr, Qt::LeftButton);
    }
};

TEST_P(AuditFilterTest, OneDayHoldsItsWholeDayInAuditOrder) {
    filter(QStringLiteral("05/03/2024"), QStringLiteral("05/03/2024"));
    EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
    // The same day typed twice must mean the range from its midnight to the next midnight.
    const int expected = between(QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                 QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    // Without this, an empty result on both sides would pass the comparison below.
    ASSERT_GT(expected, 0);
    SClientDataSet& data = *form->CdsMain;
    ASSERT_TRUE(data.Active());
    EXPECT_EQ(data.RecordCount(), expected);
    // Starts invalid, which Qt orders before any valid date and time, so the first row passes the
    // order check.
    QDateTime previous;
    for (data.First(); !data.Eof(); data.Next()) {
        const QDateTime when = data.FieldByName(QStringLiteral("ACT_HORA"))->AsDateTime();
        EXPECT_EQ(when.date(), QDate(2024, 3, 5));
        EXPECT_EQ(data.FieldByName(QStringLiteral("COD_EMPR"))->AsInteger(), 1);
        // Equal times are allowed, because rows 1 to 11 share 08:30.
        EXPECT_GE(when, previous);
        previous = when;
    }
    EXPECT_FALSE(form->PnlFecFilt->isVisible());
    // The end parameter is exclusive: for a last day of 05/03/2024 it holds midnight of the 6th.
    EXPECT_EQ(data.Params().ParamByName(QStringLiteral("PDT_ACT_HORA_FINA")).AsDateTime(),
              QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    // A condition that is never true must not be in the command once the dates apply.
    EXPECT_FALSE(data.CommandText().contains(QLatin1String("1=0")));
}

// Rows 13 to 20 lie at 00:00 of the last day typed. They are found only if the end moves on to 7
// March. Stopping at 6 March with < would lose them.
TEST_P(AuditFilterTest, TwoDaysTakeTheRowsAtMidnightOfTheLast) {
    filter(QStringLiteral("05/03/2024"), QStringLiteral("06/03/2024"));
    EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
    EXPECT_EQ(form->CdsMain->RecordCount(), between(QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                                    QDateTime(QDate(2024, 3, 7), QTime(0, 0))));
}

// A pair of dates the filter must refuse, with the exact message expected.
struct BadDates {
    const char* name;
    const char* first;
    const char* last;
    const char* message;
    const char* focus; // the edit that takes the focus, or empty
};

void PrintTo(const BadDates& b, std::ostream* os) {
    *os << b.name;
}

// Stamps no audit times, since these tests check that the query is left alone and not which rows
// it returns.
class AuditFilterRefusalTest
    : public EngineFormBase,
      public ::testing::WithParamInterface<std::tuple<TestEngine, BadDates>> {
protected:
    TestEngine engine() const override { return std::get<0>(GetParam()); }
};

// A refusal must leave the command text and the open dataset untouched and keep the panel up, so
// the user can correct the dates.
TEST_P(AuditFilterRefusalTest, TheQueryStaysAndThePanelWaitsForACorrection) {
    const BadDates& bad = std::get<1>(GetParam());
    RexanForm& f = start();
    const QString before = f.CdsMain->CommandText();
    QTest::mouseClick(f.SpFiltroFecha, Qt::LeftButton);
    // setText sends no key events, so the text reaches the check made by the filter button
    // whatever the edit lets a user type.
    f.EdtFecIfil->setText(QString::fromLatin1(bad.first));
    f.EdtFecFfil->setText(QString::fromLatin1(bad.last));
    QTest::mouseClick(f.SpFecFiltr, Qt::LeftButton);
    // Fatal, because back() on an empty container is undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().message, QString::fromUtf8(bad.message));
    EXPECT_EQ(f.CdsMain->CommandText(), before);
    EXPECT_TRUE(f.CdsMain->Active());
    EXPECT_FALSE(f.PnlFecFilt->isHidden());
    if (*bad.focus) {
        EXPECT_EQ(f.focusWidget() ? f.focusWidget()->objectName() : QString(),
                  QString::fromLatin1(bad.focus));
    }
}

// 31/02/2024 has the right shape but is no real day, and an empty last date is refused in the same
// way. In the third case both dates are valid and only their order is wrong, so no edit is
// expected to take the focus.
INSTANTIATE_TEST_SUITE_P(
    Engines, AuditFilterRefusalTest,
    ::testing::Combine(
        ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
        ::testing::Values(
            BadDates{"FirstNotADate", "31/02/2024", "01/03/2024", "Formato de Fecha no válido",
                     "EdtFecIfil"},
            BadDates{"LastNotADate", "01/03/2024", "", "Formato de Fecha no válido", "EdtFecFfil"},
            BadDates{"FirstAfterLast", "02/03/2024", "01/03/2024",
                     "Fechas de Auditoria inconsistentes: La fecha inicial no puede ser mayor "
                     "a la final",
                     ""})),
    [](const ::testing::TestParamInfo<std::tuple<TestEngine, BadDates>>& row) {
        // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
        // the case names are written as identifiers.
        return engineName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).name;
    });

INSTANTIATE_TEST_SUITE_P(
    Engines, AuditFilterTest,
    ::testing::Combine(::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                       ::testing::ValuesIn(kForms)),
    [](const ::testing::TestParamInfo<std::tuple<TestEngine, FilterForm>>& row) {
        return engineName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).name;
    });

using DateEditTest = EngineFormTest;

// The letters, the dash and the dot are dropped, which leaves 15/03/202. The é is dropped too, and
// the final 4 completes 15/03/2024, showing that the edit still accepts digits after a refusal.
TEST_P(DateEditTest, OnlyDigitsAndTheSeparatorAreTyped) {
    RexanForm& f = start();
    QTest::mouseClick(f.SpFiltroFecha, Qt::LeftButton);
    f.EdtFecIfil->clear();
    QTest::keyClicks(f.EdtFecIfil, QStringLiteral("1a5/b0-3/2.02"));
    QTest::sendKeyEvent(QTest::Click, f.EdtFecIfil, Qt::Key_Eacute, QStringLiteral("é"),
                        Qt::NoModifier);
    QTest::keyClicks(f.EdtFecIfil, QStringLiteral("4"));
    EXPECT_EQ(f.EdtFecIfil->text(), QStringLiteral("15/03/2024"));
}

// ---- Saved queries ---------------------------------------------------------

class SavedQueryTest : public EngineFormTest {
protected:
    // Built from the owner class of the form's DBQbe1, so the form must have been started.
    ConsultasGuardadas store() { return ConsultasGuardadas(form->DBQbe1->ownerClass()); }
    void save(const QString& name, QList<QPair<QString, QString>> sql, QStringList order = {}) {
        store().save(name, {std::move(sql), std::move(order)});
    }
    // A file as a hand could have edited it.
    void writeRaw(const QString& name, const QByteArray& text) {
        QDir().mkpath(store().folder());
        QFile file(store().fileName(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The click fills the popup menu, whose captions are then read in menu order.
    QStringList listed() {
        QTest::mouseClick(form->TBtnFiltro, Qt::LeftButton, {}, QPoint(4, 4));
        QStringList captions;
        for (int i = 0; i < form->PpFiltro->Items()->Count(); ++i) {
            captions.append(form->PpFiltro->Items()->Items(i)->Caption());
        }
        return captions;
    }
    void run(const QString& name) {
        listed();
        Q_EMIT form->PpFiltro->menu()->aboutToShow();
        TMenuItem* item = form->PpFiltro->Items()->Find(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        item->Click();
    }
};

// Thirteen queries are saved from SQL012 down to SQL000, so a list in order of saving would fail.
// By name, the first eleven end at SQL010.
TEST_P(SavedQueryTest, ListsAtMostElevenByName) {
    start();
    for (int i = 12; i >= 0; --i) {
        // The number is padded with zeros to three digits, so 7 gives SQL007 and name order equals
        // numeric order.
        save(QStringLiteral("SQL%1").arg(i, 3, 10, QChar(u'0')),
             {{QStringLiteral("TIP_DOCU"), QStringLiteral("> %1").arg(i)}});
    }
    const QStringList captions = listed();
    ASSERT_EQ(captions.size(), 11);
    EXPECT_EQ(captions.front(), u"SQL000");
    EXPECT_EQ(captions.back(), u"SQL010");
}

TEST_P(SavedQueryTest, EmptyWithoutTheFolder) {
    start();
    EXPECT_TRUE(listed().isEmpty());
}

// An empty independent condition and a null one differ: empty expects every row of company 1, null
// expects a refusal.
struct SavedCase {
    const char* name;
    QByteArray file;         // the file's text, as saved or as edited by hand
    const char* independent; // the rows it should select, or null: refused
};

void PrintTo(const SavedCase& c, std::ostream* os) {
    *os << c.name;
}

class SavedQueryCaseTest : public EngineFormBase,
                           public ::testing::WithParamInterface<std::tuple<TestEngine, SavedCase>> {
protected:
    TestEngine engine() const override { return std::get<0>(GetParam()); }
};

// Writes the file byte for byte, runs it from the menu and compares the result with a direct
// count.
TEST_P(SavedQueryCaseTest, RunsThroughTheQbeBindingOrIsRefused) {
    const SavedCase& c = std::get<1>(GetParam());
    RexanForm& f = start();
    const ConsultasGuardadas saved(f.DBQbe1->ownerClass());
    QDir().mkpath(saved.folder());
    {
        // The inner block closes the file, and so flushes it, before the form reads it.
        QFile file(saved.fileName(QStringLiteral("Prueba")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
    }
    // Taken over all companies before the query runs and compared again at the end, so a statement
    // that deleted rows would show.
    const int total = count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN"));
    QTest::mouseClick(f.TBtnFiltro, Qt::LeftButton, {}, QPoint(4, 4));
    Q_EMIT f.PpFiltro->menu()->aboutToShow();
    ASSERT_EQ(f.PpFiltro->Items()->Count(), 1);
    f.PpFiltro->Items()->Items(0)->Click();
    if (c.independent) {
        EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
        ASSERT_TRUE(f.CdsMain->Active());
        EXPECT_EQ(f.CdsMain->RecordCount(),
                  count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1") +
                        QString::fromLatin1(c.independent)));
    } else {
        EXPECT_FALSE(shown.empty());
        // Unlike a refused date filter, a refused saved query leaves the dataset closed.
        EXPECT_FALSE(f.CdsMain->Active());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN")), total);
}

// In TIP_DOCU=> 5 the key is TIP_DOCU and the value is > 5. The quoted text must stay one value
// that matches no row, whereas pasted into the SQL its OR would select them all. A bad key refuses
// the whole file, even with a valid line after it. COD_EMPR=2 is refused, so a file cannot switch
// company. A date mask left unfilled counts as no condition.
INSTANTIATE_TEST_SUITE_P(
    Engines, SavedQueryCaseTest,
    ::testing::Combine(
        ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
        ::testing::Values(
            SavedCase{"GreaterThan", "[SQL]\nTIP_DOCU=> 5\n", " AND TIP_DOCU > 5"},
            SavedCase{"LessThan", "[SQL]\nTIP_DOCU=<3\n", " AND TIP_DOCU < 3"},
            SavedCase{"NumberEquals", "[SQL]\nTIP_DOCU=7\n", " AND TIP_DOCU = 7"},
            SavedCase{"TextWithPercent", "[SQL]\nNOM_FILE=Contrato%\n",
                      " AND NOM_FILE LIKE 'Contrato%'"},
            SavedCase{"OnlyOrdering", "[ORDER]\n0=RMT_LOGE - DESC\n", ""},
            SavedCase{"QuoteStaysAValue", "[SQL]\nNOM_FILE=x' OR '1'='1\n", " AND 1 = 0"},
            SavedCase{"ExpressionCannotAddAStatement",
                      "[SQL]\nTIP_DOCU=EXPR 1=1; DELETE FROM GN_REXAN\n", nullptr},
            SavedCase{"KeyThatIsNoColumnIsRefused", "[SQL]\nTIP_DOCU) OR (1=1=x\nTIP_DOCU=> 5\n",
                      nullptr},
            SavedCase{"FieldTheFormDoesNotOfferIsRefused", "[SQL]\nNO_EXISTE=5\n", nullptr},
            SavedCase{"TheCompanyIsNotAFieldOfTheForm", "[SQL]\nCOD_EMPR=2\n", nullptr},
            SavedCase{"DatePlaceholderAddsNothing", "[SQL]\nFEC_TRAN=dd/mm/yyyy\n", ""})),
    [](const ::testing::TestParamInfo<std::tuple<TestEngine, SavedCase>>& row) {
        return engineName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).name;
    });

// These suites vary only by engine, so the parameter is the engine itself and not a tuple.
INSTANTIATE_TEST_SUITE_P(Engines, SavedQueryTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);
INSTANTIATE_TEST_SUITE_P(Engines, DateEditTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace
} // namespace tarvik::test
