/*
 * Tests the Excel export from its static helpers up to whole workbooks. Tables of cases drive the
 * helpers for column letters, version limits, formats and cell text. The later tests build a
 * dataset in memory, give it with a list of field names to TscExcelExport and call ExportDataSet.
 * With a spreadsheet program configured, typed cells are written and a shell request opens the
 * file; without one, a save dialog chooses the file and the cells are text. Environment, registry
 * keys and dialog answers must be in place before the export starts, since it reads them as it
 * runs.
 */
#include "output/ExcelExport.h"
#include "ExportSupport.h"
#include "framework/dialogs/FrmEspera.h"
#include "platform/core/FormatFloat.h"
#include "platform/core/Registry.h"
#include "platform/office/SpreadsheetWorkbook.h"
#include "platform/ui/Label.h"

#include "support/ScopedServices.h"
#include "support/ScriptedDialogService.h"
#include "support/TempProductFolder.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Works for any case struct with a name member. The names must be unique within a table and hold
// only letters, digits and underscores, or GoogleTest rejects them.
template <typename T>
std::string caseName(const ::testing::TestParamInfo<T>& param) {
    return std::string(param.param.name);
}

// ---- Column letters and limits -------------------------------------------------

struct LettersCase {
    const char* name;
    int column;
    const char* letters;
};

class ColumnToLettersTest : public ::testing::TestWithParam<LettersCase> {};

// There is no digit for zero, so after Z (26) comes AA, 1*26 + 1 = 27. The last column is 24*676 +
// 6*26 + 4 = 16384, which gives X, F and D.
TEST_P(ColumnToLettersTest, IsBijectiveBase26) {
    EXPECT_EQ(TscExcelExport::ColumnToLetters(GetParam().column, 16384),
              QString::fromLatin1(GetParam().letters));
}

// The cases sit on both sides of each change of length: 26 and 27, then 702 (26*26 + 26, ZZ) and
// 703 (AAA).
INSTANTIATE_TEST_SUITE_P(Columns, ColumnToLettersTest,
                         ::testing::Values(LettersCase{"First", 1, "A"}, LettersCase{"Z", 26, "Z"},
                                           LettersCase{"AA", 27, "AA"}, LettersCase{"AZ", 52, "AZ"},
                                           LettersCase{"BA", 53, "BA"},
                                           LettersCase{"IV", 256, "IV"},
                                           LettersCase{"ZZ", 702, "ZZ"},
                                           LettersCase{"AAA", 703, "AAA"},
                                           LettersCase{"Last", 16384, "XFD"}),
                         caseName<LettersCase>);

TEST(ColumnToLetters, PastTheLimitRaisesWithTheLimit) {
    // The limit itself is still a valid column: 256 of 256 gives IV, since 9*26 + 22 = 256, and
    // only 257 raises.
    EXPECT_EQ(TscExcelExport::ColumnToLetters(256, 256), u"IV");
    try {
        TscExcelExport::ColumnToLetters(257, 256);
        FAIL() << "no exception";
    } catch (const EMaxColumnsReached& e) {
        EXPECT_EQ(e.message(), u"El número máximo de columnas (256) ha sido alcanzado.");
    }
}

struct VersionCase {
    const char* name;
    // Office keys to create before asking for the version. An empty list leaves the registry
    // without any, which must give 99.
    std::vector<const char*> keys;
    int version;
    int rows;
    int cols;
    int strings;
};

class ExcelVersionTest : public ::testing::TestWithParam<VersionCase> {};

// Goes in two steps, as the export does: the keys give a version, and the version gives the
// limits. A key written for one case must not be there for the next, or NoOfficeKey would find it.
TEST_P(ExcelVersionTest, ComesFromTheNewestOfficeKeyAndSetsTheLimits) {
    TempProductFolder folder;
    for (const char* key : GetParam().keys) {
        TRegistry registry;
        registry.setRootKey(HKEY_CURRENT_USER);
        // The second argument lets OpenKey create the key when it is absent. The leading backslash
        // makes the path start at the root key.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Microsoft\\Office\\") +
                                         QString::fromLatin1(key) + QStringLiteral("\\Excel"),
                                     true));
        registry.WriteString(QStringLiteral("x"), QStringLiteral("1"));
    }
    const int version = TscExcelExport::GetExcelVersion();
    EXPECT_EQ(version, GetParam().version);
    const RecRestriccionesExcel limits = TscExcelExport::ExcelLimits(version);
    EXPECT_EQ(limits.MaxNumRows, GetParam().rows);
    EXPECT_EQ(limits.MaxNumCols, GetParam().cols);
    EXPECT_EQ(limits.MaxStringLength, GetParam().strings);
}

// Versions 12 and up get the large sheet, lower ones 65536 rows by 256 columns. The text limit
// does not follow the version number: 8 and 11 have 910, but 9 between them has 99999. 13.0 is not
// recognised and ends like no key at all, while 11.0 together with 15.0 gives 15.
INSTANTIATE_TEST_SUITE_P(
    Keys, ExcelVersionTest,
    ::testing::Values(VersionCase{"NoOfficeKey", {}, 99, 1048576, 16384, 99999},
                      VersionCase{"Office2016", {"16.0"}, 16, 1048576, 16384, 99999},
                      VersionCase{"Office2007", {"12.0"}, 12, 1048576, 16384, 99999},
                      VersionCase{"Office2003", {"11.0"}, 11, 65536, 256, 910},
                      VersionCase{"Office2000", {"9.0"}, 9, 65536, 256, 99999},
                      VersionCase{"Office97", {"8.0"}, 8, 65536, 256, 910},
                      VersionCase{"NewestWins", {"11.0", "15.0"}, 15, 1048576, 16384, 99999},
                      VersionCase{"ThirteenIsNoVersion", {"13.0"}, 99, 1048576, 16384, 99999}),
    caseName<VersionCase>);

// ---- Formats ----------------------------------------------------------------------

struct DateFormatCase {
    const char* name;
    const char* format;
    // Chooses whether the converter is given the code lookup below or is called with the format
    // alone.
    bool spanishCodes;
    const char* expected;
};

class ConvertDateFormatTest : public ::testing::TestWithParam<DateFormatCase> {};

