/*
 * Tests the loading of host libraries by file name and the C entry points they export. HostLibrary
 * resolves a name inside one folder, taken from TARVIK_HOST_LIBS or else the lib folder beside the
 * executable's, and entry looks a function up by name and signature. Failures arrive as
 * EHostLibrary with a kind that tells a library that could not be loaded from an entry that was
 * not found. The later tests call the libraries' functions with UTF-16 text and read back what was
 * stored, shown or recorded.
 */
#include "platform/core/HostLibraries.h"
#include "platform/core/HostLibrary.h"
#include "platform/core/SystemInfo.h"
#include "support/TempProductFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvik;

namespace {

// A null pointer becomes an empty string, so callers cannot tell null from empty text.
QString utf16(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

// The result points into the QString's own buffer, so it is valid only while that string lives
// unchanged; here it is used within a single call.
const char16_t* u16(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Points TARVIK_HOST_LIBS elsewhere (or, given nothing, unsets it) for the test's
// lifetime.
class ScopedLibraryFolder {
public:
    explicit ScopedLibraryFolder(const QString& folder) {
        // The old value is saved before either branch below touches the variable; an unset
        // variable leaves m_previous empty, which the destructor turns back into unset.
        if (qEnvironmentVariableIsSet("TARVIK_HOST_LIBS")) {
            m_previous = qgetenv("TARVIK_HOST_LIBS");
        }
        if (folder.isEmpty()) {
            qunsetenv("TARVIK_HOST_LIBS");
        } else {
            // encodeName yields the byte form the file system uses, which is what a path in the
            // environment needs.
            qputenv("TARVIK_HOST_LIBS", QFile::encodeName(folder));
        }
    }
    ~ScopedLibraryFolder() {
        if (m_previous) {
            qputenv("TARVIK_HOST_LIBS", *m_previous);
        } else {
            qunsetenv("TARVIK_HOST_LIBS");
        }
    }

private:
    std::optional<QByteArray> m_previous;
};

// cleanPath folds the parent step, so an executable in /x/bin gives /x/lib and not /x/bin/../lib,
// matching the string HostLibrary reports.
QString buildLibraryFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib"));
}

// Returns a copy of the error so that tests can inspect it after the catch. If loading succeeds,
// the test is marked failed and a MissingEntry placeholder is returned, which also fails the
// callers' check for MissingLibrary.
EHostLibrary loadFailure(const QString& fileName) {
    try {
        HostLibrary library(fileName);
    } catch (const EHostLibrary& e) {
        return e;
    }
    ADD_FAILURE() << "loaded " << qPrintable(fileName);
    return EHostLibrary(EHostLibrary::Kind::MissingEntry, QString(), QString(), QString());
}

} // namespace

TEST(HostLibrary, DefaultFolderIsTheLibFolderBesideTheExecutable) {
    ScopedLibraryFolder folder{QString()};
    EXPECT_EQ(HostLibrary::folder(), buildLibraryFolder());
    HostLibrary library(QStringLiteral(TARVIK_QVEMANREPO_FILE));
    EXPECT_EQ(library.path(), buildLibraryFolder() + QStringLiteral("/libQVeManRepo.so"));
    // The template argument is a function type, not a pointer; the second pair of parentheses
    // calls the function found.
    EXPECT_EQ(library.entry<int32_t()>("MostrarPantalla")(), TARVIK_HOST_OK);
}

TEST(HostLibrary, MissingLibraryIsReportedWithItsPath) {
    QTemporaryDir empty;
    ScopedLibraryFolder folder(empty.path());
    const EHostLibrary e = loadFailure(QStringLiteral(TARVIK_QVEERROR_FILE));
    EXPECT_EQ(e.kind(), EHostLibrary::Kind::MissingLibrary);
    EXPECT_EQ(e.fileName(), QStringLiteral("libQVeError.so"));
    const QString path = empty.path() + QStringLiteral("/libQVeError.so");
    // Only the start of the message is compared, because the loader's own explanation follows the
    // colon and varies by system.
    EXPECT_TRUE(
        e.message().startsWith(QStringLiteral("No se ha podido cargar la librería %1: ").arg(path)))
        << qPrintable(e.message());
}

TEST(HostLibrary, OnlyPlainFileNamesAreLoaded) {
    // An empty name, a parent step, a relative path and an absolute path are all refused. The last
    // two name a library of the build folder, so the refusal comes from the form of the name and
    // not from a missing file.
    for (const QString& name :
         {QString(), QStringLiteral(".."), QStringLiteral("../lib/libQVeError.so"),
          buildLibraryFolder() + QStringLiteral("/libQVeError.so")}) {
        const EHostLibrary e = loadFailure(name);
        EXPECT_EQ(e.kind(), EHostLibrary::Kind::MissingLibrary);
        EXPECT_EQ(e.message(), QStringLiteral("Nombre de librería no válido: \"%1\".").arg(name));
    }
}

TEST(HostLibrary, MissingEntryIsReportedNotSkipped) {
    HostLibrary library(QStringLiteral(TARVIK_QVEMANREPO_FILE));
    // Finding an existing entry first shows that the failure below concerns the name and not the
    // library.
    EXPECT_NO_THROW(library.entry("MostrarPantalla"));
    try {
        library.entry("FGenerarCorreo");
        FAIL() << "entry found";
    } catch (const EHostLibrary& e) {
        EXPECT_EQ(e.kind(), EHostLibrary::Kind::MissingEntry);
        EXPECT_EQ(e.entry(), QStringLiteral("FGenerarCorreo"));
        EXPECT_EQ(
            e.message(),
            QStringLiteral("La librería libQVeManRepo.so no tiene la función FGenerarCorreo."));
    }
}

TEST(HostLibrary, WrongLibraryUnderTheRightNameLacksTheEntry) {
    // A file that is not the mail library, placed where the mail library belongs.
    QTemporaryDir folderDir;
    // The note library is copied under the mail library's name: loading by name succeeds, and only
    // the entry lookup reveals the mismatch. The last check, for PImprimirNota, proves which
    // library was really loaded.
    ASSERT_TRUE(QFile::copy(buildLibraryFolder() + QStringLiteral("/libQVeNota.so"),
                            folderDir.filePath(QStringLiteral(TARVIK_QVECORREO_FILE))));
    ScopedLibraryFolder folder(folderDir.path());
    HostLibrary library(QStringLiteral(TARVIK_QVECORREO_FILE));
    EXPECT_THROW(library.entry("FGenerarCorreo"), EHostLibrary);
    EXPECT_NO_THROW(library.entry("PImprimirNota"));
}

class QVeParamsTest : public ::testing::Test {
protected:
    // The hand-off file is named after the current user, so both sides find it without passing a
    // path.
    QString handOffFile() const {
        return home.file(QStringLiteral("QVeParams/%1.txt").arg(SystemInfo::userName()));
    }
    static QString getParams(const HostLibrary& library) {
        return utf16(library.entry<const char16_t*()>("GetParams")());
    }
    static void setParams(const HostLibrary& library, const QString& text) {
        library.entry<void(const char16_t*)>("SetParams")(u16(text));
    }

