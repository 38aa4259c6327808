/*
 * Reads finished PDF and zip output back through outside readers, and builds the small design and
 * data that report tests run on. Each PDF reader starts a Poppler command, waits for it without a
 * time limit and parses its standard output. A failed run is recorded with ADD_FAILURE and yields
 * an empty result, so the calling test goes on and reports its own checks too. The design from
 * addListPage refers to the datasets and the variable set up by Fixture by name only, so a name
 * changed in one place must be changed in the other.
 */
#include "ReportFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

namespace tarvik::report::test {

// Both programs are needed: pdfPages and pdfWords start pdftotext, pdfInfo starts pdfinfo.
// findExecutable gives an empty string for a program that is not on the PATH.
bool hasPopplerTools() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

QStringList pdfPages(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                   QStringLiteral("-")});
    // waitForFinished also returns false when the program could not be started, so a missing tool
    // ends here as well as a non-zero exit code.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    // pdftotext ends every page with a form feed, so two pages "A\fB\f" split into "A", "B" and
    // "". Just one trailing piece is dropped, which keeps a blank last page: "A\f\f" still counts
    // as two.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

std::vector<PdfWord> pdfWords(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                   QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    std::vector<PdfWord> words;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("word")) {
            // The attributes are taken before readElementText, which moves the reader on to the
            // end tag, where they are no longer available.
            const auto a = xml.attributes();
            const QPointF topLeft(a.value(QLatin1String("xMin")).toDouble(),
                                  a.value(QLatin1String("yMin")).toDouble());
            const QPointF bottomRight(a.value(QLatin1String("xMax")).toDouble(),
                                      a.value(QLatin1String("yMax")).toDouble());
            // The box is built from two corners, so xMin 10 and xMax 40 give a width of 30.
            words.push_back({xml.readElementText(), QRectF(topLeft, bottomRight)});
        }
    }
    return words;
}

// The key is passed without its colon. A key that pdfinfo does not print gives an empty string and
// records no failure.
QString pdfInfo(const QString& path, const QString& key) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdfinfo failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    for (const QString& line : lines) {
        // Matching the colon too keeps "Page" from picking up the "Pages:" line. For "Pages",
        // mid(6) skips the label and trimmed removes the padding before the number.
        if (line.startsWith(key + u':')) {
            return line.mid(key.size() + 1).trimmed();
        }
    }
    return {};
}

// Only an archive that cannot be opened records a failure. A missing entry and an entry without
// content both come back empty, so a test cannot tell them apart by the result.
QByteArray zipEntry(const QString& path, const QString& name) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "not a zip file: " << path.toStdString();
        return {};
    }
    QByteArray data;
    zip_stat_t stat;
    const QByteArray entry = name.toUtf8();
    if (zip_stat(archive, entry.constData(), 0, &stat) == 0) {
        zip_file_t* file = zip_fopen(archive, entry.constData(), 0);
        if (file) {
            data.resize(qsizetype(stat.size));
            const zip_int64_t read = zip_fread(file, data.data(), stat.size);
            // The buffer was sized from the directory's uncompressed size; it is cut to what was
            // really read, and to nothing when zip_fread returns -1.
            data.resize(read < 0 ? 0 : qsizetype(read));
            zip_fclose(file);
        }
    }
    // Frees the archive without writing anything back, which suits a file opened only for reading.
    zip_discard(archive);
    return data;
}

// The picture is 2:1 while the Logo box in addListPage is 150 by 60, or 2.5:1, so filling that box
// would distort it.
QByteArray logoBmp() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

Fixture::Fixture() {
    company.setUserName(QStringLiteral("QryGnEmpre"));
    company.setFieldNames({QStringLiteral("COD_EMPR"), QStringLiteral("NOM_EMPR"),
                           QStringLiteral("NIT_EMPR"), QStringLiteral("BMP_REPO")});
    // Values follow the order of setFieldNames: 1 is COD_EMPR, and the BMP bytes land in BMP_REPO,
    // the field the Logo picture is bound to.
    company.appendRow({1, QStringLiteral("Empresa Demostración S.A."), 900123456.0, logoBmp()});
    rows.setUserName(QStringLiteral("frxDBDRows"));
    rows.setFieldNames({QStringLiteral("CODE"), QStringLiteral("NAME")});
    report.addDataSet(&company);
    report.addDataSet(&rows);
    report.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStCodUsua"));
    // A fixed clock keeps whatever the report takes from it the same on every run.
    report.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
}

// Replaces the earlier rows instead of adding to them, so it can be called again with another
// count; 0 leaves the dataset empty.
void Fixture::fillRows(int count) {
    rows.clearRows();
    for (int i = 1; i <= count; ++i) {
        rows.appendRow({i, QStringLiteral("Registro %1").arg(i)});
    }
}

// The report passed in needs the datasets and the variable of Fixture before it is prepared. Tests
// look up the bands and objects by the names given here.
ReportPage* addListPage(Report& report) {
    ReportPage* page = report.addPage(QStringLiteral("Page1"));
    page->setPaperSize(215.9, 279.4);
    page->setMargins(10, 10, 10, 10);

    Band* header = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    header->setHeight(60);
    auto logo = std::make_unique<PictureView>();
    logo->setName(QStringLiteral("Logo"));
    logo->setGeometry(QRectF(0, 0, 150, 60));
    logo->setDataField(QStringLiteral("QryGnEmpre"), QStringLiteral("BMP_REPO"));
    // The band takes over the object and the local pointer becomes null, so every property is set
    // before this call. The same holds for each memo below.
    header->add(std::move(logo));
    auto name = std::make_unique<MemoView>();
    name->setName(QStringLiteral("CompanyName"));
    name->setGeometry(QRectF(150, 10, 450, 20));
    name->setText(QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]"));
    header->add(std::move(name));
    auto pageNumber = std::make_unique<MemoView>();
    pageNumber->setName(QStringLiteral("PageNumber"));
    // The three header objects stand side by side: the logo ends at 150, the company name at 600
    // and the page number at 740.
    pageNumber->setGeometry(QRectF(600, 10, 140, 20));
    pageNumber->setText(QStringLiteral("Página: [PAGE#]"));
    header->add(std::move(pageNumber));

    Band* master = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
    master->setHeight(20);
    master->setDataSetName(QStringLiteral("frxDBDRows"));
    auto row = std::make_unique<MemoView>();
    row->setName(QStringLiteral("RowName"));
    row->setGeometry(QRectF(0, 0, 400, 20));
    row->setText(QStringLiteral("Fila: [frxDBDRows.\"NAME\"]"));
    master->add(std::move(row));

    Band* footer = page->addBand(BandType::PageFooter, QStringLiteral("PageFooter1"));
    footer->setHeight(20);
    auto user = std::make_unique<MemoView>();
    user->setName(QStringLiteral("User"));
    user->setGeometry(QRectF(0, 0, 300, 20));
    user->setText(QStringLiteral("Usuario: [gStCodUsua]"));
    footer->add(std::move(user));
    return page;
}

} // namespace tarvik::report::test
