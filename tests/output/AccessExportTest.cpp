/*
 * Runs TQAccessExport on small datasets built in memory and checks the database file it leaves
 * behind. A typical test queues the answer for the save dialog, chooses fields through Campos(),
 * calls ExportarDataSet and reads the file back with the separate sqlite3 program; the answer has
 * to be queued before the export starts. The failure tests compare the old file's bytes and count
 * the files in the directory, so leftovers show up too. A few tests check the generated SQL, the
 * column types or the dialog filter without exporting.
 */
#include "ExportSupport.h"
#include "framework/dialogs/FrmEspera.h"
#include "output/QAccessExport.h"
#include "platform/ui/Label.h"

#include "support/ScopedServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Nulls print as <null>, which keeps them apart from empty strings. The trimming removes the final
// newline but also spaces at the outer ends of the result, so a test that cares about such spaces
// has to wrap the value in quote().
QString sqlite3(const QString& file, const QString& statement) {
    return runProgram(QStringLiteral("sqlite3"),
                      {QStringLiteral("-batch"), QStringLiteral("-separator"), QStringLiteral("|"),
                       QStringLiteral("-nullvalue"), QStringLiteral("<null>"), file, statement})
        .trimmed();
}

// Row 1 fills every field, with a line break in the memo and a zero byte in the blob; the explicit
// length 3 keeps that byte from ending the array. Row 2 has a null number beside a date that must
// not turn into null. Row 3 has a real 0.0 and an empty memo, both of which must stay distinct
// from null.
std::unique_ptr<TClientDataSet> employees() {
    return makeDataSet(
        QStringLiteral("CdsTmp"),
        {{"COD_EMPL", TFieldType::ftInteger},
         {"NOM_EMPL", TFieldType::ftString, 60},
         {"VAL_SALA", TFieldType::ftFloat},
         {"FEC_INGR", TFieldType::ftDateTime},
         {"ACT_IVO", TFieldType::ftBoolean},
         {"OBS_EMPL", TFieldType::ftMemo},
         {"FOT_EMPL", TFieldType::ftBlob}},
        {{1, QStringLiteral("ANA"), 1500.5, QDateTime(QDate(2020, 3, 1), QTime(8, 30)), true,
          QStringLiteral("línea 1\nlínea 2"), QByteArray("\x00\x01\xff", 3)},
         {2, QStringLiteral("LUIS"), QVariant(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)), false,
          QVariant(), QVariant()},
         {3, QVariant(), 0.0, QVariant(), QVariant(), QStringLiteral(""), QVariant()}});
}

