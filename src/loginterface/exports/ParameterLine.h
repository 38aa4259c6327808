#pragma once

#include <QString>
#include <QStringList>

namespace tarvik {

// Trims blanks and control characters from both ends.
QString TrimBlanks(const QString& text);

// Splits the parameter line into its tokens, consuming it: a token ends at a blank,
// a text in double quotes is one token. The line is empty afterwards.
QStringList SepararParametros(QString& line);

// The client version and date handed over as "version;date[;anything]".
struct ClientVersion {
    QString version;
    QString date;
};
ClientVersion SplitClientVersion(const QString& text);

// A decimal 32-bit integer; throws EConvertError "'<text>' no es un valor entero
// válido" for anything else.
int StrToInt(const QString& text);

} // namespace tarvik
