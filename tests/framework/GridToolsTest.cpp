/*
 * Exercises the tools around a master form's grid: column sum, copy and paste of a record, column
 * menu, upper-case entry and the switch between table and record view, on each database engine.
 * The tests compare what the form shows with figures read directly from the database. The second
 * half changes grid colours through the popup menu and closes the form, which may ask whether to
 * save them to textos.ini. There the answers must be queued in the order the dialogs appear.
 */
#include "EngineFormFixture.h"

#include "controls/TarvikDBgrid.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProductFolder.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>

namespace tarvik::test {
namespace {

class GridToolsTest : public EngineFormTest {
protected:
    RexanForm& startWith(const QString& condition, int qbe1) {
        RexanForm& f = start();
        // The condition is added to the form's own query, so it begins with " and"; :QBE1 in it is
        // bound to the integer given. Each call starts a new form and ends the one before.
        f.DBQbe1->Qquery(condition, {{QStringLiteral("QBE1"), TFieldType::ftInteger, qbe1}});
        EXPECT_TRUE(f.CdsMain->Active()) << shownMessages().toStdString();
        return f;
    }
    void focusColumn(const char* field) {
        // Shown first, since a widget takes the focus only when it is visible. The column is
        // looked up by field name, so the grid's column order does not matter.
        form->show();
        const int column = form->DBGFrm->Columns().IndexOfField(QString::fromLatin1(field));
        ASSERT_GE(column, 0) << field;
        form->DBGFrm->setSelectedIndex(column);
        form->DBGFrm->setFocus();
    }
    // Found by its zero-based position, so an entry inserted above it in the menu shifts this to
    // another one.
    TMenuItem* sumEntry() { return form->Correo1->Items(6); }
    // "#,###.##" written by an independent formatter.
    static QString pattern(double value) {
        // Two decimals, then trailing zeros and a bare point are dropped, and so is a leading
        // zero: 1234.5 gives "1,234.50" and then "1,234.5", 3 gives "3", 0.5 gives ".5". The loop
        // stops at the point, so the zeros of "100." remain.
        QString text = QLocale(QLocale::English).toString(value, 'f', 2);
        while (text.endsWith(u'0')) {
            text.chop(1);
        }
        if (text.endsWith(u'.')) {
            text.chop(1);
        }
        return text.startsWith(QLatin1String("0.")) ? text.mid(1) : text;
    }
};

TEST_P(GridToolsTest, ColumnSumCoversExactlyTheQueriedRecords) {
    // Large and fractional amounts together, so that the total exercises both the thousands
    // separator and the decimals.
    exec(QStringLiteral("UPDATE GN_REXAN SET RAD_DOCU = 1234.5 WHERE RMT_LOGE <= 20"));
    exec(QStringLiteral("UPDATE GN_REXAN SET RAD_DOCU = 0.125 WHERE RMT_LOGE > 20"));
    startWith(QStringLiteral(" and TIP_DOCU <= :QBE1 ORDER BY RMT_LOGE"), 12);
    // The same company and the same limit of 12 as the form's query, summed without going through
    // the form.
    const double expected =
        scalar(QStringLiteral("SELECT SUM(RAD_DOCU) FROM GN_REXAN WHERE COD_EMPR = 1 AND "
                              "TIP_DOCU <= 12"))
            .toDouble();
    // Guards the test data: a total of 1000 or less might not show a thousands separator.
    ASSERT_GT(expected, 1000);
    focusColumn("RAD_DOCU");
    dialogs << DialogAnswer::press(DialogButton::OK);
    sumEntry()->Click();
    EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls().front().type, MessageType::Information);
    EXPECT_EQ(dialogs->calls().front().caption, Application::instance().Title());
    const QString label = form->CdsMain->FieldByName(QStringLiteral("RAD_DOCU"))->DisplayLabel();
    EXPECT_EQ(dialogs->calls().front().text.toStdString(),
              (label + QStringLiteral(" : ") + pattern(expected)).toStdString());
    // The sum reuses the form's condition but must drop its ordering: PostgreSQL rejects an
    // aggregate query ordered by a column that is neither grouped nor aggregated.
    EXPECT_FALSE(form->CdsTemporal->CommandText().contains(QLatin1String("ORDER BY")));
}

TEST_P(GridToolsTest, ColumnSumOfATextColumnIsRefused) {
    startWith(QStringLiteral(" and TIP_DOCU <= :QBE1"), 12);
    focusColumn("NOM_FILE");
    sumEntry()->Click();
    // The refusal is reported as an error, and no dialog with a sum follows.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().message, u"Funcionalidad No Aplica Para Este Tipo de Dato!!!");
    EXPECT_TRUE(dialogs->calls().empty());
}

TEST_P(GridToolsTest, ColumnSumSaysNothingForNoValueOrNoRecord) {
    exec(QStringLiteral("UPDATE GN_REXAN SET RAD_DOCU = NULL WHERE TIP_DOCU > 15"));
    // From 15 up the records exist but hold only NULL; the limit of 1000 stands for no record at
    // all. SQL's SUM gives NULL for both, and the user must see neither a message nor an error.
    for (int from : {15, 1000}) {
        startWith(QStringLiteral(" and TIP_DOCU > :QBE1"), from);
        focusColumn("RAD_DOCU");
        sumEntry()->Click();
        EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
        EXPECT_TRUE(dialogs->calls().empty()) << from;
    }
}

TEST_P(GridToolsTest, PasteTakesTheSessionAndServerAuditValues) {
    // Gives every record audit values that differ from the session's, so that a paste which merely
    // copied them would be noticed.
    exec(QStringLiteral("UPDATE GN_REXAN SET ACT_USUA = 'DIGITA', ACT_ESTA = 'M'"));
    RexanForm& f = startWith(QStringLiteral(" and TIP_DOCU <= :QBE1"), 20);
    SClientDataSet& data = *f.CdsMain;
    data.First();
    const QString file = data.FieldByName(QStringLiteral("NOM_FILE"))->AsString();
    const int key = data.FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger();
    // Copies the current record; SpeedButton4 further down pastes it as a new one.
    QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
    // A pending edit of another record is given up, not posted.
    data.Next();
    const QString other = data.FieldByName(QStringLiteral("NOM_FILE"))->AsString();
    const int otherKey = data.FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger();
    data.Edit();
    data.FieldByName(QStringLiteral("NOM_FILE"))->setAsString(QStringLiteral("no se guarda"));
    // Five seconds of slack, so that a server stamp cut to whole seconds does not count as older
    // than the paste.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    QTest::mouseClick(f.SpeedButton4, Qt::LeftButton);
    EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
    ASSERT_EQ(data.State(), TDataSetState::dsInsert);
    EXPECT_EQ(data.FieldByName(QStringLiteral("NOM_FILE"))->AsString(), file);
    EXPECT_EQ(data.FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger(), key);
    EXPECT_EQ(data.FieldByName(QStringLiteral("ACT_USUA"))->AsString(), u"TARVIK");
    EXPECT_EQ(data.FieldByName(QStringLiteral("ACT_ESTA"))->AsString(), u"A");
    EXPECT_GE(data.FieldByName(QStringLiteral("ACT_HORA"))->AsDateTime(), before);
    // The paste copied the key as well, as checked above, so the new record gets its own before it
    // is posted.
    data.FieldByName(QStringLiteral("RMT_LOGE"))->setAsInteger(99999);
    data.Post();
    EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
    // Quotes in the file name are doubled, as SQL requires inside a text literal.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE RMT_LOGE = 99999 AND "
                                   "ACT_USUA = 'TARVIK' AND ACT_ESTA = 'A' AND NOM_FILE = '") +
                    QString(file).replace(u'\'', QStringLiteral("''")) + u'\''),
              1);
    // Read from the table, to prove that the edit pending at the time of the paste was never
    // stored.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT NOM_FILE FROM GN_REXAN WHERE RMT_LOGE = %1").arg(otherKey))
            .toString(),
        other);
}

