// Exporting the rows of a log dataset to TAB-separated text (the master form's text
// export) and to an xlsx workbook (the spreadsheet export), each against a bare write
// of the same values in the same run: a buffered write loop, and a bare libxlsxwriter
// loop in constant-memory mode. Prints the time ratios (target <= 1.3) and the peak
// memory of the spreadsheet export at the full and at a tenth of the row count (flat
// in the row count); asserts nothing but that every export wrote its file.
//
// usage: bench_export [rows] [folder]
#include "data/SDataSource.h"
#include "master/FormaMaestro.h"
#include "output/ExcelExport.h"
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
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <xlsxwriter.h>

using namespace tarvik;

namespace {

struct Run {
    double seconds = 0;
    double peakMb = 0;
};

constexpr int kRounds = 3;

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

// The columns of the document log that an export carries.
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
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        log->Append();
        log->Fields()[0]->setValue(i + 1);
        log->Fields()[1]->setValue(1 + i % 3);
        log->Fields()[2]->setValue(QStringLiteral("documento-%1.pdf").arg(i));
        log->Fields()[3]->setValue(start.addSecs(i * 37));
        log->Fields()[4]->setValue(1024.5 * (i % 1000));
        log->Fields()[5]->setValue(QStringLiteral("usuario%1").arg(i % 50));
        log->Post();
    }
    log->First();
    return log;
}

void bareText(TDataSet& log, const QString& path) {
    DisableControlsGuard quiet(log);
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray chunk;
    for (log.First(); !log.Eof(); log.Next()) {
        QString line;
        for (int i = 0; i < log.FieldCount(); ++i) {
            if (i > 0) {
                line += u'\t';
            }
            line += log.Fields()[i]->AsString();
        }
        line += QStringLiteral("\r\n");
        chunk += line.toUtf8();
        if (chunk.size() > (1 << 16)) {
            out.write(chunk);
            chunk.clear();
        }
    }
    out.write(chunk);
}

void bareXlsx(TDataSet& log, const QString& path) {
    DisableControlsGuard quiet(log);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "TarviK - CdsGnRexan");
    lxw_format* integer = workbook_add_format(workbook);
    format_set_num_format(integer, "0");
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    lxw_format* moment = workbook_add_format(workbook);
    format_set_num_format(moment, "dd/mm/yyyy hh:mm");
    lxw_format* number = workbook_add_format(workbook);
    format_set_num_format(number, "#,##0.00");
    lxw_format* formats[] = {integer, integer, text, moment, number, text};
    for (int i = 0; i < log.FieldCount(); ++i) {
        worksheet_write_string(sheet, 0, lxw_col_t(i),
                               log.Fields()[i]->DisplayLabel().toUtf8().constData(), nullptr);
    }
    lxw_row_t row = 1;
    for (log.First(); !log.Eof(); log.Next(), ++row) {
        for (int i = 0; i < log.FieldCount(); ++i) {
            TField* field = log.Fields()[i];
            switch (field->DataType()) {
            case TFieldType::ftString:
                worksheet_write_string(sheet, row, lxw_col_t(i),
                                       field->AsString().trimmed().toUtf8().constData(),
                                       formats[i]);
                break;
            case TFieldType::ftDateTime: {
                const QDateTime value = field->AsDateTime();
                lxw_datetime when{value.date().year(),   value.date().month(),
                                  value.date().day(),    value.time().hour(),
                                  value.time().minute(), double(value.time().second())};
                worksheet_write_datetime(sheet, row, lxw_col_t(i), &when, formats[i]);
                break;
            }
            default:
                worksheet_write_number(sheet, row, lxw_col_t(i), field->AsFloat(), formats[i]);
            }
        }
    }
    workbook_close(workbook);
}

void ourText(TfrmFormaMaestro& form, ScriptedDialogService& dialogs, const QString& path) {
    dialogs.enqueue(DialogAnswer::file(path));
    form.Texto1Click(form.Texto1);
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

    auto log = logRows(rows);
    TfrmFormaMaestro form;
    form.dtsFrm->setDataSet(log.get());

    const Run bareTextRun = measure([&] { bareText(*log, file("bare.txt")); });
    const Run textRun = measure([&] { ourText(form, dialogs, file("export.txt")); });
    const Run bareXlsxRun = measure([&] { bareXlsx(*log, file("bare.xlsx")); });
    const Run xlsxRun = measure([&] { ourXlsx(*log, file("export.xlsx")); });
    auto tenth = logRows(std::max(20, rows / 10));
    const Run xlsxTenth = measure([&] { ourXlsx(*tenth, file("tenth.xlsx")); });

    std::printf("rows: %d\n", rows);
    std::printf("text:  bare %.3f s, export %.3f s, ratio %.2f (target <= 1.3)\n",
                bareTextRun.seconds, textRun.seconds, textRun.seconds / bareTextRun.seconds);
    std::printf("xlsx:  bare %.3f s, export %.3f s, ratio %.2f (target <= 1.3)\n",
                bareXlsxRun.seconds, xlsxRun.seconds, xlsxRun.seconds / bareXlsxRun.seconds);
    std::printf("xlsx peak memory: %.1f MB at %d rows, %.1f MB at %d rows (bare %.1f MB; "
                "target: flat)\n",
                xlsxRun.peakMb, rows, xlsxTenth.peakMb, std::max(20, rows / 10),
                bareXlsxRun.peakMb);
    const bool ok = written(file("bare.txt")) && written(file("export.txt")) &&
                    written(file("bare.xlsx")) && written(file("export.xlsx")) &&
                    written(file("tenth.xlsx"));
    return ok ? 0 : 1;
}
