#pragma once

#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace tarvik::test {

// A readable name for a row of a value-parameterized table, from the text that says what
// the row is: its words in capitals and run together, accents dropped, anything else left
// out, after the row's number (which keeps names unique): "Fecha: [DATE]" in row 6 is
// "6_FechaDATE". A failing row then says which one it is.
inline std::string paramName(const QString& text, size_t index) {
    const QString plain = text.normalized(QString::NormalizationForm_D);
    std::string name = std::to_string(index) + '_';
    bool wordStart = true;
    for (const QChar c : plain) {
        const char16_t u = c.unicode();
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        const bool digit = u >= '0' && u <= '9';
        if (!letter && !digit) {
            // Combining accents stay inside their word; everything else ends it.
            wordStart = wordStart || c.category() != QChar::Mark_NonSpacing;
            continue;
        }
        name += wordStart && letter ? char(std::toupper(int(u))) : char(u);
        wordStart = false;
        if (name.size() >= 48) {
            break;
        }
    }
    if (name.back() == '_') {
        name += "Blank";
    }
    return name;
}

inline std::string paramName(const char* utf8, size_t index) {
    return paramName(QString::fromUtf8(utf8), index);
}

// The name generator of a table whose rows carry their description in `Member`.
template <auto Member>
struct NameFrom {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return paramName(row.param.*Member, row.index);
    }
};

} // namespace tarvik::test
