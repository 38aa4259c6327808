#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace tarvik::report {

// Report geometry is in report units of 1/96 inch; paper and margins in millimetres.
inline constexpr double kUnitsPerMm = 96.0 / 25.4;

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };
enum class Orientation { Portrait, Landscape };

// How an object's height follows its content inside a stretched band.
enum class StretchMode {
    None,         // keeps its designed height
    ActualHeight, // grows to fit its text
    MaxHeight,    // grows with the band to the tallest object
};

// ShiftWhenOverlapped: moves down by as much as an object above it grew.
enum class ShiftMode { None, WhenOverlapped };

enum class PictureScale {
    Center,  // centred, shrunk to fit keeping its proportions
    Stretch, // fills the rectangle
};

struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 1.0;
    QColor color = Qt::black;

    bool isVisible() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const Frame&) const = default;
};

// An object placed on a band; its geometry is relative to the band's top left.
class ReportObject {
public:
    enum class Kind { Memo, Picture };

    virtual ~ReportObject();
    virtual Kind kind() const = 0;
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QRectF geometry() const { return m_geometry; }
    void setGeometry(const QRectF& geometry) { m_geometry = geometry; }
    Frame frame() const { return m_frame; }
    void setFrame(const Frame& frame) { m_frame = frame; }
    StretchMode stretchMode() const { return m_stretch; }
    void setStretchMode(StretchMode mode) { m_stretch = mode; }
    ShiftMode shiftMode() const { return m_shift; }
    void setShiftMode(ShiftMode mode) { m_shift = mode; }

protected:
    ReportObject() = default;
    ReportObject(const ReportObject&) = default;

private:
    QString m_name;
    QRectF m_geometry;
    Frame m_frame;
    StretchMode m_stretch = StretchMode::None;
    ShiftMode m_shift = ShiftMode::None;
};

// Text mixing literals with [expression] parts. With a data field set, the memo shows
// that field of its dataset instead.
class MemoView : public ReportObject {
public:
    MemoView();
    Kind kind() const override { return Kind::Memo; }
    std::unique_ptr<ReportObject> clone() const override;

    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    HAlign hAlign() const { return m_hAlign; }
    void setHAlign(HAlign align) { m_hAlign = align; }
    VAlign vAlign() const { return m_vAlign; }
    void setVAlign(VAlign align) { m_vAlign = align; }
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    QString dataSetName() const { return m_dataSet; }
    QString dataField() const { return m_dataField; }
    void setDataField(const QString& dataSetName, const QString& field);

    // The text the engine evaluates: the bound field, or the memo's own text.
    QString effectiveText() const;

private:
    QString m_text;
    QFont m_font;
    HAlign m_hAlign = HAlign::Left;
    VAlign m_vAlign = VAlign::Top;
    bool m_wordWrap = true;
    QString m_dataSet;
    QString m_dataField;
};

// A picture read from a blob field of a dataset's current row (the company logo).
class PictureView : public ReportObject {
public:
    Kind kind() const override { return Kind::Picture; }
    std::unique_ptr<ReportObject> clone() const override;

    QString dataSetName() const { return m_dataSet; }
    QString dataField() const { return m_dataField; }
    void setDataField(const QString& dataSetName, const QString& field);
    PictureScale scale() const { return m_scale; }
    void setScale(PictureScale scale) { m_scale = scale; }

private:
    QString m_dataSet;
    QString m_dataField;
    PictureScale m_scale = PictureScale::Center;
};

enum class BandType {
    PageHeader,
    Header, // column header of the master band that follows it
    MasterData,
    PageFooter,
};

class Band {
public:
    explicit Band(BandType type);
    Band(const Band& other);
    Band& operator=(const Band&) = delete;

    BandType type() const { return m_type; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    bool isStretched() const { return m_stretched; }
    void setStretched(bool on) { m_stretched = on; }
    // The master band's dataset, by user name.
    QString dataSetName() const { return m_dataSet; }
    void setDataSetName(const QString& name) { m_dataSet = name; }
    // A header printed again at the top of every page its master band continues on.
    bool reprintOnNewPage() const { return m_reprint; }
    void setReprintOnNewPage(bool on) { m_reprint = on; }

    const std::vector<std::unique_ptr<ReportObject>>& objects() const { return m_objects; }
    // The band owns what is added; returns the object for further settings.
    template <typename T>
    T* add(std::unique_ptr<T> object) {
        T* raw = object.get();
        m_objects.push_back(std::move(object));
        return raw;
    }
    std::unique_ptr<ReportObject> take(int index);
    ReportObject* findObject(const QString& name) const;

private:
    BandType m_type;
    QString m_name;
    double m_height = 0;
    bool m_stretched = false;
    QString m_dataSet;
    bool m_reprint = false;
    std::vector<std::unique_ptr<ReportObject>> m_objects;
};

// A design page: paper, margins, orientation and bands in the order they were added.
class ReportPage {
public:
    ReportPage();
    ReportPage(const ReportPage& other);
    ReportPage& operator=(const ReportPage&) = delete;

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The paper as it stands in portrait, in millimetres.
    void setPaperSize(double widthMm, double heightMm);
    double paperWidthMm() const { return m_paperWidth; }
    double paperHeightMm() const { return m_paperHeight; }
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    void setMargins(double leftMm, double topMm, double rightMm, double bottomMm);
    double leftMarginMm() const { return m_left; }
    double topMarginMm() const { return m_top; }
    double rightMarginMm() const { return m_right; }
    double bottomMarginMm() const { return m_bottom; }

    // The page as printed (orientation applied), in report units.
    QSizeF pageSize() const;
    // The width between the margins, in report units.
    double usableWidth() const;

    const std::vector<std::unique_ptr<Band>>& bands() const { return m_bands; }
    Band* addBand(BandType type, const QString& name);
    Band* findBand(const QString& name) const;
    std::unique_ptr<Band> takeBand(int index);

private:
    QString m_name;
    double m_paperWidth = 215.9;
    double m_paperHeight = 279.4;
    Orientation m_orientation = Orientation::Portrait;
    double m_left = 10;
    double m_top = 10;
    double m_right = 10;
    double m_bottom = 10;
    std::vector<std::unique_ptr<Band>> m_bands;
};

} // namespace tarvik::report
