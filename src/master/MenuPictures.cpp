/*
 * Paints the small menu icons with QPainter calls and offers them under string names.
 * registerMenuPictures pairs each name with a pointer to a Drawing constant and registers a
 * factory for it; when that factory runs, picture prepares an empty canvas and lets the drawing
 * paint on it. The helpers sheet, letter and printer hold shapes that several drawings share. They
 * leave their own pen and brush set in the painter, so a drawing that strokes more shapes after a
 * helper sets them again.
 */
#include "MenuPictures.h"

#include "platform/ui/BitmapResources.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace tarvik {

namespace {

// The drawings below use literal coordinates made for a 16-unit square, so a new value here
// resizes the canvas without scaling what is painted on it.
constexpr int kSide = 16;

using Drawing = std::function<void(QPainter&)>;

const QColor kInk(0x1F, 0x3A, 0x68);
const QColor kPaper(0xFF, 0xFF, 0xFF);

// Coordinates ending in .5 put a 1-pixel pen exactly over one pixel row or column, which keeps
// straight edges sharp under antialiasing.
void sheet(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(QPen(QColor(0x7A, 0x8C, 0xA8), 1));
    // The text lines stay clear of the frame: a sheet from y 1.5 to 11.5 gets lines at 4.5, 7 and
    // 9.5, and 12 fails the test.
    for (double y = r.top() + 3; y < r.bottom() - 1; y += 2.5) {
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    }
}

void letter(QPainter& p, const QColor& back, const QString& text) {
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    QFont font = p.font();
    // A size in pixels keeps the letter fitted to the square whatever the screen's resolution; a
    // point size would vary with it.
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    // The square was filled with Qt::NoPen, and text is drawn with the pen, so without this line
    // no letter would appear.
    p.setPen(kPaper);
    p.drawText(QRectF(0, 0, kSide, kSide), Qt::AlignCenter, text);
}

// Painted from back to front: the body covers the lower edge of the feed sheet, and the output
// sheet then covers part of the body.
void printer(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(0xB8, 0xC4, 0xD6));
    p.drawRect(QRectF(1.5, 6.5, 13, 6));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

const Drawing kCopiar = [](QPainter& p) {
    sheet(p, QRectF(1.5, 1.5, 8, 10));
    // Drawn second so that its white fill hides the corner of the first sheet and the two look
    // stacked.
    sheet(p, QRectF(6.5, 4.5, 8, 10));
};
const Drawing kPegar = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0xC8, 0x9A, 0x5A));
    p.drawRect(QRectF(1.5, 2.5, 9, 12));
    p.setBrush(QColor(0x9A, 0x9A, 0x9A));
    p.drawRect(QRectF(4.5, 1.5, 3, 2));
    sheet(p, QRectF(7.5, 6.5, 7, 8));
};
const Drawing kCortar = [](QPainter& p) {
    p.setPen(QPen(kInk, 1.4));
    p.drawLine(QPointF(4, 1), QPointF(10, 11));
    p.drawLine(QPointF(12, 1), QPointF(6, 11));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 10.5, 4, 4));
    p.drawEllipse(QRectF(10, 10.5, 4, 4));
};
const Drawing kTinyQbe = [](QPainter& p) {
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(kPaper);
    p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
    p.drawLine(QPointF(8.5, 8.5), QPointF(14, 14));
};
const Drawing kLista = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    // Gives lines at 5.5, 8.5 and 11.5; the next would be 14.5, where the frame already has its
    // lower edge.
    for (double y = 5.5; y < 14; y += 3) {
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    }
    p.drawLine(QPointF(6.5, 1.5), QPointF(6.5, 14.5));
};
const Drawing kPresentacion = [](QPainter& p) {
    sheet(p, QRectF(1.5, 1.5, 10, 13));
    p.setPen(QPen(kInk, 1.4));
    // Without a brush the lens stays clear and the sheet shows through it; sheet left the paper
    // brush set.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(7.5, 7.5, 5, 5));
    p.drawLine(QPointF(11.5, 11.5), QPointF(14.5, 14.5));
};
const Drawing kConfPrint = [](QPainter& p) {
    printer(p);
    p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 1.4));
    p.drawLine(QPointF(10, 2), QPointF(15, 7));
};
const Drawing kPrinter = [](QPainter& p) { printer(p); };
const Drawing kAyuda = [](QPainter& p) {
    letter(p, QColor(0x2E, 0x6C, 0xC0), QStringLiteral("?"));
};
const Drawing kExcel = [](QPainter& p) {
    letter(p, QColor(0x1D, 0x6F, 0x42), QStringLiteral("X"));
};
const Drawing kAccess = [](QPainter& p) {
    letter(p, QColor(0xA4, 0x37, 0x3A), QStringLiteral("A"));
};
const Drawing kWord = [](QPainter& p) { letter(p, QColor(0x2B, 0x57, 0x9A), QStringLiteral("W")); };
const Drawing kCorreo = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
};
const Drawing kReportes = [](QPainter& p) {
    sheet(p, QRectF(2.5, 1.5, 11, 13));
    // The band spans y 3 to 5 and so hides the sheet's first text line at 4.5, turning it into a
    // heading.
    p.fillRect(QRectF(4, 3, 8, 2), kInk);
};
const Drawing kGraficas = [](QPainter& p) {
    // Top and height of each bar add up to 15 (9+6, 5+10, 2+13), which keeps the three on one base
    // line.
    p.fillRect(QRectF(2, 9, 3, 6), QColor(0x2E, 0x6C, 0xC0));
    p.fillRect(QRectF(6.5, 5, 3, 10), QColor(0xD0, 0x80, 0x20));
    p.fillRect(QRectF(11, 2, 3, 13), QColor(0x3A, 0x9A, 0x4A));
};
const Drawing kSumatoria = [](QPainter& p) {
    p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(
        {QPointF(13, 2.5), QPointF(3, 2.5), QPointF(8.5, 8), QPointF(3, 13.5), QPointF(13, 13.5)}));
};
const Drawing kCalculadora = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0xD8, 0xDE, 0xE8));
    p.drawRect(QRectF(2.5, 0.5, 11, 15));
    p.setBrush(QColor(0xB8, 0xD8, 0xB0));
    p.drawRect(QRectF(4.5, 2.5, 7, 3));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The steps of 2.5 put the last key at 9.5 by 12.5, ending at 11.1 by 14.1, inside the
            // body.
            p.fillRect(QRectF(4.5 + col * 2.5, 7.5 + row * 2.5, 1.6, 1.6), kInk);
        }
    }
};

