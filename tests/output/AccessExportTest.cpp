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

using namespace tarvik;
using namespace tarvik::test;

namespace {

QString sqlite3(const QString& file, const QString& statement) {
    return runProgram(QStringLiteral("sqlite3"),
                      {QStringLiteral("-batch"), QStringLiteral("-separator"), QStringLiteral("|"),
                       QStringLiteral("-nullvalue"), QStringLiteral("<null>"), file, statement})
        .trimmed();
}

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

class AccessExportTest : public ::testing::Test {
protected:
    ScopedDialogScript dialogs;
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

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
    EXPECT_EQ(exporter.SentenciaTabla(),
              u"CREATE TABLE CdsTmp (COD_EMPL INTEGER,NOM_EMPL VARCHAR (60),FEC_INGR DATETIME)");
}

struct DefinitionCase {
    const char* name;
    TFieldType type;
    const char* expected;
};

class ColumnDefinitionTest : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(ColumnDefinitionTest, MapsTheFieldType) {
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
                      DefinitionCase{"Memo", TFieldType::ftMemo, "CAMPO MEMO"},
                      DefinitionCase{"Blob", TFieldType::ftBlob, "CAMPO LONGBINARY"},
                      DefinitionCase{"TimeHasNone", TFieldType::ftTime, ""},
                      DefinitionCase{"BooleanHasNone", TFieldType::ftBoolean, ""},
                      DefinitionCase{"LargeintHasNone", TFieldType::ftLargeint, ""},
                      DefinitionCase{"FixedCharHasNone", TFieldType::ftFixedChar, ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Answers the save dialog while recording the wait form that is up meanwhile.
TEST_F(AccessExportTest, WritesAnSQLiteFileThatTheSqliteProgramReadsBack) {
    dialogs << DialogAnswer::file(path("empleados.accdb"));
    auto dataSet = employees();
    int calcs = 0;
    dataSet->OnCalcFields = [&calcs](TDataSet*) { ++calcs; };
    dataSet->Last();
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Assign({QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"),
                              QStringLiteral("VAL_SALA"), QStringLiteral("FEC_INGR"),
                              QStringLiteral("OBS_EMPL"), QStringLiteral("FOT_EMPL")});
    exporter.ExportarDataSet();

    ASSERT_EQ(dialogs->calls().size(), 1u) << "the export says nothing when it ends well";
    EXPECT_EQ(exporter.LastFile(), path("empleados.accdb"));
    EXPECT_EQ(dataSet->RecNo(), 1) << "the dataset goes back to its first record";
    EXPECT_FALSE(dataSet->ControlsDisabled());
    EXPECT_TRUE(dataSet->OnCalcFields) << "calculated-field handler not given back";

    const QString file = path("empleados.accdb");
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT type FROM pragma_table_info('CdsTmp') "
                                           "ORDER BY cid"))
                  .split(u'\n'),
              QStringList({QStringLiteral("INTEGER"), QStringLiteral("VARCHAR (60)"),
                           QStringLiteral("DOUBLE"), QStringLiteral("DATETIME"),
                           QStringLiteral("MEMO"), QStringLiteral("LONGBINARY")}));
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT COD_EMPL, NOM_EMPL, VAL_SALA, FEC_INGR, "
                                           "OBS_EMPL, hex(FOT_EMPL) FROM CdsTmp ORDER BY 1"))
                  .toStdString(),
              std::string("1|ANA|1500.5|2020-03-01T08:30:00|línea 1\nlínea 2|0001FF\n"
                          "2|LUIS|<null>|<null>|<null>|\n"
                          "3|<null>|0.0|<null>||"));
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT typeof(VAL_SALA) FROM CdsTmp WHERE "
                                           "COD_EMPL = 2")),
              u"null")
        << "a null number must stay empty, never 0";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(AccessExportTest, AnExistingFileIsNeitherReplacedNorTouched) {
    QFile old(path("viejo.mdb"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("base anterior");
    old.close();
    dialogs << DialogAnswer::file(path("viejo.mdb"));
    auto dataSet = employees();
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Add(QStringLiteral("COD_EMPL"));
    try {
        exporter.ExportarDataSet();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().contains(u"ya existe")) << e.message().toStdString();
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "base anterior");
}

TEST_F(AccessExportTest, ARefusedTableLeavesNoFile) {
    dialogs << DialogAnswer::file(path("vacio.accdb"));
    auto dataSet = employees();
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Add(QStringLiteral("ACT_IVO")); // no column: an empty table
    EXPECT_THROW(exporter.ExportarDataSet(), Exception);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    EXPECT_FALSE(dataSet->ControlsDisabled());
}

TEST_F(AccessExportTest, CancellingTheSaveDialogCreatesNothing) {
    dialogs << DialogAnswer::cancel(DialogKind::SaveFile);
    auto dataSet = employees();
    TQAccessExport exporter;
    exporter.setDataset(dataSet.get());
    exporter.Campos().Add(QStringLiteral("COD_EMPL"));
    EXPECT_NO_THROW(exporter.ExportarDataSet());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    EXPECT_EQ(dialogs->calls().size(), 1u);
}

TEST_F(AccessExportTest, NamesFromTheDataCannotChangeTheStatement) {
    dialogs << DialogAnswer::file(path("nombres.sqlite"));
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
    EXPECT_EQ(TQAccessExport::Filtro(),
              u"Base de Datos Microsoft Access 2007 - 2013 (*.accdb)|*.accdb|Base de Datos "
              u"Microsoft Access 2002-2003 (*.mdb)|*.mdb|Base de Datos SQLite (*.sqlite)|*.sqlite");
}

} // namespace
