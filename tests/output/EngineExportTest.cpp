// The log as the server hands it out, on each engine, exported to a workbook and to a
// desktop database file, and read back by independent readers.
#include "../appserver/TestDatabase.h"
#include "ExportSupport.h"
#include "appserver/AppServer.h"
#include "appserver/core/PasswordHash.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "output/ExcelExport.h"
#include "output/QAccessExport.h"
#include "platform/core/Registry.h"
#include "platform/remote/ServerActivation.h"

#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;
using appserver::testing::TestEngine;

namespace {

// Each test runs once per engine against a database of its own. SetUp fills it with demo data,
// registers an in-process server for it, logs in through the connection and leaves the log open,
// so a test starts with rows ready to export.
class EngineExportTest : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        const QString reason = appserver::testing::unavailableReason(GetParam());
        // Both macros return from SetUp, so database stays null when the engine is unavailable;
        // TearDown relies on that. A required engine fails the test instead of skipping it.
        if (!reason.isEmpty()) {
            if (appserver::testing::isRequired(GetParam())) {
                FAIL() << reason.toStdString();
            }
            GTEST_SKIP() << reason.toStdString();
        }
        database = std::make_unique<appserver::testing::TestDatabase>(GetParam());
        appserver::initDatabase(database->settings());
        appserver::DemoOptions options;
        options.rexanRows = 30;
        // The password is new in each run, so the login below has to take it from the returned
        // credentials.
        options.password = appserver::randomPassword();
        const appserver::DemoCredentials credentials =
            appserver::fillDemoData(database->settings(), options);
        registerServerClass(kProgId, classId);
        const appserver::DatabaseSettings settings = database->settings();
        // The factory captures its own copy of the settings because it outlives this function. It
        // must be registered before setConnected asks for the class.
        ServerActivation::registerInProcess(
            classId, [settings] { return appserver::createAppServer(settings); });
        connection.setServerGUID(classId);
        connection.setConnected(true);
        QVariantList params{QString(),
                            QStringLiteral("TARVIK"),
                            credentials.password(QStringLiteral("TARVIK")),
                            QStringLiteral("C"),
                            1,
                            QStringLiteral("QGnRexan"),
                            QStringLiteral("127.0.0.1"),
                            QStringLiteral("LOCAL")};
        // The eight login values travel as one list in the first argument. A result other than 0
        // stops the test here, before the log is opened.
        QVariantList args{QVariant(params), QVariantList(), QString()};
        ASSERT_EQ(connection.AppServer()->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);
        // This name reaches the output: the workbook's sheet is "TarviK - CdsGnRexan" and the
        // database table is CdsGnRexan.
        log.setObjectName(QStringLiteral("CdsGnRexan"));
        log.setRemoteServer(&connection);
        log.setProviderName(QStringLiteral("SPrvdrGnRexan"));
        // The tests address these columns by position: 0 is RMT_LOGE, 2 RAD_DOCU, 3 IDE_DOCU and 4
        // ACT_HORA. Reordering the list breaks them.
        log.SetCommandText(QStringLiteral(
            "SELECT RMT_LOGE, COD_RETO, RAD_DOCU, IDE_DOCU, ACT_HORA, MEN_RETO FROM GN_REXAN "
            "WHERE COD_EMPR = 1 ORDER BY RMT_LOGE"));
        log.Open();
        // With no records the comparing loops would have nothing to check.
        ASSERT_GT(log.RecordCount(), 0);
    }
    void TearDown() override {
        // Undone in reverse order: the dataset uses the connection, and the connection uses the
        // registered class.
        if (database) {
            log.Close();
            connection.setConnected(false);
            ServerActivation::unregisterInProcess(classId);
        }
    }
    // Names in dataset order, so field 0 lands in column A, field 2 in C and field 4 in E.
    QStringList fields() const {
        QStringList names;
        for (TField* field : log.Fields()) {
            names << field->FieldName();
        }
        return names;
    }

    static inline const QString kProgId = QStringLiteral("QGnRexanBD.Exportar");
    // A fresh class id per test keeps one test's registration apart from another's.
    const QString classId = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    TempProductFolder folder;
    ScopedDialogScript dialogs;
    ScopedShell shell;
    QTemporaryDir dir;
    // Members are destroyed in reverse order, so log goes before connection and both go before the
    // database they read from.
    std::unique_ptr<appserver::testing::TestDatabase> database;
    SDCOMConnection connection;
    SClientDataSet log;
};