TEST_P(ConvertDateFormatTest, WritesTheProgramsCodes) {
    // Answers the converter's question for the letter of a code. Codes 20 and 23 share the letter
    // m, and a code not listed gives a null string. In TwelveHourSpanishCodes the a returned for
    // 19 is what turns yyyy into aaaa.
    const auto spanish = [](int code) {
        switch (code) {
        case 19:
            return QStringLiteral("a");
        case 17:
            return QStringLiteral("/");
        case 18:
            return QStringLiteral(":");
        case 20:
        case 23:
            return QStringLiteral("m");
        case 21:
            return QStringLiteral("d");
        case 22:
            return QStringLiteral("h");
        case 24:
            return QStringLiteral("s");
        }
        return QString();
    };
    const QString format = QString::fromLatin1(GetParam().format);
    const QString got = GetParam().spanishCodes ? TscExcelExport::ConvertDateFormat(format, spanish)
                                                : TscExcelExport::ConvertDateFormat(format);
    EXPECT_EQ(got, QString::fromLatin1(GetParam().expected));
}

// The input format writes minutes as n, while the output uses m for months and minutes alike, so
// hh:nn:ss becomes hh:mm:ss. Capitals are lowered, and both spellings of the half-day mark end as
// AM/PM.
INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertDateFormatTest,
    ::testing::Values(DateFormatCase{"ShortDate", "dd/mm/yyyy", false, "dd/mm/yyyy"},
                      DateFormatCase{"MinutesBecomeM", "hh:nn:ss", false, "hh:mm:ss"},
                      DateFormatCase{"TwelveHourSpanishCodes", "dd/mm/yyyy hh:nn AM/PM", true,
                                     "dd/mm/aaaa hh:mm AM/PM"},
                      DateFormatCase{"AmpmWithoutSlash", "h:nn ampm", false, "h:mm AM/PM"},
                      DateFormatCase{"UpperCaseLetters", "DD/MM/YYYY", false, "dd/mm/yyyy"}),
    caseName<DateFormatCase>);

struct ColumnFormatCase {
    const char* name;
    TFieldType type;
    const char* fieldName;
    // Null leaves the label the field already has; the test then skips setDisplayLabel.
    const char* label;
    const char* displayFormat;
    bool currency;
    // Says whether the value to be written has a time of day. It is passed separately because the
    // format is asked for without a record to look at.
    bool withTime;
    const char* expected;
};

class ColumnFormatTest : public ::testing::TestWithParam<ColumnFormatCase> {};

TEST_P(ColumnFormatTest, FollowsTheFieldsTypeLabelAndFormat) {
    // The settings changed next are shared by the whole process, so the guard has to exist before
    // the first assignment.
    ScopedFormatSettings formats;
    FormatSettings().CurrencyString = QStringLiteral("$");
    FormatSettings().CurrencyDecimals = 2;
    const ColumnFormatCase& c = GetParam();
    // No rows are needed: the format comes from the field's properties and the flag alone.
    auto dataSet = makeDataSet(QStringLiteral("Cds"), {{c.fieldName, c.type, 20}}, {});
    TField* field = dataSet->Fields().at(0);
    if (c.label) {
        field->setDisplayLabel(QString::fromUtf8(c.label));
    }
    field->setDisplayFormat(QString::fromLatin1(c.displayFormat));
    field->setCurrency(c.currency);
    EXPECT_EQ(TscExcelExport::FormatoColumna(*field, c.withTime), QString::fromUtf8(c.expected));
}

// A display format wins over the type's default and loses its outer blanks: " #,##0 " gives
// "#,##0". A code column gets "0" even when it is marked as currency, as cod_empl shows, and both
// the field name and the label are matched without regard to case. Boolean and large integer
// fields get an empty format.
INSTANTIATE_TEST_SUITE_P(
    Fields, ColumnFormatTest,
    ::testing::Values(
        ColumnFormatCase{"Text", TFieldType::ftString, "NOM", nullptr, "", false, false, "@"},
        ColumnFormatCase{"Memo", TFieldType::ftMemo, "OBS", nullptr, "", false, false, "@"},
        ColumnFormatCase{"Integer", TFieldType::ftInteger, "NUM", nullptr, "", false, false, "0"},
        ColumnFormatCase{"IntegerWithFormat", TFieldType::ftInteger, "NUM", nullptr, " #,##0 ",
                         false, false, "#,##0"},
        ColumnFormatCase{"Decimal", TFieldType::ftFloat, "VAL", nullptr, "", false, false,
                         "#,##0.00"},
        ColumnFormatCase{"Currency", TFieldType::ftFloat, "VAL", nullptr, "", true, false,
                         "$ #,##0.00"},
        ColumnFormatCase{"DecimalWithFormat", TFieldType::ftFloat, "VAL", nullptr, "0.000", false,
                         false, "0.000"},
        ColumnFormatCase{"IdentificationLabelIsACode", TFieldType::ftFloat, "NUM_DOCU",
                         "Número de IdentifiCACIÓN", "", false, false, "0"},
        ColumnFormatCase{"EmployeeCodeIsACode", TFieldType::ftFloat, "cod_empl", nullptr, "", true,
                         false, "0"},
        ColumnFormatCase{"Date", TFieldType::ftDate, "FEC", nullptr, "", false, false,
                         "dd/mm/yyyy"},
        ColumnFormatCase{"Time", TFieldType::ftTime, "HOR", nullptr, "", false, false, "hh:mm"},
        ColumnFormatCase{"DateTimeAtMidnight", TFieldType::ftDateTime, "FEC", nullptr, "", false,
                         false, "dd/mm/yyyy"},
        ColumnFormatCase{"DateTimeWithTime", TFieldType::ftDateTime, "FEC", nullptr, "", false,
                         true, "dd/mm/yyyy hh:mm"},
        ColumnFormatCase{"DateTimeWithFormat", TFieldType::ftDateTime, "FEC", nullptr, "yyyy-mm-dd",
                         false, true, "yyyy-mm-dd"},
        ColumnFormatCase{"BooleanHasNone", TFieldType::ftBoolean, "ACT", nullptr, "", false, false,
                         ""},
        ColumnFormatCase{"LargeIntegerIsNotFormatted", TFieldType::ftLargeint, "BIG", nullptr, "",
                         false, false, ""}),
    caseName<ColumnFormatCase>);

