/*
 * Stores a report design as XML and loads it back. Writer walks variables, owned datasets, pages,
 * bands and objects and writes each as an element, leaving out some attributes that have their
 * default value. Reader is its mirror: it parses the whole document into a Design, filling in
 * defaults for missing attributes, skipping unknown elements and throwing an Exception on invalid
 * content. ReportTemplate::read touches the report only once that Design is complete, so a
 * document that fails to parse leaves the report as it was. Element names, attribute names and
 * defaults must therefore be kept in step on both sides.
 */
#include "platform/report/ReportTemplate.h"

#include "platform/core/Exception.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportObjectClasses.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tarvik::report {

namespace {

// Writer puts this name on the root element and Reader demands it, so changing it makes stored
// templates unreadable.
const char* const kRoot = "TarvikReport";

// One row of the tables that tie enum values to their text in the file. nameOf and valueOf search
// the same table, which keeps writing and reading in agreement.
template <typename E>
struct EnumName {
    E value;
    const char* name;
};

// The texts in these tables are part of the file format: a renamed entry makes valueOf reject
// templates that hold the old word.
constexpr EnumName<BandType> kBandTypes[] = {{BandType::PageHeader, "PageHeader"},
                                             {BandType::Header, "Header"},
                                             {BandType::MasterData, "MasterData"},
                                             {BandType::PageFooter, "PageFooter"}};
constexpr EnumName<HAlign> kHAligns[] = {{HAlign::Left, "left"},
                                         {HAlign::Center, "center"},
                                         {HAlign::Right, "right"},
                                         {HAlign::Justify, "justify"}};
constexpr EnumName<VAlign> kVAligns[] = {
    {VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}};
constexpr EnumName<StretchMode> kStretchModes[] = {{StretchMode::None, "none"},
                                                   {StretchMode::ActualHeight, "actualHeight"},
                                                   {StretchMode::MaxHeight, "maxHeight"}};
constexpr EnumName<ShiftMode> kShiftModes[] = {{ShiftMode::None, "none"},
                                               {ShiftMode::WhenOverlapped, "whenOverlapped"}};
constexpr EnumName<PictureScale> kScales[] = {{PictureScale::Center, "center"},
                                              {PictureScale::Stretch, "stretch"}};
constexpr EnumName<Orientation> kOrientations[] = {{Orientation::Portrait, "portrait"},
                                                   {Orientation::Landscape, "landscape"}};

Exception invalid(const QString& why) {
    return Exception(QStringLiteral("La plantilla del reporte no es válida: %1").arg(why));
}

// A value missing from its table gives an empty string, and valueOf would read that back as the
// fallback. A new enum value therefore needs an entry before it can be stored.
template <typename E, size_t N>
QString nameOf(const EnumName<E> (&names)[N], E value) {
    for (const auto& entry : names) {
        if (entry.value == value) {
            return QString::fromLatin1(entry.name);
        }
    }
    return {};
}

// An absent attribute and an empty one both arrive as empty text and give the fallback, while any
// other unknown word throws. The comparison is case sensitive: "left" is found, "Left" is an
// error. The argument what names the setting in the message.
template <typename E, size_t N>
E valueOf(const EnumName<E> (&names)[N], const QString& text, E fallback, const char* what) {
    if (text.isEmpty()) {
        return fallback;
    }
    for (const auto& entry : names) {
        if (text == QLatin1String(entry.name)) {
            return entry.value;
        }
    }
    throw invalid(QStringLiteral("%1 \"%2\" desconocido").arg(QLatin1String(what), text));
}

// Twelve significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3. The decimal
// separator is a point whatever the user's locale, as numberAttr expects.
QString number(double value) {
    return QString::number(value, 'g', 12);
}

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Adds attributes to the element just opened, so it must be called before any content or child is
// written. An invalid or null value writes neither type nor value, and readVariables then leaves
// the variable without a value.
void writeVariant(QXmlStreamWriter& xml, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return;
    }
    switch (value.typeId()) {
    // The integer types share one word in the file and come back as a 64-bit integer, so a stored
    // Short does not return as a Short.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("integer"));
        break;
    case QMetaType::Double:
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("float"));
        break;
    case QMetaType::Bool:
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("boolean"));
        break;
    // Types not named above, a date for example, are stored as their text and come back as
    // strings.
    default:
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("string"));
        break;
    }
    xml.writeAttribute(QStringLiteral("value"), value.toString());
}

