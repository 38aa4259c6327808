#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace tarvik {

// The string forms that cross the module's boundary. Each is addressed by a pointer to
// its first UTF-16 character; what precedes the characters tells the form apart:
// - the OLE wide string: a 32-bit length in bytes just before the characters;
// - the zero-terminated UTF-16 pointer: nothing;
// - the counted string: a 12-byte header of code page (1200), element size (2),
//   reference count (-1 for a constant) and length in characters.
// Every form ends with a zero character; a null pointer is the empty string.

class OleString {
public:
    // A null string.
    OleString() = default;
    explicit OleString(const QString& text);

    // The pointer handed over: the first character, the length just before it.
    const char16_t* data() const { return m_block ? chars() : nullptr; }
    QString toString() const { return read(data()); }

    static QString read(const char16_t* ole);

private:
    const char16_t* chars() const {
        return reinterpret_cast<const char16_t*>(m_block.get() + sizeof(std::uint32_t));
    }
    std::unique_ptr<std::byte[]> m_block;
};

// Reads a zero-terminated UTF-16 text.
QString readZeroTerminated(const char16_t* text);

struct CountedStringHeader {
    std::uint16_t codePage;
    std::uint16_t elementSize;
    std::int32_t referenceCount;
    std::int32_t length;
};
static_assert(sizeof(CountedStringHeader) == 12);

inline constexpr std::uint16_t kUtf16CodePage = 1200;

// A constant counted string laid out in static storage: header, characters, zero.
template <std::size_t N>
struct CountedStringConstant {
    CountedStringHeader header;
    char16_t chars[N];

    const char16_t* data() const { return chars; }
};

// Builds a constant from a literal: makeCountedConstant(u"QGnRexanBD.QGnRexan").
template <std::size_t N>
constexpr CountedStringConstant<N> makeCountedConstant(const char16_t (&text)[N]) {
    CountedStringConstant<N> constant{{kUtf16CodePage, 2, -1, std::int32_t(N - 1)}, {}};
    for (std::size_t i = 0; i < N; ++i) {
        constant.chars[i] = text[i];
    }
    return constant;
}

// A counted string a caller owns (reference count 1), for passing into the module.
class CountedString {
public:
    CountedString() = default;
    explicit CountedString(const QString& text);

    const char16_t* data() const;
    static QString read(const char16_t* counted);
    // The header in front of the characters; none for a null pointer.
    static std::optional<CountedStringHeader> header(const char16_t* counted);

private:
    std::unique_ptr<std::byte[]> m_block;
};

} // namespace tarvik