const Drawing kEjecFiltro = [](QPainter& p) {
    QPainterPath funnel;
    funnel.moveTo(1.5, 2.5);
    funnel.lineTo(14.5, 2.5);
    funnel.lineTo(9.5, 8.5);
    funnel.lineTo(9.5, 14);
    funnel.lineTo(6.5, 12.5);
    funnel.lineTo(6.5, 8.5);
    // Closing the path adds the left slope from (6.5, 8.5) back to (1.5, 2.5), so the outline has
    // no gap.
    funnel.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0xF0, 0xC0, 0x40));
    p.drawPath(funnel);
};
const Drawing kFecha1 = [](QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    // The band starts at 2 because the frame's pen covers 1 to 2; it would otherwise paint over
    // the frame.
    p.fillRect(QRectF(2, 3, 12, 3), QColor(0xC0, 0x30, 0x30));
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            p.fillRect(QRectF(3 + col * 3, 8 + row * 3, 2, 2), kInk);
        }
    }
};

QPixmap picture(const Drawing& draw) {
    QPixmap pixmap(kSide, kSide);
    // A new QPixmap has undefined content, so it must be cleared before painting; the transparent
    // fill also lets the menu's background show around the shape.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

} // namespace

void registerMenuPictures() {
    // The initialiser of a local static runs once, so later calls skip the whole table.
    static const bool registered = [] {
        const std::pair<const char*, const Drawing*> table[] = {
            {"copiar", &kCopiar},
            {"pegar", &kPegar},
            {"cortar", &kCortar},
            {"tinyqbe", &kTinyQbe},
            {"lista", &kLista},
            {"presentacion", &kPresentacion},
            {"confprint", &kConfPrint},
            {"printer", &kPrinter},
            {"ayuda", &kAyuda},
            {"excel", &kExcel},
            {"TQAccessExport", &kAccess},
            {"correo", &kCorreo},
            {"reportes", &kReportes},
            {"graficas", &kGraficas},
            {"word", &kWord},
            {"sumatoria", &kSumatoria},
            {"calculadora", &kCalculadora},
            {"EJECFILTRO", &kEjecFiltro},
            {"FECHA1", &kFecha1},
        };
        for (const auto& [name, drawing] : table) {
            // The lambda copies the pointer, not the table entry: the table ends with this
            // initialiser, while the Drawing constants it points to last as long as the program.
            // The capture is written with an initialiser because C++17 does not let a lambda
            // capture a structured binding by its plain name.
            registerBitmapResource(QString::fromLatin1(name),
                                   [drawing = drawing] { return picture(*drawing); });
        }
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace tarvik
