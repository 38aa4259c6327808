/*
 * Tests how the session state reads permission strings without any form or server.
 * AsignarTipoUsuario splits an entry string into company and type letter and remembers the
 * letter's position; ValidarPermisos relies on that position to turn a login string into nine
 * flags, and GuardarPermisos stores them. The calls must come in that order.
 */
#include "framework/SessionState.h"
#include "platform/core/Exception.h"
#include "support/ParamName.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {
// The expected position counts from 1, so in "12CSSSSSSSSS" the letter C is at 3.
struct TypeCase {
    const char* entry;
    const char* empresa;
    const char* tipo;
    int posicion;
};

class AsignarTipoUsuarioTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(AsignarTipoUsuarioTest, LocatesTypeLetterInSearchOrder) {
    const TypeCase& c = GetParam();
    SessionState s;
    s.AsignarTipoUsuario(QString::fromUtf8(c.entry));
    EXPECT_EQ(s.gStEmpresa, QString::fromUtf8(c.empresa));
    EXPECT_EQ(s.gStEmpresaInicial, QString::fromUtf8(c.empresa));
    EXPECT_EQ(s.gStTipoUsuario, QString::fromUtf8(c.tipo));
    EXPECT_EQ(s.gSmPosTipo, c.posicion);
}

// The letters are searched in a fixed order, not from left to right. In "5DC" the C at position 3
// wins over the D at 2, so the company becomes "5D". A string that starts with its letter gives an
// empty company.
INSTANTIATE_TEST_SUITE_P(EntryStrings, AsignarTipoUsuarioTest,
                         ::testing::Values(TypeCase{"12CSSSSSSSSS", "12", "C", 3},
                                           TypeCase{"5DC", "5D", "C", 3},
                                           TypeCase{"7DSSSSS", "7", "D", 2},
                                           TypeCase{"300ASN", "300", "A", 4},
                                           TypeCase{"CSSSSSSSSS", "", "C", 1}),
                         test::NameFrom<&TypeCase::entry>());

TEST(AsignarTipoUsuario, NoTypeLetterIsRefused) {
    SessionState s;
    try {
        s.AsignarTipoUsuario(QStringLiteral("12XSSSS"));
        // Without this line the test would pass when no exception is thrown.
        FAIL() << "expected an exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u"Tipo de Usuario Invalido");
    }
}

struct FlagCase {
    const char* name;
    const char* entry;
    const char* login;
    PermissionFlags expected;
    bool auditor;
};

const QString S = QStringLiteral("S");
const QString N = QStringLiteral("N");
const QString E;

class ValidarPermisosTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ValidarPermisosTest, DerivesTheNineFlags) {
    const FlagCase& c = GetParam();
    SessionState s;
    s.AsignarTipoUsuario(QString::fromUtf8(c.entry));
    // The flag starts at the opposite of the expected value, so ValidarPermisos has to set it
    // itself in both directions.
    s.gBoAuditor = !c.auditor;
    EXPECT_EQ(s.ValidarPermisos(QString::fromUtf8(c.login)), c.expected);
    EXPECT_EQ(s.gBoAuditor, c.auditor);
}

// A clerk needs all nine flags; eight grant nothing. A director gets the first five rights even
// when the string says N, and takes the last four from it: "1DNNNNNSNSN" ends in S, N, S, N. With
// five flags those four stay empty. An auditor may query and print, whatever the string grants.
INSTANTIATE_TEST_SUITE_P(
    LoginStrings, ValidarPermisosTest,
    ::testing::Values(
        FlagCase{
            "ClerkTakesFlagsAsGiven", "12C", "12CSNSNSNSNS", {S, N, S, N, S, N, S, N, S}, false},
        FlagCase{"ClerkWithEightFlagsGrantsNothing", "12C", "12CSSSSSSSS",
                 PermissionFlags::noneGranted(), false},
        FlagCase{"DirectorGetsBasicRightsAndGroupFlags",
                 "1D",
                 "1DNNNNNSNSN",
                 {S, S, S, S, S, S, N, S, N},
                 false},
        FlagCase{"DirectorWithFiveFlagsHasNoGroupRights",
                 "1D",
                 "1DNNNNN",
                 {S, S, S, S, S, E, E, E, E},
                 false},
        FlagCase{
            "AuditorOnlyQueriesAndPrints", "9A", "9ASSSSSSSSS", {N, N, N, S, S, N, N, N, N}, true},
        FlagCase{"TypeMissingAtPositionGrantsNothing", "12C", "12", PermissionFlags::noneGranted(),
                 false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ValidarPermisos, InvalidStringRevokesEarlierRights) {
    SessionState s;
    s.AsignarTipoUsuario(QStringLiteral("12C"));
    s.GuardarPermisos(s.ValidarPermisos(QStringLiteral("12CSSSSSSSSS")));
    EXPECT_EQ(s.gStPermModificar, S);
    // Two flags are too few for a clerk, so the result is N throughout, and storing it must
    // overwrite the rights granted just before.
    s.GuardarPermisos(s.ValidarPermisos(QStringLiteral("12CSS")));
    for (const QString* flag : {&s.gStPermModificar, &s.gStPermInsertar, &s.gStPermBorrar,
                                &s.gStPermQbe, &s.gStPermImprimir}) {
        EXPECT_EQ(*flag, N);
    }
}

TEST(SessionState, ClearResetsEveryValue) {
    // This is the shared session object, not a local one, so values left in it would be seen by
    // later tests in the same process.
    SessionState& s = session();
    s.gStUsuario = QStringLiteral("ADMIN");
    s.gSmPosTipo = 3;
    s.gBoAuditor = true;
    s.clear();
    EXPECT_TRUE(s.gStUsuario.isEmpty());
    EXPECT_EQ(s.gSmPosTipo, 0);
    EXPECT_FALSE(s.gBoAuditor);
}
} // namespace
