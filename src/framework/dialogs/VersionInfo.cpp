/*
 * Looks up one named section in a 64-bit ELF file and turns its NUL-separated "name=value" entries
 * into a TVersionInfo. The whole file is read into memory, and offsets taken from it are checked
 * by readAt and fits, or against the name table's size, before bytes are used. GetVersionInfo
 * gathers the entries in locals first, so a file it rejects leaves the caller's Info unchanged.
 */
#include "VersionInfo.h"

#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <elf.h>
#include <optional>

namespace tarvik {

namespace {

const char kSection[] = ".tarvik_version";

template <typename T>
std::optional<T> readAt(const QByteArray& bytes, quint64 offset) {
    // The subtraction runs only once offset is known to lie within the data, so the unsigned
    // difference cannot wrap. With 100 bytes, offset 96 and an 8-byte T, 4 bytes remain and the
    // result is nullopt.
    if (offset > quint64(bytes.size()) || quint64(bytes.size()) - offset < sizeof(T)) {
        return std::nullopt;
    }
    T value;
    // Copied rather than cast, because an offset in the file need not be aligned for T.
    std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

bool fits(const QByteArray& bytes, quint64 offset, quint64 size) {
    return offset <= quint64(bytes.size()) && size <= quint64(bytes.size()) - offset;
}

// The bytes of our version section in a 64-bit ELF file, if it has one.
std::optional<QByteArray> versionSection(const QByteArray& file) {
    const auto header = readAt<Elf64_Ehdr>(file, 0);
    // sectionAt steps by sizeof(Elf64_Shdr), so the file's own entry size must match it. The index
    // test also turns away a file with no sections, where e_shnum is 0.
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_shentsize != sizeof(Elf64_Shdr) ||
        header->e_shstrndx >= header->e_shnum) {
        return std::nullopt;
    }
    const auto sectionAt = [&](quint64 index) {
        return readAt<Elf64_Shdr>(file, header->e_shoff + index * sizeof(Elf64_Shdr));
    };
    const auto names = sectionAt(header->e_shstrndx);
    if (!names || !fits(file, names->sh_offset, names->sh_size)) {
        return std::nullopt;
    }
    for (quint64 i = 0; i < header->e_shnum; ++i) {
        const auto section = sectionAt(i);
        // A SHT_NOBITS section occupies no bytes in the file. The sh_name test keeps the pointer
        // below inside the name table and leaves room at 1 or more.
        if (!section || section->sh_name >= names->sh_size || section->sh_type == SHT_NOBITS) {
            continue;
        }
        const char* name = file.constData() + names->sh_offset + section->sh_name;
        const quint64 room = names->sh_size - section->sh_name;
        // The length search stops at the end of the table even without a terminator. Lengths must
        // agree (15 characters), so a longer name that merely starts the same does not match.
        if (qstrnlen(name, uint(room)) == sizeof(kSection) - 1 &&
            std::memcmp(name, kSection, sizeof(kSection) - 1) == 0 &&
            fits(file, section->sh_offset, section->sh_size)) {
            return file.mid(qsizetype(section->sh_offset), qsizetype(section->sh_size));
        }
    }
    return std::nullopt;
}

} // namespace

const std::array<const char*, 12>& TVersionInfo::valueNames() {
    static const std::array<const char*, 12> names{
        "CompanyName",    "FileDescription", "FileVersion",      "InternalName",
        "LegalCopyright", "LegalTrademarks", "OriginalFileName", "ProductName",
        "ProductVersion", "Comments",        "PrivateBuild",     "SpecialBuild",
    };
    return names;
}

QString* TVersionInfo::value(const char* name) {
    // Must keep the order of valueNames(), since the index found there selects the field here. An
    // unknown name gives null.
    std::array<QString*, 12> fields{
        &CompanyName,    &FileDescription, &FileVersion,      &InternalName,
        &LegalCopyright, &LegalTrademarks, &OriginalFileName, &ProductName,
        &ProductVersion, &Comments,        &PrivateBuild,     &SpecialBuild,
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (std::strcmp(valueNames()[i], name) == 0) {
            return fields[i];
        }
    }
    return nullptr;
}

void GetVersionInfo(const QString& FileName, TVersionInfo& Info) {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("No fue posible leer el archivo %1").arg(FileName));
    }
    const std::optional<QByteArray> section = versionSection(file.readAll());
    if (!section) {
        throw Exception(
            QStringLiteral("El archivo %1 no tiene información de versión").arg(FileName));
    }
    // Entries of several objects may follow each other; the first of a name counts.
    QString translation;
    std::array<std::optional<QString>, 12> values;
    for (const QByteArray& entry : section->split('\0')) {
        const qsizetype equals = entry.indexOf('=');
        // Skips empty pieces, such as the one after a final NUL (-1), and entries without a name
        // (0). "A=b=c" splits at the first sign into "A" and "b=c".
        if (equals <= 0) {
            continue;
        }
        const QByteArray name = entry.left(equals);
        const QString text = QString::fromUtf8(entry.mid(equals + 1));
        if (name == "Translation") {
            if (translation.isEmpty()) {
                translation = text;
            }
            continue;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            // An empty value counts as the first one too, because the optional is then set; an
            // empty Translation, by contrast, gives way to a later one.
            if (name == TVersionInfo::valueNames()[i] && !values[i]) {
                values[i] = text;
            }
        }
    }
    bool ok = false;
    // An empty or non-hexadecimal text fails the conversion. "409" is accepted and becomes
    // "00000409" below.
    const uint code = translation.toUInt(&ok, 16);
    if (!ok) {
        throw Exception(
            QStringLiteral("La información de versión de %1 no indica su idioma").arg(FileName));
    }
    Info = TVersionInfo();
    Info.Translation = QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0'));
    for (std::size_t i = 0; i < values.size(); ++i) {
        *Info.value(TVersionInfo::valueNames()[i]) = values[i].value_or(QString());
    }
    // Resolves symbolic links, so the date is that of the file they lead to.
    const QFileInfo target(QFileInfo(FileName).canonicalFilePath());
    if (target.exists()) {
        Info.FileDate = FormatDateTime(
            FormatSettings().ShortDateFormat + QStringLiteral(" hh:nn:ss"), target.lastModified());
    }
}

} // namespace tarvik