// Both separators change places at once. Replacing one after the other would spoil the result:
// "#,##0.00" would first become "#.##0.00", and the second pass would then turn both points into
// commas.
TEST(LocalizeNumberFormat, UsesTheProcessSeparators) {
    ScopedFormatSettings formats;
    FormatSettings().DecimalSeparator = u',';
    FormatSettings().ThousandSeparator = u'.';
    EXPECT_EQ(TscExcelExport::LocalizeNumberFormat(QStringLiteral("$ #,##0.00")), u"$ #.##0,00");
}

struct FloatCase {
    const char* name;
    const char* format;
    double value;
    const char* expected;
};

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, WritesDigitsGroupsAndLiterals) {
    EXPECT_EQ(FormatFloat(QString::fromLatin1(GetParam().format), GetParam().value),
              QString::fromLatin1(GetParam().expected));
}

// Semicolons split a format into positive, negative and zero parts. The negative part supplies its
// own sign, so -5 gives "(5.00)" without a minus. 2.5 rounds to 3, where rounding half to even
// would give 2. With "#" before the point, 0.5 has no leading zero.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatFloatTest,
    ::testing::Values(FloatCase{"PlainDecimals", "###0.00", 1234.5, "1234.50"},
                      FloatCase{"Grouped", "#,##0.00", 1234567.891, "1,234,567.89"},
                      FloatCase{"CurrencyPrefix", "$ #,##0.00", 1234.5, "$ 1,234.50"},
                      FloatCase{"Negative", "#,##0.00", -1234.5, "-1,234.50"},
                      FloatCase{"NegativeSection", "#,##0.00;(#,##0.00)", -5, "(5.00)"},
                      FloatCase{"ZeroSection", "0.0;-0.0;cero", 0, "cero"},
                      FloatCase{"OptionalDecimals", "0.##", 2.5, "2.5"},
                      FloatCase{"RoundsHalfAway", "0", 2.5, "3"},
                      FloatCase{"NoWholeDigit", "#.00", 0.5, ".50"},
                      FloatCase{"QuotedText", "0 \"kg\"", 12, "12 kg"}),
    caseName<FloatCase>);

// ---- Text values of the export without a spreadsheet program ----------------------

struct TextCase {
    const char* name;
    TFieldType type;
    // A default QVariant makes the field null, which must give an empty text and not "0.00".
    QVariant value;
    bool currency;
    const char* displayFormat;
    QString expected;
};

class TextoSinExcelTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextoSinExcelTest, FormatsTheValueAsText) {
    ScopedFormatSettings formats;
    FormatSettings().CurrencyString = QStringLiteral("$");
    FormatSettings().CurrencyDecimals = 2;
    const TextCase& c = GetParam();
    // One record with one field. The text is read straight away, so the dataset must come back
    // positioned on its first record.
    auto dataSet = makeDataSet(QStringLiteral("Cds"), {{"CAMPO", c.type, 60}}, {{c.value}});
    TField* field = dataSet->Fields().at(0);
    field->setCurrency(c.currency);
    field->setDisplayFormat(QString::fromLatin1(c.displayFormat));
    EXPECT_EQ(TscExcelExport::TextoSinExcel(*field), c.expected);
}

// Thousands are grouped for currency only: "$ 1,234.50" against "1234.50". A date-time on
// 30/12/1899 shows just its time, 10:30, unless it is midnight, when the date is shown; a day
// before that keeps date and time. The large integer is 2^53 + 1, which a double cannot hold, so a
// detour through floating point would change its last digit.
INSTANTIATE_TEST_SUITE_P(
    Values, TextoSinExcelTest,
    ::testing::Values(
        TextCase{"DecimalWithoutGrouping", TFieldType::ftFloat, 1234.5, false, "", "1234.50"},
        TextCase{"Currency", TFieldType::ftFloat, 1234.5, true, "", "$ 1,234.50"},
        TextCase{"DecimalDisplayFormat", TFieldType::ftFloat, 3.14159, false, "0.000", "3.142"},
        TextCase{"IntegerOwnText", TFieldType::ftInteger, 42, false, "", "42"},
        TextCase{"NullNumberIsEmpty", TFieldType::ftFloat, QVariant(), false, "", ""},
        TextCase{"StringTrimmed", TFieldType::ftString, QStringLiteral("  ana  "), false, "",
                 "ana"},
        TextCase{"DateTimeAtMidnightIsADate", TFieldType::ftDateTime,
                 QDateTime(QDate(2020, 3, 1), QTime(0, 0)), false, "", "01/03/2020"},
        TextCase{"DateTimeWithTime", TFieldType::ftDateTime,
                 QDateTime(QDate(2020, 3, 1), QTime(8, 30)), false, "", "01/03/2020 08:30"},
        TextCase{"TimeOnly", TFieldType::ftTime, QTime(8, 30), false, "", "08:30"},
        TextCase{"DayZeroIsADate", TFieldType::ftDateTime,
                 QDateTime(QDate(1899, 12, 30), QTime(0, 0)), false, "", "30/12/1899"},
        TextCase{"TimeOfDayZeroIsATime", TFieldType::ftDateTime,
                 QDateTime(QDate(1899, 12, 30), QTime(10, 30)), false, "", "10:30"},
        TextCase{"BeforeDayZeroKeepsItsDate", TFieldType::ftDate, QDate(1850, 1, 1), false, "",
                 "01/01/1850"},
        TextCase{"BeforeDayZeroKeepsItsTime", TFieldType::ftDateTime,
                 QDateTime(QDate(1850, 6, 15), QTime(10, 30)), false, "", "15/06/1850 10:30"},
        TextCase{"MidnightTimeIsATime", TFieldType::ftTime, QTime(0, 0), false, "", "00:00"},
        TextCase{"DateDisplayFormatBefore1900", TFieldType::ftDate, QDate(1850, 6, 15), false,
                 "yyyy-mm-dd", "1850-06-15"},
        TextCase{"BigDecimalKeepsItsDigits", TFieldType::ftFloat, 1234567890123456.0, false, "",
                 "1234567890123456.00"},
        TextCase{"BooleanKeepsItsValue", TFieldType::ftBoolean, true, false, "", "True"},
        TextCase{"LargeIntegerKeepsItsValue", TFieldType::ftLargeint, qlonglong(9007199254740993),
                 false, "", "9007199254740993"}),
    caseName<TextCase>);

