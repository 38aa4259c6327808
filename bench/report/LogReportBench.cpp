// Renders the log report of the log data module over many rows to PDF, and draws the
// same texts at the same positions with a bare QPdfWriter, in the same run. Prints
// both times, their ratio and the report's pages per second.
//   bench_logreport [rows] [output folder]

#include "loginterface/logform/DtmGnRexan.h"
#include "output/ReportDBDataSet.h"

#include "BareReportWriter.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/report/PdfExport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportEngine.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tarvik;
using namespace tarvik::report;

namespace {

// A plain-coloured picture encoded as BMP, for the company row's BMP_REPO blob. The buffer writes
// straight into bytes, which is declared first and so outlives it.
QByteArray logo() {
    QImage image(300, 180, QImage::Format_RGB32);
    image.fill(QColor(30, 80, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The log's rows in memory, with the columns the report prints.
void fillLog(TClientDataSet& log, int rows) {
    using enum TFieldType;
    const std::pair<const char*, TFieldType> columns[] = {
        {"RMT_LOGE", ftInteger}, {"ADJ_GUID", ftString},  {"COD_RETO", ftInteger},
        {"COD_USUA", ftString},  {"NOM_FILE", ftString},  {"MEN_RETO", ftMemo},
        {"RAD_DOCU", ftFloat},   {"EXP_DOCU", ftString},  {"IDE_DOCU", ftString},
        {"DEP_ZELN", ftInteger}, {"SER_ZELN", ftInteger}, {"SUB_ZELN", ftInteger},
        {"TIP_DOCU", ftInteger}, {"CON_ZELN", ftInteger}, {"PAI_ZELN", ftInteger},
        {"DTO_ZELN", ftInteger}, {"MPI_ZELN", ftInteger}};
    for (const auto& [name, type] : columns) {
        // Only the string columns need a size. The longest text put in one of fixed length,
        // ADJ_GUID, takes 36 of the 100 characters.
        log.FieldDefs().Add(QString::fromLatin1(name), type, type == ftString ? 100 : 0);
    }
    // The field definitions must be complete by now, since the dataset's fields are made from
    // them.
    log.CreateDataSet();
    const auto set = [&log](const char* name, const QVariant& value) {
        log.FieldByName(QString::fromLatin1(name))->setValue(value);
    };
    // Counting from 1 makes each row's texts differ: row 7 ends its ADJ_GUID in 000000000007 and
    // its IDE_DOCU is 202400000007.
    for (int i = 1; i <= rows; ++i) {
        log.Append();
        set("RMT_LOGE", i);
        set("ADJ_GUID", QStringLiteral("6f1c2a9e-0b7d-4e55-9c1a-%1").arg(i, 12, 10, QChar(u'0')));
        set("COD_RETO", 0);
        set("COD_USUA", QStringLiteral("INTERFAZ"));
        set("NOM_FILE", QStringLiteral("C:\\Documentos\\contrato-%1.pdf").arg(i));
        set("MEN_RETO", QStringLiteral("Documento radicado correctamente en Zelna"));
        set("RAD_DOCU", 202400000000.0 + i);
        set("EXP_DOCU", QStringLiteral("2024-1001-%1").arg(i));
        set("IDE_DOCU", QStringLiteral("2024%1").arg(i, 8, 10, QChar(u'0')));
        set("DEP_ZELN", 1001);
        set("SER_ZELN", 20);
        set("SUB_ZELN", 30);
        set("TIP_DOCU", 40);
        set("CON_ZELN", 1);
        set("PAI_ZELN", 169);
        set("DTO_ZELN", 11);
        set("MPI_ZELN", 11001);
        log.Post();
    }
    // Appending leaves the cursor on the last row, so it goes back to the start for the reader.
    log.First();
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin while being constructed;
    // with offscreen the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so the log has at least one row.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir temporary;
    // The temporary folder is deleted when main ends, so the PDFs can be looked at afterwards only
    // if a folder is given. That folder is not created here.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();

    TDtmGnRexan module;
    module.FStCodUsua = QStringLiteral("TARVIK");
    module.FSmCodEmpr = 1;
    // The log form's dataset needs a server; the report reads these rows instead.
    TClientDataSet log;
    fillLog(log, rows);
    // The module gets the address of a local dataset, which therefore has to stay alive while the
    // report is prepared.
    module.frxDBDGnRexan->setDataSet(&log);

    // One row stands for the company; its three columns carry the name, the tax number as a float
    // and the logo as a blob.
    TClientDataSet company;
    company.FieldDefs().Add(QStringLiteral("NOM_EMPR"), TFieldType::ftString, 60);
    company.FieldDefs().Add(QStringLiteral("NIT_EMPR"), TFieldType::ftFloat);
    company.FieldDefs().Add(QStringLiteral("BMP_REPO"), TFieldType::ftBlob);
    company.CreateDataSet();
    company.Append();
    company.FieldByName(QStringLiteral("NOM_EMPR"))
        ->setValue(QStringLiteral("Velmira Servicios Empresariales S.A.S."));
    company.FieldByName(QStringLiteral("NIT_EMPR"))->setValue(900123456.0);
    company.FieldByName(QStringLiteral("BMP_REPO"))->setValue(logo());
    company.Post();
    module.frxDBDGnEmpre->setDataSet(&company);

    Report& report = *module.frxRptGnRexan;

    // Warm-up: fonts and the PDF engine's first use are not what is measured.
    bareWrite(PreparedReport(), folder + QStringLiteral("/warm.pdf"));

    QElapsedTimer timer;
    timer.start();
    report.prepareReport();
    // The timer keeps running after this reading, so reportMs covers preparing and exporting
    // together: 400 ms to prepare and 600 ms to export give 400 and 1000.
    const qint64 prepareMs = timer.elapsed();
    module.frxPDFExport->exportReport(report.preparedReport(),
                                      folder + QStringLiteral("/logreport.pdf"));
    const qint64 reportMs = timer.elapsed();

    timer.restart();
    // Works from the pages prepared above, so its time holds drawing and PDF writing but no data
    // reading or layout. Preparing again in between would make the two outputs differ in their
    // date and time texts.
    bareWrite(report.preparedReport(), folder + QStringLiteral("/bare.pdf"));
    const qint64 bareMs = timer.elapsed();

    const int pages = report.preparedReport().pageCount();
    std::printf("log report: rows %d, pages %d\n", rows, pages);
    std::printf("report: %lld ms (prepare %lld ms), bare QPdfWriter: %lld ms\n",
                static_cast<long long>(reportMs), static_cast<long long>(prepareMs),
                static_cast<long long>(bareMs));
    // Both divisors are raised to at least 1 ms, because a very short run can read as 0. With 200
    // pages, 1500 ms against 1000 ms prints ratio 1.50 and 133.3 pages per second.
    std::printf("ratio %.2f (target at most 1.5), %.1f pages per second\n",
                double(reportMs) / double(std::max<qint64>(1, bareMs)),
                pages * 1000.0 / double(std::max<qint64>(1, reportMs)));
    return 0;
}