    test::TempProductFolder home;
};

TEST_F(QVeParamsTest, HandOffOutlivesTheLibraryAndIsClearedByTheReader) {
    const QString token = QStringLiteral("sesión=8F3A;usuario=ADMIN");
    {
        // The launcher's side.
        HostLibrary launcher(QStringLiteral(TARVIK_QVEPARAMS_FILE));
        // The text contains a non-ASCII letter, so the read-back below also checks the conversion
        // from UTF-16 to UTF-8. The enclosing block unloads the library, which leaves the file as
        // the only carrier of the text.
        setParams(launcher, token);
    }
    QFile stored(handOffFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(stored.readAll()), token);
    // Masking with the group and other bits must leave nothing: 0600 gives an empty set, while
    // 0640 would leave ReadGroup.
    EXPECT_EQ(stored.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    stored.close();

    // The module's side, in a later load: read, then clear.
    HostLibrary module(QStringLiteral(TARVIK_QVEPARAMS_FILE));
    EXPECT_EQ(getParams(module), token);
    // Setting an empty text deletes the file instead of leaving an empty one, and a later read
    // then returns empty.
    setParams(module, QString());
    EXPECT_FALSE(QFile::exists(handOffFile()));
    EXPECT_EQ(getParams(module), QString());
}

TEST_F(QVeParamsTest, TextLeftByAnotherProgramIsRead) {
    // The file is written directly, without SetParams, so reading cannot depend on anything the
    // library remembers.
    home.writeFile(QStringLiteral("QVeParams/%1.txt").arg(SystemInfo::userName()),
                   QByteArrayLiteral("CLAVE-123"));
    HostLibrary library(QStringLiteral(TARVIK_QVEPARAMS_FILE));
    EXPECT_EQ(getParams(library), QStringLiteral("CLAVE-123"));
}

TEST_F(QVeParamsTest, NothingLeftReadsEmpty) {
    HostLibrary library(QStringLiteral(TARVIK_QVEPARAMS_FILE));
    EXPECT_EQ(getParams(library), QString());
    // Clearing when no file exists must be harmless.
    setParams(library, QString());
    EXPECT_EQ(getParams(library), QString());
}

namespace {

// Holds QString copies of the presenter's arguments, so the entries do not depend on the callers'
// buffers.
struct ShownError {
    TarvikWindow window = 0;
    QString title;
    QString kind;
    QString message;
};

// The context is the vector address given at installation; the cast is valid only if
// SetErrorPresenter receives this function together with such a vector.
void collect(void* context, TarvikWindow window, const char16_t* title, const char16_t* kind,
             const char16_t* message) {
    static_cast<std::vector<ShownError>*>(context)->push_back(
        {window, utf16(title), utf16(kind), utf16(message)});
}

} // namespace

TEST(QVeError, PresenterReceivesEveryKind) {
    HostLibrary library(QStringLiteral(TARVIK_QVEERROR_FILE));
    // The typedefs name pointer types, while entry expects the bare function type, hence
    // remove_pointer_t.
    auto show = library.entry<std::remove_pointer_t<TPGnMostrarError>>("PGnMostrarError");
    auto install = library.entry<std::remove_pointer_t<TSetErrorPresenter>>("SetErrorPresenter");
    std::vector<ShownError> shown;
    install(&collect, &shown);
    // Only the address matters: it stands in for an exception object, and the recorded call merely
    // says whether it was null.
    const int someException = 0;
    for (const char16_t* kind : {u"R", u"D", u"C", u"X"}) {
        show(77, u"Log de documentos", kind, 0, &someException, u"Fallo de prueba");
    }
    show(77, u"Log de documentos", u"G", 0, nullptr, nullptr);
    // The presenter must be removed before shown goes out of scope, or the library would keep a
    // pointer to a destroyed vector.
    install(nullptr, nullptr);

    ASSERT_EQ(shown.size(), 5u);
    const QStringList kinds{"R", "D", "C", "X", "G"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(shown[i].window, 77u);
        EXPECT_EQ(shown[i].title, QStringLiteral("Log de documentos"));
        EXPECT_EQ(shown[i].kind, kinds[i]);
        // Indexes 0 to 3 carry the text; index 4, the G call, passed a null message, which collect
        // turns into an empty string.
        EXPECT_EQ(shown[i].message, i < 4 ? QStringLiteral("Fallo de prueba") : QString());
    }
    EXPECT_EQ(utf16(library.entry<const char16_t*()>("TarvikLastCall")()),
              QStringLiteral("PGnMostrarError window=77; title=Log de documentos; kind=G; "
                             "reserved=0; exception=null; message="));
}

TEST(QVeError, WithoutPresenterTheErrorGoesToStandardError) {
    HostLibrary library(QStringLiteral(TARVIK_QVEERROR_FILE));
    auto show = library.entry<std::remove_pointer_t<TPGnMostrarError>>("PGnMostrarError");
    const int someException = 0;
    // Capturing has to begin before the calls, since only output written after this point is
    // returned.
    testing::internal::CaptureStderr();
    show(0, u"Log", u"D", 0, &someException, u"Registro bloqueado");
    // With a null message the library writes its own default text, as the second expected line
    // shows.
    show(0, u"Log", u"G", 0, nullptr, nullptr);
    fflush(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Log [D] Registro bloqueado\nLog [G] Error sin descripción\n");
}

TEST(HostLibraryCalls, EachEntryAnswersAndRecordsItsCall) {
    // Two dummies supply non-null addresses for the server and dataset arguments; the recorded
    // text reduces them to set or null, so no real objects are needed.
    const int server = 0;
    const int dataset = 0;
    void* srv = const_cast<int*>(&server);
    void* dts = const_cast<int*>(&dataset);
    // Pairs a library with one call and the exact text TarvikLastCall must return afterwards. Each
    // lambda receives the loaded library, so the table can be built before anything is loaded.
    struct Case {
        const char* file;
        std::function<int32_t(const HostLibrary&)> call;
        QString recorded;
    };
    const std::vector<Case> cases{
        {TARVIK_QVEMANREPO_FILE,
         [](const HostLibrary& l) { return l.entry<int32_t()>("MostrarPantalla")(); },
         QStringLiteral("MostrarPantalla")},
        {TARVIK_QVERGRAFICA_FILE,
         [&](const HostLibrary& l) {
             return l.entry<std::remove_pointer_t<TFGenerarGrafica>>("FGenerarGrafica")(
                 5, srv, dts, u"QGnRexan", u"ADMIN");
         },
         QStringLiteral("FGenerarGrafica window=5; server=set; dataset=set; program=QGnRexan; "
                        "user=ADMIN")},
        {TARVIK_QVERGRAFICA_FILE,
         [&](const HostLibrary& l) {
             return l.entry<std::remove_pointer_t<TFEditarGraficaDinamica>>(
                 "FEditarGraficaDinamica")(5, srv, u"QGnRexan");
         },
         QStringLiteral("FEditarGraficaDinamica window=5; server=set; program=QGnRexan")},
        {TARVIK_QVERGRAFICA_FILE,
         [&](const HostLibrary& l) {
             // A null server is passed here to cover the other outcome, recorded as server=null.
             return l.entry<std::remove_pointer_t<TFEliminarGraficaDinamica>>(
                 "FEliminarGraficaDinamica")(5, nullptr, u"QGnRexan");
         },
         QStringLiteral("FEliminarGraficaDinamica window=5; server=null; program=QGnRexan")},
        {TARVIK_QVERGRAFICA_FILE,
         [&](const HostLibrary& l) {
             // The graph number is negative to check that its sign survives the call: -3 must be
             // recorded as graph=-3.
             return l.entry<std::remove_pointer_t<TFAbrirGraficaDinamica>>("FAbrirGraficaDinamica")(
                 5, srv, -3, u"QGnRexan", dts);
         },
         QStringLiteral("FAbrirGraficaDinamica window=5; server=set; graph=-3; "
                        "program=QGnRexan; dataset=set")},
        {TARVIK_QVECORREO_FILE,
         [&](const HostLibrary& l) {
             // The record says only password=given, so the password text itself must not appear in
             // it.
             return l.entry<std::remove_pointer_t<TFGenerarCorreo>>("FGenerarCorreo")(
                 5, srv, u"QGnRexan", u"ADMIN", u"secreto", u"SELECT * FROM GN_LOG");
         },
         QStringLiteral("FGenerarCorreo window=5; server=set; program=QGnRexan; user=ADMIN; "
                        "password=given; query=SELECT * FROM GN_LOG")},
        {TARVIK_QVENOTA_FILE,
         [&](const HostLibrary& l) {
             return l.entry<std::remove_pointer_t<TPImprimirNota>>("PImprimirNota")(
                 5, srv, u"ADMIN", u"FrmGnRexan", u"NOTAS", u"42", u"LOG", u"SELECT 1");
         },
         QStringLiteral("PImprimirNota window=5; server=set; user=ADMIN; form=FrmGnRexan; "
                        "field=NOTAS; key=42; alias=LOG; query=SELECT 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HostLibrary library(QString::fromLatin1(c.file));
        EXPECT_EQ(c.call(library), TARVIK_HOST_OK);
        // The record is read from the same loaded library that took the call, before the loop
        // unloads it.
        EXPECT_EQ(utf16(library.entry<const char16_t*()>("TarvikLastCall")()), c.recorded);
    }
}