TEST_P(GridToolsTest, ColumnMenuSelectsTheColumnWhateverItsHotKey) {
    RexanForm& f = startWith(QStringLiteral(" and TIP_DOCU <= :QBE1"), 20);
    const int columns = f.DBGFrm->Columns().Count();
    TMenuItem* menu = f.PpMGrilla->Items();
    // The colour entries, the line, then one entry per column title in sorted order.
    ASSERT_EQ(menu->Count(), 5 + 1 + columns);
    EXPECT_TRUE(menu->Items(5)->IsLine());
    QStringList titles;
    for (int i = 6; i < menu->Count(); ++i) {
        titles.append(menu->Items(i)->Caption());
    }
    QStringList sorted = titles;
    // QStringList sorts by character code, so capitals come before small letters; the menu is
    // expected in that same order.
    sorted.sort();
    EXPECT_EQ(titles, sorted);
    const int column = f.DBGFrm->Columns().IndexOfField(QStringLiteral("SER_ZELN"));
    TMenuItem* item = menu->Find(f.DBGFrm->Columns()[column].Title().Caption());
    ASSERT_NE(item, nullptr);
    // Adds a hot key mark after the entry was found by its plain title. The caption no longer
    // equals the column title, and the click must still reach the right column.
    item->setCaption(u'&' + item->Caption());
    item->Click();
    EXPECT_EQ(f.DBGFrm->SelectedIndex(), column);
}

