#include "LogReport.h"

#include "DtmGnRexan.h"
#include "output/ReportDBDataSet.h"

#include "data/SClientDataSet.h"
#include "platform/core/FormatSettings.h"
#include "platform/report/PdfExport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportObjects.h"

namespace tarvik {

namespace {

using namespace report;

constexpr double kLine = 15.12; // one 8-point line, in report units
const QString kRows = QStringLiteral("frxDBDGnRexan");
const QString kCompany = QStringLiteral("QryGnEmpre");

MemoView* addMemo(Band& band, const char* name, const QString& text, double left, double top,
                  double width, bool bold = false) {
    auto memo = std::make_unique<MemoView>();
    memo->setName(QString::fromLatin1(name));
    memo->setGeometry(QRectF(left, top, width, kLine));
    memo->setText(text);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    font.setBold(bold);
    memo->setFont(font);
    return band.add(std::move(memo));
}

// A caption of the band: bold, on one line.
MemoView* label(Band& band, const char* name, const char* text, double left, double top,
                double width) {
    MemoView* memo = addMemo(band, name, QString::fromUtf8(text), left, top, width, true);
    memo->setWordWrap(false);
    return memo;
}

QString rowField(const char* name) {
    return QStringLiteral("[%1.\"%2\"]").arg(kRows, QLatin1String(name));
}

void pageHeader(ReportPage& page, double width) {
    Band* header = page.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    header->setHeight(100);
    auto logo = std::make_unique<PictureView>();
    logo->setName(QStringLiteral("PctLogo"));
    logo->setGeometry(QRectF(0, 0, 151.18, 94.49));
    logo->setDataField(kCompany, QStringLiteral("BMP_REPO"));
    header->add(std::move(logo));
    const double text = 160;
    const double right = width - 110;
    addMemo(*header, "MmNomEmpr", QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]"), text, 8,
            right - text - 8, true);
    addMemo(*header, "MmNitEmpr", QStringLiteral("NIT: [QryGnEmpre.\"NIT_EMPR\"]"), text,
            8 + kLine + 4, right - text - 8, true);
    addMemo(*header, "MmTitulo1", QStringLiteral("Generales - Gestión Documental"), text, 50,
            right - text - 8, true);
    addMemo(*header, "MmTitulo2", QStringLiteral("Log Interface Documental Velmira/Zelna"), text,
            50 + kLine + 2, right - text - 8, true);
    addMemo(*header, "MmPagina", QStringLiteral("Página: [PAGE#]"), right, 30, 110);
    addMemo(*header, "MmFecha", QStringLiteral("Fecha: [DATE]"), right, 30 + kLine, 110);
    addMemo(*header, "MmHora", QStringLiteral("Hora: [TIME]"), right, 30 + 2 * kLine, 110);
}

void masterBand(ReportPage& page, double width) {
    Band* master = page.addBand(BandType::MasterData, QStringLiteral("MasterData1"));
    master->setDataSetName(kRows);
    master->setStretched(true);
    const double half = width / 2;
    const double left = 160;  // the labels of the left half
    const double right = 100; // and of the right half

    label(*master, "MmLblRmtLoge", "Secuencial Transacción :", 0, 4, left);
    addMemo(*master, "MmRmtLoge", rowField("RMT_LOGE"), left, 4, half - left);
    label(*master, "MmLblAdjGuid", "Identificador :", half, 4, right);
    addMemo(*master, "MmAdjGuid", rowField("ADJ_GUID"), half + right, 4, half - right);
    label(*master, "MmLblCodReto", "Retorno Transacción :", 0, 4 + kLine, left);
    addMemo(*master, "MmCodReto", rowField("COD_RETO"), left, 4 + kLine, half - left);
    label(*master, "MmLblCodUsua", "Usuario :", half, 4 + kLine, right);
    addMemo(*master, "MmCodUsua", rowField("COD_USUA"), half + right, 4 + kLine, half - right);
    addMemo(*master, "MmNomFile", rowField("NOM_FILE"), 0, 4 + 2 * kLine, width);
    MemoView* message =
        addMemo(*master, "MmMenReto", rowField("MEN_RETO"), 0, 4 + 3 * kLine, width);
    message->setStretchMode(StretchMode::ActualHeight);

    const double zelna = 4 + 4 * kLine + 2;
    label(*master, "MmLblZelna", "Información Zelna :", 0, zelna, 200)
        ->setShiftMode(ShiftMode::WhenOverlapped);

    struct Cell {
        const char* label;
        const char* field;
    };
    // Three lines of label and value pairs, four columns at most.
    static const Cell lines[3][4] = {
        {{"Radicado :", "RAD_DOCU"},
         {"Expediente :", "EXP_DOCU"},
         {"Identificador :", "IDE_DOCU"},
         {nullptr, nullptr}},
        {{"Dependencia :", "DEP_ZELN"},
         {"Serie :", "SER_ZELN"},
         {"SubSerie :", "SUB_ZELN"},
         {"Tipo :", "TIP_DOCU"}},
        {{"Continente :", "CON_ZELN"},
         {"Pais :", "PAI_ZELN"},
         {"División :", "DTO_ZELN"},
         {"División :", "MPI_ZELN"}},
    };
    const double column = width / 4;
    const double labelWidth = 92;
    for (int line = 0; line < 3; ++line) {
        const double top = zelna + (line + 1) * (kLine + 2);
        for (int c = 0; c < 4; ++c) {
            const Cell& cell = lines[line][c];
            if (!cell.label) {
                continue;
            }
            const QByteArray name = QByteArray(cell.field);
            MemoView* caption = label(*master, QByteArray("MmLbl" + name).constData(), cell.label,
                                      c * column, top, labelWidth);
            MemoView* value =
                addMemo(*master, QByteArray("Mm" + name).constData(), rowField(cell.field),
                        c * column + labelWidth, top, column - labelWidth);
            caption->setShiftMode(ShiftMode::WhenOverlapped);
            value->setShiftMode(ShiftMode::WhenOverlapped);
        }
    }
    master->setHeight(zelna + 4 * (kLine + 2) + 6);
}

void pageFooter(ReportPage& page, double width) {
    Band* footer = page.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"));
    footer->setHeight(kLine + 4);
    const double quarter = width / 4;
    addMemo(*footer, "MmNomProg", QStringLiteral("TarviK: [gStNomProg]"), 0, 4, quarter);
    addMemo(*footer, "MmCodUsua", QStringLiteral("Usuario: [gStCodUsua]"), quarter, 4, quarter);
    addMemo(*footer, "MmProducto", QStringLiteral("Tarvik by Velmira"), 2 * quarter, 4, quarter);
    MemoView* maker =
        addMemo(*footer, "MmFabricante", QStringLiteral("Norvexa"), 3 * quarter, 4, quarter);
    maker->setHAlign(HAlign::Right);
    QFont italic = maker->font();
    italic.setItalic(true);
    maker->setFont(italic);
}

} // namespace

