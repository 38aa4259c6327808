/*
 * Checks how dictionary JSON turns into three look-up tables and how a text is normalised into a
 * key. Two parameterised suites feed tables of cases through lookupKey and loadDictionaries, and
 * section picks the table that a case asks about. The single tests cover an entry added twice, the
 * JSON that TQLanguage writes, and seed files read from the directory given by
 * TARVIK_DICTIONARY_SEEDS. In the loading cases unusable input gives empty sections or skipped
 * elements, not an exception.
 */
#include "translation/LanguageDictionary.h"

#include "support/ParamName.h"
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <optional>

using namespace tarvik;

namespace {

struct KeyCase {
    const char* text;
    const char* key;
};

class LookupKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Trimming and case change stop at ASCII: "año" gives "AñO", and the no-break spaces around "nbsp"
// stay in the key. QString::trimmed and QString::toUpper would change both, so they cannot replace
// lookupKey without breaking these cases.
TEST_P(LookupKeyTest, TrimsAndUpperCasesOnlyAsciiLetters) {
    EXPECT_EQ(lookupKey(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(Texts, LookupKeyTest,
                         ::testing::Values(KeyCase{"  archivo ", "ARCHIVO"},
                                           KeyCase{"\t\r\nSalir\n", "SALIR"}, KeyCase{"año", "AñO"},
                                           KeyCase{"Ñandú", "ÑANDú"},
                                           KeyCase{"cod_empr 2", "COD_EMPR 2"}, KeyCase{"   ", ""},
                                           KeyCase{"\u00a0nbsp\u00a0", "\u00a0NBSP\u00a0"}),
                         tarvik::test::NameFrom<&KeyCase::text>());

// One dictionary text, one section, one look-up.
struct DictionaryCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only ASCII letters, digits and underscores.
    const char* name;
    const char* json;
    LngPass pass;
    const char* lookup;
    // An empty string is not the same as nullopt: it means that the entry exists and its
    // translation is empty, as when "traducido" is missing.
    std::optional<const char*> expected; // nullopt: not found
    // Counted after duplicates have merged: "Salir" and " SALIR" share the key SALIR and make 1.
    int count;                           // entries of that section
};

class LoadDictionariesTest : public ::testing::TestWithParam<DictionaryCase> {};

// Returns a reference into d, so d must outlive the result. Etiqueta leaves the switch for the
// last return, which gives the function a value on every path; without a default label the
// compiler can still warn about an enumerator that has no case.
const LanguageDictionary& section(const LanguageDictionaries& d, LngPass pass) {
    switch (pass) {
    case LngPass::Texto:
        return d.texto;
    case LngPass::Campo:
        return d.campo;
    case LngPass::Etiqueta:
        break;
    }
    return d.etiqueta;
}

TEST_P(LoadDictionariesTest, FindsTheTranslation) {
    const DictionaryCase& c = GetParam();
    const LanguageDictionaries d = loadDictionaries(QString::fromUtf8(c.json));
    const LanguageDictionary& dictionary = section(d, c.pass);
    // The count tells apart two kinds of miss: "AÑO" against a loaded "Año" expects 1 entry and no
    // match, while a section that could not be read expects 0.
    EXPECT_EQ(dictionary.count(), c.count);
    const TQLanguage* found = dictionary.find(QString::fromUtf8(c.lookup));
    if (c.expected) {
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->TRA_DUCC, QString::fromUtf8(*c.expected));
    } else {
        EXPECT_EQ(found, nullptr);
    }
}

// Elements that are not objects are skipped without ending the load: of 3, "x", null and one
// object, only the object is stored, so the count is 1. An object without "original" is counted as
// well, yet looking up the empty text does not find it. Text that does not parse, or whose top
// level is an array, leaves every count at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadDictionariesTest,
    ::testing::Values(
        DictionaryCase{
            "KeysAndValuesTrimmed",
            R"({"texto":{"traducciones":[{"original":" Archivo ","traducido":"File "}]}})",
            LngPass::Texto, "archivo", "File", 1},
        DictionaryCase{"LaterDuplicateWins",
                       R"({"texto":{"traducciones":[{"original":"Salir","traducido":"Exit"},
                                                    {"original":" SALIR","traducido":"Quit"}]}})",
                       LngPass::Texto, "salir", "Quit", 1},
        DictionaryCase{"AccentedLetterKeepsItsCase",
                       R"({"texto":{"traducciones":[{"original":"Año","traducido":"Year"}]}})",
                       LngPass::Texto, "AÑO", std::nullopt, 1},
        DictionaryCase{"AccentedLetterSameCase",
                       R"({"texto":{"traducciones":[{"original":"Año","traducido":"Year"}]}})",
                       LngPass::Texto, "año", "Year", 1},
        DictionaryCase{
            "FieldNamesFromCampo",
            R"({"campo":{"traducciones":[{"original":"cod_empr","traducido":"Company"}]}})",
            LngPass::Campo, "COD_EMPR", "Company", 1},
        DictionaryCase{
            "LabelsFromEtiqueta",
            R"({"etiqueta":{"traducciones":[{"original":"lblNombre","traducido":"Name"}]}})",
            LngPass::Etiqueta, "LBLNOMBRE", "Name", 1},
        DictionaryCase{"SectionsKeptApart",
                       R"({"campo":{"traducciones":[{"original":"Nombre","traducido":"Name"}]}})",
                       LngPass::Texto, "Nombre", std::nullopt, 0},
        DictionaryCase{"MissingSection", R"({"otro":{}})", LngPass::Texto, "x", std::nullopt, 0},
        DictionaryCase{"MissingTraducciones", R"({"texto":{"otras":[]}})", LngPass::Texto, "x",
                       std::nullopt, 0},
        DictionaryCase{"TraduccionesNotAnArray", R"({"texto":{"traducciones":{"original":"a"}}})",
                       LngPass::Texto, "a", std::nullopt, 0},
        DictionaryCase{"SectionNotAnObject", R"({"texto":[1,2]})", LngPass::Texto, "x",
                       std::nullopt, 0},
        DictionaryCase{
            "ElementsThatAreNotObjectsSkipped",
            R"({"texto":{"traducciones":[3,"x",null,{"original":"a","traducido":"b"}]}})",
            LngPass::Texto, "A", "b", 1},
        DictionaryCase{"MissingTraducidoGivesEmptyTranslation",
                       R"({"texto":{"traducciones":[{"original":"a"}]}})", LngPass::Texto, "a", "",
                       1},
        DictionaryCase{"MissingOriginalNeverFound",
                       R"({"texto":{"traducciones":[{"traducido":"b"}]}})", LngPass::Texto, "",
                       std::nullopt, 1},
        DictionaryCase{"OtherMembersIgnored",
                       R"({"version":2,"texto":{"idioma":"en","traducciones":[
                           {"original":"a","traducido":"b","nota":"x"}]}})",
                       LngPass::Texto, "a", "b", 1},
        DictionaryCase{"MalformedJson", R"({"texto":{"traducciones":[{"original":"a",)",
                       LngPass::Texto, "a", std::nullopt, 0},
        DictionaryCase{"NotAnObject", R"([{"texto":{}}])", LngPass::Texto, "a", std::nullopt, 0},
        DictionaryCase{"EmptyText", "", LngPass::Texto, "a", std::nullopt, 0}),
    [](const ::testing::TestParamInfo<DictionaryCase>& param) { return param.param.name; });

