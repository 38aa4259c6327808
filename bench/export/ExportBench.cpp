// The master form's text export, the desktop-database export and the spreadsheet
// export of a log dataset, each against a baseline that shares none of our code, over
// the same rows kept in an SQLite file, in the same run: the sqlite3 shell's TAB
// separated output, an sqlite3 copy of the rows into a new file, and a plain C loop that
// reads the rows with the sqlite3 C API and writes them with libxlsxwriter in constant
// memory. Prints each time ratio (target <= 2) and each export's peak memory at the
// full and at a tenth of the row count (target: flat in the rows); asserts nothing but
// that every export and baseline wrote its file.
//
// usage: bench_export [rows] [folder]
#include "data/SDataSource.h"
#include "master/FormaMaestro.h"
#include "output/ExcelExport.h"
#include "output/QAccessExport.h"
#include "platform/core/LocalTimeZone.h"
#include "platform/core/Shell.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Menus.h"
#include "support/ProcessMemory.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <xlsxwriter.h>

using namespace tarvik;

namespace {

struct Run {
    double seconds = 0;
    double peakMb = 0;
};

constexpr int kRounds = 5;

// Best time of the rounds; peak resident memory above the level before each round.
Run measure(const std::function<void()>& work) {
    Run run{1e300, 0};
    for (int i = 0; i < kRounds; ++i) {
        bench::resetPeakResident();
        const long before = bench::statusKb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        run.seconds = std::min(run.seconds, took.count());
        run.peakMb = std::max(run.peakMb, double(bench::statusKb("VmHWM:") - before) / 1024.0);
    }
    return run;
}

// One row of the document log that an export carries; the dataset and the SQLite file
// hold the same values.
struct LogRow {
    int number;
    int company;
    QString file;
    QDateTime filed;
    double size;
    QString user;
};

LogRow logRow(int i) {
    static const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    return {i + 1,
            1 + i % 3,
            QStringLiteral("documento-%1.pdf").arg(i),
            start.addSecs(qint64(i) * 37),
            1024.5 * (i % 1000),
            QStringLiteral("usuario%1").arg(i % 50)};
}

std::unique_ptr<TClientDataSet> logRows(int rows) {
    auto log = std::make_unique<TClientDataSet>();
    log->setObjectName(QStringLiteral("CdsGnRexan"));
    log->FieldDefs().Add(QStringLiteral("NUM_REGI"), TFieldType::ftInteger);
    log->FieldDefs().Add(QStringLiteral("COD_EMPR"), TFieldType::ftSmallint);
    log->FieldDefs().Add(QStringLiteral("NOM_FILE"), TFieldType::ftString, 100);
    log->FieldDefs().Add(QStringLiteral("FEC_REGI"), TFieldType::ftDateTime);
    log->FieldDefs().Add(QStringLiteral("TAM_FILE"), TFieldType::ftFloat);
    log->FieldDefs().Add(QStringLiteral("RMT_LOGE"), TFieldType::ftString, 60);
    log->CreateDataSet();
    for (int i = 0; i < rows; ++i) {
        const LogRow row = logRow(i);
        log->Append();
        log->Fields()[0]->setValue(row.number);
        log->Fields()[1]->setValue(row.company);
        log->Fields()[2]->setValue(row.file);
        log->Fields()[3]->setValue(row.filed);
        log->Fields()[4]->setValue(row.size);
        log->Fields()[5]->setValue(row.user);
        log->Post();
    }
    log->First();
    return log;
}

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Database openDatabase(const QString& path, int flags) {
    sqlite3* raw = nullptr;
    const int status = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    Database db(raw, &sqlite3_close);
    if (status != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(raw));
    }
    return db;
}

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    return {raw, &sqlite3_finalize};
}

