/*
 * Checks the entry functions' logic by direct calls, without loading the built module: first the
 * parsing and string layouts alone, then ModuleLifecycle from load to unload. A load takes nine
 * positional values, stores them in the process-wide session() and creates forms through the
 * registered factory, if there is one. The fixture registers WidgetForms, which reports to a
 * FormsJournal owned by the fixture, so its counts can still be read after the forms are gone.
 * Session, factories and exception handler are global, so the fixture resets them after a test.
 */
#include "framework/SessionState.h"
#include "loginterface/exports/ModuleLifecycle.h"
#include "loginterface/exports/ParameterLine.h"
#include "loginterface/exports/StringLayouts.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"

#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace tarvik;

namespace {

// The position decides the meaning: index 1 ends up as the protocol, 2 login, 3 server, 4 user, 5
// password, 6 permissions, 7 the parameter line and 8 the version with its date. The tests vary
// the last two through the arguments and overwrite the others by index.
std::array<QString, 9> entryValues(const QString& filtro = QString(),
                                   const QString& version = QStringLiteral("3.1;12/01/2021")) {
    return {QStringLiteral("sin uso"),
            QStringLiteral("DCOM"),
            QStringLiteral("LOGIN"),
            QStringLiteral("SRVNOMINA"),
            QStringLiteral("ADMIN"),
            QStringLiteral("clave"),
            QStringLiteral("1CSSSSSSSSS"),
            filtro,
            version};
}

// What the log form will be, reduced to a real widget: it records what the entry
// functions ask of it.
struct FormsJournal {
    int created = 0;
    int closed = 0;
    int destroyed = 0;
    // Copy of the session's user taken inside CrearModulos; it is what proves that the session was
    // filled before the forms were created.
    QString programAtCreation;
};

class WidgetForms : public ModuleForms {
public:
    // The journal is held by reference and is written even in the destructor, so it must outlive
    // the forms. The tests ensure this by keeping the module local to the test body while the
    // journal belongs to the fixture.
    WidgetForms(FormsJournal& journal, bool failOnCreate)
        : m_journal(journal), m_failOnCreate(failOnCreate) {}
    // Counted apart from closed, so a test can tell a form that was closed from one that was also
    // freed.
    ~WidgetForms() override { ++m_journal.destroyed; }

    // The order matters: the user is recorded and the widget shown before the optional throw. A
    // failed session start therefore leaves a real window behind, which the failure test expects
    // to get back from the load.
    void CrearModulos() override {
        ++m_journal.created;
        m_journal.programAtCreation = session().gStParamUsuario;
        m_form = std::make_unique<QWidget>();
        m_form->setObjectName(QStringLiteral("FrmGnRexan"));
        m_form->show();
        if (m_failOnCreate) {
            throw EDatabaseError(QStringLiteral("Error al iniciar sesión: usuario bloqueado"));
        }
    }
    // Zero means no window, either before CrearModulos or after close.
    WId windowHandle() override { return m_form ? m_form->winId() : 0; }
    // Both size setters need a living widget: they may be called only after CrearModulos and
    // before close.
    void setMaximumHeight(int height) override { m_form->setMaximumHeight(height); }
    void setMaximumSize(int width, int height) override { m_form->setMaximumSize(width, height); }
    // Drops the widget but not this object, so form() returns null from here until the object
    // itself is freed.
    void close() override {
        ++m_journal.closed;
        m_form.reset();
    }

    QWidget* form() const { return m_form.get(); }

private:
    FormsJournal& m_journal;
    bool m_failOnCreate;
    std::unique_ptr<QWidget> m_form;
};

class ModuleLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { session().clear(); }
    // An empty factory unregisters the previous one. This must happen before the fixture dies,
    // because the forms factory captures the fixture's address and the exception handler may
    // capture a test's locals.
    void TearDown() override {
        setModuleFormsFactory({});
        setMasterFormFactory({});
        Application::instance().OnException = nullptr;
        session().clear();
    }
    void registerForms(bool failOnCreate = false) {
        // The module receives ownership; current is just a view of the object and must not be used
        // after an unload. It stays null until a load calls the factory.
        setModuleFormsFactory([this, failOnCreate] {
            auto forms = std::make_unique<WidgetForms>(journal, failOnCreate);
            current = forms.get();
            return forms;
        });
    }

    FormsJournal journal;
    WidgetForms* current = nullptr;
};

} // namespace

