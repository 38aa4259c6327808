/*
 * Checks how amounts of money are written out in Spanish words, from whole sentences down to the
 * digit buffer and the loading of the currency words. The words sit in one shared state reached
 * through montoEscrito(), so the fixtures hold a ScopedMontoWords that puts it back after a test.
 * MontoEnLetras picks up Version/textos.ini again on a later call, which lets a test rewrite the
 * file and call once more. CargarTextosMonto takes the words from a company's row instead and
 * falls back to that file when the query cannot be used.
 */
#include "output/MontoEscrito.h"
#include "OutputFixtures.h"
#include "data/InProcessSession.h"
#include "data/SClientDataSet.h"
#include "platform/core/Exception.h"
#include "support/TempProductFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <limits>

using namespace tarvik;

namespace {

// The amount is a double: 0.125 and 0.375 are held exactly and so are true halves of a cent, while
// 0.999 is only close to its decimal value.
struct AmountCase {
    double valor;
    const char* expected;
};

// GoogleTest finds this function through the namespace of AmountCase, so the two must stay
// together; without it a failure shows the raw bytes of the struct. The fixed format keeps large
// amounts out of exponent notation.
void PrintTo(const AmountCase& c, std::ostream* os) {
    *os << std::fixed << c.valor;
}

// Nothing here writes a textos.ini, so the expected sentences rest on the default words. The words
// are declared after the folder and are therefore restored before the folder goes away.
class MontoEnLetrasTable : public ::testing::TestWithParam<AmountCase> {
protected:
    test::TempProductFolder folder;
    test::ScopedMontoWords words;
};

TEST_P(MontoEnLetrasTable, WritesTheAmountWithTheDefaultWords) {
    EXPECT_EQ(MontoEnLetras(GetParam().valor), QString::fromUtf8(GetParam().expected));
}

// The spacing is part of the expected text: CIENTO is followed by two spaces, and zero alone ends
// without the double space and the asterisks. DE appears only when nothing follows the millions or
// billions, so 1000000 gives UN MILLON DE PESOS but 1000500 gives UN MILLON QUINIENTOS PESOS. A
// BILLON is 10^12, so 250300000000 is read as 250300 millions: DOSCIENTOS CINCUENTA MIL
// TRESCIENTOS MILLONES.
INSTANTIATE_TEST_SUITE_P(
    Amounts, MontoEnLetrasTable,
    ::testing::Values(
        AmountCase{0, "CERO PESOS MCTE"}, AmountCase{1, "UN PESOS  MCTE *****"},
        AmountCase{21, "VEINTIUN PESOS  MCTE *****"},
        AmountCase{35, "TREINTA Y CINCO PESOS  MCTE *****"},
        AmountCase{100, "CIEN PESOS  MCTE *****"}, AmountCase{101, "CIENTO  UN PESOS  MCTE *****"},
        AmountCase{115, "CIENTO  QUINCE PESOS  MCTE *****"},
        AmountCase{1000, "UN MIL PESOS  MCTE *****"},
        AmountCase{1500.50, "UN MIL QUINIENTOS PESOS CON CINCUENTA CENTAVOS  MCTE *****"},
        AmountCase{21000, "VEINTIUN MIL PESOS  MCTE *****"},
        AmountCase{1000000, "UN MILLON DE PESOS  MCTE *****"},
        AmountCase{2500000, "DOS MILLONES QUINIENTOS MIL PESOS  MCTE *****"},
        AmountCase{1000500, "UN MILLON QUINIENTOS PESOS  MCTE *****"},
        AmountCase{1000000000, "UN MIL MILLONES DE PESOS  MCTE *****"},
        AmountCase{250300000000,
                   "DOSCIENTOS CINCUENTA MIL TRESCIENTOS MILLONES DE PESOS  MCTE *****"},
        AmountCase{1000000000000, "UN BILLON DE PESOS  MCTE *****"},
        AmountCase{-35.25, "MENOS TREINTA Y CINCO PESOS CON VEINTICINCO CENTAVOS  MCTE *****"},
        AmountCase{0.50, "PESOS CON CINCUENTA CENTAVOS  MCTE *****"},
        // Cents that round to nothing leave only the currency words.
        AmountCase{0.004, "PESOS  MCTE *****"}, AmountCase{-0.004, "MENOS PESOS  MCTE *****"},
        // The cents may reach one hundred; the whole part is not carried.
        AmountCase{0.999, "PESOS CON CIEN CENTAVOS  MCTE *****"},
        // Exact halves of a cent go to the even neighbour.
        AmountCase{0.125, "PESOS CON DOCE CENTAVOS  MCTE *****"},
        AmountCase{0.375, "PESOS CON TREINTA Y OCHO CENTAVOS  MCTE *****"},
        AmountCase{10, "DIEZ PESOS  MCTE *****"}, AmountCase{16, "DIECISEIS PESOS  MCTE *****"},
        AmountCase{19, "DIECINUEVE PESOS  MCTE *****"}, AmountCase{20, "VEINTE PESOS  MCTE *****"},
        AmountCase{22, "VEINTIDOS PESOS  MCTE *****"}, AmountCase{30, "TREINTA PESOS  MCTE *****"},
        AmountCase{31, "TREINTA Y UN PESOS  MCTE *****"},
        AmountCase{200, "DOSCIENTOS PESOS  MCTE *****"},
        AmountCase{999, "NOVECIENTOS NOVENTA Y NUEVE PESOS  MCTE *****"},
        AmountCase{1001000000, "UN MIL UN MILLONES DE PESOS  MCTE *****"},
        AmountCase{7000000, "SIETE MILLONES DE PESOS  MCTE *****"},
        AmountCase{1000001, "UN MILLON UN PESOS  MCTE *****"},
        AmountCase{10000000, "DIEZ MILLONES DE PESOS  MCTE *****"},
        AmountCase{260589972209,
                   "DOSCIENTOS SESENTA MIL QUINIENTOS OCHENTA Y NUEVE MILLONES NOVECIENTOS "
                   "SETENTA Y DOS MIL DOSCIENTOS NUEVE PESOS  MCTE *****"},
        AmountCase{1234567890123,
                   "UN BILLON DOSCIENTOS TREINTA Y CUATRO MIL QUINIENTOS SESENTA Y SIETE "
                   "MILLONES OCHOCIENTOS NOVENTA MIL CIENTO  VEINTITRES PESOS  MCTE *****"},
        AmountCase{2000000000000, "DOS BILLONES DE PESOS  MCTE *****"},
        AmountCase{999999999999999,
                   "NOVECIENTOS NOVENTA Y NUEVE BILLONES NOVECIENTOS NOVENTA Y NUEVE MIL "
                   "NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL "
                   "NOVECIENTOS NOVENTA Y NUEVE PESOS  MCTE *****"}),
    [](const ::testing::TestParamInfo<AmountCase>& row) {
        // "1500.5" reads 1500_5, "-35.25" Menos35_25.
        QString amount = QString::number(row.param.valor, 'f', 3);
        // Three fixed decimals guarantee a point, which stops this loop before it reaches zeros of
        // the whole part: 10 goes from "10.000" to "10." and then to "10".
        while (amount.endsWith(u'0')) {
            amount.chop(1);
        }
        if (amount.endsWith(u'.')) {
            amount.chop(1);
        }
        // GoogleTest allows only letters, digits and underscores in the name of a case.
        amount.replace(u'.', u'_').replace(u'-', QStringLiteral("Menos"));
        // Names must also be unique within the suite; the row index ensures that even if two
        // amounts end up with the same text.
        return std::to_string(row.index) + "_" + amount.toStdString();
    });

class MontoEscritoTest : public ::testing::Test {
protected:
    // Replaces the whole file, so keys from an earlier call do not linger in it. The new content
    // takes effect at the next MontoEnLetras.
    void writeTextos(const QByteArray& content) {
        folder.writeFile(QStringLiteral("Version/textos.ini"), content);
    }

