#pragma once

#include <QPixmap>
#include <QString>
#include <functional>

namespace tarvik {

// The named pictures of the module (button glyphs, menu images), looked up without
// regard to case as the forms name them. Each is drawn by a function the module
// registers; nothing is read from files.
using BitmapPainter = std::function<QPixmap()>;

void registerBitmapResource(const QString& name, BitmapPainter painter);
// A null pixmap when no picture has that name.
QPixmap LoadBitmapResource(const QString& name);
bool hasBitmapResource(const QString& name);

} // namespace tarvik