// GoogleTest builds a new fixture object for each test, so neither the dialog script nor the
// directory carries over, and file counts in dir start from zero.
class AccessExportTest : public ::testing::Test {
protected:
    ScopedDialogScript dialogs;
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Columns follow the order of Campos(), not that of the dataset: ACT_IVO comes before FEC_INGR
// here. The calculated CAL_CULO and the unknown name FALTA are left out without an error.
TEST_F(AccessExportTest, TableStatementHasAColumnPerDataFieldWithAType) {
    auto dataSet = employees();
    auto* calculated = new TField(dataSet.get(), QStringLiteral("CAL_CULO"), TFieldType::ftString,
                                  10, TFieldKind::fkCalculated);
    Q_UNUSED(calculated);
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign({QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"),
                              QStringLiteral("ACT_IVO"), QStringLiteral("FEC_INGR"),
                              QStringLiteral("CAL_CULO"), QStringLiteral("FALTA")});
    EXPECT_EQ(
        exporter.SentenciaTabla(),
        u"CREATE TABLE CdsTmp (COD_EMPL INTEGER,NOM_EMPL VARCHAR (60),ACT_IVO BOOLEAN,FEC_INGR "
        u"DATETIME)");
}

// The name becomes part of the test's name, so it has to be unique in the list and made of letters
// and digits.
struct DefinitionCase {
    const char* name;
    TFieldType type;
    const char* expected;
};

class ColumnDefinitionTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(ColumnDefinitionTest, MapsTheFieldType) {
    // The width 25 is passed for all types, yet it may appear in the text and fixed-character
    // definitions alone: VARCHAR (25) and CHAR (25), but plain INTEGER. A type without a column
    // gives an empty string.
    auto dataSet = makeDataSet(QStringLiteral("Cds"), {{"CAMPO", GetParam().type, 25}}, {});
    EXPECT_EQ(TQAccessExport::DefinicionColumna(*dataSet->Fields().at(0)),
              QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Types, ColumnDefinitionTest,
    ::testing::Values(DefinitionCase{"String", TFieldType::ftString, "CAMPO VARCHAR (25)"},
                      DefinitionCase{"Smallint", TFieldType::ftSmallint, "CAMPO SMALLINT"},
                      DefinitionCase{"Integer", TFieldType::ftInteger, "CAMPO INTEGER"},
                      DefinitionCase{"Float", TFieldType::ftFloat, "CAMPO DOUBLE"},
                      DefinitionCase{"Date", TFieldType::ftDate, "CAMPO DATETIME"},
                      DefinitionCase{"DateTime", TFieldType::ftDateTime, "CAMPO DATETIME"},
                      DefinitionCase{"MemoIsText", TFieldType::ftMemo, "CAMPO TEXT"},
                      DefinitionCase{"Blob", TFieldType::ftBlob, "CAMPO LONGBINARY"},
                      DefinitionCase{"Time", TFieldType::ftTime, "CAMPO TIME"},
                      DefinitionCase{"Boolean", TFieldType::ftBoolean, "CAMPO BOOLEAN"},
                      DefinitionCase{"Largeint", TFieldType::ftLargeint, "CAMPO BIGINT"},
                      DefinitionCase{"FixedChar", TFieldType::ftFixedChar, "CAMPO CHAR (25)"},
                      DefinitionCase{"UnknownHasNone", TFieldType::ftUnknown, ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Answers the save dialog while recording the wait form that is up meanwhile.
TEST_F(AccessExportTest, WritesAnSQLiteFileThatTheSqliteProgramReadsBack) {
    dialogs << DialogAnswer::file(path("empleados.accdb"));
    auto dataSet = employees();
    int calcs = 0;
    dataSet->OnCalcFields = [&calcs](TDataSet*) { ++calcs; };
    // Starting on the last record makes a missing rewind visible: an export from the current
    // position would write row 3 alone. It also gives the RecNo check below something to prove.
    dataSet->Last();
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign({QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"),
                              QStringLiteral("VAL_SALA"), QStringLiteral("FEC_INGR"),
                              QStringLiteral("OBS_EMPL"), QStringLiteral("FOT_EMPL")});
    exporter.ExportarDataSet();

    // The single call is the save dialog itself; a closing message would be a second one.
    ASSERT_EQ(dialogs->calls().size(), 1u) << "the export says nothing when it ends well";
    EXPECT_EQ(exporter.LastFile(), path("empleados.accdb"));
    EXPECT_EQ(dataSet->RecNo(), 1) << "the dataset goes back to its first record";
    EXPECT_FALSE(dataSet->ControlsDisabled());
    EXPECT_TRUE(dataSet->OnCalcFields) << "calculated-field handler not given back";

    const QString file = path("empleados.accdb");
    // The declared types are read back as text, in column order, so this also proves the order of
    // the columns.
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT type FROM pragma_table_info('CdsTmp') "
                                           "ORDER BY cid"))
                  .split(u'\n'),
              QStringList({QStringLiteral("INTEGER"), QStringLiteral("VARCHAR (60)"),
                           QStringLiteral("DOUBLE"), QStringLiteral("DATETIME"),
                           QStringLiteral("TEXT"), QStringLiteral("LONGBINARY")}));
    // hex() makes the blob printable: bytes 00 01 FF become 0001FF, and a null blob becomes an
    // empty string, which is why rows 2 and 3 end in a bare separator. The result is compared as
    // one text, not split by line, because the memo of row 1 contains a newline.
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT COD_EMPL, NOM_EMPL, VAL_SALA, FEC_INGR, "
                                           "OBS_EMPL, hex(FOT_EMPL) FROM CdsTmp ORDER BY 1"))
                  .toStdString(),
              std::string("1|ANA|1500.5|2020-03-01T08:30:00|línea 1\nlínea 2|0001FF\n"
                          "2|LUIS|<null>|1899-12-30T00:00:00|<null>|\n"
                          "3|<null>|0.0|<null>||"));
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT typeof(VAL_SALA) FROM CdsTmp WHERE "
                                           "COD_EMPL = 2")),
              u"null")
        << "a null number must stay empty, never 0";
    // Hidden files are counted as well, so a temporary or journal file left next to the result
    // fails the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(AccessExportTest, AnExistingFileTheUserChoseIsReplacedWholeAndKeepsItsMode) {
    QFile old(path("viejo.mdb"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("base anterior");
    old.close();
    // The mode is set explicitly so that the expected value doesn't depend on the umask of the
    // run.
    ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
    dialogs << DialogAnswer::file(path("viejo.mdb"));
    auto dataSet = employees();
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Add(QStringLiteral("COD_EMPL"));
    exporter.ExportarDataSet();
    // The old content was plain text, so a table that can be queried shows that none of it was
    // kept.
    EXPECT_EQ(sqlite3(path("viejo.mdb"), QStringLiteral("SELECT group_concat(COD_EMPL) FROM "
                                                        "CdsTmp")),
              u"1,2,3");
    // Qt uses one hex digit each for owner, user, group and other. The mask drops the owner digit,
    // and the rest reads like a Unix mode: 6 is read (4) plus write (2), then 4 and 4.
    EXPECT_EQ(QFileInfo(path("viejo.mdb")).permissions() & 0x0fff, 0x0644);
}

TEST_F(AccessExportTest, AFailedReplacementLeavesTheOldFileAndSaysSo) {
    QFile old(path("viejo.accdb"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("base anterior");
    old.close();
    dialogs << DialogAnswer::file(path("viejo.accdb"));
    auto dataSet = employees();
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    // Two columns of the same name: the table is refused.
    exporter.Campos().Assign({QStringLiteral("COD_EMPL"), QStringLiteral("COD_EMPL")});
    try {
        exporter.ExportarDataSet();
        // FAIL returns from the test, so the checks after the try block are not reached when
        // nothing was thrown.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The comparison covers the end of the message alone; the text before it, about the cause,
        // is left open.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("El archivo ") +
                                         QDir::toNativeSeparators(path("viejo.accdb")) +
                                         QStringLiteral(" no fue modificado.")))
            << e.message().toStdString();
    }
    // The same QFile object is reused; it was closed above, so it can be opened again for reading.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "base anterior");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(AccessExportTest, ADatabaseTheDiskRefusesIsSaidInSpanishAndLeavesTheOldFile) {
    QFile old(path("lleno.sqlite"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("base anterior");
    old.close();
    std::vector<QVariantList> rows;
    for (int i = 0; i < 3000; ++i) {
        // 3000 rows of 100 letters make 300,000 bytes of text, far more than the 65,536 allowed
        // below, so the export can't fit however the pages are laid out.
        rows.push_back({i, QString(100, QChar(u'a' + i % 26))});
    }
    auto dataSet = makeDataSet(QStringLiteral("CdsGrande"),
                               {{"N", TFieldType::ftInteger}, {"T", TFieldType::ftMemo}}, rows);
    dialogs << DialogAnswer::file(path("lleno.sqlite"));
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign({QStringLiteral("N"), QStringLiteral("T")});
    QString message;
    {
        // The block ends the life of the limit before the checks run, which is why the message is
        // kept in a variable outside it. If nothing is thrown the message stays empty and the
        // comparison fails, so no FAIL is needed.
        ScopedFileSizeLimit small(64 * 1024);
        try {
            exporter.ExportarDataSet();
        } catch (const Exception& e) {
            message = e.message();
        }
    }
    EXPECT_EQ(message.toStdString(),
              QStringLiteral("No se pudo escribir la base de datos: error de lectura o escritura "
                             "en el disco.\r\nEl archivo %1 no fue modificado.")
                  .arg(QDir::toNativeSeparators(path("lleno.sqlite")))
                  .toStdString());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "base anterior");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(AccessExportTest, AnEmptySelectionSaysSoInSpanishAndLeavesNoFile) {
    dialogs << DialogAnswer::file(path("vacio.accdb"));
    auto dataSet = employees();
    new TField(dataSet.get(), QStringLiteral("CAL_CULO"), TFieldType::ftString, 10,
               TFieldKind::fkCalculated);
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Add(QStringLiteral("CAL_CULO")); // no data field: nothing to store
    try {
        exporter.ExportarDataSet();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u"No ha seleccionado campos para exportar: pase al menos un campo "
                               u"a \"Datos Seleccionados\".");
    }
    // A file name was available, yet neither that file nor a temporary one may exist afterwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // The controls have to be enabled again on the path that throws, too.
    EXPECT_FALSE(dataSet->ControlsDisabled());
}

// Values a column of the wrong affinity, or no column, used to lose.
TEST_F(AccessExportTest, EveryChosenFieldKeepsItsValuesAsTheRowsHoldThem) {
    dialogs << DialogAnswer::file(path("valores.sqlite"));
    // The memo texts look like numbers: a column with numeric affinity would turn 007 into 7 and
    // 1e3 into 1000. ADM is padded to its width of 8 and must keep the spaces. 9007199254740993 is
    // 2^53 + 1, which a double can't hold, so a detour through floating point would change its
    // last digit. The last row has nulls in all fields but the memo.
    auto dataSet = makeDataSet(
        QStringLiteral("CdsValores"),
        {{"OBS_MEMO", TFieldType::ftMemo},
         {"COD_USUA", TFieldType::ftFixedChar, 8},
         {"NUM_GRAN", TFieldType::ftLargeint},
         {"ACT_IVO", TFieldType::ftBoolean},
         {"HOR_INIC", TFieldType::ftTime},
         {"FEC_DOCU", TFieldType::ftDateTime},
         {"FEC_NACI", TFieldType::ftDate}},
        {{QStringLiteral("007"), QStringLiteral("ADM     "), qlonglong(9007199254740993), true,
          QTime(10, 30, 15), QDateTime(QDate(1850, 6, 15), QTime(10, 30)), QDate(1899, 12, 30)},
         {QStringLiteral("1e3"), QStringLiteral("X1"), qlonglong(-5), false, QTime(0, 0),
          QDateTime(QDate(1899, 12, 30), QTime(0, 0)), QDate(1900, 2, 28)},
         {QStringLiteral(" 12 "), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
          QVariant()}});
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    QStringList all;
    // The names come from the dataset, so a field added to the list above is exported and compared
    // without further changes here.
    for (TField* field : dataSet->Fields()) {
        all << field->FieldName();
    }
    exporter.Campos().Assign(all);
    exporter.ExportarDataSet();

    const QString file = path("valores.sqlite");
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT count(*) FROM pragma_table_info('CdsValores')")),
              QString::number(all.size()));
    // quote() returns each value as an SQL literal, so the text '007' can't be mistaken for the
    // number 7, and the spaces in ' 12 ' survive the trimming in sqlite3(). Splitting at newlines
    // works because no value here contains one. The rowid order matches the order in which the
    // loop below walks the dataset.
    const QStringList rows =
        sqlite3(file, QStringLiteral("SELECT quote(OBS_MEMO), quote(COD_USUA), quote(NUM_GRAN), "
                                     "quote(ACT_IVO), quote(HOR_INIC), quote(FEC_DOCU), "
                                     "quote(FEC_NACI) FROM CdsValores ORDER BY rowid"))
            .split(u'\n');
    // The rows as the dataset holds them, in the form the database keeps.
    QStringList expected;
    // Adds the outer quotes but doesn't double an inner one as quote() would, so the test values
    // must not contain a single quote.
    const auto quoted = [](const QString& text) { return u'\'' + text + u'\''; };
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        QStringList values;
        for (TField* field : dataSet->Fields()) {
            // Null is handled before the type, so a null boolean gives NULL and not 0.
            if (field->IsNull()) {
                values << QStringLiteral("NULL");
                continue;
            }
            switch (field->DataType()) {
            case TFieldType::ftLargeint:
                values << QString::number(field->AsLargeInt());
                break;
            case TFieldType::ftBoolean:
                // SQLite has no boolean storage class; true is kept as the integer 1 and false as
                // 0, hence no quotes.
                values << (field->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
                break;
            case TFieldType::ftTime:
                values << quoted(field->Value().toTime().toString(QStringLiteral("HH:mm:ss")));
                break;
            case TFieldType::ftDate:
                values << quoted(field->Value().toDate().toString(Qt::ISODate));
                break;
            case TFieldType::ftDateTime:
                values << quoted(
                    field->AsDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
                break;
            // Memo and fixed-character fields land here and are compared with their spaces intact.
            default:
                values << quoted(field->AsString());
            }
        }
        expected << values.join(u'|');
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT group_concat(typeof(OBS_MEMO)) FROM "
                                           "CdsValores")),
              u"text,text,text");
}

