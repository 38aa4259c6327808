/*
 * Runs a master form through its whole session start and checks each way it can end: a working
 * form, a reported error, a refused launch or a user without access. Tests first prepare the
 * session values, database rows or server behaviour, because start() reads them while creating and
 * showing the form. Results are then read from the global session state, the controls, the calls
 * the server recorded, and two message channels: shown for the error library and dialogs for plain
 * message boxes. Most failure tests end with nothingGranted, which defines a form without rights.
 */
#include "MasterFormFixture.h"
#include "support/ParamName.h"

#include "controls/CodeLists.h"
#include "controls/QNavegador.h"
#include "controls/TQsFecha.h"
#include "controls/TarvikDBgrid.h"
#include "data/SDataSource.h"
#include "devservices/DevServices.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/BitmapResources.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"

#include <QDir>

namespace tarvik::test {
namespace {

// Each right must be exactly N, so a flag left blank by an aborted start does not pass. The data
// set must also be closed and read-only, and the query panel disabled.
bool nothingGranted(const TestMasterForm& f) {
    const SessionState& s = session();
    return s.gStPermModificar == u"N" && s.gStPermInsertar == u"N" && s.gStPermBorrar == u"N" &&
           s.gStPermQbe == u"N" && s.gStPermImprimir == u"N" && f.CdsMain->ReadOnly() &&
           !f.CdsMain->Active() && !f.DBQbe1->isEnabled();
}

using SessionStartTest = MasterFormTest;

TEST_F(SessionStartTest, LogsInSelectsTheCompanyAndEmptiesTheGrid) {
    TestMasterForm& f = start();
    const SessionState& s = session();
    // The streamed part is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(shown.empty()) << shown.front().message.toStdString();
    EXPECT_EQ(Application::instance().Title(), QStringLiteral("Prueba Maestro"));
    EXPECT_EQ(s.gStUsuario, QStringLiteral("TARVIK"));
    EXPECT_EQ(s.gStTipoUsuario, QStringLiteral("C"));
    EXPECT_EQ(s.gStPermModificar, QStringLiteral("S"));
    EXPECT_EQ(f.cmbEmpresa->codigoLines(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(f.cmbEmpresa->ItemIndex(), 0);
    EXPECT_EQ(Application::instance().Tag(), 1);
    EXPECT_EQ(f.pnlEmpresa->Caption(), QStringLiteral("Velmira Servicios Empresariales S.A.S."));
    EXPECT_EQ(f.pnlPrograma->Caption(), QStringLiteral("QGnRexan"));
    EXPECT_TRUE(f.pnlUsuario->Caption().startsWith(QStringLiteral("TARVIK:")));
    EXPECT_TRUE(f.CdsMain->Active());
    // The data set is open but has no rows, because the base statement ends in 1=0. The form thus
    // knows its columns before the user queries anything.
    EXPECT_EQ(f.CdsMain->RecordCount(), 0);
    EXPECT_EQ(s.gStSqlBase.toStdString(), "SELECT * FROM GN_WEBSE WHERE COD_EMPR = 1 AND 1=0\r\n");
    EXPECT_EQ(shape.lastArguments(QStringLiteral("AsignaEmpresa")),
              (QVariantList{QVariantList{1}}));
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_FALSE(FormatSettings().UpdateFormatSettings);
    EXPECT_EQ(f.DBQbe1->FormatoFecha(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_TRUE(f.DBQbe1->isInitialised());
    EXPECT_EQ(f.QDtstLgFrm->DataSet(), f.CdsMain);
    EXPECT_EQ(f.QDtstLgFrm->Usuario(), QStringLiteral("TARVIK"));
    EXPECT_EQ(f.NotasTarvik->Forma(), QStringLiteral("FrmPruebaMaestro"));
    EXPECT_EQ(f.NotasTarvik->Hint(), QStringLiteral("Notas Prueba Maestro"));
    EXPECT_FALSE(f.NotasTarvik->showsNotes());
    EXPECT_FALSE(f.gBoTraza);
    // The protocol is not DCOM: the local server component is told which one it is.
    EXPECT_EQ(shape.lastArguments(QStringLiteral("Set_Appserver")),
              (QVariantList{QStringLiteral("LOCAL"), QString()}));
    // The login data travels as one array inside the argument list, hence value(0). The size is
    // asserted first because the lines after it index into the array.
    const QVariantList login =
        shape.lastArguments(QStringLiteral("ProgramLogin")).value(0).toList();
    ASSERT_EQ(login.size(), 8);
    EXPECT_EQ(login[1], QVariant(QStringLiteral("TARVIK")));
    EXPECT_EQ(login[4], QVariant(1));
    EXPECT_EQ(login[5], QVariant(QStringLiteral("QGnRexan")));
    EXPECT_EQ(dialogs->unexpectedCount(), 0);
}

TEST_F(SessionStartTest, DateButtonsGetTheirGlyphAndSize) {
    form = std::make_unique<TestMasterForm>();
    auto* date = new TQsFecha(form.get());
    // The button starts with no picture and the wrong size, so both final values must come from
    // the form's start-up.
    date->setGlyph(QPixmap());
    date->setFixedSize(40, 40);
    form->DoCreate();
    form->DoShow();
    EXPECT_EQ(date->size(), QSize(28, 28));
    EXPECT_FALSE(date->Glyph().isNull());
    EXPECT_EQ(date->Glyph().toImage(), LoadBitmapResource(QStringLiteral("Fecha")).toImage());
}

TEST_F(SessionStartTest, RunsOncePerFormHoweverOftenItIsShown) {
    int edits = 0;
    form = std::make_unique<TestMasterForm>();
    // The handler is set before DoCreate, so start-up has to preserve it. If a repeated start
    // hooked it twice, one Edit would count two.
    form->CdsMain->BeforeEdit = [&](TDataSet*) { ++edits; };
    form->DoCreate();
    form->DoShow();
    // Neither a direct FormCreate call nor hiding and showing again may repeat the login or the
    // company assignment.
    form->FormCreate();
    form->show();
    form->hide();
    form->show();
    EXPECT_EQ(shape.count(QStringLiteral("ProgramLogin")), 1);
    EXPECT_EQ(shape.count(QStringLiteral("AsignaEmpresa")), 1);
    // The grid is empty after start-up, so a query must bring in rows before Edit has a record to
    // work on.
    form->DBQbe1->Qquery(QString());
    ASSERT_FALSE(form->CdsMain->IsEmpty());
    form->CdsMain->Edit();
    EXPECT_EQ(edits, 1);
    form->CdsMain->Cancel();
}

TEST_F(SessionStartTest, LowerCaseDcomIsNotDcom) {
    // The protocol name is compared with regard to case: "dcom" takes the local path, which calls
    // Set_Appserver and leaves the computer name empty.
    session().gStParamProtocolo = QStringLiteral("dcom");
    TestMasterForm& f = start();
    EXPECT_EQ(shape.count(QStringLiteral("Set_Appserver")), 1);
    EXPECT_EQ(f.DCOMCnction->ServerGUIDNet(), kClassId);
    EXPECT_TRUE(f.DCOMCnction->ComputerName().isEmpty());
}

TEST_F(SessionStartTest, RefusedLoginReachesTheErrorLibraryAndGrantsNothing) {
    session().gStParamPassWord = QStringLiteral("equivocada");
    TestMasterForm& f = start();
    // The assertion stops the test here if nothing was shown, since the next lines read shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, QStringLiteral("X"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Prueba Maestro"));
    EXPECT_EQ(shown[0].message,
              QStringLiteral("Error al iniciar sesión: Usuario o contraseña incorrectos"));
    EXPECT_TRUE(nothingGranted(f));
    // The server holds no session for the form: nothing can be fetched through it.
    EXPECT_THROW(f.CdsMain->Open(), EDatabaseError);
}

TEST_F(SessionStartTest, EmptyCompanyIsAConversionError) {
    // The text begins with the type letter, so nothing stands before it as a company number.
    // Converting that fails before the server is called, which is why no login is counted.
    session().gStParamPermisos = QStringLiteral("CSSSSSSSSS");
    TestMasterForm& f = start();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, QStringLiteral("C"));
    EXPECT_EQ(shape.count(QStringLiteral("ProgramLogin")), 0);
    EXPECT_TRUE(nothingGranted(f));
}

TEST_F(SessionStartTest, InvalidUserTypeIsShownBeforeTheHandlersAreInstalled) {
    // X is not a type letter, so the start fails very early. The message therefore arrives in
    // dialogs while shown stays empty.
    session().gStParamPermisos = QStringLiteral("1XSSSS");
    TestMasterForm& f = start();
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("Tipo de Usuario Invalido"));
    EXPECT_TRUE(nothingGranted(f));
}

// An empty hostValue or registryValue means that this channel carries no hand-off value.
struct HandOffCase {
    const char* name;
    bool requiresLaunch;
    const char* hostValue;
    const char* registryValue;
    bool refused;
};

// Gives access to the two places a launcher can leave its value, the host library and the
// registry, so tests can fill them before start() and look at them afterwards.
class HandOffTest : public MasterFormTest, public ::testing::WithParamInterface<HandOffCase> {
protected:
    static void setHostValue(const QString& value) {
        HostLibrary params(QStringLiteral(TARVIK_QVEPARAMS_FILE));
        // The pointer from utf16() belongs to value and stays valid for the duration of this call.
        params.entry<void(const char16_t*)>("SetParams")(
            reinterpret_cast<const char16_t*>(value.utf16()));
    }
    static QString hostValue() {
        HostLibrary params(QStringLiteral(TARVIK_QVEPARAMS_FILE));
        return QString::fromUtf16(params.entry<const char16_t*()>("GetParams")());
    }
    static void setRegistryValue(const QString& value) {
        TRegistry registry;
        // ASSERT_TRUE leaves just this helper, not the calling test, and works here because the
        // function returns void.
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\CoSymUndoAsq"), true));
        registry.WriteString(QStringLiteral("CusVerK"), value);
    }
    static QString registryValue() {
        TRegistry registry(KEY_READ);
        // A missing key reads as an empty string, so the caller cannot tell it from a value that
        // was cleared.
        return registry.OpenKeyReadOnly(QStringLiteral("\\CoSymUndoAsq"))
                   ? registry.ReadString(QStringLiteral("CusVerK"))
                   : QString();
    }
};

TEST_P(HandOffTest, LaunchIsAdmittedOnlyWithAHandOffValue) {
    const HandOffCase& c = GetParam();
    if (c.requiresLaunch) {
        // The update has no WHERE clause, so every program row demands a launch.
        sql(QStringLiteral("UPDATE GN_PROGR SET REQ_LANZ = 'S'"));
    }
    setHostValue(QString::fromUtf8(c.hostValue));
    // The key is created just for rows that need it; the others start without writing to the
    // registry.
    if (*c.registryValue) {
        setRegistryValue(QString::fromUtf8(c.registryValue));
    }
    TestMasterForm& f = start();
    // Both places must be empty after start(), whatever the outcome, because a hand-off value
    // serves one launch.
    EXPECT_TRUE(hostValue().isEmpty());
    EXPECT_TRUE(registryValue().isEmpty());
    if (c.refused) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message,
                  QStringLiteral("No ha ejecutado el programa a través del Menú TARVIK YXM o el "
                                 "tiempo de sesión ha sido superado."));
        EXPECT_TRUE(nothingGranted(f));
        // A refused launch ends before the company list is filled, while an admitted one lists all
        // three companies.
        EXPECT_EQ(f.cmbEmpresa->Codigos().Count(), 0);
    } else {
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(session().gStPermBorrar, QStringLiteral("S"));
        EXPECT_EQ(f.cmbEmpresa->Codigos().Count(), 3);
    }
}

// Either channel alone is enough. The row with "a" and "b" is admitted too, so the two values need
// not agree.
INSTANTIATE_TEST_SUITE_P(
    Matrix, HandOffTest,
    ::testing::Values(HandOffCase{"FreeProgramWithoutValues", false, "", "", false},
                      HandOffCase{"LaunchWithHostValue", true, "lanzado", "", false},
                      HandOffCase{"LaunchWithRegistryValue", true, "", "lanzado", false},
                      HandOffCase{"LaunchWithBothValues", true, "a", "b", false},
                      HandOffCase{"LaunchWithoutValues", true, "", "", true}),
    [](const auto& param) { return std::string(param.param.name); });

// Uses the fixture for its helpers alone. As a TEST_F it has no parameter, so GetParam() must not
// be called here.
TEST_F(HandOffTest, SecondLaunchIsRefusedBecauseTheFirstConsumedTheValue) {
    sql(QStringLiteral("UPDATE GN_PROGR SET REQ_LANZ = 'S'"));
    setHostValue(QStringLiteral("lanzado"));
    start();
    EXPECT_TRUE(shown.empty());
    // The first start used up the value and none is set again, so the second one meets the same
    // refusal as a launch without values.
    start();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(nothingGranted(*form));
}

TEST_F(SessionStartTest, BlockedUserIsToldWhyAndTheApplicationEnds) {
    signIn(QStringLiteral("BLOQUEA"), QStringLiteral("1CSSSSSSSSS"));
    TestMasterForm& f = start();
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].caption, QStringLiteral("Prueba Maestro"));
    EXPECT_EQ(dialogs->calls()[0].type, MessageType::Error);
    EXPECT_EQ(dialogs->calls()[0].text,
              QStringLiteral("TarviK\rUsuario bloqueado por el administrador del sistema"));
    // A blocked user ends the application, unlike a user without companies, for whom it keeps
    // running.
    EXPECT_TRUE(Application::instance().isTerminated());
    EXPECT_TRUE(nothingGranted(f));
}

