#pragma once

#include <QWidget>

namespace tarvik::report {

class Band;
class ReportDesigner;
class ReportObject;
class ReportPage;

// The page of the designer: bands stacked top to bottom under a caption strip each,
// objects at their places, one report unit to a pixel.
class DesignCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCaptionHeight = 16;
    static constexpr int kGrip = 6;

    explicit DesignCanvas(ReportDesigner& designer);

    // Where an object and a band lie on the canvas.
    QRect objectRect(const ReportObject* object) const;
    QRect bandRect(const Band* band) const;
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };

    ReportPage* page() const;
    double left() const;

    ReportDesigner& m_designer;
    Drag m_drag = Drag::None;
    QPointF m_start;
    QRectF m_startGeometry;
    double m_startHeight = 0;
};

} // namespace tarvik::report
