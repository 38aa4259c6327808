#include "Pcre2Regex.h"

#include "QbeExpression.h"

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

// Every run is bounded, so no text can keep the window waiting.
constexpr uint32_t kMatchLimit = 200000;
constexpr uint32_t kDepthLimit = 2000;
constexpr uint32_t kHeapLimitKiB = 16384;

struct Pcre2Regex::Code {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Code() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

namespace {
// True on a match; throws EQbeRefused when the text is beyond the bounds.
bool run(const pcre2_code* code, pcre2_match_context* context, const QByteArray& utf8,
         PCRE2_SIZE start, pcre2_match_data* match) {
    // The subject comes from a QString, so it is valid UTF-8: checking it again on each
    // run from a later offset would make removing many matches quadratic.
    const int rc = pcre2_match(code, units(utf8), PCRE2_SIZE(utf8.size()), start,
                               PCRE2_NO_UTF_CHECK, match, context);
    if (rc >= 0) {
        return true;
    }
    if (rc == PCRE2_ERROR_NOMATCH) {
        return false;
    }
    throw EQbeRefused(QStringLiteral("el texto (%1 caracteres) es demasiado largo o complejo para "
                                     "analizarlo")
                          .arg(QString::fromUtf8(utf8).size()));
}
} // namespace

Pcre2Regex::Pcre2Regex(const QString& pattern, bool caseInsensitive)
    : m_code(std::make_unique<Code>()) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    const QByteArray utf8 = pattern.toUtf8();
    // Without the start-up search: looking for each case of the first letter apart runs
    // to the end of the text on every run, which makes removing many matches quadratic.
    const uint32_t options =
        PCRE2_UTF | PCRE2_UCP | PCRE2_NO_START_OPTIMIZE | (caseInsensitive ? PCRE2_CASELESS : 0u);
    m_code->code =
        pcre2_compile(units(utf8), PCRE2_SIZE(utf8.size()), options, &error, &offset, nullptr);
    if (m_code->code == nullptr) {
        throw Exception(QStringLiteral("Expresión regular no válida: ") + pattern);
    }
    m_code->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_code->context, kMatchLimit);
    pcre2_set_depth_limit(m_code->context, kDepthLimit);
    pcre2_set_heap_limit(m_code->context, kHeapLimitKiB);
}

Pcre2Regex::~Pcre2Regex() = default;

bool Pcre2Regex::matches(const QString& subject) const {
    const QByteArray utf8 = subject.toUtf8();
    MatchData match(m_code->code);
    return run(m_code->code, m_code->context, utf8, 0, match.data);
}

QString Pcre2Regex::removeAll(const QString& subject) const {
    const QByteArray utf8 = subject.toUtf8();
    const auto length = PCRE2_SIZE(utf8.size());
    MatchData match(m_code->code);
    QByteArray result;
    PCRE2_SIZE start = 0;
    while (start < length) {
        if (!run(m_code->code, m_code->context, utf8, start, match.data)) {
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
