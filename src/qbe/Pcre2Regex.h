#pragma once

#include <QString>
#include <memory>

namespace tarvik::qbe {

// A compiled PCRE2 pattern, matched on the UTF-8 form of the text. Patterns are the program's own,
// so a pattern that does not compile is a programming error and throws Exception. Every run
// has match, depth and heap limits: a text beyond them throws qbe::EQbeRefused.
class Pcre2Regex {
public:
    explicit Pcre2Regex(const QString& pattern, bool caseInsensitive = true);
    ~Pcre2Regex();
    Pcre2Regex(const Pcre2Regex&) = delete;
    Pcre2Regex& operator=(const Pcre2Regex&) = delete;

    bool matches(const QString& subject) const;
    // The subject with every match removed.
    QString removeAll(const QString& subject) const;

private:
    struct Code;
    std::unique_ptr<Code> m_code;
};

} // namespace tarvik::qbe
