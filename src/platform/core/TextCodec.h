#pragma once

#include <QByteArray>
#include <QString>

namespace tarvik {

// Text files of the installation were written by Windows programs in Latin-1 and by
// us in UTF-8: a leading byte-order mark is dropped, valid UTF-8 is read as such and
// anything else as Latin-1.
QString decodeText(const QByteArray& bytes);

} // namespace tarvik
