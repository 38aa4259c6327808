/*
 * Builds the Word package in two stages: DocumentWriter turns the prepared pages into the XML body
 * and gathers the pictures as PNG data, then Package stores the body, the pictures and the fixed
 * parts in a zip archive. The body has to be built first, because the list of pictures, and so the
 * relationships part, is complete only after that pass. A picture is tied together by one number,
 * counted from 1, that appears in its relationship id, its file name and its place in the picture
 * list. Zip failures surface as an Exception naming the path.
 */
#include "platform/report/DocxWriter.h"

#include "platform/core/Exception.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamWriter>
#include <cmath>
#include <list>
#include <map>
#include <zip.h>

namespace tarvik::report {

namespace {

// One report unit (1/96 inch) is 15 twips; drawings count in EMU (9525 per unit).
int twips(double units) {
    // Rounds to the nearest twip, halves away from zero: 10.5 units give 157.5 and so 158.
    return int(std::lround(units * 15.0));
}

// An inch is 914400 EMU, hence 914400 / 96 = 9525 per unit. The result is 64-bit because a 32-bit
// integer would overflow at about 225,000 units.
qint64 emu(double units) {
    return std::llround(units * 9525.0);
}

// QString::number ignores the locale, so no digit grouping can slip into the XML attributes.
QString n(qint64 value) {
    return QString::number(value);
}

// Drops an archive that was not closed, without writing its pending changes; this is the path
// taken when an exception unwinds a Package.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// One zip archive being written. Entries are only registered by add(); their bytes are read and
// the file is written in close(), so a Package destroyed before close() discards its work.
class Package {
public:
    explicit Package(const QString& path) : m_path(path) {
        int error = 0;
        // ZIP_TRUNCATE starts from an empty archive even when the file exists, so no entries of an
        // earlier document remain among the new ones.
        m_archive.reset(
            zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
        if (!m_archive) {
            throw failed();
        }
    }

    // Takes the data by value and keeps it, since libzip is handed only a pointer to the bytes.
    // The caller's array may go away as soon as this returns.
    void add(const char* name, QByteArray data) {
        m_buffers.push_back(std::move(data));
        const QByteArray& kept = m_buffers.back();
        // The last argument, 0, tells libzip not to free the bytes: they belong to the QByteArray
        // in m_buffers.
        zip_source_t* source =
            zip_source_buffer(m_archive.get(), kept.constData(), zip_uint64_t(kept.size()), 0);
        if (!source) {
            throw failed();
        }
        // On success the archive takes over the source. On failure it is still ours, which is why
        // it is freed here and nowhere else.
        if (zip_file_add(m_archive.get(), name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw failed();
        }
    }

    // A successful zip_close frees the handle, so it is released from the smart pointer to avoid a
    // second disposal. After a failed one the handle is still open and ZipCloser discards it.
    void close() {
        if (zip_close(m_archive.get()) != 0) {
            throw failed();
        }
        (void)m_archive.release();
    }

private:
    Exception failed() const {
        return Exception(QStringLiteral("No fue posible escribir el archivo %1").arg(m_path));
    }

    QString m_path;
    std::unique_ptr<zip_t, ZipCloser> m_archive;
    // A list never moves its elements when it grows, so data registered earlier stays in place
    // while more parts are added.
    std::list<QByteArray> m_buffers; // zip reads them at close
};

// Namespace names are compared as plain strings by XML readers, so these must stay exact to the
// character.
const char* const kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* const kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const kWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
const char* const kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
// Used twice: as the namespace of the pic: elements and as the uri that tells a reader what kind
// of graphic a:graphicData holds.
const char* const kPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Produces the body and, as a side effect, the picture list that goes with it. It keeps a
// reference to the report, which has to outlive it.
class DocumentWriter {
public:
    explicit DocumentWriter(const PreparedReport& report) : m_report(report) {}

    // Walks pages and items in painting order, writing one framed paragraph for each text and each
    // picture that has an image. Call it before images(), which is empty until then.
    QByteArray document() {
        QByteArray data;
        QXmlStreamWriter xml(&data);
        xml.writeStartDocument(QStringLiteral("1.0"), true);
        xml.writeStartElement(QStringLiteral("w:document"));
        // The elements below are written with their prefix as part of the name, so these
        // declarations on the root element are what gives each prefix its meaning.
        xml.writeNamespace(QLatin1String(kW), QStringLiteral("w"));
        xml.writeNamespace(QLatin1String(kR), QStringLiteral("r"));
        xml.writeNamespace(QLatin1String(kWp), QStringLiteral("wp"));
        xml.writeNamespace(QLatin1String(kA), QStringLiteral("a"));
        xml.writeNamespace(QLatin1String(kPic), QStringLiteral("pic"));
        xml.writeStartElement(QStringLiteral("w:body"));
        for (int i = 0; i < m_report.pageCount(); ++i) {
            const PreparedPage& page = m_report.pages[size_t(i)];
            for (const auto& item : page.items) {
                if (const auto* text = std::get_if<PreparedText>(&item)) {
                    writeText(xml, *text);
                } else {
                    writePicture(xml, std::get<PreparedPicture>(item));
                }
            }
            // A frame belongs to the page its paragraph falls on, so the break is what carries the
            // next items to the next sheet. Breaks go only between pages: three pages get two, and
            // one after the last would add a blank sheet.
            if (i + 1 < m_report.pageCount()) {
                xml.writeStartElement(QStringLiteral("w:p"));
                xml.writeStartElement(QStringLiteral("w:r"));
                xml.writeEmptyElement(QStringLiteral("w:br"));
                xml.writeAttribute(QStringLiteral("w:type"), QStringLiteral("page"));
                xml.writeEndElement();
                xml.writeEndElement();
            }
        }
        // The section properties have to be the last child of w:body.
        writeSection(xml);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        return data;
    }

    // Element i holds the picture numbered i + 1.
    const std::vector<QByteArray>& images() const { return m_images; }

private:
    // Has to be called inside an open w:pPr. Both anchors are the page, so x and y count from the
    // paper's edge and not from the margins: a left of 96 units becomes 1440 twips, one inch. The
    // exact height rule keeps the frame from growing with its content.
    void writeFrame(QXmlStreamWriter& xml, const QRectF& rect) {
        xml.writeEmptyElement(QStringLiteral("w:framePr"));
        xml.writeAttribute(QStringLiteral("w:w"), n(twips(rect.width())));
        xml.writeAttribute(QStringLiteral("w:h"), n(twips(rect.height())));
        xml.writeAttribute(QStringLiteral("w:hRule"), QStringLiteral("exact"));
        xml.writeAttribute(QStringLiteral("w:wrap"), QStringLiteral("around"));
        xml.writeAttribute(QStringLiteral("w:hAnchor"), QStringLiteral("page"));
        xml.writeAttribute(QStringLiteral("w:vAnchor"), QStringLiteral("page"));
        xml.writeAttribute(QStringLiteral("w:x"), n(twips(rect.left())));
        xml.writeAttribute(QStringLiteral("w:y"), n(twips(rect.top())));
    }

    // Writes only the sides that are switched on. A line width of 1 unit is 0.75 point, so 6
    // eighths; a width of 0.2 would round to 1 and is raised to 2, a quarter point, the thinnest
    // line Word takes.
    void writeBorders(QXmlStreamWriter& xml, const Frame& frame) {
        if (!frame.isVisible()) {
            return;
        }
        xml.writeStartElement(QStringLiteral("w:pBdr"));
        const auto side = [&](bool on, const char* name) {
            if (!on) {
                return;
            }
            xml.writeEmptyElement(QStringLiteral("w:") + QLatin1String(name));
            xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("single"));
            // Eighths of a point.
            xml.writeAttribute(QStringLiteral("w:sz"),
                               n(std::max<qint64>(2, std::llround(frame.width * 0.75 * 8))));
            xml.writeAttribute(QStringLiteral("w:space"), QStringLiteral("0"));
            // QColor::name() gives "#rrggbb" while Word wants the six digits alone, so the hash is
            // cut off.
            xml.writeAttribute(QStringLiteral("w:color"), frame.color.name().mid(1));
        };
        // The order top, left, bottom, right is the sequence the format's schema sets for w:pBdr.
        side(frame.top, "top");
        side(frame.left, "left");
        side(frame.bottom, "bottom");
        side(frame.right, "right");
        xml.writeEndElement();
    }

    // The lines come already broken, so they are joined by explicit breaks in a single run of one
    // font. Frame, borders, spacing and alignment are written in the order the schema demands
    // inside w:pPr.
    void writeText(QXmlStreamWriter& xml, const PreparedText& text) {
        xml.writeStartElement(QStringLiteral("w:p"));
        xml.writeStartElement(QStringLiteral("w:pPr"));
        writeFrame(xml, text.rect);
        writeBorders(xml, text.frame);
        xml.writeEmptyElement(QStringLiteral("w:spacing"));
        xml.writeAttribute(QStringLiteral("w:before"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("w:after"), QStringLiteral("0"));
        // With the exact rule this is a fixed height in twips, whatever the font asks for: a line
        // height of 16 units gives 240, or 12 points.
        xml.writeAttribute(QStringLiteral("w:line"), n(twips(text.lineHeight)));
        xml.writeAttribute(QStringLiteral("w:lineRule"), QStringLiteral("exact"));
        xml.writeEmptyElement(QStringLiteral("w:jc"));
        // Indexed by the numeric value of HAlign, so the order here must follow its enumerators,
        // and a new enumerator needs an entry. "both" is Word's word for justified text.
        static const QString alignments[] = {QStringLiteral("left"), QStringLiteral("center"),
                                             QStringLiteral("right"), QStringLiteral("both")};
        xml.writeAttribute(QStringLiteral("w:val"), alignments[int(text.hAlign)]);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("w:r"));
        xml.writeStartElement(QStringLiteral("w:rPr"));
        xml.writeEmptyElement(QStringLiteral("w:rFonts"));
        xml.writeAttribute(QStringLiteral("w:ascii"), text.font.family());
        xml.writeAttribute(QStringLiteral("w:hAnsi"), text.font.family());
        if (text.font.bold()) {
            xml.writeEmptyElement(QStringLiteral("w:b"));
        }
        if (text.font.italic()) {
            xml.writeEmptyElement(QStringLiteral("w:i"));
        }
        if (text.font.underline()) {
            xml.writeEmptyElement(QStringLiteral("w:u"));
            xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("single"));
        }
        xml.writeEmptyElement(QStringLiteral("w:sz"));
        // Font sizes count in half points: 10.5 points are written as 21.
        xml.writeAttribute(QStringLiteral("w:val"), n(std::llround(text.font.pointSizeF() * 2)));
        xml.writeEndElement();
        for (int i = 0; i < text.lines.size(); ++i) {
            // The break goes before every line but the first, so no empty line trails the text.
            if (i > 0) {
                xml.writeEmptyElement(QStringLiteral("w:br"));
            }
            xml.writeStartElement(QStringLiteral("w:t"));
            // Without this, spaces at the start and end of a line would be dropped.
            xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            xml.writeCharacters(text.lines[i]);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }

    // Returns the picture's number, counted from 1, encoding it as PNG the first time it is met.
    // Copies of one QImage share a cacheKey and so one stored file; equal pixels loaded separately
    // have different keys and are stored twice.
    int imageIndex(const QImage& image) {
        const auto found = m_imageKeys.find(image.cacheKey());
        if (found != m_imageKeys.end()) {
            return found->second;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_images.push_back(png);
        // Taken after the push, so the first picture gets 1.
        const int index = int(m_images.size());
        m_imageKeys.emplace(image.cacheKey(), index);
        return index;
    }

    // A null image writes nothing, not even its border, and uses up neither a picture number nor a
    // drawing id.
    void writePicture(QXmlStreamWriter& xml, const PreparedPicture& picture) {
        if (picture.image.isNull()) {
            return;
        }
        const int index = imageIndex(picture.image);
        const QRectF target = picture.targetRect();
        // Counts placements, not pictures: a logo placed on three pages keeps index 1 but gets
        // drawing ids 1, 2 and 3, since each drawing needs an id of its own.
        ++m_drawingId;
        xml.writeStartElement(QStringLiteral("w:p"));
        xml.writeStartElement(QStringLiteral("w:pPr"));
        // The frame follows the area the image really covers, not the item's whole rect, so the
        // borders are drawn around the image too.
        writeFrame(xml, target);
        writeBorders(xml, picture.frame);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("w:r"));
        xml.writeStartElement(QStringLiteral("w:drawing"));
        // The drawing is inline because the paragraph frame already places it; it only needs a
        // size.
        xml.writeStartElement(QStringLiteral("wp:inline"));
        xml.writeEmptyElement(QStringLiteral("wp:extent"));
        xml.writeAttribute(QStringLiteral("cx"), n(emu(target.width())));
        xml.writeAttribute(QStringLiteral("cy"), n(emu(target.height())));
        xml.writeEmptyElement(QStringLiteral("wp:docPr"));
        xml.writeAttribute(QStringLiteral("id"), n(m_drawingId));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Imagen %1").arg(m_drawingId));
        xml.writeStartElement(QStringLiteral("a:graphic"));
        xml.writeStartElement(QStringLiteral("a:graphicData"));
        xml.writeAttribute(QStringLiteral("uri"), QLatin1String(kPic));
        xml.writeStartElement(QStringLiteral("pic:pic"));
        xml.writeStartElement(QStringLiteral("pic:nvPicPr"));
        xml.writeEmptyElement(QStringLiteral("pic:cNvPr"));
        xml.writeAttribute(QStringLiteral("id"), n(m_drawingId));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("image%1.png").arg(index));
        xml.writeEmptyElement(QStringLiteral("pic:cNvPicPr"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("pic:blipFill"));
        xml.writeEmptyElement(QStringLiteral("a:blip"));
        // Must be spelled as in documentRelationships(), or the drawing points at no picture.
        xml.writeAttribute(QStringLiteral("r:embed"), QStringLiteral("rIdImage%1").arg(index));
        xml.writeStartElement(QStringLiteral("a:stretch"));
        xml.writeEmptyElement(QStringLiteral("a:fillRect"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("pic:spPr"));
        xml.writeStartElement(QStringLiteral("a:xfrm"));
        xml.writeEmptyElement(QStringLiteral("a:off"));
        xml.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        xml.writeEmptyElement(QStringLiteral("a:ext"));
        // The same size as in wp:extent, so the picture fills its drawing without being scaled
        // again.
        xml.writeAttribute(QStringLiteral("cx"), n(emu(target.width())));
        xml.writeAttribute(QStringLiteral("cy"), n(emu(target.height())));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("a:prstGeom"));
        xml.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement(); // pic:pic
        xml.writeEndElement(); // a:graphicData
        xml.writeEndElement(); // a:graphic
        xml.writeEndElement(); // wp:inline
        xml.writeEndElement(); // w:drawing
        xml.writeEndElement(); // w:r
        xml.writeEndElement(); // w:p
    }

    // Has to give some paper even for an empty report, which gets a sheet of 215.9 by 279.4 mm, US
    // Letter, with margins of zero.
    void writeSection(QXmlStreamWriter& xml) {
        // Frames carry their own positions; the section gives the first page's paper.
        const PreparedPage first =
            m_report.isEmpty() ? PreparedPage{215.9, 279.4, {}, {}} : m_report.pages.front();
        const QSizeF size = first.size();
        xml.writeStartElement(QStringLiteral("w:sectPr"));
        xml.writeEmptyElement(QStringLiteral("w:pgSz"));
        xml.writeAttribute(QStringLiteral("w:w"), n(twips(size.width())));
        xml.writeAttribute(QStringLiteral("w:h"), n(twips(size.height())));
        // Width and height are already those of the turned sheet, so they are not swapped here;
        // the attribute only states the orientation.
        if (first.orientation == Orientation::Landscape) {
            xml.writeAttribute(QStringLiteral("w:orient"), QStringLiteral("landscape"));
        }
        // Frames are anchored to the page, so the margins only place typed text.
        xml.writeEmptyElement(QStringLiteral("w:pgMar"));
        // Margins are kept in millimetres, unlike item positions, and so go through kUnitsPerMm
        // before twips().
        const std::pair<const char*, double> margins[] = {{"w:top", first.topMarginMm},
                                                          {"w:right", first.rightMarginMm},
                                                          {"w:bottom", first.bottomMarginMm},
                                                          {"w:left", first.leftMarginMm}};
        for (const auto& [side, mm] : margins) {
            xml.writeAttribute(QLatin1String(side), n(twips(mm * kUnitsPerMm)));
        }
        for (const char* side : {"w:header", "w:footer", "w:gutter"}) {
            xml.writeAttribute(QLatin1String(side), QStringLiteral("0"));
        }
        xml.writeEndElement();
    }

    const PreparedReport& m_report;
    std::vector<QByteArray> m_images;
    // Maps QImage::cacheKey() to the picture's number, not to its position in m_images.
    std::map<qint64, int> m_imageKeys;
    int m_drawingId = 0;
};

// The png default covers any number of pictures. The document part needs its own override, because
// the xml default would declare it as plain XML.
QByteArray contentTypes() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "</Types>");
}

// The entry point of the package: a reader finds the main document through this relationship.
QByteArray packageRelationships() {
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"word/document.xml\"/>"
        "</Relationships>");
}