TEST_F(SessionStartTest, UserWithoutCompaniesIsToldSoAndSeesNothing) {
    signIn(QStringLiteral("SINEMPR"), QStringLiteral("1CSSSSSSSSS"));
    TestMasterForm& f = start();
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].caption, QStringLiteral("Prueba Maestro"));
    EXPECT_EQ(dialogs->calls()[0].text,
              QStringLiteral("El Usuario \"SINEMPR\" no tiene permisos para la(s) empresa(s) del "
                             "sistema."));
    EXPECT_FALSE(Application::instance().isTerminated());
    // With no company to choose, the server is never told about one, and the start stops short of
    // granting rights.
    EXPECT_EQ(shape.count(QStringLiteral("AsignaEmpresa")), 0);
    EXPECT_TRUE(nothingGranted(f));
    // The navigator buttons still show the form's hints.
    EXPECT_TRUE(f.QNvgdrFrm->button(TNavigateBtn::nbFirst)->OnMouseEnter);
}

TEST_F(SessionStartTest, CompanyNotAmongTheCodesSelectsTheFirst) {
    // Company 7 is not among the codes 1, 2 and 3. The form falls back to index 0 and stores 1 as
    // the current company, while gStEmpresaInicial keeps 7. Because the two differ, Panel4 gets
    // the highlight colour.
    signIn(QStringLiteral("TARVIK"), QStringLiteral("7CSSSSSSSSS"));
    TestMasterForm& f = start();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(f.cmbEmpresa->ItemIndex(), 0);
    EXPECT_EQ(session().gStEmpresa, QStringLiteral("1"));
    EXPECT_EQ(session().gStEmpresaInicial, QStringLiteral("7"));
    EXPECT_EQ(f.Panel4->Color(), clInfoBk);
}

