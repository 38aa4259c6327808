/*
 * Checks TIniFile against real files in a temporary folder, comparing what its reads return and
 * the exact bytes its writes leave behind. A shared sample with comments, stray blanks, a line
 * without '=' and a repeated section feeds the main read and write tests. Writes reach the disk at
 * once, so the tests inspect the file while the object is still alive. Other tests cover missing
 * files, new files, Latin-1 input and a folder that does not exist.
 */
#include "platform/core/IniFile.h"

#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "support/QtPrinters.h"
#include "support/TempProductFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace Qt::StringLiterals;

namespace {

// A file that can't be opened gives the same empty array as an empty file; the comparisons with
// expected bytes then fail.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The blanks and line ends matter, because the write test compares whole files byte by byte.
// [GRILLA] and [grilla] differ only in case and so count as the same name in lookups, where the
// first one wins.
const QByteArray kSample = "; configuración de la grilla\r\n"
                           "[GRILLA]\r\n"
                           "  ColorFilaA =  16777215  \r\n"
                           "colorfilab=$FF00\r\n"
                           "Texto= uno = dos \r\n"
                           "sin igual\r\n"
                           "; ColorFoco=1\r\n"
                           "\r\n"
                           "[Ayudas]\r\n"
                           "ServidorWeb=\\\\servidor\\tarvik\r\n"
                           "Activo=-1\r\n"
                           "Nombre=True\r\n"
                           "[grilla]\r\n"
                           "ColorFoco=99\r\n";

} // namespace

TEST(TIniFile, ReadsLikeTheWindowsProfileFunctions) {
    test::TempProductFolder folder;
    TIniFile ini(folder.writeFile(u"Version/textos.ini"_s, kSample));
    struct Case {
        const char16_t* section;
        const char16_t* key;
        QString expected;
    };
    // Names match without regard to case, and the blanks around names and values are dropped. Only
    // the first '=' splits a line: "Texto= uno = dos " yields "uno = dos".
    const Case cases[] = {
        {u"GRILLA", u"ColorFilaA", u"16777215"_s},
        {u"grilla", u"COLORFILAA", u"16777215"_s},
        {u"Grilla", u"ColorFilaB", u"$FF00"_s},
        {u"GRILLA", u"Texto", u"uno = dos"_s},
        {u"GRILLA", u"ColorFoco", u"por defecto"_s}, // commented out, and the later
                                                     // duplicate section is not read
        {u"GRILLA", u"sin igual", u"por defecto"_s},
        {u"AYUDAS", u"ServidorWeb", u"\\\\servidor\\tarvik"_s},
        {u"Otra", u"ServidorWeb", u"por defecto"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(QString::fromUtf16(c.section), QString::fromUtf16(c.key),
                                 u"por defecto"_s),
                  c.expected)
            << QString::fromUtf16(c.key).toStdString();
    }
    EXPECT_EQ(ini.ReadInteger(u"GRILLA"_s, u"ColorFilaA"_s, 0), 16777215);
    // A '$' prefix marks hexadecimal, so $FF00 reads as 65280. Text that is no number gives the
    // default, 7 in the next check.
    EXPECT_EQ(ini.ReadInteger(u"GRILLA"_s, u"ColorFilaB"_s, 0), 0xFF00);
    EXPECT_EQ(ini.ReadInteger(u"GRILLA"_s, u"Texto"_s, 7), 7);
    // Booleans are read as integers: -1 is not zero, hence true, while the word True is no integer
    // and falls back to the default.
    EXPECT_TRUE(ini.ReadBool(u"Ayudas"_s, u"Activo"_s, false));
    EXPECT_FALSE(ini.ReadBool(u"Ayudas"_s, u"Nombre"_s, false)) << "text is not an integer";
    EXPECT_TRUE(ini.SectionExists(u"ayudas"_s));
    EXPECT_FALSE(ini.SectionExists(u"SQL"_s));
    EXPECT_TRUE(ini.ValueExists(u"GRILLA"_s, u"texto"_s));
    EXPECT_FALSE(ini.ValueExists(u"GRILLA"_s, u"ColorFoco"_s));

    TStringList keys;
    ini.ReadSection(u"grilla"_s, keys);
    // Keys come in file order and with the file's spelling. The comment and the line without '='
    // are left out.
    EXPECT_EQ(keys.lines(), (QStringList{u"ColorFilaA"_s, u"colorfilab"_s, u"Texto"_s}));
    TStringList values;
    ini.ReadSectionValues(u"Ayudas"_s, values);
    EXPECT_EQ(values.lines(), (QStringList{u"ServidorWeb=\\\\servidor\\tarvik"_s, u"Activo=-1"_s,
                                           u"Nombre=True"_s}));
    TStringList sections;
    ini.ReadSections(sections);
    // Both spellings of the repeated section are listed, although lookups by name stop at the
    // first.
    EXPECT_EQ(sections.lines(), (QStringList{u"GRILLA"_s, u"Ayudas"_s, u"grilla"_s}));
}

TEST(TIniFile, MissingFileReadsAsEmpty) {
    test::TempProductFolder folder;
    TIniFile ini(folder.path() + u"/Consultas/TFrmGnRexan/SQL001.qqb"_s);
    EXPECT_EQ(ini.ReadString(u"SQL"_s, u"COD_EMPR"_s, u"d"_s), u"d");
    EXPECT_FALSE(ini.SectionExists(u"SQL"_s));
    // The list starts with an old entry to show that ReadSection empties it even when the section
    // is missing.
    TStringList keys(QStringList{u"old"_s});
    ini.ReadSection(u"SQL"_s, keys);
    EXPECT_EQ(keys.Count(), 0);
}

