// The log form of the shipped module as a user drives it: query by example, "Visualizar",
// the report preview, the notes button, the audit-date filter and the about box.
#include "E2e.h"

#include "support/FileReaders.h"

#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace tarvik::test::e2e {
namespace {

// Drives the loaded log form with clicks and typed text, then compares what it shows with a second
// source: SQL run on the module's database, text read out of a PDF, or the list of windows still
// open. Queries go in through queryByExample and the grid is read back through shownRows. Clicks
// that bring up documents, reports or modal windows run inside UserAtDialogs::run, with the
// handlers for the expected windows registered beforehand. The query test repeats over a table of
// conditions.
class LogForm : public LoadedModuleTest {};

struct QbeCase {
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    // Field name and condition text, in the form queryByExample enters them. An empty list asks
    // for every row and pairs with "1 = 1" on the SQL side.
    QList<std::pair<QString, QString>> conditions;
    // The same rows, as the database's own SQL; "?" is the selected company.
    const char* where;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const QbeCase& c, std::ostream* out) {
    *out << c.name;
}

class LogFormQbe : public LogForm, public ::testing::WithParamInterface<QbeCase> {};

TEST_P(LogFormQbe, TheGridShowsTheRowsTheConditionsSelect) {
    ASSERT_TRUE(queryByExample(log, GetParam().conditions));
    // The fragment replaces %1 inside parentheses, so it stays one unit beside the company
    // condition even if a new case uses OR. The company itself is bound to the "?".
    const QStringList expected = column(
        *s_module,
        QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_EMPR = ? AND (%1) ORDER BY 1")
            .arg(QLatin1String(GetParam().where)),
        {company});
    // Two empty lists would compare equal, so a case without matching rows has to fail here on its
    // own.
    EXPECT_FALSE(expected.isEmpty()) << "a case that selects nothing proves little";
    // Row order is left out of the comparison: the shown numbers are sorted first, to match ORDER
    // BY 1.
    EXPECT_EQ(sortedNumbers(shownRows(log)), expected);
}

// The Pattern case types "Contrato" in mixed case while its SQL compares upper-cased names, so it
// also demands that the form's match ignore case.
INSTANTIATE_TEST_SUITE_P(Conditions, LogFormQbe,
                         ::testing::Values(QbeCase{"Everything", {}, "1 = 1"},
                                           QbeCase{"Equal", {{"COD_RETO", "= 0"}}, "COD_RETO = 0"},
                                           QbeCase{"Range",
                                                   {{"RMT_LOGE", "> 20"}, {"COD_RETO", "<> 0"}},
                                                   "RMT_LOGE > 20 AND COD_RETO <> 0"},
                                           QbeCase{"Pattern",
                                                   {{"NOM_FILE", "%Contrato%"}},
                                                   "UPPER(NOM_FILE) LIKE '%CONTRATO%'"}),
                         [](const ::testing::TestParamInfo<QbeCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(LogForm, VisualizarOpensTheRowsDocumentFromTheDocumentService) {
    QString row;
    // Takes the first demo document whose row belongs to the selected company, since the grid
    // lists that company's rows alone.
    for (const int candidate : s_module->demo().documentRows()) {
        if (s_module->db().scalar(
                QStringLiteral("SELECT COD_EMPR FROM GN_REXAN WHERE RMT_LOGE = ?"),
                {QString::number(candidate)}) == company) {
            row = QString::number(candidate);
            break;
        }
    }
    ASSERT_FALSE(row.isEmpty()) << "no demo document in the selected company";
    ASSERT_TRUE(queryByExample(log, {{QStringLiteral("RMT_LOGE"), QStringLiteral("= ") + row}}));
    // With a single row in the grid there is no doubt which document the button acts on.
    ASSERT_EQ(shownRows(log), QStringList{row});

    auto* visualizar = find<QAbstractButton>(log, "SpdBttnPreview");
    ASSERT_NE(visualizar, nullptr);
    EXPECT_TRUE(isShown(visualizar));
    EXPECT_EQ(visualizar->text(), QStringLiteral("Visualizar documento")) << "translated";
    // The old count doubles as the index of the new entry: with 3 documents opened before, the
    // test waits for a 4th and reads index 3.
    const qsizetype before = s_module->openedDocuments().size();
    UserAtDialogs user;
    ASSERT_TRUE(user.run([&] { user::click(visualizar); }));
    ASSERT_TRUE(s_module->waitForOpened(int(before) + 1))
        << "the desktop was asked to open nothing";
    const QString copy = s_module->openedCopies().value(before);
    ASSERT_FALSE(copy.isEmpty());
    // The row's number inside the PDF ties the copy to this row; a wrong document would open just
    // as well.
    EXPECT_TRUE(pdfText(copy).contains(QStringLiteral("Secuencial: ") + row))
        << pdfText(copy).toStdString();
}

TEST_F(LogForm, PresentacionPreliminarShowsTheQueryUntilTheUserClosesIt) {
    ASSERT_TRUE(queryByExample(log, {{QStringLiteral("COD_RETO"), QStringLiteral("<> 0")}}));
    // Kept now, to be looked for in the exported report further down.
    const QStringList rows = shownRows(log);
    ASSERT_FALSE(rows.isEmpty());

    UserAtDialogs nobody;
    ASSERT_TRUE(nobody.run([&] { user::click(find<QAbstractButton>(log, "spbPreview")); }));
    // QPointer turns null if the window is destroyed, which lets the later checks ask about it
    // without touching a dead object.
    QPointer<QWidget> preview = waitForWindow(QStringLiteral("ReportPreview"));
    ASSERT_NE(preview, nullptr);
    QString why;
    ASSERT_TRUE(isShown(preview, &why)) << why.toStdString();
    // Still there a while later: nothing closes it behind the user's back.
    QTest::qWait(200);
    ASSERT_TRUE(preview && preview->isVisible());
    const QStringList texts = shownTexts(preview);
    const auto pages = std::find_if(texts.begin(), texts.end(),
                                    [](const QString& t) { return t.startsWith(u"Página 1 de "); });
    ASSERT_NE(pages, texts.end()) << texts.join(u'|').toStdString();
    // The prefix "Página 1 de " is 12 characters long, so "Página 1 de 3" leaves "3". Text that is
    // no number gives 0 and fails the next check.
    const int pageCount = pages->mid(12).toInt();
    EXPECT_GE(pageCount, 1);

    // Saved as PDF through the desktop's save dialog: every row of the query is in it.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("log.pdf"));
    UserAtDialogs user;
    // Registered before the click, because the save dialog comes up while run() is still working
    // through it.
    user.at(QStringLiteral("QFileDialog"), [&](QWidget& dialog) { saveAs(dialog, pdf); });
    ASSERT_TRUE(user.run([&] { user::click(toolBarButton(preview, "actExportPdf")); }));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The exported file must have as many pages as the preview announced.
    EXPECT_EQ(pdfPages(pdf), pageCount);
    const QString text = pdfText(pdf);
    for (const QString& row : rows) {
        EXPECT_TRUE(text.contains(row)) << "row " << row.toStdString() << " is not in the report";
    }

    user::click(toolBarButton(preview, "actClose"));
    // Closed may mean destroyed or merely hidden; either one ends the wait, which lasts at most
    // five seconds.
    EXPECT_TRUE(waitUntil([&] { return !preview || !preview->isVisible(); }, 5000));
}

TEST_F(LogForm, TheNotesButtonOpensTheNotesWindow) {
    ASSERT_TRUE(queryByExample(log, {{QStringLiteral("COD_RETO"), QStringLiteral("= 0")}}));
    auto* notes = find<QAbstractButton>(log, "QNotas1");
    ASSERT_NE(notes, nullptr);
    UserAtDialogs user;
    // The expectations in the handler don't run if the window never appears, so this flag is what
    // makes that case fail.
    bool seen = false;
    user.at(QStringLiteral("FrmNotas"), [&](QWidget& window) {
        seen = true;
        QString why;
        EXPECT_TRUE(isShown(&window, &why)) << why.toStdString();
        EXPECT_TRUE(window.isModal());
        user::closeWindow(&window);
    });
    ASSERT_TRUE(user.run([&] { user::click(notes); }));
    EXPECT_TRUE(seen);
    EXPECT_EQ(openWindow(QStringLiteral("FrmNotas")), nullptr);
}

TEST_F(LogForm, TheAuditDateFilterShowsTheRowsOfThoseDays) {
    auto* show = find<QAbstractButton>(log, "SpFiltroFecha");
    ASSERT_NE(show, nullptr);
    // Clicked before the date boxes are looked up, as they are expected to be on show from here
    // on.
    user::click(show);
    auto* first = find<QLineEdit>(log, "EdtFecIfil");
    auto* last = find<QLineEdit>(log, "EdtFecFfil");
    auto* run = find<QAbstractButton>(log, "SpFecFiltr");
    ASSERT_TRUE(first && last && run);
    EXPECT_TRUE(isShown(first) && isShown(last) && isShown(run));
    const QDate today = QDate::currentDate();
    // Both limits lie in the past, so rows newer than 30 days must drop out as well as those older
    // than 120.
    const QDate from = today.addDays(-120);
    const QDate to = today.addDays(-30);
    for (const auto& [edit, date] : {std::pair{first, from}, std::pair{last, to}}) {
        user::click(edit);
        // Selecting the old text makes the typed date replace it instead of being added to it.
        edit->selectAll();
        user::type(edit, date.toString(QStringLiteral("dd/MM/yyyy")));
    }
    UserAtDialogs nobody;
    ASSERT_TRUE(nobody.run([&] { user::click(run); }));
    // The upper bound is the day after the last one, exclusive, so that whole day counts: for a
    // filter ending on the 10th, a row of the 10th at 23:59 is in and one of the 11th at 00:00 is
    // out.
    const QStringList expected = column(
        *s_module,
        QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_EMPR = ? AND ACT_HORA >= ? AND "
                       "ACT_HORA < ? ORDER BY 1"),
        {company, from.toString(Qt::ISODate), to.addDays(1).toString(Qt::ISODate)});
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(sortedNumbers(shownRows(log)), expected);
}

// The record panel sits on the scroll box's viewport, a part Qt made: it is translated
// like the grid beside it.
TEST_F(LogForm, TheRecordPanelIsTranslatedAsTheGridIs) {
    const std::pair<const char*, const char*> labels[] = {
        {"LblPAI_ZELN", "País Zelna"},
        {"LblDTO_ZELN", "Departamento Zelna"},
        {"LblCOD_RETO", "Código Retorno"},
    };
    // The panel shows beside the grid, or alone in the record view ("Forma / Tabla").
    auto* view = find<QAbstractButton>(log, "SpeedButton1");
    auto* panel = find<QWidget>(log, "ScBFrm");
    ASSERT_TRUE(view && panel);
    // Remembered so that the button is clicked a second time just when it was clicked a first
    // time, which puts the view back before the grid is read.
    const bool toggled = panel->isHidden();
    if (toggled) {
        user::click(view);
    }
    for (const auto& [name, translated] : labels) {
        auto* label = find<QLabel>(log, name);
        ASSERT_NE(label, nullptr);
        QString why;
        EXPECT_TRUE(isShown(label, &why)) << name << ": " << why.toStdString();
        EXPECT_EQ(label->text(), QString::fromUtf8(translated)) << name;
    }
    if (toggled) {
        user::click(view);
    }
    auto* grid = find<QAbstractItemView>(log, "DBGFrm");
    ASSERT_TRUE(grid && grid->model());
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_TRUE(headers.contains(QStringLiteral("País Zelna"))) << headers.join(u'|').toStdString();
}

TEST_F(LogForm, TheAboutBoxFromTheHelpMenu) {
    QMenuBar* bar = menuBar(log);
    ASSERT_NE(bar, nullptr);
    for (const QString& caption : menuCaptions(bar)) {
        EXPECT_FALSE(caption.trimmed().isEmpty() && caption != QString())
            << "a menu without caption";
    }
    UserAtDialogs user;
    // The handler dismisses the box with its own button, which lets the menu choice below return.
    user.at(QStringLiteral("FrmGnAcerc"), [](QWidget& about) {
        EXPECT_TRUE(isShown(&about));
        user::click(find<QAbstractButton>(&about, "OkButton"));
    });
    ASSERT_TRUE(user.run([&] {
        user::chooseMenu(bar, {QStringLiteral("?"), QStringLiteral("Acerca de TarviK")});
    }));
    EXPECT_EQ(openWindow(QStringLiteral("FrmGnAcerc")), nullptr);
}

} // namespace
} // namespace tarvik::test::e2e