// A field declared with another type than the column it reads holds the column's
// value; it is written as Qt's SQLite driver writes a value of that type.
TEST_F(AccessExportTest, FieldsOfAnotherTypeThanTheirColumnKeepTheColumnsValue) {
    dialogs << DialogAnswer::file(path("tipos.sqlite"));
    TClientDataSet dataSet;
    dataSet.setObjectName(QStringLiteral("CdsTipos"));
    // These definitions give the column types, and the TField objects below give different field
    // types for the same names. Both have to be in place before CreateDataSet.
    dataSet.FieldDefs().Add(QStringLiteral("NUM"), TFieldType::ftInteger);
    dataSet.FieldDefs().Add(QStringLiteral("MOMENTO"), TFieldType::ftDateTime);
    dataSet.FieldDefs().Add(QStringLiteral("VALOR"), TFieldType::ftFloat);
    new TField(&dataSet, QStringLiteral("NUM"), TFieldType::ftString, 10, TFieldKind::fkData);
    new TField(&dataSet, QStringLiteral("MOMENTO"), TFieldType::ftString, 30, TFieldKind::fkData);
    new TField(&dataSet, QStringLiteral("VALOR"), TFieldType::ftInteger, 0, TFieldKind::fkData);
    dataSet.CreateDataSet();
    dataSet.Append();
    dataSet.FieldByName(QStringLiteral("NUM"))->setValue(42);
    dataSet.FieldByName(QStringLiteral("MOMENTO"))
        ->setValue(QDateTime(QDate(2020, 3, 1), QTime(8, 30, 15, 250)));
    dataSet.FieldByName(QStringLiteral("VALOR"))->setValue(2.5); // the field keeps 2
    dataSet.Post();
    TQAccessExport exporter;
    exporter.setDataset(&dataSet);
    exporter.Campos().Assign(
        {QStringLiteral("NUM"), QStringLiteral("MOMENTO"), QStringLiteral("VALOR")});
    exporter.ExportarDataSet();
    // NUM is exported as a string field, so its column has text affinity and 42 is kept as '42'.
    // An INTEGER column would still store 2.5 as a real, so typeof giving integer shows that the
    // fraction was gone before the value was written.
    EXPECT_EQ(sqlite3(path("tipos.sqlite"),
                      QStringLiteral("SELECT quote(NUM), quote(MOMENTO), quote(VALOR), "
                                     "typeof(VALOR) FROM CdsTipos"))
                  .toStdString(),
              "'42'|'2020-03-01T08:30:15.250'|2|integer");
}

