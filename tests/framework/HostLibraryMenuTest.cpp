/*
 * Clicks entries of the form's tools menu and reads back what the library behind the entry
 * recorded of its last call. The order is the same in both tests: start the form, insert a saved
 * graph, fire DBQbe1, then look up and click menu entries. The parameterised test checks how the
 * recorded call begins, the other one which values were handed over.
 */
#include "MasterFormFixture.h"

#include "platform/ui/Menus.h"
#include "platform/ui/SpeedButton.h"

namespace tarvik::test {
namespace {

// What a host library was last asked, as it records it.
QString lastCall(const char* file) {
    // Opened here apart from the form; fromUtf16 copies the text, so the result does not depend on
    // the library staying open after the return.
    HostLibrary library{QString::fromLatin1(file)};
    return QString::fromUtf16(
        library.entry<std::remove_pointer_t<TTarvikLastCall>>("TarvikLastCall")());
}

struct LibraryCase {
    const char* name;
    // The entry clicked: a position under the tools menu and one under it (-1: itself).
    int position;
    // Counts from 0 inside the submenu, so 4 is the fifth entry.
    int item;
    const char* file;
    // Compared as a prefix, which leaves the value after "window=" open.
    const char* expected;
};

class ToolsMenuLibraries : public MasterFormTest,
                           public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(ToolsMenuLibraries, EntriesCallTheirLibrary) {
    const LibraryCase& c = GetParam();
    start();
    ASSERT_TRUE(form->sessionStarted());
    // With this one row the graph submenu has five entries, and the saved graph is at position 4.
    sql(QStringLiteral("INSERT INTO GN_DGRAF (ACT_USUA, ACT_ESTA, FOR_DGRA, RMT_DGRA, NOM_DGRA) "
                       "VALUES ('T', 'A', 'QGnRexan', 12, 'Torta')"));
    form->DBQbe1->OnClick(form->DBQbe1);
    TMenuItem* entry = form->Correo1->Items(c.position);
    if (c.item >= 0) {
        entry = entry->Items(c.item);
    }
    entry->Click();
    EXPECT_TRUE(shown.empty()) << shown[0].message.toStdString();
    const QString call = lastCall(c.file);
    EXPECT_TRUE(call.startsWith(QString::fromUtf8(c.expected))) << call.toStdString();
    EXPECT_FALSE(call.contains(InProcessSession::kPassword));
    // The graph submenu is built again after the library was called.
    EXPECT_EQ(form->Correo1->Items(3)->Count(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ToolsMenuLibraries,
    ::testing::Values(
        LibraryCase{"Mail", 0, -1, TARVIK_QVECORREO_FILE, "FGenerarCorreo window="},
        LibraryCase{"NewGraph", 3, 0, TARVIK_QVERGRAFICA_FILE, "FGenerarGrafica window="},
        LibraryCase{"DeleteGraph", 3, 1, TARVIK_QVERGRAFICA_FILE,
                    "FEliminarGraficaDinamica window="},
        LibraryCase{"EditGraph", 3, 2, TARVIK_QVERGRAFICA_FILE, "FEditarGraficaDinamica window="},
        LibraryCase{"SavedGraph", 3, 4, TARVIK_QVERGRAFICA_FILE, "FAbrirGraficaDinamica window="}),
    [](const ::testing::TestParamInfo<LibraryCase>& row) { return std::string(row.param.name); });

TEST_F(MasterFormTest, SavedGraphOpensByTheNumberOfItsCaption) {
    start();
    sql(QStringLiteral("INSERT INTO GN_DGRAF (ACT_USUA, ACT_ESTA, FOR_DGRA, RMT_DGRA, NOM_DGRA) "
                       "VALUES ('T', 'A', 'QGnRexan', 12, 'Ventas')"));
    form->DBQbe1->OnClick(form->DBQbe1);
    TMenuItem* saved = form->Correo1->Items(3)->Items(4);
    // The caption joins RMT_DGRA and NOM_DGRA, and the same 12 must come back as graph=12 in the
    // call.
    EXPECT_EQ(saved->Caption(), u"&12 Ventas");
    saved->Click();
    const QString call = lastCall(TARVIK_QVERGRAFICA_FILE);
    EXPECT_TRUE(call.contains(u"graph=12; program=QGnRexan; dataset=set")) << call.toStdString();
    form->GenerarReportes1->Click();
    EXPECT_TRUE(lastCall(TARVIK_QVEMANREPO_FILE).startsWith(u"MostrarPantalla"));
    form->Correo1->Items(0)->Click();
    const QString mail = lastCall(TARVIK_QVECORREO_FILE);
    // The record says that a password was given without showing it.
    EXPECT_TRUE(mail.contains(u"program=QGnRexan; user=TARVIK; password=given; "
                              u"query=SELECT * FROM GN_WEBSE"))
        << mail.toStdString();
}

} // namespace
} // namespace tarvik::test
