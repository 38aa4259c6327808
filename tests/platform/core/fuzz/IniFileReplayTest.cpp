/*
 * Replays the corpus seeds and 2000 mutated copies of them through readUntrustedIni, which returns
 * an empty text when the reading calls of TIniFile agree. The first test then looks up known
 * values in three of the seeds, while the second asks only for agreement. The build has to define
 * TARVIK_INI_FUZZ_CORPUS as a string literal that names the seed folder.
 */
#include "IniFileFuzz.h"

#include "platform/core/IniFile.h"
#include "platform/core/Strings.h"
#include "support/Mutations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tarvik {
namespace {

// A seed that cannot be opened gives an empty array, the same as an empty file.
QByteArray seed(const QString& name) {
    QFile file(QDir(QStringLiteral(TARVIK_INI_FUZZ_CORPUS)).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<QByteArray> seeds() {
    std::vector<QByteArray> out;
    const QDir corpus(QStringLiteral(TARVIK_INI_FUZZ_CORPUS));
    // Sorted by name, so that an index into the list means the same seed on every run.
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name)) {
        out.push_back(seed(name));
    }
    return out;
}

QStringList lines(const TStrings& strings) {
    QStringList out;
    for (int i = 0; i < strings.Count(); ++i) {
        out.append(strings[i]);
    }
    return out;
}

// The seeds reach the paths they stand for: comments, repeated sections and keys, a
// byte-order mark, Latin-1 bytes and lone carriage returns.
TEST(IniFileReplay, SeedsReachTheirPaths) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("seed.ini"));
    // Built before the file exists. Lookups read the file again, so this one object sees each seed
    // written to the path.
    const TIniFile ini(path);
    for (const QByteArray& input : seeds()) {
        EXPECT_EQ(readUntrustedIni(path, input), QString()) << input.constData();
    }

    // The loop above left its last seed on disk, so this one is written again before its values
    // are looked up.
    ASSERT_EQ(readUntrustedIni(path, seed(QStringLiteral("sections.ini"))), QString());
    // Section and key are written here in another case than below: lookups ignore it.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("grilla"), QStringLiteral("COLORFILAB"), 0), 0xFF00);
    // Only the first equals sign separates key from value; later ones belong to the value.
    EXPECT_EQ(ini.ReadString(QStringLiteral("GRILLA"), QStringLiteral("Texto"), QString()),
              QStringLiteral("uno = dos"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("GRILLA"), QStringLiteral("ColorFoco")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Ayudas"), QStringLiteral("Hex"), 0), 31);

    ASSERT_EQ(readUntrustedIni(path, seed(QStringLiteral("utf8.ini"))), QString());
    TStrings sections;
    ini.ReadSections(sections);
    // The empty name is a section like the others, and a key is read from it below.
    EXPECT_EQ(lines(sections), QStringList({QStringLiteral("Conexión"), QStringLiteral("Vacía"),
                                            QString(), QStringLiteral("Sin cierre")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("CONEXIÓN"), QStringLiteral("servidor"), QString()),
              QStringLiteral("año"));
    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("clave"), QString()),
              QStringLiteral("primera"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sin cierre"), QStringLiteral("Valor"), QString()),
              QStringLiteral("ñ"));

    ASSERT_EQ(readUntrustedIni(path, seed(QStringLiteral("latin1.ini"))), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Compañía"), QStringLiteral("Nombre"), QString()),
              QStringLiteral("Peña y Señor"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Compañía"), QStringLiteral("Ciudad"), QString()),
              QStringLiteral("Córdoba"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Compañía"), QStringLiteral("Fin"), QString()),
              QStringLiteral("áéíóú"));
    // The largest 32-bit signed integer is still read as a number.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Número"), QStringLiteral("Valor"), 0), 0x7FFFFFFF);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Número"), QStringLiteral("Mal"), -5), -5);
}

// Bytes that matter to the reader (brackets, equals signs, comments, line breaks, bytes that
// break UTF-8), cut-offs and repeated stretches of the seeds, with a fixed seed so that a
// failure can be replayed. The libFuzzer target explores further.
TEST(IniFileReplay, MutatedFilesReadConsistently) {
    // The closing zero byte is left out by the "sizeof kTricky - 1" below.
    static const char kTricky[] = "[]=; \t\r\n$0x\xc3\xb1\xef\xbb\xbf\xf1\x80";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("fuzz.ini"));
    std::mt19937 random(20240612);
    const std::vector<QByteArray> base = seeds();
    // The modulo in the loop would divide by zero without seeds.
    ASSERT_FALSE(base.empty());
    for (int i = 0; i < 2000; ++i) {
        const QByteArray input = test::mutate(base[random() % base.size()], random,
                                              std::string_view(kTricky, sizeof kTricky - 1));
        const QString disagreement = readUntrustedIni(path, input);
        // Stops at the first disagreement, since the next input would overwrite the file.
        ASSERT_EQ(disagreement, QString()) << "input " << i << ":\n" << input.constData();
    }
}

} // namespace
} // namespace tarvik