TEST(LanguageDictionary, ReplacedEntryIsANewObject) {
    LanguageDictionary dictionary;
    dictionary.add(QStringLiteral("a"), QStringLiteral("first"));
    // " A " and "a" both normalise to the key A, so this add replaces the first entry and the
    // count stays 1. The translation loses its outer blanks too.
    dictionary.add(QStringLiteral(" A "), QStringLiteral(" second "));
    EXPECT_EQ(dictionary.count(), 1);
    EXPECT_EQ(dictionary.find(QStringLiteral("a"))->TRA_DUCC, QStringLiteral("second"));
}

TEST(TQLanguage, ToJsonReadsBackWithTheTranslation) {
    // The quotes and the line break have to be escaped in the output, or the parse below would
    // fail; the accented letter checks the way through UTF-8.
    const TQLanguage language(QStringLiteral("Línea \"uno\"\n"));
    const QJsonDocument document = QJsonDocument::fromJson(language.ToJson().toUtf8());
    ASSERT_TRUE(document.isObject());
    // Comparing the whole key list also proves that no other member is written.
    EXPECT_EQ(document.object().keys(), QStringList{QStringLiteral("TRA_DUCC")});
    EXPECT_EQ(document.object().value(QStringLiteral("TRA_DUCC")).toString(),
              QStringLiteral("Línea \"uno\"\n"));
}

// TARVIK_DICTIONARY_SEEDS has to be a string literal, since it is joined to "/%1" at compile time.
// A file that cannot be opened records a failure but does not stop the test: the function goes on
// and returns an empty text, as the fatal ASSERT macros cannot be used in a function that returns
// a value.
QString seed(const char* name) {
    QFile file(QStringLiteral(TARVIK_DICTIONARY_SEEDS "/%1").arg(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

TEST(DictionarySeeds, WellFormedSeedLoadsEverySection) {
    const LanguageDictionaries d = loadDictionaries(seed("dictionary.json"));
    // The fatal count check ends the test before the look-up result is dereferenced when the
    // section came out empty.
    ASSERT_EQ(d.texto.count(), 2);
    EXPECT_EQ(d.texto.find(QStringLiteral("ARCHIVO"))->TRA_DUCC, QStringLiteral("File"));
    ASSERT_EQ(d.campo.count(), 1);
    EXPECT_EQ(d.campo.find(QStringLiteral("cod_empr"))->TRA_DUCC, QStringLiteral("Company"));
    ASSERT_EQ(d.etiqueta.count(), 1);
    EXPECT_EQ(d.etiqueta.find(QStringLiteral("LBLNOMBRE"))->TRA_DUCC, QStringLiteral("Name"));
}

// All three sections are checked, so a partial load of any one of them would show.
TEST(DictionarySeeds, TruncatedSeedLoadsNothing) {
    const LanguageDictionaries d = loadDictionaries(seed("malformed.json"));
    EXPECT_TRUE(d.texto.isEmpty());
    EXPECT_TRUE(d.campo.isEmpty());
    EXPECT_TRUE(d.etiqueta.isEmpty());
}

} // namespace