TEST_F(SessionStartTest, AuditorGetsTheAuditColumnsAndNoRightsToChange) {
    // The entry string reads as company 2, type A, then the flags. Company 2 is the second code,
    // hence index 1 below.
    signIn(QStringLiteral("AUDITOR"), QStringLiteral("2ANNNSSNNNN"));
    TestMasterForm& f = start();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(session().gBoAuditor);
    EXPECT_TRUE(f.DBQbe1->auditor());
    EXPECT_EQ(f.cmbEmpresa->ItemIndex(), 1);
    EXPECT_TRUE(f.CdsMain->ReadOnly());
    const int columns = f.DBGFrm->Columns().Count();
    ASSERT_GE(columns, 3);
    // The audit columns are the last three and act_usua is the first of them, so with ten columns
    // it would sit at index 7. The size check above keeps the expected index from going negative.
    EXPECT_EQ(f.DBGFrm->Columns().IndexOfField(QStringLiteral("act_usua")), columns - 3);
    EXPECT_FALSE(f.QNvgdrFrm->VisibleButtons().contains(TNavigateBtn::nbEdit));
}

TEST_F(SessionStartTest, ShortLoginAnswerLeavesTheTraceOff) {
    // A shorter login answer is accepted without an error: the trace counts as off and the engine
    // caption is still filled.
    shape.loginItems = 14;
    TestMasterForm& f = start();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(f.gBoTraza);
    EXPECT_FALSE(f.InfoBde->Caption().isEmpty());
}

