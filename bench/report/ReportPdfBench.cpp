// Renders a log-style report of many rows to PDF through the report engine, and
// draws the same texts at the same positions with a bare QPdfWriter, in the same
// run. Prints both times, their ratio and the engine's pages per second.
//   bench_report [rows] [output folder]

#include "BareReportWriter.h"
#include "platform/report/PdfExport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportEngine.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

using namespace tarvik::report;

namespace {

// Adds a one-line text box in 8 point Arial to the band. The band takes ownership; the returned
// pointer is only for setting further properties, such as the stretch, shift and alignment modes
// below.
MemoView* addMemo(Band& band, const QString& text, double left, double top, double width,
                  bool bold = false) {
    auto memo = std::make_unique<MemoView>();
    memo->setGeometry(QRectF(left, top, width, 15.12));
    memo->setText(text);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    font.setBold(bold);
    memo->setFont(font);
    return band.add(std::move(memo));
}

// Lays out one page with a header, a data band and a footer. The dataset names written into the
// bracketed expressions must match the user names main gives its datasets, or the fields have
// nothing to refer to.
void buildReport(Report& report) {
    ReportPage* page = report.addPage(QStringLiteral("Page1"));
    Band* header = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    header->setHeight(94.49);
    auto logo = std::make_unique<PictureView>();
    logo->setGeometry(QRectF(0, 0, 151.18, 94.49));
    // The picture is bound to a dataset column instead of holding an image. This has to happen
    // before the move below, which leaves logo empty.
    logo->setDataField(QStringLiteral("QryGnEmpre"), QStringLiteral("BMP_REPO"));
    header->add(std::move(logo));
    addMemo(*header, QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]"), 151.18, 11.34, 453.54, true);
    addMemo(*header, QStringLiteral("NIT: [QryGnEmpre.\"NIT_EMPR\"]"), 415.75, 30.24, 188.98, true);
    addMemo(*header, QStringLiteral("Generales - Gestión Documental"), 151.18, 45.24, 453.54, true);
    addMemo(*header, QStringLiteral("Log Interface Documental Velmira/Zelna"), 151.18, 60.35,
            453.54, true);
    // The bracketed words stay as plain text in the layout; their values are filled in when the
    // report is prepared.
    addMemo(*header, QStringLiteral("Página: [PAGE#]"), 642.52, 30.24, 98.27);
    addMemo(*header, QStringLiteral("Fecha: [DATE]"), 642.52, 45.35, 98.27);
    addMemo(*header, QStringLiteral("Hora: [TIME]"), 642.52, 60.47, 98.27);

    Band* master = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
    master->setDataSetName(QStringLiteral("frxDBDGnRexan"));
    // Tall enough for the lowest row of boxes, which starts at 113.4 and ends at 128.52.
    master->setHeight(132);
    // Lets the band grow along with the message box; at a fixed height a long message would have
    // no room to push the rows below it down.
    master->setStretched(true);
    // Builds the expression for a column of the log: field("COD_RETO") gives
    // [frxDBDGnRexan."COD_RETO"].
    const auto field = [](const char* name) {
        return QStringLiteral("[frxDBDGnRexan.\"%1\"]").arg(QLatin1String(name));
    };
    addMemo(*master, QStringLiteral("Secuencial Transacción :"), 0, 0, 130, true);
    addMemo(*master, field("RMT_LOGE"), 130, 0, 200);
    addMemo(*master, QStringLiteral("Identificador :"), 370, 0, 100, true);
    addMemo(*master, field("ADJ_GUID"), 470, 0, 270);
    addMemo(*master, QStringLiteral("Retorno Transacción :"), 0, 15.12, 130, true);
    addMemo(*master, field("COD_RETO"), 130, 15.12, 200);
    addMemo(*master, QStringLiteral("Usuario :"), 370, 15.12, 100, true);
    addMemo(*master, field("COD_USUA"), 470, 15.12, 270);
    addMemo(*master, field("NOM_FILE"), 0, 30.24, 740);
    MemoView* message = addMemo(*master, field("MEN_RETO"), 0, 45.36, 740);
    // The one box in the band whose height follows its text. The boxes added after it sit lower
    // and need a shift mode to make way.
    message->setStretchMode(StretchMode::ActualHeight);
    // Labels and fields are matched by index, so both lists must keep the same order and the same
    // length as the loop's bound of 11.
    const char* labels[] = {
        "Radicado :", "Expediente :", "Identificador :", "Dependencia :", "Serie :",   "SubSerie :",
        "Tipo :",     "Continente :", "Pais :",          "División :",    "División :"};
    const char* fields[] = {"RAD_DOCU", "EXP_DOCU", "IDE_DOCU", "DEP_ZELN", "SER_ZELN", "SUB_ZELN",
                            "TIP_DOCU", "CON_ZELN", "PAI_ZELN", "DTO_ZELN", "MPI_ZELN"};
    auto* heading = addMemo(*master, QStringLiteral("Información Zelna :"), 0, 60.48, 200, true);
    // The message ends at 45.36 + 15.12 = 60.48, exactly where this heading starts, so any growth
    // would print over it unless it moves down.
    heading->setShiftMode(ShiftMode::WhenOverlapped);
    for (int i = 0; i < 11; ++i) {
        // Splits the eleven pairs into rows of three, four and four. Index 5 falls in row 1,
        // column 2, so its label is at left 370 and top 94.5; index 10 falls in row 2, column 3,
        // and its value ends at 555 + 80 + 105 = 740, the band's full width.
        const int row = i < 3 ? 0 : (i < 7 ? 1 : 2);
        const int column = i < 3 ? i : (i < 7 ? i - 3 : i - 7);
        const double top = 75.6 + row * 18.9;
        // The labels hold accented letters, so they are read as UTF-8; the column names are plain
        // ASCII and pass through Latin-1 unchanged.
        auto* label = addMemo(*master, QString::fromUtf8(labels[i]), column * 185, top, 80, true);
        auto* value = addMemo(*master, field(fields[i]), column * 185 + 80, top, 105);
        label->setShiftMode(ShiftMode::WhenOverlapped);
        value->setShiftMode(ShiftMode::WhenOverlapped);
    }

    Band* footer = page->addBand(BandType::PageFooter, QStringLiteral("PageFooter1"));
    footer->setHeight(15.12);
    addMemo(*footer, QStringLiteral("TarviK: [gStNomProg]"), 0, 0, 151.18)
        ->setHAlign(HAlign::Right);
    addMemo(*footer, QStringLiteral("Usuario: [gStCodUsua]"), 226.77, 0, 188.98);
    addMemo(*footer, QStringLiteral("Tarvik by Velmira"), 415.75, 0, 188.98);
    addMemo(*footer, QStringLiteral("Norvexa"), 604.72, 0, 136.06);
    // Declares the two names used in the footer. The OnGetValue handler in main supplies their
    // texts.
    report.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStCodUsua"));
    report.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStNomProg"));
}

// Gives the encoded image as bytes, the form in which the BMP_REPO column carries it to the
// header's picture.
QByteArray logo() {
    QImage image(300, 180, QImage::Format_RGB32);
    image.fill(QColor(30, 80, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    // Read once, when QApplication is constructed, so it must be set before that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An argument that is not a number reads as 0, and the log dataset then stays empty.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir temporary;
    // Without a second argument the PDFs go to the temporary folder and disappear with it at exit.
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();

    MemoryReportDataSet company;
    company.setUserName(QStringLiteral("QryGnEmpre"));
    // Row values are matched to these names by position, so appendRow has to list them in the same
    // order.
    company.setFieldNames(
        {QStringLiteral("NOM_EMPR"), QStringLiteral("NIT_EMPR"), QStringLiteral("BMP_REPO")});
    company.appendRow({QStringLiteral("Empresa Demostración S.A."), 900123456.0, logo()});
    MemoryReportDataSet log;
    log.setUserName(QStringLiteral("frxDBDGnRexan"));
    const QStringList names = {
        QStringLiteral("RMT_LOGE"), QStringLiteral("ADJ_GUID"), QStringLiteral("COD_RETO"),
        QStringLiteral("COD_USUA"), QStringLiteral("NOM_FILE"), QStringLiteral("MEN_RETO"),
        QStringLiteral("RAD_DOCU"), QStringLiteral("EXP_DOCU"), QStringLiteral("IDE_DOCU"),
        QStringLiteral("DEP_ZELN"), QStringLiteral("SER_ZELN"), QStringLiteral("SUB_ZELN"),
        QStringLiteral("TIP_DOCU"), QStringLiteral("CON_ZELN"), QStringLiteral("PAI_ZELN"),
        QStringLiteral("DTO_ZELN"), QStringLiteral("MPI_ZELN")};
    log.setFieldNames(names);
    // Each row gives 17 values in the order of names. The sequence number runs through several of
    // them, so row 7 has the file contrato-7.pdf and the record EXP-7.
    for (int i = 1; i <= rows; ++i) {
        log.appendRow({i, QStringLiteral("6f1c2a9e-0b7d-4e55-9c1a-%1").arg(i, 12, 10, QChar(u'0')),
                       0, QStringLiteral("ADMIN"),
                       QStringLiteral("C:\\Documentos\\contrato-%1.pdf").arg(i),
                       QStringLiteral("Documento radicado correctamente en el sistema de gestión "
                                      "documental"),
                       20240000.0 + i, QStringLiteral("EXP-%1").arg(i),
                       QStringLiteral("ID%1").arg(i), 10, 20, 30, 40, 1, 170, 11, 11001});
    }

    // Declared after the two datasets, so it is destroyed before them; it is handed only their
    // addresses.
    Report report;
    buildReport(report);
    report.addDataSet(&company);
    report.addDataSet(&log);
    // Must be set before the report is prepared, as that is when the footer's names are resolved.
    // The name is searched for the variable instead of compared whole, and the value is left
    // untouched for other names.
    report.OnGetValue = [](const QString& name, QVariant& value) {
        if (name.contains(QLatin1String("gStNomProg"))) {
            value = QStringLiteral("QGnRexan");
        } else if (name.contains(QLatin1String("gStCodUsua"))) {
            value = QStringLiteral("ADMIN");
        }
    };

    // Warm-up: fonts and the PDF engine's first use are not what is measured.
    bareWrite(PreparedReport(), folder + QStringLiteral("/warm.pdf"));

    QElapsedTimer timer;
    timer.start();
    report.prepareReport();
    // An intermediate reading: the timer is not restarted, so engineMs includes this time as well
    // as the export.
    const qint64 prepareMs = timer.elapsed();
    PdfExport::write(report.preparedReport(), folder + QStringLiteral("/engine.pdf"),
                     PdfExportSettings());
    const qint64 engineMs = timer.elapsed();

    timer.restart();
    // Draws the pages the engine has already laid out. The ratio thus sets preparing plus
    // exporting against drawing alone.
    bareWrite(report.preparedReport(), folder + QStringLiteral("/bare.pdf"));
    const qint64 bareMs = timer.elapsed();

    // The page count is known only once the report has been prepared.
    const int pages = report.preparedReport().pageCount();
    std::printf("rows %d, pages %d\n", rows, pages);
    std::printf("engine: %lld ms (prepare %lld ms), bare QPdfWriter: %lld ms\n",
                static_cast<long long>(engineMs), static_cast<long long>(prepareMs),
                static_cast<long long>(bareMs));
    // The floor of 1 ms avoids dividing by zero on tiny runs. With 300 pages, 2400 ms against 2000
    // ms prints ratio 1.20 and 125.0 pages per second.
    std::printf("ratio %.2f (target at most 1.5), %.1f pages per second\n",
                double(engineMs) / double(std::max<qint64>(1, bareMs)),
                pages * 1000.0 / double(std::max<qint64>(1, engineMs)));
    return 0;
}