TEST_F(AccessExportTest, CancellingTheSaveDialogCreatesNothing) {
    dialogs << DialogAnswer::cancel(DialogKind::SaveFile);
    auto dataSet = employees();
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Add(QStringLiteral("COD_EMPL"));
    // Cancelling is an ordinary return, not an error.
    EXPECT_NO_THROW(exporter.ExportarDataSet());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    // The save dialog is the one call; no message may follow it.
    EXPECT_EQ(dialogs->calls().size(), 1u);
}

TEST_F(AccessExportTest, NamesFromTheDataCannotChangeTheStatement) {
    dialogs << DialogAnswer::file(path("nombres.sqlite"));
    // The double quote in the field name would end a quoted SQL identifier early unless it is
    // doubled. Reading the same name back from the table shows that the whole text stayed a name.
    auto dataSet = makeDataSet(QStringLiteral("Cds"),
                               {{"A\" INTEGER); DROP TABLE x; --", TFieldType::ftInteger}}, {{5}});
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Add(dataSet->Fields().at(0)->FieldName());
    exporter.ExportarDataSet();
    EXPECT_EQ(sqlite3(path("nombres.sqlite"), QStringLiteral("SELECT name FROM "
                                                             "pragma_table_info('Cds')")),
              u"A\" INTEGER); DROP TABLE x; --");
}