TEST_P(GridToolsTest, UpperCaseColumnsTakeOnlyPlainLettersUp) {
    RexanForm& f = startWith(QStringLiteral(" and TIP_DOCU <= :QBE1"), 20);
    // A tag of 1 on the field marks its column for upper case.
    f.CdsMain->FieldByName(QStringLiteral("EXP_DOCU"))->setTag(1);
    focusColumn("EXP_DOCU");
    for (const auto& [typed, expected] :
         {std::pair{u'a', u'A'}, {u'z', u'Z'}, {u'ñ', u'ñ'}, {u'é', u'é'}, {u'1', u'1'}}) {
        QChar key(typed);
        f.DBGFrmKeyPress(key);
        // The key is changed in place. Only a to z are raised: ñ and é stay as typed, although
        // Unicode has capitals for them.
        EXPECT_EQ(key, QChar(expected));
    }
    // This field has not been given the tag, so the same letter passes unchanged.
    focusColumn("NOM_FILE");
    QChar key(u'a');
    f.DBGFrmKeyPress(key);
    EXPECT_EQ(key, QChar(u'a'));
}

TEST_P(GridToolsTest, TableAndRecordViewsTakeTurns) {
    RexanForm& f = start();
    f.show();
    // Puts the form in a known state, with the table showing and the record view hidden.
    f.ScBFrm->hide();
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(f.ScBFrm->isVisible());
    EXPECT_FALSE(f.DBGFrm->isVisible());
    // The double click must not switch views: if it did, the press after it would bring the record
    // view back instead of hiding it.
    QTest::mouseDClick(f.ScBFrm, Qt::LeftButton);
    QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(f.ScBFrm->isVisible());
    EXPECT_TRUE(f.DBGFrm->isVisible());
    // The menu entry toggles in the same way, first to the record view and then back.
    f.Tabla1->Click();
    EXPECT_TRUE(f.ScBFrm->isVisible());
    f.Tabla1->Click();
    EXPECT_FALSE(f.ScBFrm->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, GridToolsTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

// ---- Grid colours ------------------------------------------------------------

struct ColourCase {
    const char* name;
    const char* item;             // the popup entry clicked
    std::optional<QColor> picked; // the colour dialog's answer; nullopt: cancelled
    bool asked;                   // the close question comes
    const char* filaA;            // what textos.ini then holds, after Yes
    const char* filaB;
    const char* foco;
};

// Without it gtest would print the case as raw bytes; it is found through the namespace of
// ColourCase.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class GridColourTest : public EngineFormBase, public ::testing::WithParamInterface<ColourCase> {
protected:
    TestEngine engine() const override { return TestEngine::Sqlite; }
};

TEST_P(GridColourTest, ChangedColoursAreOfferedForSavingOnClose) {
    const ColourCase& c = GetParam();
    // An unrelated section already in the file, which must still be there after the form has
    // closed, whether or not colours were saved.
    folder.writeFile(QStringLiteral("Version/textos.ini"), "[OTRA]\nClave=1\n");
    RexanForm& f = start();
    f.show();
    // These two entries change the colours at once. The others open the colour dialog inside
    // Click, so its answer has to be queued before.
    if (std::string(c.item) != "DesactivarColores1" && std::string(c.item) != "ColoresDefault1") {
        dialogs << (c.picked ? DialogAnswer::pickColour(*c.picked)
                             : DialogAnswer::cancel(DialogKind::Colour));
    }
    f.findChild<TMenuItem*>(QString::fromLatin1(c.item))->Click();
    EXPECT_EQ(session().gBoCambioColores, c.asked);
    if (c.asked) {
        // Queued only when the question is due; if it comes in another case, it has no answer and
        // counts as unexpected below.
        dialogs << DialogAnswer::press(DialogButton::Yes);
    }
    f.close();
    EXPECT_EQ(dialogs->unexpectedCount(), 0);
    int questions = 0;
    for (const DialogCall& call : dialogs->calls()) {
        // The comparison adds 0 or 1, so this counts the save questions among all dialogs, the
        // colour dialog included.
        questions += call.text.startsWith(u"Desea Guardar La Nueva Configuración");
    }
    EXPECT_EQ(questions, c.asked ? 1 : 0);
    const QString ini = ProductFolder::textosIni();
    QSettings kept(ini, QSettings::IniFormat);
    EXPECT_EQ(kept.value(QStringLiteral("OTRA/Clave")).toInt(), 1);
    // A cancelled pick changes nothing, so no colour may have been written and the expected texts
    // of the case are not used.
    if (!c.asked) {
        EXPECT_FALSE(kept.contains(QStringLiteral("GRILLA/ColorFilaA")));
        return;
    }
    QFile written(ini);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << ini.toStdString();
    // Adds the file's raw content to the message of any check that fails below.
    SCOPED_TRACE(written.readAll().toStdString());
    QSettings reader(ini, QSettings::IniFormat);
    EXPECT_EQ(reader.value(QStringLiteral("GRILLA/ColorFilaA")).toString().toStdString(), c.filaA);
    EXPECT_EQ(reader.value(QStringLiteral("GRILLA/ColorFilaB")).toString().toStdString(), c.filaB);
    EXPECT_EQ(reader.value(QStringLiteral("GRILLA/ColorFoco")).toString().toStdString(), c.foco);
}

// Colours are written as $00 followed by blue, green and red in hexadecimal: 10, 20, 30 is 0A, 14,
// 1E and becomes $001E140A. One with a name is written by it, as clRed for 255, 0, 0. All three
// keys are saved even if one changed. StripesOff gives row A the colour of row B.
INSTANTIATE_TEST_SUITE_P(
    Entries, GridColourTest,
    ::testing::Values(ColourCase{"RowA", "ColorFilaA1", QColor(10, 20, 30), true, "$001E140A",
                                 "clInfoBk", "$00FF8000"},
                      ColourCase{"RowB", "ColorFilaB1", QColor(255, 0, 0), true, "$00FBFBFB",
                                 "clRed", "$00FF8000"},
                      ColourCase{"Focus", "ColorFoco1", QColor(0, 0, 128), true, "$00FBFBFB",
                                 "clInfoBk", "clNavy"},
                      ColourCase{"CancelledPick", "ColorFilaA1", std::nullopt, false, "", "", ""},
                      ColourCase{"StripesOff", "DesactivarColores1", std::nullopt, true, "clInfoBk",
                                 "clInfoBk", "$00FF8000"},
                      ColourCase{"CreationColours", "ColoresDefault1", std::nullopt, true,
                                 "clWhite", "clInfoBk", "clHighlight"}),
    [](const ::testing::TestParamInfo<ColourCase>& row) { return std::string(row.param.name); });

class GridColourSavingTest : public EngineFormBase {
protected:
    TestEngine engine() const override { return TestEngine::Sqlite; }
};

TEST_F(GridColourSavingTest, AFreshProductFolderGetsItsVersionFolder) {
    RexanForm& f = start();
    // Makes sure that the folder is really absent, so that its presence later is the work of the
    // save.
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(ProductFolder::textosIni()).absolutePath()));
    f.show();
    f.DesactivarColores1->Click();
    // Queued after the click, since this entry opens no dialog; the answer is for the question
    // asked by close().
    dialogs << DialogAnswer::press(DialogButton::Yes);
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(shown.empty()) << shownMessages().toStdString();
    TIniFile ini(ProductFolder::textosIni());
    // The default is an empty text, so a missing key fails the comparison.
    EXPECT_EQ(ini.ReadString(QStringLiteral("GRILLA"), QStringLiteral("ColorFilaA"), QString()),
              u"clInfoBk");
    EXPECT_EQ(ini.ReadString(QStringLiteral("GRILLA"), QStringLiteral("ColorFoco"), QString()),
              u"$00FF8000");
}

TEST_F(GridColourSavingTest, AFileThatCannotBeWrittenIsReportedAndTheFormStillCloses) {
    // A file where the Version folder should be: neither the folder nor textos.ini can
    // be made.
    RexanForm& f = start();
    const QString version = QFileInfo(ProductFolder::textosIni()).absolutePath();
    // Only the parent folder is made, which leaves the name of the version folder free for the
    // file that blocks it.
    QDir().mkpath(QFileInfo(version).absolutePath());
    {
        // The inner scope closes the file before the form tries to save.
        QFile blocker(version);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    f.show();
    f.DesactivarColores1->Click();
    dialogs << DialogAnswer::press(DialogButton::Yes);
    f.close();
    EXPECT_FALSE(f.isVisible());
    // The failed save is reported once, naming the folder, and does not hold the form open.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown.front().message.contains(QStringLiteral("Version")))
        << shown.front().message.toStdString();
    EXPECT_FALSE(QFileInfo(ProductFolder::textosIni()).isFile());
}

} // namespace
} // namespace tarvik::test