    test::TempProductFolder folder;
    test::ScopedMontoWords words;
};

TEST_F(MontoEscritoTest, WholePartsOfFifteenDigitsAndMoreCannotBeWorded) {
    try {
        // 1e15 is the first whole number above 999999999999999, the largest one in the table that
        // still gets words.
        MontoEnLetras(1e15);
        // FAIL records the failure and returns without throwing a conversion error, so the handler
        // below sees only what MontoEnLetras raised.
        FAIL() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), u"'1E+15' no es un número entero que pueda escribirse en letras");
    }
    EXPECT_THROW(MontoEnLetras(-1e16), EConvertError);
}

TEST_F(MontoEscritoTest, CentsStayExactUpToTheFifteenDigitLimit) {
    // In double precision this amount reads back as ...999.875 and would print 88 cents.
    const QString words = MontoEnLetras(999999999999999.99L);
    EXPECT_TRUE(words.startsWith(u"NOVECIENTOS NOVENTA Y NUEVE BILLONES ")) << words.toStdString();
    EXPECT_TRUE(words.endsWith(u"PESOS CON NOVENTA Y NUEVE CENTAVOS  MCTE *****"))
        << words.toStdString();
    // Near 1e14 a double moves in steps of 1/64, so .01 would turn into .015625 and be worded as
    // two cents. The L suffix matters as much as the parameter type, since without it the literal
    // is already rounded. One cent still takes the plural CENTAVOS.
    EXPECT_TRUE(MontoEnLetras(100000000000000.01L).endsWith(u"PESOS CON UN CENTAVOS  MCTE *****"))
        << MontoEnLetras(100000000000000.01L).toStdString();
}

