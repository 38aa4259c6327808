#pragma once

#include <QString>
#include <QStringList>

namespace tarvik {

// Paths stored by Windows programs ("c:\Tarvik\Ayudas\x.rtf") and our own both
// occur in the data; these functions split on "\" as well as "/".
namespace WindowsPath {

// The parts of a path, empty parts dropped.
QStringList components(const QString& path);
// The final name component: "c:\a\b.txt" and "/a/b.txt" both give "b.txt".
QString fileName(const QString& path);
// A folder and a relative path that may use either separator, joined with "/".
QString join(const QString& folder, const QString& relative);

} // namespace WindowsPath

} // namespace tarvik
