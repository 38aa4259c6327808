/*
 * Turns a report design into pages of positioned texts and pictures. Run compiles the bands first,
 * binding fields and parsing expressions before a page exists; then layout measures a band in its
 * own coordinates, splitAt cuts a row too tall for its page, and place moves the result onto the
 * page and advances m_y. Cursor, page number and footer position are members shared by these
 * steps, so startPage must come before the first place, and endPage before the next startPage. Run
 * is also the context its expressions are evaluated in, so the page number must be right before a
 * band is laid out.
 */
#include "platform/report/ReportEngine.h"

#include "platform/core/Exception.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataSet.h"
#include "platform/report/ReportExpression.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvik::report {

namespace {

// A one-pixel image that is never drawn on and only lends its resolution to the font metrics.
// QImage takes whole dots per metre, so 96 / 0.0254 = 3779.53 is stored as 3780, which still comes
// to 96 dots per inch when rounded. It is built once, on first use.
const QImage& metricsDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = int(std::lround(96.0 / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

// What can be settled about an object before the first row is read. The pointers refer to objects
// and datasets of the report, which must stay alive and unchanged during the run. memo is null for
// a picture, and pictureDataSet is null for a picture without a data field.
struct CompiledObject {
    const ReportObject* object = nullptr;
    const MemoView* memo = nullptr;
    CompiledText text;
    QFont font;
    // Optional because QFontMetricsF has no default constructor; it is filled for memos only, so
    // code must check memo before using it.
    std::optional<QFontMetricsF> metrics;
    double lineHeight = 0;
    ReportDataSet* pictureDataSet = nullptr;
    int pictureField = -1;
    // A text without expressions is broken into lines once per run.
    mutable std::optional<QStringList> constantLines;
};

struct CompiledBand {
    const Band* band = nullptr;
    ReportDataSet* dataSet = nullptr;
    std::vector<CompiledObject> objects;
};

struct LaidBand {
    double height = 0;
    std::vector<PreparedItem> items; // y relative to the band's top
};

// Works for each kind of prepared item through its rect member; a new kind added to the variant
// needs one as well, here and in splitAt.
void moveItem(PreparedItem& item, double dx, double dy) {
    std::visit([&](auto& i) { i.rect.translate(dx, dy); }, item);
}

// One pass over the report. The time is taken once at construction, so DATE and TIME agree on the
// first and the last page however long the run takes.
class Run : public ExpressionContext {
public:
    Run(Report& report, PreparedReport& out) : m_report(report), m_out(out), m_now(report.now()) {}

    QVariant calc(const QString& expression) {
        const auto resolver = [this](const QString& name) { return resolve(name); };
        return evaluateExpression(parseExpression(expression, resolver), *this);
    }

    int pageNumber() const override { return m_pageNumber; }
    QDateTime now() const override { return m_now; }

    QVariant variable(const QString& name) override {
        const ReportVariable* declared = m_report.findVariable(name);
        QVariant value = declared ? declared->value : QVariant();
        // The event is raised for declared and undeclared names alike, and the check comes after
        // it: a name the report does not declare is still accepted when the event has supplied a
        // value.
        m_report.OnGetValue(name, value);
        if (!declared && !value.isValid()) {
            throw Exception(QStringLiteral("Variable no declarada en el reporte: %1").arg(name));
        }
        return value;
    }

    QVariant callFunction(const QString& name, const QVariantList& arguments) override {
        if (!m_report.findFunction(name)) {
            throw Exception(QStringLiteral("Función no declarada en el reporte: %1").arg(name));
        }
        // Stays an invalid value if the event sets nothing, and an invalid value prints as empty
        // text.
        QVariant result;
        m_report.OnUserFunction(name, arguments, result);
        return result;
    }

    void execute() {
        for (ReportDataSet* dataSet : m_report.dataSets()) {
            dataSet->beforeStartReport();
        }
        // The whole design is compiled before a page is started, so an unknown dataset or field,
        // or a syntax error in the last band, throws while out is still untouched.
        std::vector<std::vector<CompiledBand>> compiled;
        for (const auto& page : m_report.pages()) {
            compiled.push_back(compilePage(*page));
        }
        // Numbering goes on from the pages already in out: with 3 pages there, m_pageNumber starts
        // at 3 and startPage raises it to 4 for the first new one.
        const int firstNewPage = m_out.pageCount();
        m_pageNumber = firstNewPage;
        try {
            for (size_t i = 0; i < compiled.size(); ++i) {
                runPage(*m_report.pages()[i], compiled[i]);
            }
        } catch (...) {
            // A failure in the middle of a run, such as a division by zero in some row, takes back
            // the pages of this run and leaves the earlier ones in place.
            m_out.pages.resize(size_t(firstNewPage));
            throw;
        }
    }

private:
    ReportDataSet* resolve(const QString& name) const { return m_report.findDataSet(name); }

    // Keeps the bands in design order and skips none, because runPage recognises the header of a
    // master band by its being the neighbour just before it. Only master bands are bound to a
    // dataset here; fields named in the texts of other bands are bound through the resolver when
    // the text is compiled.
    std::vector<CompiledBand> compilePage(const ReportPage& page) {
        const auto resolver = [this](const QString& name) { return resolve(name); };
        std::vector<CompiledBand> bands;
        for (const auto& band : page.bands()) {
            CompiledBand cb;
            cb.band = band.get();
            if (band->type() == BandType::MasterData && !band->dataSetName().isEmpty()) {
                cb.dataSet = resolve(band->dataSetName());
                if (!cb.dataSet) {
                    throw Exception(
                        QStringLiteral("El conjunto de datos \"%1\" no está asignado al reporte")
                            .arg(band->dataSetName()));
                }
            }
            for (const auto& object : band->objects()) {
                CompiledObject co;
                co.object = object.get();
                if (object->kind() == ReportObject::Kind::Memo) {
                    co.memo = static_cast<const MemoView*>(object.get());
                    co.text = CompiledText::compile(co.memo->effectiveText(), resolver);
                    co.font = reportFont(co.memo->font());
                    co.metrics.emplace(reportFontMetrics(co.font));
                    co.lineHeight = co.metrics->height();
                } else {
                    const auto* picture = static_cast<const PictureView*>(object.get());
                    if (!picture->dataField().isEmpty()) {
                        co.pictureDataSet = resolve(picture->dataSetName());
                        if (!co.pictureDataSet) {
                            throw Exception(QStringLiteral("El conjunto de datos \"%1\" no está "
                                                           "asignado al reporte")
                                                .arg(picture->dataSetName()));
                        }
                        co.pictureField = co.pictureDataSet->fieldIndex(picture->dataField());
                        if (co.pictureField < 0) {
                            throw Exception(QStringLiteral("El campo \"%1\" no existe en el "
                                                           "conjunto de datos \"%2\"")
                                                .arg(picture->dataField(), picture->dataSetName()));
                        }
                    }
                }
                cb.objects.push_back(std::move(co));
            }
            bands.push_back(std::move(cb));
        }
        return bands;
    }

    QImage pictureOf(const CompiledObject& co) {
        if (!co.pictureDataSet) {
            return {};
        }
        const QByteArray bytes = co.pictureDataSet->blob(co.pictureField);
        if (bytes.isEmpty()) {
            return {};
        }
        // Remembers the last picture decoded, so a blob that repeats from row to row, or a row
        // laid out a second time after a page break, is decoded once. Data that cannot be decoded
        // gives a null image, and that result is remembered too.
        if (bytes != m_lastPictureBytes) {
            m_lastPictureBytes = bytes;
            m_lastPicture = QImage::fromData(bytes);
        }
        return m_lastPicture;
    }

    // Evaluates a band for the current state of the datasets and returns it in band coordinates,
    // without touching the page. The steps depend on each other: texts grow first, then objects
    // below them shift, then the band height is known, and only then can MaxHeight objects be
    // drawn down to it.
    LaidBand layout(const CompiledBand& cb) {
        struct Placed {
            QRectF original;
            QRectF rect;
            const CompiledObject* co;
            QStringList lines;
        };
        const bool stretched = cb.band->isStretched();
        std::vector<Placed> placed;
        placed.reserve(cb.objects.size());
        for (const auto& co : cb.objects) {
            // The designed geometry is kept beside the working one, because the shifting below
            // compares designed positions while it changes the others.
            Placed p{co.object->geometry(), co.object->geometry(), &co, {}};
            if (co.memo) {
                if (co.constantLines) {
                    p.lines = *co.constantLines;
                } else {
                    const QString text =
                        co.text.evaluate(*this, m_report.dateFormat(), m_report.timeFormat());
                    p.lines = breakLines(text, *co.metrics, p.rect.width() - 2 * kMemoPaddingX,
                                         co.memo->wordWrap());
                    if (co.text.isConstant()) {
                        co.constantLines = p.lines;
                    }
                }
                if (stretched && co.object->stretchMode() != StretchMode::None) {
                    // Three lines of 15 units need 3 * 15 + 2 * 1 = 47. A memo only grows: one
                    // designed 60 high keeps its 60.
                    const double needed = p.lines.size() * co.lineHeight + 2 * kMemoPaddingY;
                    p.rect.setHeight(std::max(p.rect.height(), needed));
                }
            }
            placed.push_back(std::move(p));
        }
        if (stretched) {
            // Indexes are sorted rather than the objects, so the items still leave in design
            // order. Going from top to bottom means that whatever lies above an object has its
            // final place when the object is reached.
            std::vector<size_t> order(placed.size());
            for (size_t i = 0; i < order.size(); ++i) {
                order[i] = i;
            }
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return placed[a].original.top() < placed[b].original.top();
            });
            for (size_t k = 0; k < order.size(); ++k) {
                Placed& p = placed[order[k]];
                if (p.co->object->shiftMode() != ShiftMode::WhenOverlapped) {
                    continue;
                }
                double shift = 0;
                for (size_t j = 0; j < k; ++j) {
                    const Placed& above = placed[order[j]];
                    const bool overlaps = above.original.left() < p.original.right() &&
                                          p.original.left() < above.original.right();
                    // Only objects designed wholly above this one and sharing some of its width
                    // push it. The push is how far their bottom edge has moved, so it passes down
                    // a chain: if A at 0..20 grows to 50, B designed at 20 moves by 30, and C
                    // designed under B moves by 30 as well. The largest push wins; they are not
                    // added up.
                    if (overlaps && above.original.bottom() <= p.original.top() + 0.01) {
                        shift = std::max(shift, above.rect.bottom() - above.original.bottom());
                    }
                }
                p.rect.translate(0, shift);
            }
        }
        LaidBand laid;
        laid.height = cb.band->height();
        if (stretched) {
            for (const auto& p : placed) {
                laid.height = std::max(laid.height, p.rect.bottom());
            }
            // Needs its own pass, since the final height depends on the lowest edge of the whole
            // band. Only the bottom edge moves, the top stays where shifting left it.
            for (auto& p : placed) {
                if (p.co->object->stretchMode() == StretchMode::MaxHeight) {
                    p.rect.setBottom(laid.height);
                }
            }
        }
        laid.items.reserve(placed.size());
        for (auto& p : placed) {
            if (p.co->memo) {
                const auto* memo = p.co->memo;
                PreparedText text;
                text.rect = p.rect;
                // Whole lines that fit between the paddings: (47 - 2) / 15 = 3. The 0.001 keeps a
                // quotient such as 2.9999 from losing a line to rounding.
                const int fit = int(
                    std::floor((p.rect.height() - 2 * kMemoPaddingY) / p.co->lineHeight + 0.001));
                // A memo too low for even one line still shows its first. Further lines that do
                // not fit are dropped here, from a copy, so constantLines keeps the full text.
                const int keep = std::max(1, fit);
                if (p.lines.size() > keep) {
                    p.lines.resize(keep);
                }
                text.lines = std::move(p.lines);
                text.lineHeight = p.co->lineHeight;
                text.ascent = p.co->metrics->ascent();
                text.font = p.co->font;
                text.hAlign = memo->hAlign();
                text.vAlign = memo->vAlign();
                text.frame = memo->frame();
                laid.items.emplace_back(std::move(text));
            } else {
                const auto* view = static_cast<const PictureView*>(p.co->object);
                PreparedPicture picture;
                picture.rect = p.rect;
                picture.image = pictureOf(*p.co);
                picture.scale = view->scale();
                picture.frame = view->frame();
                laid.items.emplace_back(std::move(picture));
            }
        }
        return laid;
    }

    // Cuts a band at a height (band coordinates): what lies above stays in the band and
    // what lies below, texts cut between their lines, comes back as the continuation
    // whose coordinates start at 0. Nothing is dropped.
    static LaidBand splitAt(LaidBand& laid, double cut) {
        LaidBand rest;
        std::vector<PreparedItem> kept;
        double restBottom = 0;
        // Takes an item into the continuation, rebased so that the cut becomes 0, and records the
        // lowest edge reached, from which the height of the rest is derived.
        const auto moveDown = [&](PreparedItem item) {
            moveItem(item, 0, -cut);
            std::visit([&](auto& i) { restBottom = std::max(restBottom, i.rect.bottom()); }, item);
            rest.items.push_back(std::move(item));
        };
        for (PreparedItem& item : laid.items) {
            const QRectF rect = std::visit([](const auto& i) { return i.rect; }, item);
            if (rect.bottom() <= cut + 0.01) {
                kept.push_back(std::move(item));
                continue;
            }
            if (rect.top() >= cut - 0.01) {
                moveDown(std::move(item));
                continue;
            }
            auto* text = std::get_if<PreparedText>(&item);
            if (!text || text->lineHeight <= 0) {
                // A picture is not cut: it goes whole to where it fits.
                if (rect.height() <= cut) {
                    moveDown(std::move(item));
                } else {
                    kept.push_back(std::move(item));
                }
                continue;
            }
            // Only the top padding is taken off, since the text goes on past the cut. With top 0,
            // lines of 15 and a cut at 40, room is 39 and two lines stay.
            const double room = cut - rect.top() - kMemoPaddingY;
            const qsizetype fit = std::clamp<qsizetype>(
                qsizetype(std::floor(room / text->lineHeight + 0.001)), 0, text->lines.size());
            // The lines fit and only the empty lower part of the memo crosses the cut, so the box
            // is shortened and nothing goes on to the next page.
            if (fit == text->lines.size()) {
                text->rect.setBottom(cut);
                kept.push_back(std::move(item));
                continue;
            }
            PreparedText below = *text;
            below.lines = text->lines.mid(fit);
            // Both halves are aligned to the top, so that the lines run on from one page to the
            // next instead of being centred or pushed down in each piece.
            below.vAlign = VAlign::Top;
            // The continuation has paddings of its own and can need more than what was left of the
            // box. A 47-unit memo of three lines cut at 40 leaves 7 units, but its last line takes
            // 15 + 2 = 17.
            const double belowHeight = std::max(
                rect.bottom() - cut, below.lines.size() * text->lineHeight + 2 * kMemoPaddingY);
            below.rect = QRectF(rect.left(), cut, rect.width(), belowHeight);
            moveDown(std::move(below));
            // When no line fits above the cut the text moves on whole, and no empty frame is left
            // behind.
            if (fit > 0) {
                text->lines.resize(fit);
                text->vAlign = VAlign::Top;
                text->rect.setBottom(cut);
                kept.push_back(std::move(item));
            }
        }
        laid.items = std::move(kept);
        // Whichever is larger: what remained of the band, or the lowest edge of the moved items,
        // which the extra paddings can push further down.
        rest.height = std::max(laid.height - cut, restBottom);
        laid.height = cut;
        return rest;
    }

    // Takes the band by value because its items are moved into the last page. The cursor advances
    // by the band's height and not by its lowest item, so items may hang below a band that does
    // not stretch.
    void place(LaidBand laid) {
        for (auto& item : laid.items) {
            moveItem(item, m_left, m_y);
            m_out.pages.back().items.push_back(std::move(item));
        }
        m_y += laid.height;
    }

    void startPage(const ReportPage& page, const std::vector<CompiledBand>& bands) {
        // Raised before the page headers are laid out, so PAGE# in them shows the page they stand
        // on.
        ++m_pageNumber;
        PreparedPage prepared;
        const QSizeF size = page.pageSize();
        prepared.paperWidthMm = size.width() / kUnitsPerMm;
        prepared.paperHeightMm = size.height() / kUnitsPerMm;
        prepared.orientation = page.orientation();
        prepared.leftMarginMm = page.leftMarginMm();
        prepared.topMarginMm = page.topMarginMm();
        prepared.rightMarginMm = page.rightMarginMm();
        prepared.bottomMarginMm = page.bottomMarginMm();
        m_out.pages.push_back(std::move(prepared));
        m_left = page.leftMarginMm() * kUnitsPerMm;
        m_y = page.topMarginMm() * kUnitsPerMm;
        // Reset per page; runMaster reads it to tell whether a break would leave a page without
        // rows.
        m_rowsOnPage = 0;
        for (const auto& cb : bands) {
            if (cb.band->type() == BandType::PageHeader) {
                place(layout(cb));
            }
        }
    }

    // Jumps to the space reserved for the footers, however far down the rows came. The footers are
    // evaluated now and not at the start of the page, so they print values as they stand when the
    // page closes.
    void endPage(const std::vector<CompiledBand>& bands) {
        m_y = m_footerTop;
        for (const auto& cb : bands) {
            if (cb.band->type() == BandType::PageFooter) {
                place(layout(cb));
            }
        }
    }

    void runPage(const ReportPage& page, const std::vector<CompiledBand>& bands) {
        // Footers are reserved at their designed height before anything is placed: two of 30 and
        // 20 units put m_footerTop 50 above the bottom margin.
        double footerHeight = 0;
        for (const auto& cb : bands) {
            if (cb.band->type() == BandType::PageFooter) {
                footerHeight += cb.band->height();
            }
        }
        const double bottom = page.pageSize().height() - page.bottomMarginMm() * kUnitsPerMm;
        m_footerTop = bottom - footerHeight;
        m_bodyHeight = 0;
        startPage(page, bands);
        m_bodyHeight = m_footerTop - m_y;
        for (size_t i = 0; i < bands.size(); ++i) {
            const CompiledBand& cb = bands[i];
            if (cb.band->type() != BandType::MasterData) {
                continue;
            }
            // A Header band is printed only when it stands directly before a master band; the band
            // order in the design decides which rows it heads.
            const CompiledBand* header = nullptr;
            if (i > 0 && bands[i - 1].band->type() == BandType::Header) {
                header = &bands[i - 1];
            }
            runMaster(page, bands, cb, header);
        }
        endPage(bands);
    }

    void runMaster(const ReportPage& page, const std::vector<CompiledBand>& bands,
                   const CompiledBand& master, const CompiledBand* header) {
        if (header) {
            place(layout(*header));
        }
        // Without a dataset the band is printed once, with no check of the space left, and it does
        // not count as a row.
        if (!master.dataSet) {
            place(layout(master));
            return;
        }
        master.dataSet->first();
        while (!master.dataSet->eof()) {
            // Laying out evaluates the expressions, so the report's events may be raised twice for
            // a row that turns out not to fit and is laid out again.
            LaidBand laid = layout(master);
            // With m_footerTop at 1000 and m_y at 980, a row of 30 goes to a new page. It does so
            // only if a row is already on this one, since otherwise an oversized row would leave a
            // page without rows behind it. Rows of an earlier master band on the same page count
            // too.
            if (m_y + laid.height > m_footerTop + 0.01 && m_rowsOnPage > 0) {
                endPage(bands);
                startPage(page, bands);
                if (header && header->band->reprintOnNewPage()) {
                    place(layout(*header));
                }
                // Page numbers may appear in the band itself.
                laid = layout(master);
            }
            // A row taller than the space left goes on over as many pages as it needs.
            while (m_y + laid.height > m_footerTop + 0.01 && m_footerTop - m_y > 0.5) {
                const double before = laid.height;
                LaidBand rest = splitAt(laid, m_footerTop - m_y);
                // No item stayed above the cut and the rest is no shorter, so another page would
                // change nothing and the loop would never end.
                if (laid.items.empty() && rest.height >= before - 0.01) {
                    // Not one line of it fits even a fresh page: it runs over the bottom.
                    laid = std::move(rest);
                    break;
                }
                place(std::move(laid));
                endPage(bands);
                startPage(page, bands);
                if (header && header->band->reprintOnNewPage()) {
                    place(layout(*header));
                }
                // The continuation is not evaluated again: a page number inside the row stays that
                // of the page where the row began.
                laid = std::move(rest);
            }
            place(std::move(laid));
            ++m_rowsOnPage;
            master.dataSet->next();
        }
    }

    Report& m_report;
    PreparedReport& m_out;
    QDateTime m_now;
    int m_pageNumber = 0;
    double m_left = 0;
    double m_y = 0;
    double m_footerTop = 0;
    double m_bodyHeight = 0;
    int m_rowsOnPage = 0;
    QByteArray m_lastPictureBytes;
    QImage m_lastPicture;
};

} // namespace

