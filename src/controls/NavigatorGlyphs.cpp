/*
 * Draws the navigator's pictures as vector shapes and registers them by name. Each drawing takes a
 * painter and a colour and works in a 25 by 25 square, so glyph() can run the same one three
 * times, moved and recoloured, to get the normal and disabled looks.
 */
#include "NavigatorGlyphs.h"

#include "platform/ui/BitmapResources.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace tarvik {

namespace {

constexpr int kSide = 25;

using Drawing = std::function<void(QPainter&, const QColor&)>;

// x is the left edge of a shape 6 wide. It runs from 6.5 to 18.5, which centres it on 12.5, the
// middle of the square.
void triangle(QPainter& p, const QColor& c, bool left, double x) {
    QPainterPath path;
    if (left) {
        path.moveTo(x + 6, 6.5);
        path.lineTo(x, 12.5);
        path.lineTo(x + 6, 18.5);
    } else {
        path.moveTo(x, 6.5);
        path.lineTo(x + 6, 12.5);
        path.lineTo(x, 18.5);
    }
    path.closeSubpath();
    p.fillPath(path, c);
}

void bar(QPainter& p, const QColor& c, double x) {
    p.fillRect(QRectF(x, 6.5, 2, 12), c);
}

// The bar covers 7 to 9 and the triangle 10 to 16, leaving a gap of one pixel.
const Drawing kPrimero = [](QPainter& p, const QColor& c) {
    bar(p, c, 7);
    triangle(p, c, true, 10);
};
const Drawing kAnterior = [](QPainter& p, const QColor& c) { triangle(p, c, true, 9); };
const Drawing kProximo = [](QPainter& p, const QColor& c) { triangle(p, c, false, 10); };
const Drawing kUltimo = [](QPainter& p, const QColor& c) {
    triangle(p, c, false, 9);
    bar(p, c, 16);
};
const Drawing kInsertar = [](QPainter& p, const QColor& c) {
    p.fillRect(QRectF(11.5, 6, 2, 13), c);
    p.fillRect(QRectF(6, 11.5, 13, 2), c);
};
const Drawing kBorrar = [](QPainter& p, const QColor& c) { p.fillRect(QRectF(6, 11.5, 13, 2), c); };
const Drawing kEditar = [](QPainter& p, const QColor& c) {
    QPainterPath pencil;
    pencil.moveTo(7, 18);
    pencil.lineTo(8, 14.5);
    pencil.lineTo(15.5, 7);
    pencil.lineTo(18, 9.5);
    pencil.lineTo(10.5, 17);
    pencil.closeSubpath();
    p.fillPath(pencil, c);
};
const Drawing kAplicar = [](QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(7, 13), QPointF(11, 17), QPointF(18, 8)}));
};
const Drawing kCancelar = [](QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(17, 17));
    p.drawLine(QPointF(17, 8), QPointF(8, 17));
};
const Drawing kRefrescar = [](QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // runs from 60 to 330 degrees, and the arrow head covers its starting end near (15, 8).
    p.drawArc(QRectF(7, 7, 11, 11), 60 * 16, 270 * 16);
    QPainterPath head;
    head.moveTo(15, 4.5);
    head.lineTo(19.5, 8);
    head.lineTo(14.5, 10.5);
    head.closeSubpath();
    p.fillPath(head, c);
};

// The normal look in the navigator's dark blue, the disabled look in grey with a
// light shadow, side by side.
QPixmap glyph(const Drawing& draw) {
    QPixmap pixmap(2 * kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QColor(0x1F, 0x3A, 0x68));
    // Translations add up. The white shadow is drawn at (26, 1), and the step back by one puts the
    // grey shape at (25, 0), on top of it.
    painter.translate(kSide + 1, 1);
    draw(painter, QColor(0xFF, 0xFF, 0xFF));
    painter.translate(-1, -1);
    draw(painter, QColor(0x9A, 0x9A, 0x9A));
    return pixmap;
}

} // namespace

void registerNavigatorGlyphs() {
    // The initialiser of a local static runs once, so later calls register nothing again.
    static const bool registered = [] {
        const std::pair<const char*, const Drawing*> table[] = {
            {"DBN_PRIMERO", &kPrimero},   {"DBN_ANTERIOR", &kAnterior},
            {"DBN_PROXIMO", &kProximo},   {"DBN_ULTIMO", &kUltimo},
            {"DBN_INSERTAR", &kInsertar}, {"DBN_BORRAR", &kBorrar},
            {"DBN_EDITAR", &kEditar},     {"DBN_APLICAR", &kAplicar},
            {"DBN_CANCELAR", &kCancelar}, {"DBN_REFRESCAR", &kRefrescar},
        };
        for (const auto& [name, drawing] : table) {
            // The table is gone when the picture is drawn, so the lambda keeps the pointer to the
            // namespace-level drawing and not a reference into the table.
            registerBitmapResource(QString::fromLatin1(name),
                                   [drawing = drawing] { return glyph(*drawing); });
        }
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace tarvik
