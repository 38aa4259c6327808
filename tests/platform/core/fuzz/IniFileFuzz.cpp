#include "IniFileFuzz.h"

#include "platform/core/IniFile.h"
#include "platform/core/Strings.h"

#include <QFile>
#include <QStringList>

namespace tarvik {

namespace {

// Each lookup reads the whole file again; beyond this many a long file only costs time.
constexpr int kMaxLookups = 48;

QStringList lines(const TStrings& strings) {
    QStringList out;
    for (int i = 0; i < strings.Count(); ++i) {
        out.append(strings[i]);
    }
    return out;
}

// Every section with its key=value lines, as the listing calls give them. Thorough, each
// section and key listed is also looked up on its own.
QString snapshot(const TIniFile& ini, bool thorough, QString& disagreement) {
    TStrings sections;
    ini.ReadSections(sections);
    QString out;
    int lookups = 0;
    for (const QString& section : lines(sections)) {
        if (thorough && ++lookups <= kMaxLookups && !ini.SectionExists(section)) {
            disagreement = QStringLiteral("listed section [%1] does not exist").arg(section);
        }
        TStrings keys;
        ini.ReadSection(section, keys);
        TStrings values;
        ini.ReadSectionValues(section, values);
        if (keys.Count() != values.Count()) {
            disagreement = QStringLiteral("[%1] lists %2 keys and %3 values")
                               .arg(section)
                               .arg(keys.Count())
                               .arg(values.Count());
            continue;
        }
        out += QStringLiteral("[%1]\n").arg(section);
        QStringList seen;
        for (int i = 0; i < keys.Count(); ++i) {
            const QString& key = keys[i];
            const QString value = values[i].mid(key.size() + 1);
            out += values[i] + u'\n';
            if (!thorough || ++lookups > kMaxLookups) {
                continue;
            }
            if (!ini.ValueExists(section, key)) {
                disagreement =
                    QStringLiteral("listed key %1 of [%2] does not exist").arg(key, section);
            }
            // A repeated key reads as its first occurrence.
            if (!seen.contains(key, Qt::CaseInsensitive)) {
                seen.append(key);
                const QString read = ini.ReadString(section, key, QStringLiteral("\x01"));
                if (read != value) {
                    disagreement = QStringLiteral("%1 of [%2] reads %3, listed %4")
                                       .arg(key, section, read, value);
                }
                (void)ini.ReadBool(section, key, false);
            }
        }
    }
    return out;
}

} // namespace

QString readUntrustedIni(const QString& fileName, QByteArrayView contents) {
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(contents.data(), contents.size()) != contents.size()) {
            return QStringLiteral("cannot write %1").arg(fileName);
        }
    }
    TIniFile ini(fileName);
    QString disagreement;
    const QString before = snapshot(ini, true, disagreement);
    if (!disagreement.isEmpty()) {
        return disagreement;
    }

    // A write into a section of its own keeps every other line as it read. Each write is
    // flushed to the disk, so only one input in eight, chosen by its bytes, is written to.
    const QString section = QStringLiteral("Fuzz ñ");
    if (qHash(contents) % 8 == 0 && !ini.SectionExists(section)) {
        ini.WriteString(section, QStringLiteral("Clave"), QStringLiteral(" valor\r\nsegundo "));
        const QString after = snapshot(ini, false, disagreement);
        const QString expected = before + QStringLiteral("[Fuzz ñ]\nClave=valor segundo\n");
        if (after != expected) {
            return QStringLiteral("before the write:\n%1\nafter:\n%2").arg(before, after);
        }
    }
    return disagreement;
}

} // namespace tarvik
