/*
 * Holds the design of a report as a tree of owners: a page owns its bands and a band owns its
 * objects, each through unique_ptr. Copying a page is deep, since every band is copied and each
 * band clones its objects, so changes to the copy leave the source alone. Datasets are referred to
 * by name, so the tree holds no pointer to them. The take functions hand ownership to the caller,
 * while add and find return raw pointers that last only as long as the owner keeps the item.
 */
#include "platform/report/ReportObjects.h"

namespace tarvik::report {

ReportObject::~ReportObject() = default;

MemoView::MemoView() {
    // Heap text, not a literal: Qt's font cache keeps the family beyond a library unload.
    m_font.setFamily(QString::fromLatin1("Arial"));
    m_font.setPointSizeF(10);
}

std::unique_ptr<ReportObject> MemoView::clone() const {
    return std::make_unique<MemoView>(*this);
}

void MemoView::setDataField(const QString& dataSetName, const QString& field) {
    m_dataSet = dataSetName;
    m_dataField = field;
}

// A binding to field F of dataset Q gives [Q."F"], the same syntax an author would type, so bound
// and free text can be evaluated alike. The memo's own text is left untouched and counts again
// once the field is empty.
QString MemoView::effectiveText() const {
    if (!m_dataField.isEmpty()) {
        return QStringLiteral("[%1.\"%2\"]").arg(m_dataSet, m_dataField);
    }
    return m_text;
}

std::unique_ptr<ReportObject> PictureView::clone() const {
    return std::make_unique<PictureView>(*this);
}

void PictureView::setDataField(const QString& dataSetName, const QString& field) {
    m_dataSet = dataSetName;
    m_dataField = field;
}

Band::Band(BandType type) : m_type(type) {}

// Written by hand because the objects sit in unique_ptrs and need the virtual clone() to keep
// their real type. A new member has to be added to this list too, or copies silently get its
// default.
Band::Band(const Band& other)
    : m_type(other.m_type), m_name(other.m_name), m_height(other.m_height),
      m_stretched(other.m_stretched), m_dataSet(other.m_dataSet), m_reprint(other.m_reprint) {
    for (const auto& object : other.m_objects) {
        m_objects.push_back(object->clone());
    }
}

std::unique_ptr<ReportObject> Band::take(int index) {
    if (index < 0 || index >= int(m_objects.size())) {
        return {};
    }
    auto object = std::move(m_objects[size_t(index)]);
    // Later objects move down by one, so a loop that takes by index must not advance after a take.
    m_objects.erase(m_objects.begin() + index);
    return object;
}

ReportObject* Band::findObject(const QString& name) const {
    for (const auto& object : m_objects) {
        if (object->name().compare(name, Qt::CaseInsensitive) == 0) {
            return object.get();
        }
    }
    return nullptr;
}

ReportPage::ReportPage() = default;

ReportPage::ReportPage(const ReportPage& other)
    : m_name(other.m_name), m_paperWidth(other.m_paperWidth), m_paperHeight(other.m_paperHeight),
      m_orientation(other.m_orientation), m_left(other.m_left), m_top(other.m_top),
      m_right(other.m_right), m_bottom(other.m_bottom) {
    for (const auto& band : other.m_bands) {
        m_bands.push_back(std::make_unique<Band>(*band));
    }
}

void ReportPage::setPaperSize(double widthMm, double heightMm) {
    m_paperWidth = widthMm;
    m_paperHeight = heightMm;
}

void ReportPage::setMargins(double leftMm, double topMm, double rightMm, double bottomMm) {
    m_left = leftMm;
    m_top = topMm;
    m_right = rightMm;
    m_bottom = bottomMm;
}

// Letter paper of 215.9 x 279.4 mm gives 816 x 1056 units, and 1056 x 816 in landscape. Margins do
// not turn with the paper: left stays the left of the page as printed.
QSizeF ReportPage::pageSize() const {
    const QSizeF portrait(m_paperWidth * kUnitsPerMm, m_paperHeight * kUnitsPerMm);
    return m_orientation == Orientation::Portrait ? portrait : portrait.transposed();
}

double ReportPage::usableWidth() const {
    return pageSize().width() - (m_left + m_right) * kUnitsPerMm;
}

Band* ReportPage::addBand(BandType type, const QString& name) {
    m_bands.push_back(std::make_unique<Band>(type));
    m_bands.back()->setName(name);
    // The band lives on the heap, so this pointer survives later growth of the vector.
    return m_bands.back().get();
}

Band* ReportPage::findBand(const QString& name) const {
    for (const auto& band : m_bands) {
        if (band->name().compare(name, Qt::CaseInsensitive) == 0) {
            return band.get();
        }
    }
    return nullptr;
}

std::unique_ptr<Band> ReportPage::takeBand(int index) {
    if (index < 0 || index >= int(m_bands.size())) {
        return {};
    }
    auto band = std::move(m_bands[size_t(index)]);
    m_bands.erase(m_bands.begin() + index);
    return band;
}

} // namespace tarvik::report