// The cases fix the edges: a run of blanks counts as one separator and a trailing blank adds no
// token, while an opening quote at the very end yields an empty token, so x followed by a lone
// quote gives two tokens. A tab does not separate: EMP=1 and AÑO=2021 stay together.
TEST(SepararParametros, SplitsAtBlanksAndKeepsQuotedTextsWhole) {
    struct Case {
        QString line;
        QStringList tokens;
    };
    const std::vector<Case> cases{
        {QStringLiteral("alpha \"b c\" delta"),
         {QStringLiteral("alpha"), QStringLiteral("b c"), QStringLiteral("delta")}},
        {QStringLiteral("x \""), {QStringLiteral("x"), QString()}},
        {QStringLiteral("uno"), {QStringLiteral("uno")}},
        {QStringLiteral("a   b "), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("\"solo uno\""), {QStringLiteral("solo uno")}},
        {QStringLiteral("EMP=1\tAÑO=2021"), {QStringLiteral("EMP=1\tAÑO=2021")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.line));
        // The function takes the line by reference and consumes it, so each case works on a copy;
        // the second expectation checks that nothing is left.
        QString line = c.line;
        EXPECT_EQ(SepararParametros(line), c.tokens);
        EXPECT_EQ(line, QString());
    }
}

TEST(SepararParametros, LineBeyondSixteenBitPositionsEndsEmpty) {
    // 40000 is past 32767, the largest signed 16-bit position, so a scan counting in 16 bits would
    // go wrong before it reached the blank.
    QString line = QString(40000, u'a') + QStringLiteral(" fin");
    const QStringList tokens = SepararParametros(line);
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens[0].size(), 40000);
    EXPECT_EQ(tokens[1], QStringLiteral("fin"));
    EXPECT_TRUE(line.isEmpty());
}

// Text after a second semicolon is dropped: "3.1;12/01/2021;x" loses the x. A missing part comes
// back empty and does not shift the other, so ";12/01/2021" has no version but keeps its date.
TEST(SplitClientVersion, VersionBeforeTheFirstSemicolonDateUpToTheNext) {
    struct Case {
        QString text;
        QString version;
        QString date;
    };
    const std::vector<Case> cases{
        {QStringLiteral("3.1;12/01/2021;x"), QStringLiteral("3.1"), QStringLiteral("12/01/2021")},
        {QStringLiteral("3.1;12/01/2021"), QStringLiteral("3.1"), QStringLiteral("12/01/2021")},
        {QStringLiteral("3.1"), QStringLiteral("3.1"), QString()},
        {QStringLiteral("3.1;"), QStringLiteral("3.1"), QString()},
        {QStringLiteral(";12/01/2021"), QString(), QStringLiteral("12/01/2021")},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        const ClientVersion split = SplitClientVersion(c.text);
        EXPECT_EQ(split.version, c.version);
        EXPECT_EQ(split.date, c.date);
    }
}

// Partial numbers are refused whole: "12px" does not become 12, and 99999999999 fails because it
// exceeds 32 bits. The error text quotes the input unchanged, even when it is empty.
TEST(StrToInt, RefusesWhatIsNotADecimalInteger) {
    EXPECT_EQ(StrToInt(QStringLiteral("600")), 600);
    EXPECT_EQ(StrToInt(QStringLiteral("-2")), -2);
    for (const QString& text : {QStringLiteral("abc"), QString(), QStringLiteral("12px"),
                                QStringLiteral("99999999999")}) {
        try {
            StrToInt(text);
            // Reached only when the conversion did not throw; it records the failure and lets the
            // remaining texts run.
            ADD_FAILURE() << qPrintable(text);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' no es un valor entero válido").arg(text));
        }
    }
}

TEST(StringLayouts, EachFormReadsBackWhatWasWritten) {
    // The text is 13 UTF-16 units long, not 12, because the emoji needs a surrogate pair. That
    // separates a length in units from one in characters.
    const QString text = QStringLiteral("Año 2021 \u00f1 \U0001F600");
    const OleString ole(text);
    EXPECT_EQ(OleString::read(ole.data()), text);
    std::uint32_t bytes = 0;
    // The length sits in the four bytes before the pointer and counts bytes without the
    // terminator, here 26 for 13 units. Copying it out avoids reading through a pointer of another
    // type.
    std::memcpy(&bytes, reinterpret_cast<const char*>(ole.data()) - 4, 4);
    EXPECT_EQ(bytes, std::uint32_t(text.size() * 2));
    EXPECT_EQ(ole.data()[text.size()], u'\0');

    const CountedString counted(text);
    EXPECT_EQ(CountedString::read(counted.data()), text);
    const auto header = CountedString::header(counted.data());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->codePage, 1200);
    EXPECT_EQ(header->elementSize, 2);
    // This layout counts elements where the previous one counts bytes: 13 here against 26 above.
    // Both still end in a zero unit that is outside the length.
    EXPECT_EQ(header->length, text.size());
    EXPECT_EQ(counted.data()[text.size()], u'\0');

    // A null pointer is a valid argument to the three readers and reads as an empty string.
    EXPECT_EQ(OleString::read(nullptr), QString());
    EXPECT_EQ(CountedString::read(nullptr), QString());
    EXPECT_EQ(readZeroTerminated(nullptr), QString());
    EXPECT_EQ(OleString(QString()).toString(), QString());
}

