/*
 * Builds and reads the length-prefixed string forms, keeping header, characters and closing zero
 * in one heap block. The writing constructors go through makeBlock with their own header, and the
 * readers step back from the character pointer to find that header again.
 */
#include "StringLayouts.h"

#include <cstring>

namespace tarvik {

namespace {

// Header bytes, characters and the closing zero in one block.
std::unique_ptr<std::byte[]> makeBlock(std::size_t headerBytes, const QString& text,
                                       const void* header) {
    const std::size_t textBytes = std::size_t(text.size()) * sizeof(char16_t);
    // For "AB" behind a 4-byte header this is 4 + 4 + 2 = 10 bytes.
    auto block = std::make_unique<std::byte[]>(headerBytes + textBytes + sizeof(char16_t));
    std::memcpy(block.get(), header, headerBytes);
    std::memcpy(block.get() + headerBytes, text.utf16(), textBytes);
    std::memset(block.get() + headerBytes + textBytes, 0, sizeof(char16_t));
    return block;
}

} // namespace

OleString::OleString(const QString& text) {
    // This length counts bytes, so "AB" stores 4; read divides by two to get back to characters.
    const std::uint32_t bytes = std::uint32_t(text.size()) * sizeof(char16_t);
    m_block = makeBlock(sizeof bytes, text, &bytes);
}

QString OleString::read(const char16_t* ole) {
    if (!ole) {
        return QString();
    }
    std::uint32_t bytes = 0;
    // The length is copied out bytewise, so its address needs no particular alignment.
    std::memcpy(&bytes, reinterpret_cast<const std::byte*>(ole) - sizeof bytes, sizeof bytes);
    return QString::fromUtf16(ole, qsizetype(bytes / sizeof(char16_t)));
}

QString readZeroTerminated(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

CountedString::CountedString(const QString& text) {
    // Here the length counts characters, unlike the OLE form. An empty text still gets a block, so
    // data() is null just for a default-constructed object.
    const CountedStringHeader head{kUtf16CodePage, 2, 1, std::int32_t(text.size())};
    m_block = makeBlock(sizeof head, text, &head);
}

const char16_t* CountedString::data() const {
    if (!m_block) {
        return nullptr;
    }
    return reinterpret_cast<const char16_t*>(m_block.get() + sizeof(CountedStringHeader));
}

std::optional<CountedStringHeader> CountedString::header(const char16_t* counted) {
    if (!counted) {
        return std::nullopt;
    }
    CountedStringHeader head;
    std::memcpy(&head, reinterpret_cast<const std::byte*>(counted) - sizeof head, sizeof head);
    return head;
}

QString CountedString::read(const char16_t* counted) {
    const std::optional<CountedStringHeader> head = header(counted);
    // A zero or negative length reads as empty; a negative one would otherwise make fromUtf16
    // search for a terminator.
    if (!head || head->length <= 0) {
        return QString();
    }
    return QString::fromUtf16(counted, head->length);
}

} // namespace tarvik