TEST_F(AccessExportTest, SaveDialogOffersBothAccessTypesAndSQLite) {
    // The filter alternates label and pattern, split by bars: six parts for three file types.
    EXPECT_EQ(TQAccessExport::Filtro(),
              u"Base de Datos Microsoft Access 2007 - 2013 (*.accdb)|*.accdb|Base de Datos "
              u"Microsoft Access 2002-2003 (*.mdb)|*.mdb|Base de Datos SQLite (*.sqlite)|*.sqlite");
}

} // namespace

// Dates and times are kept as Qt writes them in ISO 8601, whatever the year's width
// or the milliseconds: a seeded sweep over every kind of date, time and date-time.
TEST_F(AccessExportTest, DatesAndTimesAreKeptAsQtWritesThem) {
    // The fixed seed makes a failure repeatable. The engine's numbers are the same everywhere, but
    // uniform_int_distribution may map them differently in another standard library, so the dates
    // can differ between platforms.
    std::mt19937 random(29);
    std::vector<QVariantList> rows;
    QStringList expected;
    for (int i = 0; i < 400; ++i) {
        // Drawing a day number gives valid dates without any month or leap-year handling. Years
        // stay between 1 and 9999, so yyyy yields four digits: year 33 is written 0033.
        const QDate date = QDate::fromJulianDay(std::uniform_int_distribution<qint64>(
            QDate(1, 1, 1).toJulianDay(), QDate(9999, 12, 31).toJulianDay())(random));
        // Every third row gets whole seconds and the others a random millisecond, so both text
        // forms are covered. The largest product, 86399 * 1000, fits in an int.
        const QTime time = QTime::fromMSecsSinceStartOfDay(i % 3 == 0 ? int(random() % 86400) * 1000
                                                                      : int(random() % 86400000));
        const QDateTime moment(date, time);
        // A local time skipped by a change to summer time may not exist. Such an entry is left out
        // of rows and expected alike, so the two lists stay in step and NUM just has a gap.
        if (!moment.isValid()) {
            continue;
        }
        rows.push_back({i, date, time, moment});
        // The choice depends on the time itself, not on i, since a random millisecond value can
        // also fall on a whole second: 08:30:15.250 keeps its fraction, 08:30:15 has none.
        const QString timeText = time.toString(time.msec() != 0 ? QStringLiteral("HH:mm:ss.zzz")
                                                                : QStringLiteral("HH:mm:ss"));
        // The bars match the separator that sqlite3() sets, so each entry equals one output line.
        expected << QStringLiteral("%1|%2|%3|%4")
                        .arg(i)
                        .arg(date.toString(QStringLiteral("yyyy-MM-dd")), timeText,
                             moment.date().toString(QStringLiteral("yyyy-MM-dd")) + u'T' +
                                 timeText);
    }
    auto dataSet = makeDataSet(QStringLiteral("Fechas"),
                               {{"NUM", TFieldType::ftInteger},
                                {"DIA", TFieldType::ftDate},
                                {"HORA", TFieldType::ftTime},
                                {"MOMENTO", TFieldType::ftDateTime}},
                               rows);
    dialogs << DialogAnswer::file(path("fechas.sqlite"));
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign({QStringLiteral("NUM"), QStringLiteral("DIA"), QStringLiteral("HORA"),
                              QStringLiteral("MOMENTO")});
    exporter.ExportarDataSet();
    // NUM grows with i, so this order is the order in which expected was filled.
    EXPECT_EQ(sqlite3(path("fechas.sqlite"),
                      QStringLiteral("SELECT NUM, DIA, HORA, MOMENTO FROM Fechas ORDER BY NUM"))
                  .split(u'\n'),
              expected);
}