// A code column is written with its own text: every digit of the number, not fifteen.
TEST(TextoSinExcel, CodeColumnsKeepEveryDigit) {
    // COD_EMPL counts as a code by its name, NUM_DOCU by its label. At fifteen digits the first
    // value would end in 460 instead of 456, and 0.1 + 0.2 would look like 0.3.
    auto dataSet = makeDataSet(
        QStringLiteral("Cds"),
        {{"COD_EMPL", TFieldType::ftFloat}, {"NUM_DOCU", TFieldType::ftFloat, 0, "Identificación"}},
        {{1234567890123456.0, 0.1 + 0.2}, {-9007199254740992.0, 1e-20}});
    EXPECT_EQ(TscExcelExport::TextoSinExcel(*dataSet->Fields().at(0)), u"1234567890123456");
    EXPECT_EQ(TscExcelExport::TextoSinExcel(*dataSet->Fields().at(1)), u"0.30000000000000004");
    // Moves to the second record, with a negative whole number and a value so small that it is
    // written with an exponent.
    dataSet->Next();
    EXPECT_EQ(TscExcelExport::TextoSinExcel(*dataSet->Fields().at(0)), u"-9007199254740992");
    EXPECT_EQ(TscExcelExport::TextoSinExcel(*dataSet->Fields().at(1)), u"1e-20");
}

TEST(TextoSinExcel, MemoIsCutAt30000Characters) {
    // The two leading blanks fix the order of the steps: the text is trimmed first and cut
    // afterwards. Cutting first would leave 29998 characters.
    const QString memo = QStringLiteral("  ") + QString(40000, u'x');
    auto dataSet = makeDataSet(QStringLiteral("Cds"), {{"OBS", TFieldType::ftMemo}}, {{memo}});
    EXPECT_EQ(TscExcelExport::TextoSinExcel(*dataSet->Fields().at(0)), QString(30000, u'x'));
}

// ---- Whole exports, read back by openpyxl -------------------------------------------

std::vector<QVariantList> logRows(int count) {
    std::vector<QVariantList> rows;
    for (int i = 1; i <= count; ++i) {
        // The blanks around the name let a test see that text is trimmed. The amounts are
        // multiples of a quarter, exact in binary, so they read back without rounding: record 2
        // has 2000.5.
        rows.push_back({i, QStringLiteral(" Documento %1 ").arg(i), 1000.25 * i});
    }
    return rows;
}