// No factory is registered here, so the load fills the session but creates no window: the handle
// is 0 and the module does not count as loaded. The first of the nine values is not looked for in
// the session.
TEST_F(ModuleLifecycleTest, LoadStoresTheNineValuesAndTheServerIdentity) {
    ModuleLifecycle module;
    EXPECT_EQ(module.QVeLoadDll(entryValues(QString(), QStringLiteral("3.1;12/01/2021;x"))), 0u);
    const SessionState& s = session();
    EXPECT_EQ(s.gStParamProtocolo, QStringLiteral("DCOM"));
    EXPECT_EQ(s.gStParamLogin, QStringLiteral("LOGIN"));
    EXPECT_EQ(s.gStParamServidor, QStringLiteral("SRVNOMINA"));
    EXPECT_EQ(s.gStParamUsuario, QStringLiteral("ADMIN"));
    EXPECT_EQ(s.gStParamPassWord, QStringLiteral("clave"));
    EXPECT_EQ(s.gStParamPermisos, QStringLiteral("1CSSSSSSSSS"));
    EXPECT_EQ(s.gStParamFiltro, QString());
    EXPECT_TRUE(s.gSlParametros.isEmpty());
    EXPECT_EQ(s.gStParamVersion, QStringLiteral("3.1"));
    EXPECT_EQ(s.gStParamFecha, QStringLiteral("12/01/2021"));
    EXPECT_EQ(s.gStServerGUID, QStringLiteral("{7FEE1370-313A-4963-B17C-7FC81F64B205}"));
    EXPECT_EQ(s.gStServerName, QStringLiteral("QGnRexan.QGnReXanDmr"));
    EXPECT_EQ(s.gStServerGUIDNet, QStringLiteral("{907B211F-16A9-4557-B3AA-A2F27DB79C17}"));
    EXPECT_EQ(s.gStServerNameNet, QStringLiteral("QGnRexanBD.QGnRexan"));
    EXPECT_EQ(s.gStPublicKeyToken, QStringLiteral("7b19d2e6c0f5a4d1"));
    EXPECT_FALSE(module.isLoaded());
}

// A line with text is split and used up, which leaves the filter empty and the tokens in
// gSlParametros. A line of blanks is not touched and keeps its three spaces.
TEST_F(ModuleLifecycleTest, ParameterLineIsSplitOnlyWhenItHoldsText) {
    struct Case {
        QString filtro;
        QString filtroAfter;
        QStringList tokens;
    };
    const std::vector<Case> cases{
        {QStringLiteral("alpha \"b c\" delta"),
         QString(),
         {QStringLiteral("alpha"), QStringLiteral("b c"), QStringLiteral("delta")}},
        {QStringLiteral("   "), QStringLiteral("   "), {}},
        {QString(), QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.filtro));
        // A new module per case: its destructor clears the session, so one case's tokens cannot
        // reach the next.
        ModuleLifecycle module;
        module.QVeLoadDll(entryValues(c.filtro));
        EXPECT_EQ(session().gStParamFiltro, c.filtroAfter);
        EXPECT_EQ(session().gSlParametros, c.tokens);
    }
}

// Leaving the scope stands for the library's unload; no explicit QVeUnLoadDll is needed for the
// stored values, password included, to go.
TEST_F(ModuleLifecycleTest, LibraryUnloadClearsTheSession) {
    {
        ModuleLifecycle module;
        module.QVeLoadDll(entryValues());
        EXPECT_EQ(session().gStParamUsuario, QStringLiteral("ADMIN"));
    }
    EXPECT_EQ(session().gStParamUsuario, QString());
    EXPECT_EQ(session().gStServerGUIDNet, QString());
}

TEST_F(ModuleLifecycleTest, RegisteredFormsAreCreatedAfterTheSessionIsStored) {
    registerForms();
    ModuleLifecycle module;
    const WId window = module.QVeLoadDll(entryValues());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(journal.created, 1);
    EXPECT_EQ(journal.programAtCreation, QStringLiteral("ADMIN"));
    EXPECT_NE(window, 0u);
    EXPECT_EQ(window, current->form()->winId());

    // A second load keeps the form and the session it started with.
    auto again = entryValues();
    // Index 4 is the user. As the second load is ignored while a form exists, this value must not
    // reach the session.
    again[4] = QStringLiteral("OTRO");
    EXPECT_EQ(module.QVeLoadDll(again), window);
    EXPECT_EQ(journal.created, 1);
    EXPECT_EQ(session().gStParamUsuario, QStringLiteral("ADMIN"));

    module.QVeUnLoadDll();
    EXPECT_EQ(journal.closed, 1);
    EXPECT_EQ(journal.destroyed, 1);
    EXPECT_FALSE(module.isLoaded());
    // A repeated unload must be harmless: the close count stays at 1.
    module.QVeUnLoadDll();
    EXPECT_EQ(journal.closed, 1);
}

