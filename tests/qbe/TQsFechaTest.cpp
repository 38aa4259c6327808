// The date button and its calendar, driven on the offscreen platform: the runner
// stands in for the user at the modal calendar.
#include "controls/TQsFecha.h"
#include "controls/TTarvikDate.h"
#include "support/ScopedServices.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// What the user does at the calendar: the date it showed first, and a pick.
struct Picker {
    // Without a date, pick stays empty and the calendar is closed instead of accepted.
    explicit Picker(std::optional<QDate> date = std::nullopt) : pick(date) {}
    std::optional<QDate> pick; // empty: close with "X"
    QDate shown;
    int opened = 0;

    // The handler captures this object by address, so the Picker must outlive the returned
    // override. It reads pick anew at each opening, which lets a test change the answer between
    // two clicks.
    TTarvikDate::RunnerOverride install() {
        return TTarvikDate::RunnerOverride([this](TTarvikDate& form) {
            ++opened;
            // Read before any pick is made, so it holds the date the calendar opened on.
            shown = form.MnthClndrTarvik()->selectedDate();
            EXPECT_EQ(form.Caption(), QStringLiteral("Tarvik Calendario"));
            if (pick) {
                form.MnthClndrTarvik()->setSelectedDate(*pick);
                form.BtnAceptar()->click();
            } else {
                form.SpeedButton1()->Click();
            }
        });
    }
};

class TQsFechaTest : public ::testing::Test {
protected:
    // Leaves one posted record whose FEC_ALER is null, with the dataset back in browse state, and
    // connects the data source to it.
    void SetUp() override {
        FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        m_cds.FieldDefs().Add(QStringLiteral("FEC_ALER"), TFieldType::ftDateTime);
        m_cds.CreateDataSet();
        m_cds.Append();
        m_cds.Post();
        m_source.setDataSet(&m_cds);
    }

    // Tests that skip this call exercise a button that has only its own text to work with.
    void bind(TQsFecha& button) {
        button.setDataSource(&m_source);
        button.setDatField(QStringLiteral("FEC_ALER"));
    }
    TField* field() { return m_cds.FieldByName(QStringLiteral("FEC_ALER")); }

    test::ScopedFormatSettings m_format;
    // Fixes today at 9 June 2021, the date expected wherever the calendar has nothing valid to
    // open on.
    test::ScopedClock m_clock{QDateTime(QDate(2021, 6, 9), QTime(10, 0))};
    TClientDataSet m_cds;
    TDataSource m_source;
};

// OnClick copies Fecha() when it runs; finding the picked date in the copy proves that the handler
// is called after the pick is stored, not before.
TEST_F(TQsFechaTest, UnboundButtonKeepsThePickAndThenRunsOnClick) {
    Picker user(QDate(2020, 3, 15));
    auto runner = user.install();
    TQsFecha button;
    QString seen;
    button.OnClick = [&](QObject*) { seen = button.Fecha(); };
    button.click();
    EXPECT_EQ(user.shown, QDate(2021, 6, 9));
    EXPECT_EQ(button.Fecha(), QStringLiteral("15/03/2020"));
    EXPECT_EQ(seen, QStringLiteral("15/03/2020"));
    // The next click opens on the date picked.
    user.pick.reset();
    // Now pick is empty, so the calendar is closed. It still opened on the earlier pick, but
    // closing replaces that text with "Unknown".
    button.click();
    EXPECT_EQ(user.shown, QDate(2020, 3, 15));
    EXPECT_EQ(button.Fecha(), QStringLiteral("Unknown"));
}

// Closing must not even start an edit: the field stays null and the dataset stays in browse state.
TEST_F(TQsFechaTest, EmptyFieldOpensOnTodayAndClosingLeavesItAlone) {
    Picker user;
    auto runner = user.install();
    TQsFecha button;
    bind(button);
    button.Click();
    EXPECT_EQ(user.shown, QDate(2021, 6, 9));
    EXPECT_EQ(button.Fecha(), QStringLiteral("Unknown"));
    EXPECT_TRUE(field()->IsNull());
    EXPECT_EQ(m_cds.State(), TDataSetState::dsBrowse);
}

// Covers three situations in turn. In browse state with AutoEdit off, the pick reaches only the
// button's text. After Append the dataset is already accepting input, so the field is written
// although AutoEdit is still off. With AutoEdit on, the click itself moves the dataset from browse
// to edit.
TEST_F(TQsFechaTest, PickIsWrittenOnlyWhenTheDatasetMayBeEdited) {
    Picker user(QDate(2020, 3, 15));
    auto runner = user.install();
    TQsFecha button;
    bind(button);
    m_source.setAutoEdit(false);
    button.Click();
    EXPECT_EQ(button.Fecha(), QStringLiteral("15/03/2020"));
    EXPECT_TRUE(field()->IsNull());
    EXPECT_EQ(m_cds.State(), TDataSetState::dsBrowse);

    m_cds.Append();
    button.Click();
    EXPECT_EQ(field()->AsDateTime().date(), QDate(2020, 3, 15));
    // Drops the appended record and returns to browse state, so the dsEdit seen below can only
    // come from the click.
    m_cds.Cancel();

    m_source.setAutoEdit(true);
    user.pick = QDate(2019, 12, 1);
    button.Click();
    EXPECT_EQ(m_cds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(field()->AsDateTime().date(), QDate(2019, 12, 1));
}

TEST_F(TQsFechaTest, FieldTextThatIsNoDateOpensOnToday) {
    Picker user(QDate(2020, 1, 2));
    auto runner = user.install();
    TQsFecha button;
    // This text cannot be read as a date, so the calendar falls back to today, and the pick then
    // replaces the text.
    button.setFecha(QStringLiteral("no es fecha"));
    button.Click();
    EXPECT_EQ(user.shown, QDate(2021, 6, 9));
    EXPECT_EQ(button.Fecha(), QStringLiteral("02/01/2020"));
}

// The default is written back to the shared settings, not just used for this button. 5 March comes
// out as 05/03/2020, with day and month padded to two digits.
TEST_F(TQsFechaTest, EmptyShortDateFormatBecomesDayMonthYear) {
    FormatSettings().ShortDateFormat = QString();
    Picker user(QDate(2020, 3, 5));
    auto runner = user.install();
    TQsFecha button;
    button.Click();
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(button.Fecha(), QStringLiteral("05/03/2020"));
}

TEST(TTarvikDate, DoubleClickOnTheCalendarAccepts) {
    test::ScopedFormatSettings format;
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    // Emits the calendar's activated signal directly, with neither button pressed, so mrOk can
    // only come from the form's handling of that signal.
    TTarvikDate::RunnerOverride runner(
        [](TTarvikDate& form) { Q_EMIT form.MnthClndrTarvik()->activated(QDate(2022, 2, 28)); });
    TTarvikDate form;
    EXPECT_EQ(form.GetDate(QStringLiteral("28/02/2022")), QStringLiteral("28/02/2022"));
    EXPECT_EQ(form.ModalResult(), TTarvikDate::TModalResult::mrOk);
    EXPECT_EQ(form.size(), QSize(220, 228));
}

} // namespace