// What the export tests share: a product folder, scripted dialogs, a shell that records requests,
// guarded format settings and a folder of their own. The two derived fixtures differ only in the
// spreadsheet program they configure.
class ExcelExportTest : public ::testing::Test {
protected:
    TempProductFolder folder;
    ScopedDialogScript dialogs;
    ScopedShell shell;
    ScopedFormatSettings formats;
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

class WithSpreadsheetProgram : public ExcelExportTest {
protected:
    // The program does not have to exist. The export only hands the name to the shell, where the
    // tests find it among the recorded requests.
    ScopedEnv program{"TARVIK_SPREADSHEET_APP", "hoja-de-calculo"};
};

class WithoutSpreadsheetProgram : public ExcelExportTest {
protected:
    ScopedEnv program{"TARVIK_SPREADSHEET_APP", ""};
};

TEST_F(WithSpreadsheetProgram, WritesATypedWorkbookInBlocksAndOpensIt) {
    // 45 records are written in blocks of 20, 20 and 5. Titles take row 1, so the blocks begin at
    // rows 2, 22 and 42 and the last one ends at row 46.
    auto dataSet = makeDataSet(QStringLiteral("CdsLog"),
                               {{"NUM_REGI", TFieldType::ftInteger, 0, "Registro"},
                                {"NOM_DOCU", TFieldType::ftString, 60, "Documento"},
                                {"VAL_DOCU", TFieldType::ftFloat, 0, "Valor"}},
                               logRows(45));
    int scrolls = 0;
    // Counts scroll events. The export walks through all the records, yet the count must stay 0
    // and the handler must be back in place afterwards.
    dataSet->AfterScroll = [&scrolls](TDataSet*) { ++scrolls; };
    TscExcelExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign(
        {QStringLiteral("NUM_REGI"), QStringLiteral("NOM_DOCU"), QStringLiteral("VAL_DOCU")});
    exporter.setFileName(path("log.xlsx"));
    exporter.ExportDataSet();

    EXPECT_EQ(exporter.RangeAssignments(),
              QStringList({QStringLiteral("A2:C21"), QStringLiteral("A22:C41"),
                           QStringLiteral("A42:C46")}));
    EXPECT_EQ(scrolls, 0) << "scroll handlers ran during the export";
    ASSERT_TRUE(dataSet->AfterScroll) << "scroll handler not given back";
    // Controls switched off for the walk have to be on again, or a grid bound to the dataset would
    // stay frozen after an export.
    EXPECT_FALSE(dataSet->ControlsDisabled());
    ASSERT_EQ(shell->requests().size(), 1u);
    EXPECT_EQ(shell->requests()[0].arguments,
              QStringList({QStringLiteral("hoja-de-calculo"), path("log.xlsx")}));

    const auto cells = readWorkbook(path("log.xlsx"));
    const QString sheet = QStringLiteral("TarviK - CdsLog!");
    // Titles come from the display labels, not from the field names.
    EXPECT_EQ(cells.at(sheet + QStringLiteral("A1")).value, u"Registro");
    EXPECT_EQ(cells.at(sheet + QStringLiteral("C1")).value, u"Valor");
    // Record 45 sits in row 46, one below its number because of the title row.
    EXPECT_EQ(cells.at(sheet + QStringLiteral("A46")).type, u"int");
    EXPECT_EQ(cells.at(sheet + QStringLiteral("A46")).value, u"45");
    EXPECT_EQ(cells.at(sheet + QStringLiteral("A46")).format, u"0");
    // The record holds the name with a blank on each side; the cell has neither.
    EXPECT_EQ(cells.at(sheet + QStringLiteral("B2")).value, u"Documento 1");
    EXPECT_EQ(cells.at(sheet + QStringLiteral("B2")).format, u"@");
    EXPECT_EQ(cells.at(sheet + QStringLiteral("C3")).type, u"float");
    EXPECT_EQ(cells.at(sheet + QStringLiteral("C3")).value, u"2000.5");
    EXPECT_EQ(cells.at(sheet + QStringLiteral("C3")).format, u"#,##0.00");
    EXPECT_EQ(cells.count(sheet + QStringLiteral("A47")), 0u);
}

TEST_F(WithSpreadsheetProgram, ChoosesTheDateTimeFormatPerValueAndKeepsNullsEmpty) {
    // Both records share one date-time column but not one format: the midnight value shows the
    // date only, the other date and time. The format therefore belongs to the cell, not to the
    // column.
    auto dataSet = makeDataSet(QStringLiteral("CdsFechas"),
                               {{"FEC_DOCU", TFieldType::ftDateTime},
                                {"ACT_IVO", TFieldType::ftBoolean},
                                {"VAL_DOCU", TFieldType::ftFloat}},
                               {{QDateTime(QDate(2020, 3, 1), QTime(0, 0)), true, QVariant()},
                                {QDateTime(QDate(2020, 3, 1), QTime(8, 30)), false, 2.0}});
    TscExcelExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign(
        {QStringLiteral("FEC_DOCU"), QStringLiteral("ACT_IVO"), QStringLiteral("VAL_DOCU")});
    // A title set here replaces the default built from the dataset's name, and its outer blanks
    // are removed.
    exporter.setWorkSheetTitle(QStringLiteral("  Fechas  "));
    exporter.setFileName(path("fechas.xlsx"));
    exporter.ExportDataSet();
    const auto cells = readWorkbook(path("fechas.xlsx"));
    EXPECT_EQ(cells.at(QStringLiteral("Fechas!A2")).type, u"datetime");
    EXPECT_EQ(cells.at(QStringLiteral("Fechas!A2")).value, u"2020-03-01T00:00:00");
    EXPECT_EQ(cells.at(QStringLiteral("Fechas!A2")).format, u"dd/mm/yyyy");
    EXPECT_EQ(cells.at(QStringLiteral("Fechas!A3")).value, u"2020-03-01T08:30:00");
    EXPECT_EQ(cells.at(QStringLiteral("Fechas!A3")).format, u"dd/mm/yyyy hh:mm");
    EXPECT_EQ(cells.at(QStringLiteral("Fechas!B2")).type, u"bool");
    EXPECT_EQ(cells.count(QStringLiteral("Fechas!C2")), 0u) << "a null number must stay empty";
}

// The program may still show the workbook of the last export: the next one gets a file
// of its own.
TEST_F(WithSpreadsheetProgram, EachExportWithoutAFileNameOpensAWorkbookOfItsOwn) {
    // The same exporter runs twice with no file name set. The value changes from 7 to 8 in
    // between, so the two workbooks can be told apart by their content.
    auto dataSet = makeDataSet(QStringLiteral("CdsTmp"), {{"N", TFieldType::ftInteger}}, {{7}});
    TscExcelExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign({QStringLiteral("N")});
    exporter.ExportDataSet();
    dataSet->Edit();
    dataSet->Fields().at(0)->setValue(8);
    dataSet->Post();
    exporter.ExportDataSet();
    ASSERT_EQ(shell->requests().size(), 2u);
    // Argument 0 is the program and argument 1 the file. value gives an empty string if the
    // argument is missing, so the checks fail without an index error.
    const QString first = shell->requests()[0].arguments.value(1);
    const QString second = shell->requests()[1].arguments.value(1);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(u"TarviK - CdsTmp")) << first.toStdString();
    EXPECT_TRUE(first.endsWith(u".xlsx"));
    EXPECT_NE(first, second);
    EXPECT_EQ(readWorkbook(first).at(QStringLiteral("TarviK - CdsTmp!A2")).value, u"7");
    EXPECT_EQ(readWorkbook(second).at(QStringLiteral("TarviK - CdsTmp!A2")).value, u"8");
    // The exporter picked these paths itself, so the test removes both files.
    QFile::remove(first);
    QFile::remove(second);
}

// No serial shows a date before 1 March 1900 as the same day in every reader: such dates
// are text in the column's format; later ones stay dates.
TEST_F(WithSpreadsheetProgram, DatesBefore1900AndLongIntegersReadBackAsTheRowsHoldThem) {
    // The 1900 date system counts a 29 February 1900 that did not exist, so readers disagree on
    // serials before 1 March. The rows stand on both sides of that day: 28 February must be text
    // and 1 March a date. The integers do the same around 2^53, the last point up to which a
    // double holds every whole number.
    auto dataSet = makeDataSet(
        QStringLiteral("CdsViejos"),
        {{"FEC_DOCU", TFieldType::ftDateTime},
         {"FEC_NACI", TFieldType::ftDate},
         {"NUM_GRAN", TFieldType::ftLargeint}},
        {{QDateTime(QDate(1850, 6, 15), QTime(10, 30)), QDate(1899, 12, 30),
          qlonglong(9007199254740993)},
         {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDate(1900, 2, 28), qlonglong(-42)},
         {QDateTime(QDate(1900, 3, 1), QTime(0, 0)), QDate(1900, 3, 1), qlonglong(1) << 53},
         {QDateTime(QDate(2020, 3, 1), QTime(8, 30)), QDate(1, 1, 1), QVariant()}});
    // Only this column gets a display format, so its text dates read 1899-12-30 while those of
    // FEC_DOCU use dd/mm/yyyy.
    dataSet->FieldByName(QStringLiteral("FEC_NACI"))
        ->setDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    TscExcelExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign(
        {QStringLiteral("FEC_DOCU"), QStringLiteral("FEC_NACI"), QStringLiteral("NUM_GRAN")});
    exporter.setFileName(path("viejos.xlsx"));
    exporter.ExportDataSet();
    const auto cells = readWorkbook(path("viejos.xlsx"));
    // Joins type and value so that one comparison checks both. at() throws when the cell is
    // missing.
    const auto cell = [&cells](const char* at) {
        const Cell& c = cells.at(QStringLiteral("TarviK - CdsViejos!") + QString::fromLatin1(at));
        return (c.type + u' ' + c.value).toStdString();
    };
    EXPECT_EQ(cell("A2"), "str 15/06/1850 10:30");
    EXPECT_EQ(cell("A3"), "str 30/12/1899");
    EXPECT_EQ(cell("A4"), "datetime 1900-03-01T00:00:00");
    EXPECT_EQ(cell("A5"), "datetime 2020-03-01T08:30:00");
    EXPECT_EQ(cell("B2"), "str 1899-12-30");
    EXPECT_EQ(cell("B3"), "str 1900-02-28");
    EXPECT_EQ(cell("B4"), "datetime 1900-03-01T00:00:00");
    EXPECT_EQ(cell("B5"), "str 0001-01-01");
    // 2^53 + 1 would lose its last digit as a number and is written as text; 2^53 itself, two rows
    // below, stays a number.
    EXPECT_EQ(cell("C2"), "str 9007199254740993");
    EXPECT_EQ(cell("C3"), "int -42");
    EXPECT_EQ(cell("C4"), "int 9007199254740992");
}