TEST_F(SessionStartTest, TraceFlagOfAFullAnswerColoursTheEnginePanel) {
    shape.trace = true;
    shape.engine = QStringLiteral("PG");
    TestMasterForm& f = start();
    EXPECT_TRUE(f.gBoTraza);
    // The trace colour wins over the engine's own, which for PG would be 0x008000 as in the engine
    // table further down.
    EXPECT_EQ(f.pnlMotor->Color(), TColor(0x06FFFF));
    EXPECT_TRUE(f.InfoBde->Caption().startsWith(QStringLiteral("    Motor :PG  Base :")));
    EXPECT_TRUE(f.InfoBde->Caption().endsWith(QStringLiteral("     Protocolo: LOCAL")));
}

struct EngineCase {
    const char* engine;
    const char* caption;
    TColor colour;
};

class MostrarMotorTest : public MasterFormTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(MostrarMotorTest, CaptionAndColourOfTheEngine) {
    const EngineCase& c = GetParam();
    // The protocol is part of the caption, so it must be set before MostrarMotor runs. No login is
    // needed for this method.
    session().gStParamProtocolo = QStringLiteral("DCOM");
    form = std::make_unique<TestMasterForm>();
    // A known starting colour makes it visible when an engine has no colour of its own and the
    // panel is left as it was.
    form->pnlMotor->setColor(clBtnFace);
    form->MostrarMotor(QString::fromUtf8(c.engine), QStringLiteral("X"), QStringLiteral("Y"));
    EXPECT_EQ(form->InfoBde->Caption(), QString::fromUtf8(c.caption));
    EXPECT_EQ(form->pnlMotor->Color(), c.colour);
}

