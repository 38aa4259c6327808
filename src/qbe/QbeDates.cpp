/*
 * Reads dates through LeerFecha and tells text that still holds a format pattern from a real date
 * by scanning its characters, without parsing it.
 */
#include "QbeDates.h"

#include "controls/FechaFormato.h"
#include "platform/core/FormatSettings.h"

namespace tarvik::qbe {

std::optional<QDate> readDate(const QString& text, const QString& format) {
    return LeerFecha(text, format);
}

bool holdsDatePattern(const QString& text, QChar separator) {
    const QString upper = text.toUpper();
    for (const QChar letter : {u'Y', u'M', u'D'}) {
        if (upper.contains(QString(separator) + letter) ||
            upper.contains(QString(letter) + separator)) {
            return true;
        }
    }
    return false;
}

bool isDatePlaceholder(const QString& text) {
    const QString t = text.trimmed().toLower();
    bool day = false;
    bool month = false;
    bool year = false;
    // Order and number of the letters do not matter: "yyyymmdd" passes, "dd/mm" fails for lack of
    // a year, and "dd/mm/2020" fails at its first digit.
    for (const QChar c : t) {
        if (c == u'd') {
            day = true;
        } else if (c == u'm') {
            month = true;
        } else if (c == u'y') {
            year = true;
        } else if (c.isLetterOrNumber() || c.isSpace()) {
            return false;
        }
    }
    return day && month && year;
}

QString formatoFechaDialogo(const QString& formatoFecha) {
    if (!formatoFecha.trimmed().isEmpty()) {
        // Trimming serves the blank test alone; the format goes back exactly as given.
        return formatoFecha;
    }
    const QString process = FormatSettings().ShortDateFormat;
    return process.trimmed().isEmpty() ? QStringLiteral("dd/MM/yyyy") : process;
}

} // namespace tarvik::qbe