// The Office 2003 key of the current user: 65536 rows and 256 columns.
bool installOffice2003() {
    // Returns a result instead of asserting, because the ASSERT macros work only in functions
    // returning void. The calling test asserts it.
    TRegistry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(QStringLiteral("\\Software\\Microsoft\\Office\\11.0\\Excel"), true)) {
        return false;
    }
    registry.WriteString(QStringLiteral("x"), QStringLiteral("1"));
    return true;
}

// Keeps the dataset together with its field names, which the export needs as its list of columns.
struct WideData {
    std::unique_ptr<TClientDataSet> dataSet;
    QStringList names;
};

// One record of `columns` integer fields C0, C1...
WideData wideDataSet(int columns) {
    // The specs are given pointers into these strings, so the vector is filled first and stays
    // alive and unchanged until makeDataSet has run.
    std::vector<QByteArray> names;
    for (int i = 0; i < columns; ++i) {
        names.push_back("C" + QByteArray::number(i));
    }
    std::vector<ColumnSpec> specs;
    WideData wide;
    for (const QByteArray& name : names) {
        specs.push_back({name.constData(), TFieldType::ftInteger});
        wide.names << QString::fromLatin1(name);
    }
    wide.dataSet = makeDataSet(QStringLiteral("CdsAncho"), specs, {});
    // One record is enough, but it is needed: an empty dataset is refused before any limit is
    // looked at.
    wide.dataSet->Append();
    wide.dataSet->Fields().at(0)->setValue(1);
    wide.dataSet->Post();
    return wide;
}

TEST_F(WithSpreadsheetProgram, TooManyColumnsForTheVersionFailsWithTheLimit) {
    // The key must exist before the export, which works out its limits from the registry. 257
    // columns are one more than this version takes.
    ASSERT_TRUE(installOffice2003());
    const WideData wide = wideDataSet(257);
    TscExcelExport exporter;
    exporter.setDataset(wide.dataSet.get());
    exporter.Campos().Assign(wide.names);
    exporter.setFileName(path("ancho.xlsx"));
    try {
        exporter.ExportDataSet();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The text of the column limit arrives behind the general prefix that the export puts
        // before errors raised while it writes.
        EXPECT_EQ(e.message(), u"Se produjo un error durante la exportación: El número máximo de "
                               u"columnas (256) ha sido alcanzado.");
    }
    EXPECT_FALSE(QFile::exists(path("ancho.xlsx")));
    EXPECT_TRUE(dir.isValid());
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0)
        << "a temporary file was left behind";
}

