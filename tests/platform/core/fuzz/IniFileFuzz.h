#pragma once

#include <QByteArrayView>
#include <QString>

namespace tarvik {

// Writes arbitrary bytes as the settings file and reads it through every reading call of
// TIniFile, then writes one value into some of them. Returns what the calls disagreed on (a listed
// key that cannot be read, another value changed by the write), or an empty text. Any exception
// leaves this function.
QString readUntrustedIni(const QString& fileName, QByteArrayView contents);

} // namespace tarvik
