/*
 * Keeps one table from upper-cased name to drawing function, created on first use; each load runs
 * the function again, so no picture is cached here.
 */
#include "BitmapResources.h"

#include <QHash>

namespace tarvik {

namespace {
QHash<QString, BitmapPainter>& painters() {
    static QHash<QString, BitmapPainter> table;
    return table;
}
} // namespace

void registerBitmapResource(const QString& name, BitmapPainter painter) {
    // Registering a name again replaces its painter.
    painters().insert(name.toUpper(), std::move(painter));
}

QPixmap LoadBitmapResource(const QString& name) {
    const auto it = painters().constFind(name.toUpper());
    return it == painters().constEnd() ? QPixmap() : (*it)();
}

bool hasBitmapResource(const QString& name) {
    return painters().contains(name.toUpper());
}

} // namespace tarvik