// More rows than the sheet holds, or more columns, say what the limit is.
TEST_F(WithoutSpreadsheetProgram, TooManyRowsOrColumnsForTheVersionSayTheLimit) {
    ASSERT_TRUE(installOffice2003());
    auto tall = makeDataSet(QStringLiteral("CdsAlto"), {{"N", TFieldType::ftInteger}}, {});
    // 65536 records and the title row need 65537 rows, one more than the sheet has. The largest
    // number that fits is 65535, the figure in the message.
    for (int i = 0; i < 65536; ++i) {
        tall->Append();
        tall->Fields().at(0)->setValue(i);
        tall->Post();
    }
    const WideData wide = wideDataSet(257);

    struct Try {
        TDataSet* dataSet;
        QStringList fields;
        const char* message;
    };
    for (const Try& attempt :
         {Try{tall.get(),
              {QStringLiteral("N")},
              "Se produjo un error durante la exportación: Se ha sobrepasado la cantidad de "
              "registros permitidos para la versión de Excel: la hoja admite 65535 registros "
              "bajo la fila de títulos."},
          Try{wide.dataSet.get(), wide.names,
              "Se produjo un error durante la exportación: El número máximo de columnas (256) "
              "ha sido alcanzado."}}) {
        // One answer per attempt, since each export on this path asks for its file.
        dialogs << DialogAnswer::file(path("limite.xlsx"));
        TscExcelExport exporter;
        exporter.setDataset(attempt.dataSet);
        exporter.Campos().Assign(attempt.fields);
        try {
            exporter.ExportDataSet();
            // Records the failure without leaving the function, so the second attempt still runs.
            // FAIL would return here.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message().toStdString(), attempt.message);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }
}

// A file the disk cannot take is said in Spanish, and the old one stays.
TEST_F(ExcelExportTest, AWorkbookTheDiskRefusesIsSaidInSpanishAndLeavesTheOldFile) {
    std::vector<QVariantList> rows;
    // Each text is two identifiers of 38 characters, 76 in all, within the field's 80. Together
    // the rows carry some 120 KB of randomness that no compression can remove, well above the 32
    // KB allowed below.
    for (int i = 0; i < 4000; ++i) {
        // Random text, so the compressed file is large too.
        rows.push_back({i, QUuid::createUuid().toString() + QUuid::createUuid().toString()});
    }
    auto dataSet =
        makeDataSet(QStringLiteral("CdsGrande"),
                    {{"N", TFieldType::ftInteger}, {"T", TFieldType::ftString, 80}}, rows);
    // Runs both paths of the export against the same target: the file name is set directly when a
    // program is configured, and comes from the dialog otherwise.
    for (const char* program : {"hoja-de-calculo", ""}) {
        SCOPED_TRACE(program);
        ScopedEnv spreadsheet{"TARVIK_SPREADSHEET_APP", program};
        QFile old(path("lleno.xlsx"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        dialogs << DialogAnswer::file(path("lleno.xlsx"));
        TscExcelExport exporter;
        exporter.setDataset(dataSet.get());
        exporter.Campos().Assign({QStringLiteral("N"), QStringLiteral("T")});
        if (*program) {
            exporter.setFileName(path("lleno.xlsx"));
        }
        QString message;
        {
            // The limit is there only while the export runs. The message is copied out so that it
            // can be checked after the limit has ended.
            ScopedFileSizeLimit small(32 * 1024);
            try {
                exporter.ExportDataSet();
            } catch (const Exception& e) {
                message = e.message();
            }
        }
        EXPECT_TRUE(message.contains(u"el archivo supera el tamaño máximo que admite el disco"))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("El archivo ") +
                                     QDir::toNativeSeparators(path("lleno.xlsx")) +
                                     QStringLiteral(" no fue modificado.")))
            << message.toStdString();
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "anterior");
        old.close();
        // Exactly one file: the old one, with no partial workbook beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// The final compression runs while the window keeps painting.
TEST(SpreadsheetWorkbookClose, LetsEventsThroughWhileTheFileIsCompressed) {
    QTemporaryDir dir;
    SpreadsheetWorkbook workbook(dir.filePath(QStringLiteral("grande.xlsx")));
    SpreadsheetSheet& sheet = workbook.AddSheet(QStringLiteral("Hoja"));
    // Long texts of their own: megabytes to compress.
    QString text;
    // Steps of 7 through 26 letters visit each letter before repeating, as the two numbers share
    // no factor.
    for (int i = 0; i < 400; ++i) {
        text += QChar(u'a' + (i * 7) % 26);
    }
    for (int row = 0; row < 3000; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The number in front makes each of the 12000 texts unique, so sharing equal strings
            // cannot shrink the file. At a little over 400 characters each, that is nearly five
            // million characters to compress.
            sheet.WriteText(row, col, QString::number(row * 4 + col) + text);
        }
    }
    int calls = 0;
    // Close takes a callback and runs it while it works. The test asks only that it is called at
    // least once, as the exact count depends on the size of the data.
    workbook.Close([&calls] { ++calls; });
    EXPECT_GT(calls, 0);
    // testzip reads every member of the archive and returns None when no checksum fails, so
    // calling back in the middle has not damaged the file.
    EXPECT_EQ(runPython(QStringLiteral("import sys, zipfile\n"
                                       "print(zipfile.ZipFile(sys.argv[1]).testzip())"),
                        {dir.filePath(QStringLiteral("grande.xlsx"))})
                  .trimmed(),
              u"None");
}

struct CheckCase {
    const char* name;
    // Selects how far the exporter is prepared in the switch below.
    int what;
    const char* message;
};

class ExcelExportChecksTest : public ::testing::TestWithParam<CheckCase> {};

// The steps build on one another: fields without a dataset, a dataset without fields, both without
// records, and last a record with a binary field. The order matches the order of the checks, so
// each case passes the earlier ones and stops at its own.
TEST_P(ExcelExportChecksTest, RefusesBeforeTheWaitForm) {
    auto dataSet = makeDataSet(QStringLiteral("Cds"),
                               {{"N", TFieldType::ftInteger}, {"B", TFieldType::ftBlob}}, {});
    TscExcelExport exporter;
    switch (GetParam().what) {
    case 0:
        exporter.Campos().Add(QStringLiteral("N"));
        break;
    case 1:
        exporter.setDataset(dataSet.get());
        break;
    case 2:
        exporter.setDataset(dataSet.get());
        exporter.Campos().Add(QStringLiteral("N"));
        break;
    case 3:
        dataSet->Append();
        dataSet->Fields().at(0)->setValue(1);
        dataSet->Fields().at(1)->setValue(QByteArray("x"));
        dataSet->Post();
        exporter.setDataset(dataSet.get());
        // FALTA is not in the dataset and comes first, so the check has to get past an unknown
        // name to find the binary field behind it.
        exporter.Campos().Assign({QStringLiteral("FALTA"), QStringLiteral("B")});
        break;
    }
    try {
        exporter.ExportDataSet();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
    }
    // Looks by type among all top-level windows, so a wait form that was created but hidden would
    // be found as well.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<TFrmEspera*>(widget), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ExcelExportChecksTest,
    ::testing::Values(CheckCase{"NoDataset", 0, "Propiedad Dataset no ha sido asignada."},
                      CheckCase{"NoFields", 1, "Los campos a Exportar no han sido asignados."},
                      CheckCase{"NoRecords", 2, "La consulta no contiene registros para exportar."},
                      CheckCase{"BinaryField", 3,
                                "La consulta tiene campos Binarios los cuales no pueden ser "
                                "exportados a MS Excel.\rValide por favor."}),
    caseName<CheckCase>);

// The save dialog of the export without a spreadsheet program, answered while the wait
// form is on the screen.
class SaveWhileWaiting : public ScriptedDialogService {
public:
    // Looks at the screen at the moment the export asks for a file. waitText stays empty unless a
    // wait form is visible just then, which is how the test proves the order. The scripted answer
    // is then given by the base class.
    std::optional<QString> saveFile(const FileDialogOptions& options) override {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* wait = qobject_cast<TFrmEspera*>(widget); wait && wait->isVisible()) {
                waitText = wait->Label1->Caption();
            }
        }
        filter = options.filter;
        title = options.title;
        return ScriptedDialogService::saveFile(options);
    }
    QString waitText;
    QString filter;
    QString title;
};