// For ORA the first value, X, is shown as the server, the base stays blank and Y does not appear.
// The other engines show X as the base and Y as the server. SQLITE keeps the colour set
// beforehand.
INSTANTIATE_TEST_SUITE_P(
    Engines, MostrarMotorTest,
    ::testing::Values(
        EngineCase{"ORA", "    Motor :ORA  Base :  Servidor : X     Protocolo: DCOM", 0x0000FF},
        EngineCase{"MSSQL", "    Motor :MSSQL  Base :X  Servidor : Y     Protocolo: DCOM",
                   0xFF0000},
        EngineCase{"PG", "    Motor :PG  Base :X  Servidor : Y     Protocolo: DCOM", 0x008000},
        EngineCase{"SQLITE", "    Motor :SQLITE  Base :X  Servidor : Y     Protocolo: DCOM",
                   clBtnFace}),
    NameFrom<&EngineCase::engine>());

TEST_F(SessionStartTest, TranslatesTheFormFromTheTranslationService) {
    QTemporaryDir documents;
    QTemporaryDir dictionaries;
    ASSERT_TRUE(QDir(dictionaries.path()).mkpath(QStringLiteral("1")));
    // The dictionary lies in a folder named 1 and carries the program's name, which is how the
    // service finds it for this form.
    QFile dictionary(dictionaries.filePath(QStringLiteral("1/QGnRexan.json")));
    ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
    dictionary.write(R"({"texto": {"traducciones": [{"original": "Log Registro",
                         "traducido": "Record Log"}]}})");
    // Closing writes the buffered text to disk, so the service can read the complete dictionary.
    dictionary.close();
    devservices::DevServices services({documents.path(), dictionaries.path(), 0, 0});
    services.start();
    // The form takes the service address from this table row, so it has to be changed before
    // start().
    sql(QStringLiteral("UPDATE GN_WEBSE SET WES_URLU = '%1' WHERE TIP_SERV = 'EML'")
            .arg(services.translationUrl()));
    TestMasterForm& f = start();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(f.LogRegistro1->Caption(), QStringLiteral("Record Log"));
    // This caption has no entry in the dictionary and must stay untranslated.
    EXPECT_EQ(f.LogGeneral1->Caption(), QStringLiteral("Log General"));
}

TEST_F(SessionStartTest, UnreachableTranslationServiceLeavesTheFormAsItIs) {
    sql(QStringLiteral(
        "UPDATE GN_WEBSE SET WES_URLU = 'http://127.0.0.1:9/nada' WHERE TIP_SERV = 'EML'"));
    TestMasterForm& f = start();
    // A failed translation request is not reported to the user, and the start carries on with the
    // original captions.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(f.LogRegistro1->Caption(), QStringLiteral("Log Registro"));
}

} // namespace
} // namespace tarvik::test