TEST_F(MontoEscritoTest, NotANumberAndInfinitiesAreConversionErrors) {
    // Comparisons with NaN are false, so a plain range check can miss it; that is why it is tried
    // alongside the infinities.
    for (const long double value : {std::numeric_limits<long double>::quiet_NaN(),
                                    std::numeric_limits<long double>::infinity(),
                                    -std::numeric_limits<long double>::infinity()}) {
        EXPECT_THROW(MontoEnLetras(value), EConvertError) << double(value);
    }
}

TEST_F(MontoEscritoTest, DigitsAndSpecialNumbers) {
    quint16 count = 0;
    // The digits go to the shared buffer gArDigitos and their number to count. This call has to
    // come first, because NumeroEnLetras receives only the count.
    CargarDigitos(1234567, count);
    EXPECT_EQ(count, 7);
    // The length is passed explicitly, so the check does not depend on what the buffer holds after
    // the seventh digit.
    EXPECT_EQ(QString(montoEscrito().gArDigitos.data(), count), u"1234567");
    // The wording ends in a space and carries no currency word.
    EXPECT_EQ(NumeroEnLetras(qint16(count)),
              u"UN MILLON DOSCIENTOS TREINTA Y CUATRO MIL QUINIENTOS SESENTA Y SIETE ");
    // Only whole numbers can be split into digits; a fraction is an error and is not rounded away.
    EXPECT_THROW(CargarDigitos(1.5, count), EConvertError);

    EXPECT_EQ(NumeroEspecial(QStringLiteral("11")), u"ONCE");
    EXPECT_EQ(NumeroEspecial(QStringLiteral("15")), u"QUINCE");
    EXPECT_EQ(NumeroEspecial(QStringLiteral("19")), u"DIECINUEVE");
    // Outside the special numbers the answer is empty, and the caller has to word the number
    // another way: the table expects VEINTE for 20.
    EXPECT_EQ(NumeroEspecial(QStringLiteral("20")), QString());
}

