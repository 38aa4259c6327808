/*
 * Takes apart and rebuilds paths with either separator; join puts the output of components back
 * together.
 */
#include "WindowsPath.h"

#include <QRegularExpression>

namespace tarvik::WindowsPath {

QStringList components(const QString& path) {
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    return path.split(separators, Qt::SkipEmptyParts);
}

QString fileName(const QString& path) {
    const qsizetype at = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    // With no separator at is -1, so mid(0) returns the whole path.
    return path.mid(at + 1);
}

QString join(const QString& folder, const QString& relative) {
    QString result = folder;
    // Stops at one character to keep a root: "/" and "a\b" give "/a/b".
    while (result.size() > 1 && (result.endsWith(u'/') || result.endsWith(u'\\'))) {
        result.chop(1);
    }
    for (const QString& part : components(relative)) {
        if (!result.isEmpty() && !result.endsWith(u'/')) {
            result += u'/';
        }
        result += part;
    }
    return result;
}

} // namespace tarvik::WindowsPath