TEST(TIniFile, WritesKeepCommentsOrderAndOtherSections) {
    test::TempProductFolder folder;
    const QString path = folder.writeFile(u"Version/textos.ini"_s, kSample);
    TIniFile ini(path);
    // The matched line is rewritten as a whole, so it takes the spelling of the caller and loses
    // its blanks: "  ColorFilaA =  16777215  " becomes "COLORFILAA=255".
    ini.WriteString(u"grilla"_s, u"COLORFILAA"_s, u"255"_s);
    // Neither the commented line nor the key in the later [grilla] counts as existing. The new
    // line goes after the last line with text in the first section, ahead of the blank line that
    // separates it from [Ayudas].
    ini.WriteInteger(u"GRILLA"_s, u"ColorFoco"_s, 42);
    // A line break inside a value would cut the entry in two when read back, so each run of breaks
    // is stored as one space. The double break after "uno" gives one space, not two.
    ini.WriteString(u"Nueva"_s, u"Clave"_s, u"línea uno\r\n\r\nlínea dos\nfin"_s);
    ini.DeleteKey(u"AYUDAS"_s, u"nombre"_s);
    EXPECT_EQ(contents(path), QByteArray("; configuración de la grilla\r\n"
                                         "[GRILLA]\r\n"
                                         "COLORFILAA=255\r\n"
                                         "colorfilab=$FF00\r\n"
                                         "Texto= uno = dos \r\n"
                                         "sin igual\r\n"
                                         "; ColorFoco=1\r\n"
                                         "ColorFoco=42\r\n"
                                         "\r\n"
                                         "[Ayudas]\r\n"
                                         "ServidorWeb=\\\\servidor\\tarvik\r\n"
                                         "Activo=-1\r\n"
                                         "[grilla]\r\n"
                                         "ColorFoco=99\r\n"
                                         "[Nueva]\r\n"
                                         "Clave=línea uno línea dos fin\r\n"));
    ini.EraseSection(u"ayudas"_s);
    // Erasing a section that isn't there is no error and leaves the others readable.
    ini.EraseSection(u"no existe"_s);
    EXPECT_FALSE(ini.SectionExists(u"Ayudas"_s));
    EXPECT_EQ(ini.ReadString(u"Grilla"_s, u"ColorFoco"_s, QString()), u"42");
    EXPECT_EQ(ini.ReadString(u"Nueva"_s, u"Clave"_s, QString()), u"línea uno línea dos fin");
}

TEST(TIniFile, NewFileIsUtf8AndReadsBack) {
    test::TempProductFolder folder;
    const QString path = folder.file(u"Consultas/TFrmGnRexan/SQL001.qqb"_s);
    TIniFile ini(path);
    // The value itself begins with '=', so the file shows "==". Reading splits at the first one
    // and gets the value back whole.
    ini.WriteString(u"SQL"_s, u"A.NOM_EMPL"_s, u"= 'Peña'"_s);
    ini.WriteString(u"ORDER"_s, u"0"_s, u"A.NOM_EMPL - ASC"_s);
    // [ORDER] already follows, yet this key must land at the end of [SQL], not at the end of the
    // file.
    ini.WriteString(u"SQL"_s, u"COD_EMPR"_s, u"= 1"_s);
    ini.WriteBool(u"ORDER"_s, u"Activo"_s, true);
    // A new file gets plain \n ends, while files that had \r\n keep them. The literal is cut after
    // \xB1 because a hex escape would otherwise take in the following 'a' as another digit.
    EXPECT_EQ(contents(path), QByteArray("[SQL]\n"
                                         "A.NOM_EMPL== 'Pe\xC3\xB1"
                                         "a'\n"
                                         "COD_EMPR== 1\n"
                                         "[ORDER]\n"
                                         "0=A.NOM_EMPL - ASC\n"
                                         "Activo=1\n"));
    EXPECT_EQ(ini.ReadString(u"sql"_s, u"a.nom_empl"_s, QString()), u"= 'Peña'");
}

TEST(TIniFile, Latin1FileIsReadAndRewrittenAsUtf8) {
    test::TempProductFolder folder;
    // \xE9 followed by a blank is not valid UTF-8, which makes the reader take the bytes as
    // Latin-1. The first write then converts the whole file, including the line it didn't touch.
    const QString path = folder.writeFile(u"viejo.ini"_s, QByteArray("[A]\r\nNombre=Jos\xE9 Pe\xF1"
                                                                     "a\r\n"));
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(u"A"_s, u"Nombre"_s, QString()), u"José Peña");
    ini.WriteString(u"A"_s, u"Otro"_s, u"ñ"_s);
    EXPECT_EQ(contents(path), QByteArray("[A]\r\nNombre=Jos\xC3\xA9 Pe\xC3\xB1"
                                         "a\r\nOtro=\xC3\xB1\r\n"));
}

TEST(TIniFile, WriteIntoMissingFolderFails) {
    test::TempProductFolder folder;
    // Building the object on this path raises nothing; the missing folder shows up at the first
    // write.
    TIniFile ini(folder.path() + u"/no/existe/textos.ini"_s);
    try {
        ini.WriteString(u"GRILLA"_s, u"ColorFilaA"_s, u"1"_s);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(u"No se puede escribir el archivo de configuración \""))
            << e.what();
    }
}