TEST_F(MontoEscritoTest, CentsFormats) {
    struct Case {
        const char* formato;
        double valor;
        const char* expected;
    };
    // The first U stands for the cents as a number without padding, so 1500.05 with U/100 gives
    // 5/100. A format without a U leaves the bare number, and $U writes the cents in words.
    const Case cases[] = {
        {"U/100", 1500.05, "UN MIL QUINIENTOS PESOS CON 5/100 CENTAVOS  MCTE *****"},
        {"U/100", 0.5, "PESOS CON 50/100 CENTAVOS  MCTE *****"},
        {"CTVOS", 1500.05, "UN MIL QUINIENTOS PESOS CON 5 CENTAVOS  MCTE *****"},
        {"$U", 1500.05, "UN MIL QUINIENTOS PESOS CON CINCO CENTAVOS  MCTE *****"},
        // Only the first U is replaced.
        {"UU", 2.07, "DOS PESOS CON 7U CENTAVOS  MCTE *****"},
    };
    for (const Case& c : cases) {
        // The file holds just this one key, so the other words come from their defaults in each
        // round.
        writeTextos(QByteArray("[MONTO]\nformato_centavo=") + c.formato + "\n");
        EXPECT_EQ(MontoEnLetras(c.valor), QString::fromUtf8(c.expected)) << c.formato;
    }
}

TEST_F(MontoEscritoTest, WordsComeFromTextosIni) {
    // Section and key names match in either case, blanks around the equals sign are dropped, and a
    // key of the same name in another section has no effect.
    writeTextos("[GRILLA]\nunidades=NO\n[monto]\nunidad = DOLAR\nUNIDADES=DOLARES\n"
                "centavos=CENTS\nterminal=USD\n");
    EXPECT_EQ(MontoEnLetras(1500.05), u"UN MIL QUINIENTOS DOLARES CON CINCO CENTS  USD *****");
    EXPECT_EQ(MontoEnLetras(0), u"CERO DOLARES USD");
    // The singular is loaded as well, although the table shows that an amount of 1 is still
    // written with the plural.
    EXPECT_EQ(montoEscrito().gStUnidad, u"DOLAR");

    // A key left out takes its default.
    writeTextos("[MONTO]\nunidades=EUROS\n");
    EXPECT_EQ(MontoEnLetras(3), u"TRES EUROS  MCTE *****");
}

TEST_F(MontoEscritoTest, SectionNumberPicksTheSection) {
    writeTextos("[MONTO]\nunidades=PESOS\n[MONTO2]\nunidades=SOLES\nterminal=PEN\n");
    // Section 2 reads [MONTO2], while 1 reads plain [MONTO] without a number. The choice is part
    // of the shared state and stays set until changed or restored.
    montoEscrito().gSmSeccionMonto = 2;
    EXPECT_EQ(MontoEnLetras(2), u"DOS SOLES  PEN *****");
    montoEscrito().gSmSeccionMonto = 1;
    EXPECT_EQ(MontoEnLetras(2), u"DOS PESOS  MCTE *****");
}

TEST_F(MontoEscritoTest, MissingFileKeepsTheWordsLoadedLast) {
    writeTextos("[MONTO]\nunidades=DOLARES\nterminal=USD\n");
    // This call is needed to bring the words into the shared state before the file disappears.
    EXPECT_EQ(MontoEnLetras(5), u"CINCO DOLARES  USD *****");
    // Were the file still there, the last check would pass by simply reading it again. A missing
    // file differs from a missing key: the key falls back to its default, the file leaves the
    // state alone.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Version/textos.ini"))));
    EXPECT_EQ(MontoEnLetras(5), u"CINCO DOLARES  USD *****");
}

