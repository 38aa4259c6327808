#pragma once

#include <QString>

namespace tarvik {

// One translation of a dictionary: the translated text, trimmed.
class TQLanguage {
public:
    TQLanguage() = default;
    explicit TQLanguage(QString traducido) : TRA_DUCC(std::move(traducido)) {}

    QString TRA_DUCC;

    // {"TRA_DUCC": "..."}, compact.
    QString ToJson() const;
};

} // namespace tarvik
