/*
 * Decodes bytes to text as UTF-8, with Latin-1 as the fallback.
 */
#include "TextCodec.h"

#include <QStringDecoder>

namespace tarvik {

QString decodeText(const QByteArray& bytes) {
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF")) {
        data = data.sliced(3);
    }
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(data.data(), data.size());
}

} // namespace tarvik
