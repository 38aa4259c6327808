/*
 * Checks how a parameter list is built from a command text, filled in, and turned into the list
 * sent to the server. Parsing replaces the named markers with question marks and creates the
 * parameters in order of first appearance. Values are then set by name or by index, and parsing
 * again carries them over by name.
 */
#include "platform/db/Params.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include "TestPrinters.h"

using namespace tarvik;

namespace {
QStringList namesOf(const TParams& params) {
    QStringList names;
    for (int i = 0; i < params.Count(); ++i) {
        names.append(params[i].Name());
    }
    return names;
}
} // namespace

TEST(Params, ParseFindsTheMarkersOfACommandText) {
    struct Case {
        const char* text;
        QStringList names;
        const char* parsed;
    };
    // A name used twice gives two question marks but one parameter, and names differing only in
    // case are one, kept in the first spelling. Colons in string literals, quoted identifiers and
    // comments are left alone, as are a double colon, := and a colon followed by a space. A
    // doubled quote does not end a literal, and an unclosed literal runs to the end of the text.
    const std::vector<Case> cases{
        {"SELECT * FROM GN_REXAN WHERE COD_EMPR = :P_COD_EMPR",
         {"P_COD_EMPR"},
         "SELECT * FROM GN_REXAN WHERE COD_EMPR = ?"},
        {"WHERE A = :PST_A AND B=:PSM_B", {"PST_A", "PSM_B"}, "WHERE A = ? AND B=?"},
        {"WHERE ACT_HORA BETWEEN :PDT_INIC AND :PDT_FINA OR X = :PDT_INIC",
         {"PDT_INIC", "PDT_FINA"},
         "WHERE ACT_HORA BETWEEN ? AND ? OR X = ?"},
        {"WHERE NOM = ':NO_ES' AND X = :SI", {"SI"}, "WHERE NOM = ':NO_ES' AND X = ?"},
        {"WHERE \"COL:RARA\" = :P", {"P"}, "WHERE \"COL:RARA\" = ?"},
        {"WHERE NOM = 'it''s :NO' AND X = :P", {"P"}, "WHERE NOM = 'it''s :NO' AND X = ?"},
        {"SELECT ACT_HORA::date FROM T WHERE A = :P",
         {"P"},
         "SELECT ACT_HORA::date FROM T WHERE A = ?"},
        {"BEGIN X := 1; END", {}, "BEGIN X := 1; END"},
        {"WHERE A = :p_a AND B = :P_A", {"p_a"}, "WHERE A = ? AND B = ?"},
        {"WHERE A = : P", {}, "WHERE A = : P"},
        {"WHERE A = :P1)", {"P1"}, "WHERE A = ?)"},
        {"WHERE NOM = 'sin cerrar :X", {}, "WHERE NOM = 'sin cerrar :X"},
        {"WHERE A = :P -- :NO\n/* :TAMPOCO */", {"P"}, "WHERE A = ? -- :NO\n/* :TAMPOCO */"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TParams params;
        EXPECT_EQ(params.ParseSQL(QString::fromUtf8(c.text)), QString::fromUtf8(c.parsed));
        EXPECT_EQ(namesOf(params), c.names);
    }
}

TEST(Params, ParsingAgainKeepsTheValuesOfParametersOfTheSameName) {
    TParams params;
    params.ParseSQL(QStringLiteral("WHERE A = :PIN_A AND B = :PST_B"));
    params.ParamByName(QStringLiteral("PIN_A")).setAsInteger(7);
    params.ParamByName(QStringLiteral("PST_B")).setAsString(QStringLiteral("x"));
    // pin_a matches the old PIN_A without regard to case, so it keeps the value 7 and the integer
    // type but takes the new spelling and position. PDT_C starts as null, and PST_B is dropped
    // because the new text does not use it.
    params.ParseSQL(QStringLiteral("WHERE C = :PDT_C AND A = :pin_a"));
    EXPECT_EQ(namesOf(params), (QStringList{QStringLiteral("PDT_C"), QStringLiteral("pin_a")}));
    EXPECT_EQ(params.ParamByName(QStringLiteral("PIN_A")).AsInteger(), 7);
    EXPECT_EQ(params.ParamByName(QStringLiteral("PIN_A")).DataType(), TFieldType::ftInteger);
    EXPECT_TRUE(params.ParamByName(QStringLiteral("PDT_C")).IsNull());
    // FindParam answers a missing name with a null pointer, where ParamByName throws.
    EXPECT_EQ(params.FindParam(QStringLiteral("PST_B")), nullptr);

    TParams untouched;
    untouched.ParseSQL(QStringLiteral(":A"));
    // With false as the second argument the list is not rebuilt, so A stays and B is not added.
    untouched.ParseSQL(QStringLiteral(":B"), false);
    EXPECT_EQ(namesOf(untouched), QStringList{QStringLiteral("A")});
}

TEST(Params, AnUnknownNameIsReported) {
    TParams params;
    params.ParseSQL(QStringLiteral(":UNO"));
    try {
        params.ParamByName(QStringLiteral("DOS"));
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parámetro no encontrado: DOS"));
    }
}

TEST(Params, ValuesTypesAndTheListSentToTheServer) {
    TParams params;
    params.ParseSQL(QStringLiteral(":PSM_EMPR :PDT_DESDE :P_NOM"));
    params[0].setAsSmallInt(5);
    params[1].setAsDateTime(QDateTime(QDate(2024, 1, 31), QTime(8, 30)));
    // The value is stored as text and converted when read: "12" gives 12, while "doce" below
    // throws instead of falling back to zero.
    params[2].setValue(QStringLiteral("12"));
    EXPECT_EQ(params[2].AsInteger(), 12);
    EXPECT_EQ(params[1].AsDate(), QDate(2024, 1, 31));
    EXPECT_EQ(TParam(QStringLiteral("X")).AsInteger(), 0) << "null reads as zero";
    params[2].setValue(QStringLiteral("doce"));
    EXPECT_THROW(params[2].AsInteger(), EConvertError);

    const ParamList list = params.toParamList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], (ParamValue{QStringLiteral("PSM_EMPR"), TFieldType::ftSmallint, 5}));
    EXPECT_EQ(list[1].type, TFieldType::ftDateTime);
    TParams copy;
    // A list rebuilt from the sent form must give back the same names, types and values.
    copy.assign(list);
    EXPECT_EQ(copy.toParamList(), list);
}