// The rows as the application server keeps them: date-times as ISO text.
void writeRowsFile(const QString& path, int rows) {
    QFile::remove(path);
    Database db = openDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_exec(db.get(),
                 "CREATE TABLE GN_REXAN (NUM_REGI INTEGER, COD_EMPR SMALLINT, NOM_FILE "
                 "VARCHAR(100), FEC_REGI DATETIME, TAM_FILE DOUBLE, RMT_LOGE VARCHAR(60));"
                 "BEGIN",
                 nullptr, nullptr, nullptr);
    Statement insert = prepare(db.get(), "INSERT INTO GN_REXAN VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < rows; ++i) {
        const LogRow row = logRow(i);
        const QByteArray file = row.file.toUtf8();
        const QByteArray filed = row.filed.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8();
        const QByteArray user = row.user.toUtf8();
        sqlite3_bind_int(insert.get(), 1, row.number);
        sqlite3_bind_int(insert.get(), 2, row.company);
        sqlite3_bind_text(insert.get(), 3, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 4, filed.constData(), int(filed.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert.get(), 5, row.size);
        sqlite3_bind_text(insert.get(), 6, user.constData(), int(user.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert.get());
        sqlite3_reset(insert.get());
    }
    sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
}

const char* const kSelect =
    "SELECT NUM_REGI, COD_EMPR, NOM_FILE, FEC_REGI, TAM_FILE, RMT_LOGE FROM GN_REXAN";

// The sqlite3 shell, fed its commands on standard input.
void shell(const QString& database, const QString& commands) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database});
    if (!process.waitForStarted()) {
        throw std::runtime_error("the sqlite3 shell does not start");
    }
    process.write(commands.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        throw std::runtime_error(process.readAllStandardError().toStdString());
    }
}

void shellText(const QString& database, const QString& path) {
    shell(database, QStringLiteral(".mode tabs\n.headers off\n.output '%1'\n%2;\n")
                        .arg(path, QString::fromLatin1(kSelect)));
}

void shellCopy(const QString& database, const QString& path) {
    QFile::remove(path);
    shell(path, QStringLiteral("ATTACH '%1' AS source;\nCREATE TABLE GN_REXAN AS SELECT * FROM "
                               "source.GN_REXAN;\n")
                    .arg(database));
}

void plainXlsx(const QString& database, const QString& path) {
    Database db = openDatabase(database, SQLITE_OPEN_READONLY);
    Statement select = prepare(db.get(), kSelect);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "GN_REXAN");
    lxw_format* integer = workbook_add_format(workbook);
    format_set_num_format(integer, "0");
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    lxw_format* moment = workbook_add_format(workbook);
    format_set_num_format(moment, "dd/mm/yyyy hh:mm");
    lxw_format* number = workbook_add_format(workbook);
    format_set_num_format(number, "#,##0.00");
    lxw_format* formats[] = {integer, integer, text, moment, number, text};
    const int columns = sqlite3_column_count(select.get());
    for (int c = 0; c < columns; ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), sqlite3_column_name(select.get(), c),
                               nullptr);
    }
    for (lxw_row_t row = 1; sqlite3_step(select.get()) == SQLITE_ROW; ++row) {
        for (int c = 0; c < columns; ++c) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), c));
            if (c == 3) {
                lxw_datetime when{};
                int seconds = 0;
                std::sscanf(value, "%4d-%2d-%2dT%2d:%2d:%2d", &when.year, &when.month, &when.day,
                            &when.hour, &when.min, &seconds);
                when.sec = seconds;
                worksheet_write_datetime(sheet, row, lxw_col_t(c), &when, formats[c]);
            } else if (c == 2 || c == 5) {
                worksheet_write_string(sheet, row, lxw_col_t(c), value, formats[c]);
            } else {
                worksheet_write_number(sheet, row, lxw_col_t(c),
                                       sqlite3_column_double(select.get(), c), formats[c]);
            }
        }
    }
    workbook_close(workbook);
}

void ourText(TfrmFormaMaestro& form, ScriptedDialogService& dialogs, const QString& path) {
    dialogs.enqueue(DialogAnswer::file(path));
    form.Texto1Click(form.Texto1);
}

void ourDatabase(TDataSet& log, ScriptedDialogService& dialogs, const QString& path) {
    QFile::remove(path);
    TQAccessExport exporter;
    exporter.setDataset(&log);
    for (TField* field : log.Fields()) {
        exporter.Campos().Add(field->FieldName());
    }
    dialogs.enqueue(DialogAnswer::file(path));
    exporter.ExportarDataSet();
}