ReportEngine::ReportEngine(Report& report) : m_report(report) {}

void ReportEngine::run(PreparedReport& out) {
    Run(m_report, out).execute();
}

// Run needs somewhere to put pages, but evaluating an expression never touches it, so an empty
// report serves. Datasets are not prepared or moved here; fields are read as they stand.
QVariant ReportEngine::calc(const QString& expression) {
    PreparedReport none;
    return Run(m_report, none).calc(expression);
}

// Hinting would fit glyph widths to the pixels of one device, and kerning would make them depend
// on the neighbouring letter. Layout both measures with this font and hands it on in the prepared
// text, so the two must not be set up separately.
QFont reportFont(const QFont& font) {
    QFont result = font;
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setKerning(false);
    return result;
}

QFontMetricsF reportFontMetrics(const QFont& font) {
    return QFontMetricsF(font, &metricsDevice());
}

QStringList breakLines(const QString& text, const QFontMetricsF& metrics, double width,
                       bool wordWrap) {
    QStringList lines;
    QStringList paragraphs;
    // A TAB has no width of its own when measured but jumps to a tab stop when drawn,
    // which carries the rest of a value past its memo and off the page: it is a blank.
    QString untabbed;
    // The copy is made only when there is a TAB. source may refer to untabbed, which therefore has
    // to be declared outside this statement.
    const QString& source = text.contains(u'\t') ? (untabbed = text).replace(u'\t', u' ') : text;
    if (source.contains(u'\r') || source.contains(u'\n')) {
        QString normalized = source;
        // The pair has to be replaced first, or each would count as two breaks. "a\r\nb\rc" gives
        // the three lines a, b and c, and a break at the very end gives an empty last line.
        normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        normalized.replace(u'\r', u'\n');
        paragraphs = normalized.split(u'\n');
    } else {
        paragraphs.append(source);
    }
    // Below this many characters a line fits whatever its glyphs; no need to measure.
    const qsizetype surelyFits = qsizetype(width / std::max(1.0, metrics.maxWidth()));
    for (const QString& paragraph : paragraphs) {
        if (!wordWrap || paragraph.size() <= surelyFits ||
            metrics.horizontalAdvance(paragraph) <= width) {
            lines.append(paragraph);
            continue;
        }
        QString line;
        qsizetype pos = 0;
        // Fills lines word by word. Two blanks in a row yield an empty word, which keeps the extra
        // blank inside a line; at the start of a line it is lost.
        while (pos < paragraph.size()) {
            qsizetype end = paragraph.indexOf(u' ', pos);
            if (end < 0) {
                end = paragraph.size();
            }
            const QString word = paragraph.mid(pos, end - pos);
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (metrics.horizontalAdvance(candidate) <= width) {
                line = candidate;
            } else {
                if (!line.isEmpty()) {
                    lines.append(line);
                    line.clear();
                }
                // A word wider than the line is cut where it reaches the edge.
                QString rest = word;
                // At least one character is taken each time, so the loop ends even if the width is
                // zero or negative.
                while (metrics.horizontalAdvance(rest) > width && rest.size() > 1) {
                    qsizetype low = 1;
                    qsizetype high = rest.size() - 1;
                    while (low < high) {
                        // Searches for the longest prefix that fits. Rounding up matters: with low
                        // 3 and high 4, rounding down would try 3 again for ever. At 9 units a
                        // glyph and a width of 100, a word of 25 letters is cut into 11, 11 and 3.
                        const qsizetype middle = (low + high + 1) / 2;
                        if (metrics.horizontalAdvance(rest.left(middle)) <= width) {
                            low = middle;
                        } else {
                            high = middle - 1;
                        }
                    }
                    lines.append(rest.left(low));
                    rest = rest.mid(low);
                }
                // The tail opens the next line, and following words may still join it.
                line = rest;
            }
            pos = end + 1;
        }
        lines.append(line);
    }
    return lines;
}

} // namespace tarvik::report