// An XML element takes attributes only until its first child or text. The methods therefore write
// attributes first, then children, then the end element, and each start needs its matching end.
class Writer {
public:
    // The device is borrowed and must be open for writing for as long as the writer is used.
    explicit Writer(QIODevice& device) : m_xml(&device) { m_xml.setAutoFormatting(true); }

    void write(const Report& report) {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QLatin1String(kRoot));
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(ReportTemplate::kVersion));
        m_xml.writeAttribute(QStringLiteral("title"), report.title());
        m_xml.writeAttribute(QStringLiteral("previewAllowEdit"), flag(report.previewAllowEdit()));
        // Variables and DataSets are written even when they are empty; Reader accepts the sections
        // in any order and also without them.
        m_xml.writeStartElement(QStringLiteral("Variables"));
        for (const auto& variable : report.variables()) {
            m_xml.writeStartElement(QStringLiteral("Variable"));
            m_xml.writeAttribute(QStringLiteral("category"), variable.category);
            m_xml.writeAttribute(QStringLiteral("name"), variable.name);
            writeVariant(m_xml, variable.value);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        writeDataSets(report);
        for (const auto& page : report.pages()) {
            writePage(*page);
        }
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    // The datasets the report owns that a template carries (report queries).
    void writeDataSets(const Report& report) {
        m_xml.writeStartElement(QStringLiteral("DataSets"));
        for (ReportDataSet* dataSet : report.dataSets()) {
            // Datasets with another parent or without a template class are not part of the design.
            // Bands and objects still refer to them by name, so the program has to supply them
            // again.
            if (dataSet->parent() != &report || dataSet->templateClass().isEmpty()) {
                continue;
            }
            TemplateProperties properties;
            dataSet->saveTemplate(properties);
            m_xml.writeStartElement(QStringLiteral("DataSet"));
            m_xml.writeAttribute(QStringLiteral("class"), dataSet->templateClass());
            m_xml.writeAttribute(QStringLiteral("name"), dataSet->objectName());
            m_xml.writeAttribute(QStringLiteral("userName"), dataSet->userName());
            for (const TemplateProperty& property : properties) {
                m_xml.writeStartElement(QStringLiteral("Property"));
                // The attribute "name" is reserved for the property itself. An entry of
                // property.attributes with that key would clash with it, so a query parameter
                // carries its own name as "paramName".
                m_xml.writeAttribute(QStringLiteral("name"), property.name);
                for (auto it = property.attributes.cbegin(); it != property.attributes.cend();
                     ++it) {
                    m_xml.writeAttribute(it.key(), it.value());
                }
                m_xml.writeCharacters(property.text);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void writePage(const ReportPage& page) {
        m_xml.writeStartElement(QStringLiteral("Page"));
        m_xml.writeAttribute(QStringLiteral("name"), page.name());
        m_xml.writeAttribute(QStringLiteral("paperWidth"), number(page.paperWidthMm()));
        m_xml.writeAttribute(QStringLiteral("paperHeight"), number(page.paperHeightMm()));
        m_xml.writeAttribute(QStringLiteral("orientation"),
                             nameOf(kOrientations, page.orientation()));
        m_xml.writeAttribute(QStringLiteral("leftMargin"), number(page.leftMarginMm()));
        m_xml.writeAttribute(QStringLiteral("topMargin"), number(page.topMarginMm()));
        m_xml.writeAttribute(QStringLiteral("rightMargin"), number(page.rightMarginMm()));
        m_xml.writeAttribute(QStringLiteral("bottomMargin"), number(page.bottomMarginMm()));
        for (const auto& band : page.bands()) {
            writeBand(*band);
        }
        m_xml.writeEndElement();
    }

    void writeBand(const Band& band) {
        m_xml.writeStartElement(QStringLiteral("Band"));
        m_xml.writeAttribute(QStringLiteral("type"), nameOf(kBandTypes, band.type()));
        m_xml.writeAttribute(QStringLiteral("name"), band.name());
        m_xml.writeAttribute(QStringLiteral("height"), number(band.height()));
        m_xml.writeAttribute(QStringLiteral("stretched"), flag(band.isStretched()));
        // Left out when empty; the reader gets an empty text for a missing attribute, so the
        // result is the same.
        if (!band.dataSetName().isEmpty()) {
            m_xml.writeAttribute(QStringLiteral("dataSet"), band.dataSetName());
        }
        // Written only when true, because the reader takes a missing attribute as false.
        if (band.reprintOnNewPage()) {
            m_xml.writeAttribute(QStringLiteral("reprintOnNewPage"), flag(true));
        }
        for (const auto& object : band.objects()) {
            writeObject(*object);
        }
        m_xml.writeEndElement();
    }

    // Writes only attributes, so it has to follow directly on the start of the object's element,
    // before Font, Frame or Text.
    void writeCommon(const ReportObject& object) {
        m_xml.writeAttribute(QStringLiteral("name"), object.name());
        const QRectF g = object.geometry();
        m_xml.writeAttribute(QStringLiteral("left"), number(g.left()));
        m_xml.writeAttribute(QStringLiteral("top"), number(g.top()));
        m_xml.writeAttribute(QStringLiteral("width"), number(g.width()));
        m_xml.writeAttribute(QStringLiteral("height"), number(g.height()));
        // None is the fallback readCommon uses, so leaving it out loses nothing.
        if (object.stretchMode() != StretchMode::None) {
            m_xml.writeAttribute(QStringLiteral("stretch"),
                                 nameOf(kStretchModes, object.stretchMode()));
        }
        if (object.shiftMode() != ShiftMode::None) {
            m_xml.writeAttribute(QStringLiteral("shift"), nameOf(kShiftModes, object.shiftMode()));
        }
    }

    // An invisible frame writes no element, and on reading the object keeps the frame it was
    // constructed with.
    void writeFrame(const Frame& frame) {
        if (!frame.isVisible()) {
            return;
        }
        m_xml.writeStartElement(QStringLiteral("Frame"));
        m_xml.writeAttribute(QStringLiteral("left"), flag(frame.left));
        m_xml.writeAttribute(QStringLiteral("top"), flag(frame.top));
        m_xml.writeAttribute(QStringLiteral("right"), flag(frame.right));
        m_xml.writeAttribute(QStringLiteral("bottom"), flag(frame.bottom));
        m_xml.writeAttribute(QStringLiteral("width"), number(frame.width));
        // Gives the form #rrggbb, which the QColor constructor in readFrame understands.
        m_xml.writeAttribute(QStringLiteral("color"), frame.color.name());
        m_xml.writeEndElement();
    }

    // Objects are split into memos and everything else, which is cast to PictureView without a
    // check. A further kind needs its own branch here and in readObjects.
    void writeObject(const ReportObject& object) {
        if (object.kind() == ReportObject::Kind::Memo) {
            const auto& memo = static_cast<const MemoView&>(object);
            m_xml.writeStartElement(QStringLiteral("Memo"));
            writeCommon(memo);
            m_xml.writeAttribute(QStringLiteral("hAlign"), nameOf(kHAligns, memo.hAlign()));
            m_xml.writeAttribute(QStringLiteral("vAlign"), nameOf(kVAligns, memo.vAlign()));
            m_xml.writeAttribute(QStringLiteral("wordWrap"), flag(memo.wordWrap()));
            // The binding is stored only when a field is set; a dataset name alone is not written
            // for a memo.
            if (!memo.dataField().isEmpty()) {
                m_xml.writeAttribute(QStringLiteral("dataSet"), memo.dataSetName());
                m_xml.writeAttribute(QStringLiteral("dataField"), memo.dataField());
            }
            const QFont font = memo.font();
            m_xml.writeStartElement(QStringLiteral("Font"));
            m_xml.writeAttribute(QStringLiteral("family"), font.family());
            m_xml.writeAttribute(QStringLiteral("size"), number(font.pointSizeF()));
            m_xml.writeAttribute(QStringLiteral("bold"), flag(font.bold()));
            m_xml.writeAttribute(QStringLiteral("italic"), flag(font.italic()));
            m_xml.writeAttribute(QStringLiteral("underline"), flag(font.underline()));
            m_xml.writeEndElement();
            writeFrame(memo.frame());
            // Memo text goes into an element of its own rather than an attribute, which keeps its
            // line breaks; the writer escapes characters such as < and &.
            m_xml.writeTextElement(QStringLiteral("Text"), memo.text());
            m_xml.writeEndElement();
        } else {
            const auto& picture = static_cast<const PictureView&>(object);
            m_xml.writeStartElement(QStringLiteral("Picture"));
            writeCommon(picture);
            m_xml.writeAttribute(QStringLiteral("scale"), nameOf(kScales, picture.scale()));
            m_xml.writeAttribute(QStringLiteral("dataSet"), picture.dataSetName());
            m_xml.writeAttribute(QStringLiteral("dataField"), picture.dataField());
            writeFrame(picture.frame());
            m_xml.writeEndElement();
        }
    }

    QXmlStreamWriter m_xml;
};

// Plain data for one dataset. The dataset itself is created only in ReportTemplate::read, once the
// whole document has been accepted.
struct DataSetEntry {
    QString className;
    QString name;
    QString userName;
    TemplateProperties properties;
};

// Collects everything the reader finds, apart from the report. If parsing throws, it is destroyed
// together with the pages made so far.
struct Design {
    std::vector<DataSetEntry> dataSets;
    QString title;
    bool previewAllowEdit = true;
    std::vector<ReportVariable> variables;
    std::vector<std::unique_ptr<ReportPage>> pages;
};

// Each read method starts with the parser on a start element and must leave it on the matching end
// element. The loops depend on this: readNextStartElement returns false at the parent's end, so a
// child left half read would end its parent's loop too early.
class Reader {
public:
    explicit Reader(QIODevice& device) : m_xml(&device) {}

    Design read() {
        Design design;
        if (!m_xml.readNextStartElement()) {
            fail(QStringLiteral("documento vacío"));
        }
        if (m_xml.name() != QLatin1String(kRoot)) {
            fail(QStringLiteral("se esperaba <%1>").arg(QLatin1String(kRoot)));
        }
        bool ok = false;
        // A missing version gives empty text, which fails the conversion, so it is reported like a
        // version below 1.
        const int version = attr(QStringLiteral("version")).toInt(&ok);
        if (!ok || version < 1) {
            fail(QStringLiteral("versión ausente"));
        }
        // Versions from 1 to kVersion are read by the same code. A higher one is refused outright,
        // since the skipping of unknown elements would otherwise drop parts of the design without
        // notice.
        if (version > ReportTemplate::kVersion) {
            throw Exception(
                QStringLiteral("La plantilla del reporte es de una versión no soportada: %1")
                    .arg(version));
        }
        design.title = attr(QStringLiteral("title"));
        // Defaults to true, the same value the Design member starts with.
        design.previewAllowEdit = boolAttr(QStringLiteral("previewAllowEdit"), true);
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("Variables")) {
                readVariables(design);
            } else if (m_xml.name() == QLatin1String("DataSets")) {
                readDataSets(design);
            } else if (m_xml.name() == QLatin1String("Page")) {
                design.pages.push_back(readPage());
            } else {
                // Skips the unknown element with all its children, which leaves the parser ready
                // for the next section.
                m_xml.skipCurrentElement();
            }
        }
        // readNextStartElement returns false both at the end of an element and on a syntax error.
        // The nested loops simply stop in either case, and this one check catches errors from all
        // levels.
        if (m_xml.hasError()) {
            fail(m_xml.errorString());
        }
        return design;
    }

private:
    // Adds the parser's current line to the message, so it should be called while the parser still
    // stands at the faulty element.
    [[noreturn]] void fail(const QString& why) {
        throw invalid(QStringLiteral("%1 (línea %2)").arg(why).arg(m_xml.lineNumber()));
    }

    // Attributes belong to the element the parser stands on. They have to be read before moving on
    // to a child, or they are those of another element.
    QString attr(const QString& name) const { return m_xml.attributes().value(name).toString(); }

    // Missing or empty text gives the fallback, but text that is no number throws. "12.5" is read
    // as 12.5, whereas "12,5" is rejected because the conversion ignores the user's locale.
    double numberAttr(const QString& name, double fallback = 0) {
        const QString text = attr(name);
        if (text.isEmpty()) {
            return fallback;
        }
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok) {
            fail(QStringLiteral("número no válido en %1: \"%2\"").arg(name, text));
        }
        return value;
    }

    // Only the exact word "true" counts as true: "1" and "TRUE" give false without an error. The
    // fallback applies just to missing or empty text.
    bool boolAttr(const QString& name, bool fallback = false) const {
        const QString text = attr(name);
        return text.isEmpty() ? fallback : text == QLatin1String("true");
    }

    void readDataSets(Design& design) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("DataSet")) {
                m_xml.skipCurrentElement();
                continue;
            }
            DataSetEntry entry;
            entry.className = attr(QStringLiteral("class"));
            entry.name = attr(QStringLiteral("name"));
            entry.userName = attr(QStringLiteral("userName"));
            // Only kinds the program registered are made; a template names no code.
            if (!findReportObjectClass(entry.className)) {
                // Failing here keeps the report unchanged, and it lets ReportTemplate::read use
                // the class it looks up later without a null check.
                fail(QStringLiteral("clase de objeto desconocida: \"%1\"").arg(entry.className));
            }
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() != QLatin1String("Property")) {
                    m_xml.skipCurrentElement();
                    continue;
                }
                TemplateProperty property;
                for (const QXmlStreamAttribute& a : m_xml.attributes()) {
                    // The reverse of writeDataSets: "name" identifies the property, and every
                    // other attribute is passed on under its own key.
                    if (a.name() == QLatin1String("name")) {
                        property.name = a.value().toString();
                    } else {
                        property.attributes.insert(a.name().toString(), a.value().toString());
                    }
                }
                // Called after the attributes are copied because it moves the parser to the end of
                // the element. A child element inside a Property is a parse error, reported by the
                // check at the end of read().
                property.text = m_xml.readElementText();
                entry.properties.push_back(std::move(property));
            }
            design.dataSets.push_back(std::move(entry));
        }
    }

    void readVariables(Design& design) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("Variable")) {
                m_xml.skipCurrentElement();
                continue;
            }
            ReportVariable variable;
            variable.category = attr(QStringLiteral("category"));
            variable.name = attr(QStringLiteral("name"));
            const QString type = attr(QStringLiteral("type"));
            const QString value = attr(QStringLiteral("value"));
            if (type == QLatin1String("integer")) {
                variable.value = value.toLongLong();
            } else if (type == QLatin1String("float")) {
                variable.value = value.toDouble();
            } else if (type == QLatin1String("boolean")) {
                // QVariant turns a bool into "true" or "false" when it is written, so this
                // comparison restores it.
                variable.value = value == QLatin1String("true");
            } else if (!type.isEmpty()) {
                variable.value = value;
            }
            design.variables.push_back(std::move(variable));
            // Moves past the end of this Variable. Without it the next readNextStartElement would
            // meet that end tag, return false and stop the loop after the first variable.
            m_xml.skipCurrentElement();
        }
    }

    std::unique_ptr<ReportPage> readPage() {
        auto page = std::make_unique<ReportPage>();
        page->setName(attr(QStringLiteral("name")));
        // Without stored sizes the page is letter paper, 215.9 by 279.4 mm; the margins below fall
        // back to 10 mm.
        page->setPaperSize(numberAttr(QStringLiteral("paperWidth"), 215.9),
                           numberAttr(QStringLiteral("paperHeight"), 279.4));
        page->setOrientation(valueOf(kOrientations, attr(QStringLiteral("orientation")),
                                     Orientation::Portrait, "orientación"));
        page->setMargins(numberAttr(QStringLiteral("leftMargin"), 10),
                         numberAttr(QStringLiteral("topMargin"), 10),
                         numberAttr(QStringLiteral("rightMargin"), 10),
                         numberAttr(QStringLiteral("bottomMargin"), 10));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("Band")) {
                m_xml.skipCurrentElement();
                continue;
            }
            // A band without a type becomes MasterData, but an unknown type word stops the load.
            const BandType type = valueOf(kBandTypes, attr(QStringLiteral("type")),
                                          BandType::MasterData, "tipo de banda");
            Band* band = page->addBand(type, attr(QStringLiteral("name")));
            band->setHeight(numberAttr(QStringLiteral("height")));
            band->setStretched(boolAttr(QStringLiteral("stretched")));
            band->setDataSetName(attr(QStringLiteral("dataSet")));
            band->setReprintOnNewPage(boolAttr(QStringLiteral("reprintOnNewPage")));
            // Has to be the last call for the band, because it moves the parser on to the child
            // elements and the band's attributes are then gone.
            readObjects(*band);
        }
        return page;
    }

    // Counterpart of writeCommon, to be called before the object's children are read. A missing
    // position or size counts as 0, and a missing stretch or shift as None.
    void readCommon(ReportObject& object) {
        object.setName(attr(QStringLiteral("name")));
        object.setGeometry(
            QRectF(numberAttr(QStringLiteral("left")), numberAttr(QStringLiteral("top")),
                   numberAttr(QStringLiteral("width")), numberAttr(QStringLiteral("height"))));
        object.setStretchMode(
            valueOf(kStretchModes, attr(QStringLiteral("stretch")), StretchMode::None, "ajuste"));
        object.setShiftMode(
            valueOf(kShiftModes, attr(QStringLiteral("shift")), ShiftMode::None, "desplazamiento"));
    }

    Frame readFrame() {
        Frame frame;
        frame.left = boolAttr(QStringLiteral("left"));
        frame.top = boolAttr(QStringLiteral("top"));
        frame.right = boolAttr(QStringLiteral("right"));
        frame.bottom = boolAttr(QStringLiteral("bottom"));
        frame.width = numberAttr(QStringLiteral("width"), 1);
        frame.color = QColor(attr(QStringLiteral("color")));
        // Consumes the rest of the Frame element, so the caller's loop can go on with the next
        // child.
        m_xml.skipCurrentElement();
        return frame;
    }

    // Objects are added in document order, which is the order writeBand took them from the band,
    // so the sequence survives saving and loading.
    void readObjects(Band& band) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("Memo")) {
                auto memo = std::make_unique<MemoView>();
                readCommon(*memo);
                memo->setHAlign(
                    valueOf(kHAligns, attr(QStringLiteral("hAlign")), HAlign::Left, "alineación"));
                memo->setVAlign(
                    valueOf(kVAligns, attr(QStringLiteral("vAlign")), VAlign::Top, "alineación"));
                memo->setWordWrap(boolAttr(QStringLiteral("wordWrap"), true));
                memo->setDataField(attr(QStringLiteral("dataSet")),
                                   attr(QStringLiteral("dataField")));
                // Font, Frame and Text may come in any order; a missing one leaves the default of
                // MemoView, and of repeated ones the last wins.
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() == QLatin1String("Font")) {
                        QFont font;
                        font.setFamily(attr(QStringLiteral("family")));
                        font.setPointSizeF(numberAttr(QStringLiteral("size"), 10));
                        font.setBold(boolAttr(QStringLiteral("bold")));
                        font.setItalic(boolAttr(QStringLiteral("italic")));
                        font.setUnderline(boolAttr(QStringLiteral("underline")));
                        memo->setFont(font);
                        // Font carries all its data in attributes, so its end must be reached by
                        // hand; readElementText does that itself for Text.
                        m_xml.skipCurrentElement();
                    } else if (m_xml.name() == QLatin1String("Frame")) {
                        memo->setFrame(readFrame());
                    } else if (m_xml.name() == QLatin1String("Text")) {
                        memo->setText(m_xml.readElementText());
                    } else {
                        m_xml.skipCurrentElement();
                    }
                }
                // Ownership passes to the band only when the object is fully read; an exception
                // before that frees the object through its unique_ptr.
                band.add(std::move(memo));
            } else if (m_xml.name() == QLatin1String("Picture")) {
                auto picture = std::make_unique<PictureView>();
                readCommon(*picture);
                picture->setScale(valueOf(kScales, attr(QStringLiteral("scale")),
                                          PictureScale::Center, "escala"));
                picture->setDataField(attr(QStringLiteral("dataSet")),
                                      attr(QStringLiteral("dataField")));
                while (m_xml.readNextStartElement()) {
                    if (m_xml.name() == QLatin1String("Frame")) {
                        picture->setFrame(readFrame());
                    } else {
                        m_xml.skipCurrentElement();
                    }
                }
                band.add(std::move(picture));
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    QXmlStreamReader m_xml;
};

} // namespace