TEST_F(MontoEscritoTest, LeerCampoMontoAndSqlProperty) {
    TClientDataSet cds;
    cds.FieldDefs().Add(QStringLiteral("UNI_DADE"), TFieldType::ftString, 30);
    cds.CreateDataSet();
    cds.Append();
    cds.Post();
    // The row was posted without a value, so the field is null and the default is returned. The
    // field name is matched regardless of case.
    EXPECT_EQ(LeerCampoMonto(&cds, QStringLiteral("uni_dade"), QStringLiteral("PESO")), u"PESO");
    cds.Edit();
    cds.FieldByName(QStringLiteral("UNI_DADE"))->setAsString(QStringLiteral("SOL"));
    cds.Post();
    EXPECT_EQ(LeerCampoMonto(&cds, QStringLiteral("UNI_DADE"), QStringLiteral("PESO")), u"SOL");
    try {
        // A column the dataset lacks raises an error; the default covers only an empty value.
        LeerCampoMonto(&cds, QStringLiteral("TER_MINA"), QStringLiteral("MCTE"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u"Campo No Asignado");
    }
    // An assignment that cannot be made is reported as false, for this dataset as well as for a
    // null one, and does not throw.
    EXPECT_FALSE(AsignarSQLPropiedad(&cds, QStringLiteral("SQL"), QStringLiteral("SELECT 1")));
    EXPECT_FALSE(AsignarSQLPropiedad(nullptr, QStringLiteral("SQL"), QStringLiteral("SELECT 1")));
}

// The query is declared after the server and so is destroyed before the connection it points to.
class CargarTextosMontoTest : public ::testing::Test {
protected:
    CargarTextosMontoTest() {
        query.setObjectName(QStringLiteral("QryGnEmpre"));
        query.setRemoteServer(&server.connection);
        query.setProviderName(QStringLiteral("DtsPTemporal"));
    }

    test::InProcessSession server{0};
    test::ScopedMontoWords words;
    SClientDataSet query;
};

TEST_F(CargarTextosMontoTest, WordsOfTheCompanyFromItsRow) {
    // The row has to be changed before the load, which reads it once and copies the words into the
    // shared state.
    test::execSql(server.settings.path,
                  {QStringLiteral("UPDATE GN_EMPRE SET UNI_DADE = 'DOLAR', UNI_DADS = 'DOLARES', "
                                  "CEN_TAVO = NULL, TER_MINA = 'USD', FOR_CTVO = 'U/100' "
                                  "WHERE COD_EMPR = 2")});
    CargarTextosMonto(2, &query);
    EXPECT_EQ(query.CommandText().trimmed(),
              u"SELECT UNI_DADE, UNI_DADS, CEN_TAVO, TER_MINA, FOR_CTVO  "
              u"FROM GN_EMPRE WHERE COD_EMPR = 2");
    const MontoEscritoState& state = montoEscrito();
    EXPECT_EQ(state.gStUnidad, u"DOLAR");
    EXPECT_EQ(state.gStUnidades, u"DOLARES");
    EXPECT_EQ(state.gStCentavos, u"CENTAVOS"); // null: the default
    EXPECT_EQ(state.gStTerminal, u"USD");
    EXPECT_EQ(state.gStFormatoCentavo, u"U/100");
    // The table of number words counts from zero, so entry 4 holds the word for five hundred.
    EXPECT_EQ(state.gArUnidades[4].lStcentena, u"QUINIENTOS");
}

TEST_F(CargarTextosMontoTest, FailuresFallBackToTextosIni) {
    // The file goes into the folder of the session, as this fixture has none of its own.
    server.folder.writeFile(QStringLiteral("Version/textos.ini"),
                            "[MONTO]\nunidades=LIBRAS\nterminal=GBP\n");
    // No dataset.
    CargarTextosMonto(1, nullptr);
    EXPECT_EQ(montoEscrito().gStUnidades, u"LIBRAS");

    // A server error: the table does not exist under that name in the statement.
    montoEscrito().gStUnidades = QStringLiteral("X");
    // With the column renamed, the SELECT names one that no longer exists and the server rejects
    // it.
    test::execSql(server.settings.path,
                  {QStringLiteral("ALTER TABLE GN_EMPRE RENAME COLUMN TER_MINA TO TER_MINO")});
    CargarTextosMonto(1, &query);
    // The X stored beforehand proves that this second load wrote the words; without it the LIBRAS
    // left by the first load would satisfy the check.
    EXPECT_EQ(montoEscrito().gStUnidades, u"LIBRAS");
    EXPECT_EQ(montoEscrito().gStTerminal, u"GBP");
}

} // namespace