// The frame takes 18 from the height and 2 from the width: 600 by 800 becomes 582 by 798.
// CambiarAltura changes the height alone, so 400 gives 382 with the width still 798.
TEST_F(ModuleLifecycleTest, SizesReachTheFormAsItsMaximumLessTheFrame) {
    registerForms();
    ModuleLifecycle module;
    module.QVeLoadDll(entryValues());
    QWidget* form = current->form();

    module.CambiarTamano(600, 800);
    EXPECT_EQ(form->maximumHeight(), 582);
    EXPECT_EQ(form->maximumWidth(), 798);
    module.CambiarAltura(400);
    EXPECT_EQ(form->maximumHeight(), 382);
    EXPECT_EQ(form->maximumWidth(), 798);
    module.CambiarTamanoW(QStringLiteral("700"), QStringLiteral("1024"));
    EXPECT_EQ(form->maximumHeight(), 682);
    EXPECT_EQ(form->maximumWidth(), 1022);
    // Extreme values the host may send stay within what a widget accepts.
    module.CambiarTamano(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_EQ(form->maximumHeight(), 0);
    EXPECT_EQ(form->maximumWidth(), QWIDGETSIZE_MAX);

    try {
        // Both texts are converted before a size is applied. Had the valid width gone through, the
        // maximum would now be 1022 and not still QWIDGETSIZE_MAX.
        module.CambiarTamanoW(QStringLiteral("alto"), QStringLiteral("1024"));
        FAIL() << "converted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'alto' no es un valor entero válido"));
    }
    EXPECT_EQ(form->maximumWidth(), QWIDGETSIZE_MAX);
    module.QVeUnLoadDll();
    // Without a form there is nothing to size.
    module.CambiarTamano(600, 800);
    module.CambiarAltura(600);
}

// The error does not leave the load: it goes to Application's OnException once, and the window
// shown before the throw is returned. The module then counts as loaded, so the host still has to
// unload it.
TEST_F(ModuleLifecycleTest, FailedSessionStartGoesToTheHandlerAndTheWindowIsStillReturned) {
    registerForms(true);
    QStringList handled;
    Application::instance().OnException = [&handled](QObject*, const std::exception* e) {
        handled << QString::fromUtf8(e ? e->what() : "");
    };
    ModuleLifecycle module;
    const WId window = module.QVeLoadDll(entryValues());
    EXPECT_EQ(handled, QStringList{QStringLiteral("Error al iniciar sesión: usuario bloqueado")});
    EXPECT_NE(window, 0u);
    EXPECT_TRUE(module.isLoaded());
    module.QVeUnLoadDll();
    EXPECT_EQ(journal.closed, 1);
}

// The module's destructor closes and frees the form just as QVeUnLoadDll would, for a host that
// never calls it.
TEST_F(ModuleLifecycleTest, FormLeftOpenByTheHostIsClosedAtLibraryUnload) {
    registerForms();
    {
        ModuleLifecycle module;
        module.QVeLoadDll(entryValues());
    }
    EXPECT_EQ(journal.closed, 1);
    EXPECT_EQ(journal.destroyed, 1);
}

TEST_F(ModuleLifecycleTest, MasterFormIsCreatedForTheHostWindow) {
    ModuleLifecycle module;
    // With no master form factory the result is null, yet the host's window handle is stored all
    // the same.
    EXPECT_EQ(module.PFormCreate(42), nullptr);
    EXPECT_EQ(module.mainWindowHandle(), 42u);

    struct Recorded : MasterForm {
        explicit Recorded(int& freed) : freed(freed) {
            object.setObjectName(QStringLiteral("frmFormaMaestro"));
        }
        ~Recorded() override { ++freed; }
        // The accessor is const but has to hand out a modifiable QObject, hence the cast; the
        // object itself is not const.
        QObject* form() const override { return const_cast<QObject*>(&object); }
        QObject object;
        int& freed;
    };
    WId seen = 0;
    int freed = 0;
    setMasterFormFactory([&](WId host) {
        seen = host;
        return std::make_unique<Recorded>(freed);
    });
    QObject* form = module.PFormCreate(77);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("frmFormaMaestro"));
    EXPECT_EQ(seen, 77u);
    EXPECT_EQ(module.mainWindowHandle(), 77u);
    // The unload has to come before the scope ends. freed is declared after module and so dies
    // first, and a form still held by the module would then increment a variable that no longer
    // exists.
    module.QVeUnLoadDll();
    EXPECT_EQ(freed, 1) << "the module frees its master forms at unload";
}