void ReportTemplate::write(const Report& report, QIODevice& device) {
    Writer(device).write(report);
}

void ReportTemplate::read(Report& report, QIODevice& device) {
    // Parsing comes first and may throw; the report is not changed until it has succeeded.
    Design design = Reader(device).read();
    report.m_title = design.title;
    report.m_previewAllowEdit = design.previewAllowEdit;
    report.m_variables = std::move(design.variables);
    report.m_pages = std::move(design.pages);
    // The datasets of the previous template go; those of this one are made afresh.
    for (ReportDataSet* dataSet : report.dataSets()) {
        // The same test as in writeDataSets: only datasets that came from a template or could be
        // stored in one are removed, and those the program added itself stay.
        if (dataSet->parent() == &report && !dataSet->templateClass().isEmpty()) {
            // Removing the old datasets before the new ones are made also frees their names.
            // Loading the same template twice would otherwise find each name taken by its
            // predecessor and not add the new dataset.
            report.removeDataSet(dataSet);
            delete dataSet;
        }
    }
    for (const DataSetEntry& entry : design.dataSets) {
        // Not null, because Reader has already refused class names that are not registered.
        const ReportObjectClass* objectClass = findReportObjectClass(entry.className);
        ReportDataSet* dataSet = objectClass->create(report);
        dataSet->setObjectName(entry.name);
        dataSet->setUserName(entry.userName);
        dataSet->loadTemplate(entry.properties);
        // The first dataset with a name keeps it: if the program has already added one called
        // Clientes, an entry with that user name is not added to the report's list.
        if (!report.findDataSet(entry.userName)) {
            report.addDataSet(dataSet);
        }
    }
}

} // namespace tarvik::report