TEST_F(WithoutSpreadsheetProgram, WritesTextValuesToTheChosenFileAndSaysSo) {
    SaveWhileWaiting script;
    // Declared after script, so it is undone first and the replaced service does not point at a
    // destroyed object.
    DialogServiceOverride useScript(script);
    // The answers are used in order: first the file, then OK on the closing message.
    script << DialogAnswer::file(path("sin.xlsx")) << DialogAnswer::press(DialogButton::OK);
    auto dataSet =
        makeDataSet(QStringLiteral("CdsLog"),
                    {{"NUM_REGI", TFieldType::ftInteger, 0, "Registro"},
                     {"VAL_DOCU", TFieldType::ftFloat, 0, "Valor"},
                     {"ACT_IVO", TFieldType::ftBoolean, 0, "Activo"},
                     {"FEC_DOCU", TFieldType::ftDateTime, 0, "Fecha"}},
                    {{1, 1234.5, true, QDateTime(QDate(2020, 3, 1), QTime(0, 0))},
                     {2, QVariant(), false, QDateTime(QDate(2020, 3, 1), QTime(8, 30))}});
    TscExcelExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign({QStringLiteral("NUM_REGI"), QStringLiteral("VAL_DOCU"),
                              QStringLiteral("ACT_IVO"), QStringLiteral("FEC_DOCU")});
    exporter.ExportDataSet();

    EXPECT_EQ(script.waitText, u"Exportando a Excel, espere por favor.");
    EXPECT_EQ(script.title, u"Guardar Como");
    EXPECT_EQ(script.filter, u"Libro de Excel (*.xlsx)|*.xlsx");
    // Call 0 is the save dialog and call 1 the message, so any further dialog would fail here.
    ASSERT_EQ(script.calls().size(), 2u);
    EXPECT_EQ(script.calls()[1].text, u"Se ha generado el archivo Excel correctamente.");
    EXPECT_EQ(script.calls()[1].type, MessageType::Information);
    // The path chosen in the dialog is stored in the exporter, which had no file name before.
    EXPECT_EQ(exporter.FileName(), path("sin.xlsx"));
    EXPECT_TRUE(shell->requests().empty());

    const auto cells = readWorkbook(path("sin.xlsx"));
    // On this path the sheet carries the dataset's name alone, without the "TarviK - " prefix of
    // the other one.
    EXPECT_EQ(cells.at(QStringLiteral("CdsLog!A1")).value, u"Registro");
    EXPECT_EQ(cells.at(QStringLiteral("CdsLog!D1")).value, u"Fecha");
    // The integer 1 is read back as a string: on this path even numbers are written as text.
    EXPECT_EQ(cells.at(QStringLiteral("CdsLog!A2")).type, u"str");
    EXPECT_EQ(cells.at(QStringLiteral("CdsLog!B2")).value, u"1234.50");
    // A null gives no cell, not an empty text cell.
    EXPECT_EQ(cells.count(QStringLiteral("CdsLog!B3")), 0u);
    EXPECT_EQ(cells.at(QStringLiteral("CdsLog!C2")).value, u"True");
    EXPECT_EQ(cells.at(QStringLiteral("CdsLog!D2")).value, u"01/03/2020");
    EXPECT_EQ(cells.at(QStringLiteral("CdsLog!D3")).value, u"01/03/2020 08:30");
}

TEST_F(WithoutSpreadsheetProgram, CancellingTheSaveDialogWritesNothingAndSaysNothing) {
    dialogs << DialogAnswer::cancel(DialogKind::SaveFile);
    auto dataSet = makeDataSet(QStringLiteral("Cds"), {{"N", TFieldType::ftInteger}}, {{1}});
    TscExcelExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Add(QStringLiteral("N"));
    EXPECT_NO_THROW(exporter.ExportDataSet());
    // The cancelled dialog is the single call, so no success message followed it.
    EXPECT_EQ(dialogs->calls().size(), 1u);
    EXPECT_TRUE(exporter.LastWorkbook().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(WithoutSpreadsheetProgram, AFailedExportLeavesTheChosenFileWhole) {
    QFile old(path("viejo.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("contenido anterior");
    old.close();
    dialogs << DialogAnswer::file(path("viejo.xlsx"));
    // A cell takes at most 32767 characters: the second row cannot be written.
    auto dataSet = makeDataSet(QStringLiteral("Cds"), {{"T", TFieldType::ftString, 40000}},
                               {{QStringLiteral("corto")}, {QString(33000, u'y')}});
    TscExcelExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Add(QStringLiteral("T"));
    try {
        exporter.ExportDataSet();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // Only the beginning and the end of the message are fixed; the writer's own reason stands
        // between them.
        EXPECT_TRUE(e.message().startsWith(u"Se produjo un error durante la exportación: "))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("El archivo ") +
                                         QDir::toNativeSeparators(path("viejo.xlsx")) +
                                         QStringLiteral(" no fue modificado.")))
            << e.message().toStdString();
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "contenido anterior");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Controls must be switched on again when the export ends in an exception too, not just after
    // a success.
    EXPECT_FALSE(dataSet->ControlsDisabled());
}

TEST(ExcelExportLibreOffice, ConvertsTheWorkbookToTheSameValues) {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // A machine without the program skips the test instead of failing it.
    if (office.isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    TempProductFolder folder;
    ScopedShell shell;
    ScopedEnv program{"TARVIK_SPREADSHEET_APP", "hoja-de-calculo"};
    QTemporaryDir dir;
    auto dataSet = makeDataSet(QStringLiteral("CdsLog"),
                               {{"NUM_REGI", TFieldType::ftInteger, 0, "Registro"},
                                {"NOM_DOCU", TFieldType::ftString, 60, "Documento"}},
                               {{1, QStringLiteral("uno")}, {2, QStringLiteral("dos")}});
    TscExcelExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign({QStringLiteral("NUM_REGI"), QStringLiteral("NOM_DOCU")});
    exporter.setFileName(dir.filePath(QStringLiteral("lo.xlsx")));
    exporter.ExportDataSet();
    // The converter names its output after the workbook, so lo.xlsx becomes lo.csv in the same
    // folder.
    runProgram(office,
               {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                QStringLiteral("--outdir"), dir.path(), dir.filePath(QStringLiteral("lo.xlsx"))});
    QFile csv(dir.filePath(QStringLiteral("lo.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(csv.readAll()).trimmed().split(u'\n').value(2).trimmed(), u"2,dos");
}

} // namespace