void DisenarReporteLog(Report& report) {
    report.clear();
    report.setTitle(QStringLiteral("Log Interface Documental Velmira/Zelna"));
    report.setPreviewAllowEdit(false);
    ReportPage* page = report.addPage(QStringLiteral("Page1"));
    page->setPaperSize(215.9, 279.4);
    page->setOrientation(Orientation::Portrait);
    page->setMargins(10, 10, 10, 10);
    const double width = page->usableWidth();
    pageHeader(*page, width);
    masterBand(*page, width);
    pageFooter(*page, width);

    const QString globales = QStringLiteral(" Globales");
    report.setVariable(globales, QStringLiteral("gStCodUsua"));
    report.setVariable(globales, QStringLiteral("gStDateFormat"));
    report.setVariable(globales, QStringLiteral("gStNomProg"));
    report.setVariable(QStringLiteral(" Reporte"), QStringLiteral("gSmCodEmpr"));
}

QString qtDatePattern(const QString& shortDateFormat, QChar dateSeparator) {
    QString qt;
    QString literal; // text that Qt must not read as a pattern letter
    const auto flush = [&] {
        if (!literal.isEmpty()) {
            qt += u'\'' + QString(literal).replace(u'\'', QStringLiteral("''")) + u'\'';
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < shortDateFormat.size(); ++i) {
        const QChar c = shortDateFormat[i];
        const QChar lower = c.toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = shortDateFormat.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? shortDateFormat.size() : end;
            literal += shortDateFormat.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (lower == u'd' || lower == u'y') {
            flush();
            qt += lower;
        } else if (lower == u'm') {
            flush();
            qt += u'M';
        } else if (c == u'/') {
            literal += dateSeparator;
        } else {
            literal += c;
        }
    }
    flush();
    return qt;
}

void TDtmGnRexan::buildLogReport() {
    frxDBDGnRexan = new ReportDBDataSet(this);
    frxDBDGnRexan->setObjectName(QStringLiteral("frxDBDGnRexan"));
    frxDBDGnRexan->setUserName(QStringLiteral("frxDBDGnRexan"));
    frxDBDGnRexan->setDataSet(SClntDtStGnRexan);
    frxDBDGnEmpre = new ReportDBDataSet(this);
    frxDBDGnEmpre->setObjectName(QStringLiteral("frxDBDGnEmpre"));
    frxDBDGnEmpre->setUserName(QStringLiteral("QryGnEmpre"));

    frxPDFExport = new report::PdfExport(this);
    frxPDFExport->setObjectName(QStringLiteral("frxPDFExport"));
    report::PdfExportSettings& pdf = frxPDFExport->settings();
    pdf.quality = 95;
    pdf.showProgress = true;
    pdf.overwritePrompt = false;
    pdf.allowPrint = pdf.allowModify = pdf.allowCopy = pdf.allowAnnotate = true;

    frxRptGnRexan = new report::Report(this);
    frxRptGnRexan->setObjectName(QStringLiteral("frxRptGnRexan"));
    DisenarReporteLog(*frxRptGnRexan);
    frxRptGnRexan->addDataSet(frxDBDGnRexan);
    frxRptGnRexan->addDataSet(frxDBDGnEmpre);
    frxRptGnRexan->setPdfExport(frxPDFExport);
    frxRptGnRexan->OnGetValue = [this](const QString& name, QVariant& value) {
        frxRptGnRexanGetValue(name, value);
    };
}

void TDtmGnRexan::frxRptGnRexanGetValue(const QString& VarName, QVariant& Value) const {
    if (VarName.contains(QLatin1String("gSmCodEmpr"))) {
        Value = QVariant::fromValue<qint16>(FSmCodEmpr);
    }
    if (VarName.contains(QLatin1String("gStNomProg"))) {
        Value = QStringLiteral("QGnRexan");
    }
    if (VarName.contains(QLatin1String("gStCodUsua"))) {
        Value = FStCodUsua;
    }
    if (VarName.contains(QLatin1String("gStDateFormat"))) {
        Value = FormatSettings().ShortDateFormat;
    }
}

} // namespace tarvik
