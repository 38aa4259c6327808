#include "Pcre2Regex.h"

#include "platform/core/Exception.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tarvik::qbe {

namespace {
PCRE2_SPTR units(const QByteArray& text) {
    return reinterpret_cast<PCRE2_SPTR>(text.constData());
}

struct MatchData {
    explicit MatchData(const pcre2_code* code)
        : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};
} // namespace

struct Pcre2Regex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

Pcre2Regex::Pcre2Regex(const QString& pattern, bool caseInsensitive)
    : m_code(std::make_unique<Code>()) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    const QByteArray utf8 = pattern.toUtf8();
    const uint32_t options = PCRE2_UTF | PCRE2_UCP | (caseInsensitive ? PCRE2_CASELESS : 0u);
    m_code->code =
        pcre2_compile(units(utf8), PCRE2_SIZE(utf8.size()), options, &error, &offset, nullptr);
    if (m_code->code == nullptr) {
        throw Exception(QStringLiteral("Expresión regular no válida: ") + pattern);
    }
}

Pcre2Regex::~Pcre2Regex() = default;

bool Pcre2Regex::matches(const QString& subject) const {
    const QByteArray utf8 = subject.toUtf8();
    MatchData match(m_code->code);
    return pcre2_match(m_code->code, units(utf8), PCRE2_SIZE(utf8.size()), 0, 0, match.data,
                       nullptr) >= 0;
}

QString Pcre2Regex::removeAll(const QString& subject) const {
    const QByteArray utf8 = subject.toUtf8();
    const auto length = PCRE2_SIZE(utf8.size());
    MatchData match(m_code->code);
    QByteArray result;
    PCRE2_SIZE start = 0;
    while (start < length) {
        if (pcre2_match(m_code->code, units(utf8), length, start, 0, match.data, nullptr) < 0) {
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.data);
        result += utf8.mid(qsizetype(start), qsizetype(ovector[0] - start));
        if (ovector[1] > ovector[0]) {
            start = ovector[1];
            continue;
        }
        // An empty match: keep the whole character at that place and move past it.
        PCRE2_SIZE next = ovector[0] + 1;
        while (next < length &&
               (static_cast<unsigned char>(utf8[qsizetype(next)]) & 0xC0) == 0x80) {
            ++next;
        }
        result += utf8.mid(qsizetype(ovector[0]), qsizetype(next - ovector[0]));
        start = next;
    }
    if (start < length) {
        result += utf8.mid(qsizetype(start));
    }
    return QString::fromUtf8(result);
}

} // namespace tarvik::qbe