// Gives pictures 1 to images their ids, with targets relative to the word folder: rIdImage2 leads
// to media/image2.png. With no pictures the list is valid and empty.
QByteArray documentRelationships(size_t images) {
    QByteArray data = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (size_t i = 1; i <= images; ++i) {
        data += "<Relationship Id=\"rIdImage" + QByteArray::number(qulonglong(i)) +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/image\" Target=\"media/image" +
                QByteArray::number(qulonglong(i)) + ".png\"/>";
    }
    data += "</Relationships>";
    return data;
}

} // namespace

// The body is finished before the archive is opened. Any throw before close() leaves the Package
// to discard its entries.
void DocxWriter::write(const PreparedReport& report, const QString& path) {
    DocumentWriter document(report);
    QByteArray body = document.document();
    Package package(path);
    package.add("[Content_Types].xml", contentTypes());
    package.add("_rels/.rels", packageRelationships());
    package.add("word/document.xml", std::move(body));
    package.add("word/_rels/document.xml.rels", documentRelationships(document.images().size()));
    for (size_t i = 0; i < document.images().size(); ++i) {
        // The file number is i + 1, to agree with the targets in the relationships part.
        const QByteArray name = "word/media/image" + QByteArray::number(qulonglong(i + 1)) + ".png";
        package.add(name.constData(), document.images()[i]);
    }
    package.close();
}

} // namespace tarvik::report