void ourXlsx(TDataSet& log, const QString& path) {
    TscExcelExport exporter;
    exporter.setDataset(&log);
    for (TField* field : log.Fields()) {
        exporter.Campos().Add(field->FieldName());
    }
    exporter.setFileName(path);
    exporter.ExportDataSet();
}

bool written(const QString& path) {
    const bool ok = QFileInfo(path).size() > 0;
    if (!ok) {
        std::fprintf(stderr, "nothing written to %s\n", qPrintable(path));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // As the host does before anything else.
    pinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The spreadsheet program that "opens" the workbook only records the request.
    qputenv("TARVIK_SPREADSHEET_APP", "bench-viewer");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(20, std::atoi(argv[1])) : 1000000;
    QTemporaryDir scratch;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path();
    QDir().mkpath(folder);
    auto file = [&folder](const char* name) {
        return QDir(folder).filePath(QString::fromLatin1(name));
    };

    ScriptedDialogService dialogs;
    DialogServiceOverride useDialogs(dialogs);
    RecordingShell shell;
    ShellServiceOverride useShell(shell);

    struct Figures {
        Run baseline;
        Run ours;
        Run oursTenth;
    };
    auto report = [&](const char* name, const Figures& f, const char* baseline) {
        std::printf("%s: %s %.3f s, export %.3f s, ratio %.2f (target <= 2)\n", name, baseline,
                    f.baseline.seconds, f.ours.seconds, f.ours.seconds / f.baseline.seconds);
        // Below a few megabytes the peak is the allocator's noise, not the rows.
        const double floorMb = 8;
        std::printf("%s peak memory: %.1f MB at %d rows, %.1f MB at %d rows, ratio %.2f "
                    "(target <= 1.5: flat in the rows)\n",
                    name, f.ours.peakMb, rows, f.oursTenth.peakMb, std::max(20, rows / 10),
                    std::max(f.ours.peakMb, floorMb) / std::max(f.oursTenth.peakMb, floorMb));
    };
    try {
        const int tenthRows = std::max(20, rows / 10);
        writeRowsFile(file("rows.sqlite"), rows);
        writeRowsFile(file("tenth.sqlite"), tenthRows);
        auto log = logRows(rows);
        auto tenth = logRows(tenthRows);
        TfrmFormaMaestro form;

        Figures text;
        text.baseline = measure([&] { shellText(file("rows.sqlite"), file("shell.txt")); });
        form.dtsFrm->setDataSet(log.get());
        text.ours = measure([&] { ourText(form, dialogs, file("export.txt")); });
        form.dtsFrm->setDataSet(tenth.get());
        text.oursTenth = measure([&] { ourText(form, dialogs, file("tenth.txt")); });
        form.dtsFrm->setDataSet(nullptr);

        Figures database;
        database.baseline = measure([&] { shellCopy(file("rows.sqlite"), file("copy.sqlite")); });
        database.ours = measure([&] { ourDatabase(*log, dialogs, file("export.sqlite")); });
        database.oursTenth =
            measure([&] { ourDatabase(*tenth, dialogs, file("tenth-export.sqlite")); });

        Figures xlsx;
        xlsx.baseline = measure([&] { plainXlsx(file("rows.sqlite"), file("plain.xlsx")); });
        xlsx.ours = measure([&] { ourXlsx(*log, file("export.xlsx")); });
        xlsx.oursTenth = measure([&] { ourXlsx(*tenth, file("tenth.xlsx")); });

        std::printf("rows: %d\n", rows);
        report("text", text, "sqlite3 shell .mode tabs");
        report("database", database, "sqlite3 copy into a new file");
        report("xlsx", xlsx, "plain libxlsxwriter loop over sqlite3");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    bool ok = true;
    for (const char* name : {"shell.txt", "export.txt", "tenth.txt", "copy.sqlite", "export.sqlite",
                             "tenth-export.sqlite", "plain.xlsx", "export.xlsx", "tenth.xlsx"}) {
        ok = written(file(name)) && ok;
    }
    return ok ? 0 : 1;
}