TEST_P(EngineExportTest, WorkbookHoldsTheServersRowsWithTheirTypes) {
    ScopedEnv program{"TARVIK_SPREADSHEET_APP", "hoja-de-calculo"};
    TscExcelExport exporter;
    exporter.setDataset(&log);
    exporter.Campos().Assign(fields());
    exporter.setFileName(dir.filePath(QStringLiteral("log.xlsx")));
    exporter.ExportDataSet();
    const auto cells = readWorkbook(dir.filePath(QStringLiteral("log.xlsx")));
    const QString sheet = QStringLiteral("TarviK - CdsGnRexan!");
    // Row 1 holds the titles, so the first record is in row 2.
    int row = 2;
    for (log.First(); !log.Eof(); log.Next(), ++row) {
        const QString r = QString::number(row);
        EXPECT_EQ(cells.at(sheet + u'A' + r).value, log.Fields()[0]->AsString()) << row;
        EXPECT_EQ(cells.at(sheet + u'A' + r).type, u"int");
        EXPECT_EQ(cells.at(sheet + u'E' + r).type, u"datetime");
        EXPECT_EQ(cells.at(sheet + u'E' + r).value,
                  log.Fields()[4]->AsDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        if (log.Fields()[2]->IsNull()) {
            // A null leaves no cell at all, so its absence is counted; at() would throw.
            EXPECT_EQ(cells.count(sheet + u'C' + r), 0u);
        } else {
            EXPECT_DOUBLE_EQ(cells.at(sheet + u'C' + r).value.toDouble(),
                             log.Fields()[2]->AsFloat());
        }
    }
    // The loop leaves row one past the last record, and a cell there would mean an extra row was
    // written.
    EXPECT_EQ(cells.count(sheet + u'A' + QString::number(row)), 0u);
}

TEST_P(EngineExportTest, DatabaseFileHoldsTheServersRows) {
    // Queued before the export, which asks for the target file while it runs.
    dialogs << DialogAnswer::file(dir.filePath(QStringLiteral("log.sqlite")));
    TQAccessExport exporter;
    exporter.setDataset(&log);
    exporter.Campos().Assign(fields());
    exporter.ExportarDataSet();
    const QStringList lines =
        runProgram(QStringLiteral("sqlite3"),
                   {QStringLiteral("-batch"), QStringLiteral("-separator"), QStringLiteral("|"),
                    dir.filePath(QStringLiteral("log.sqlite")),
                    QStringLiteral("SELECT RMT_LOGE, COD_RETO, IDE_DOCU FROM CdsGnRexan ORDER BY "
                                   "RMT_LOGE")})
            .trimmed()
            .split(u'\n');
    QStringList expected;
    // The dataset is walked again after the export, so First is needed to return to the start.
    for (log.First(); !log.Eof(); log.Next()) {
        expected << log.Fields()[0]->AsString() + u'|' + log.Fields()[1]->AsString() + u'|' +
                        log.Fields()[3]->AsString();
    }
    EXPECT_EQ(lines, expected);
}

// A time the server holds that the local zone skips (the spring change in Madrid) is
// kept in the file as the server holds it.
TEST_P(EngineExportTest, DatabaseFileKeepsATimeTheLocalZoneSkips) {
    ScopedTimeZone madrid("Europe/Madrid");
    // Closed before the row and the command change, so that Open fetches the updated time and not
    // rows already held.
    log.Close();
    // Madrid's clocks go from 02:00 to 03:00 on that night, so 02:30 does not exist there, and a
    // pass through local time would shift it. The row with the smallest key is changed because the
    // check below reads the first one in key order.
    database->execute(QStringLiteral(
        "UPDATE GN_REXAN SET FEC_TRAN = '2024-03-31 02:30:00' WHERE RMT_LOGE = (SELECT "
        "MIN(RMT_LOGE) FROM GN_REXAN WHERE COD_EMPR = 1)"));
    log.SetCommandText(QStringLiteral("SELECT RMT_LOGE, FEC_TRAN FROM GN_REXAN WHERE COD_EMPR = "
                                      "1 ORDER BY RMT_LOGE"));
    log.Open();
    dialogs << DialogAnswer::file(dir.filePath(QStringLiteral("log.sqlite")));
    TQAccessExport exporter;
    exporter.setDataset(&log);
    exporter.Campos().Assign(fields());
    exporter.ExportarDataSet();
    EXPECT_EQ(runProgram(QStringLiteral("sqlite3"),
                         {QStringLiteral("-batch"), dir.filePath(QStringLiteral("log.sqlite")),
                          QStringLiteral("SELECT FEC_TRAN FROM CdsGnRexan ORDER BY RMT_LOGE "
                                         "LIMIT 1")})
                  .trimmed(),
              u"2024-03-31T02:30:00");
}

// The last argument names the runs, so a failure shows its engine. GoogleTest accepts only
// letters, digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Engines, EngineExportTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const auto& param) {
                             return param.param == TestEngine::Sqlite ? std::string("SQLite")
                                                                      : std::string("PostgreSQL");
                         });

} // namespace
