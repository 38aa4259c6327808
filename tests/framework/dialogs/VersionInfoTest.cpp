/*
 * Checks how version data is read from shared libraries and how the dependency dialog lists them.
 * Two fixture libraries drive the tests, one with embedded version entries and one without, and
 * their paths arrive as build macros. The dialog tests steer the library search through the
 * TARVIK_HOST_LIBS variable, which is process-wide, so a scoped object changes it before the
 * lookup and puts it back afterwards.
 */
#include "framework/dialogs/VersionInfo.h"
#include "framework/dialogs/DlgDependInfo.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/ClientDataSet.h"
#include "support/ScopedServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvik;

namespace {

const QString kConVersion = QStringLiteral(TARVIK_VERSION_FIXTURE);
const QString kSinVersion = QStringLiteral(TARVIK_NOVERSION_FIXTURE);

// Points the host's library folder somewhere else for the test's lifetime.
class ScopedHostLibs {
public:
    explicit ScopedHostLibs(const QString& folder) {
        // A variable that is set but empty is kept apart from one that is unset, so the destructor
        // can restore either state exactly.
        if (qEnvironmentVariableIsSet("TARVIK_HOST_LIBS")) {
            m_previous = qgetenv("TARVIK_HOST_LIBS");
        }
        qputenv("TARVIK_HOST_LIBS", folder.toUtf8());
    }
    ~ScopedHostLibs() {
        if (m_previous) {
            qputenv("TARVIK_HOST_LIBS", *m_previous);
        } else {
            qunsetenv("TARVIK_HOST_LIBS");
        }
    }
    // A copy would restore the variable a second time, possibly after a later change, so copying
    // is disabled.
    ScopedHostLibs(const ScopedHostLibs&) = delete;
    ScopedHostLibs& operator=(const ScopedHostLibs&) = delete;

private:
    std::optional<QByteArray> m_previous;
};

// absolutePath gives no trailing slash for an ordinary folder, while the Ruta values compared with
// this end in one.
QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath() + u'/';
}

TEST(GetVersionInfo, ReadsTheEmbeddedValuesAndTheFileDate) {
    test::ScopedFormatSettings formats;
    // In this format mm stands for the month, yet Qt reads mm as minutes; the expected date below
    // therefore spells it MM.
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    TVersionInfo info;
    // A stale value from earlier use; the fixture has no Comments entry, so the field must come
    // back empty rather than keep this text.
    info.Comments = QStringLiteral("de antes");
    GetVersionInfo(kConVersion, info);
    // The fixture stores 0C0A04E4 in upper case, and the reader returns it in lower case.
    EXPECT_EQ(info.Translation, u"0c0a04e4");
    EXPECT_EQ(info.CompanyName, u"Norvexa Ingeniería Ltda.");
    EXPECT_EQ(info.FileDescription, u"Biblioteca de prueba");
    EXPECT_EQ(info.FileVersion, u"3.2.1.7"); // the first of a name counts
    EXPECT_EQ(info.OriginalFileName, u"libtarvik_version_fixture.so");
    EXPECT_EQ(info.ProductName, u"TarviK");
    EXPECT_TRUE(info.Comments.isEmpty());
    EXPECT_TRUE(info.LegalTrademarks.isEmpty());
    const QDateTime written = QFileInfo(kConVersion).lastModified();
    EXPECT_EQ(info.FileDate, written.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

TEST(GetVersionInfo, FilesWithoutVersionDataAreErrors) {
    TVersionInfo info;
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {kSinVersion,
         QStringLiteral("El archivo %1 no tiene información de versión").arg(kSinVersion)},
        {QStringLiteral("/no/existe.so"),
         QStringLiteral("No fue posible leer el archivo /no/existe.so")},
    };
    for (const auto& c : cases) {
        try {
            GetVersionInfo(c.file, info);
            // ADD_FAILURE records the miss without leaving the loop, so the remaining case still
            // runs.
            ADD_FAILURE() << "no error for " << c.file.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("texto.so"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes every hex digit that follows: joined, \x7fE
    // would be read as one value too large for a char.
    file.write("\x7f"
               "ELF no es una biblioteca");
    // Closing flushes the buffered bytes, so the reader meets the bad ELF header and not an empty
    // file.
    file.close();
    EXPECT_THROW(GetVersionInfo(text, info), Exception);
}

TEST(DlgDependInfo, ListsFoundLibrariesWithFolderAndVersion) {
    const ScopedHostLibs libs(QFileInfo(kConVersion).absolutePath());
    TDlgDependInfo dialog;
    TDependInfo info;
    dialog.getLibraryInfo(QStringLiteral("libtarvik_version_fixture.so"), info);
    EXPECT_EQ(info.FileName, u"libtarvik_version_fixture.so");
    EXPECT_EQ(info.Ruta, folderOf(kConVersion));
    EXPECT_EQ(info.Version, u"3.2.1.7");
    EXPECT_FALSE(info.Fecha.isEmpty());

    // The same info is reused, so the version and date of the previous library must be cleared
    // when this one has none.
    dialog.getLibraryInfo(QStringLiteral("libtarvik_noversion_fixture.so"), info);
    EXPECT_EQ(info.Ruta, folderOf(kSinVersion));
    EXPECT_TRUE(info.Version.isEmpty());
    EXPECT_TRUE(info.Fecha.isEmpty());

    // A missing library and a name with a path in it both give empty results, even though info
    // still held the previous library's data.
    for (const char* name : {"libnoexiste.so", "../fixtures/libtarvik_version_fixture.so"}) {
        dialog.getLibraryInfo(QString::fromLatin1(name), info);
        EXPECT_TRUE(info.FileName.isEmpty() && info.Ruta.isEmpty()) << name;
    }

    TClientDataSet& rows = *dialog.cdsMain;
    dialog.AgregarLibreria(QStringLiteral("libtarvik_version_fixture.so"));
    dialog.AgregarLibreria(QStringLiteral("libnoexiste.so"));
    dialog.AgregarLibreria(QStringLiteral("libtarvik_noversion_fixture.so"));
    // Three names were added but the one that cannot be found gets no row; the library without
    // version data does, with LIB_VERS empty.
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.First();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("LIB_NOMB"))->AsString(),
              u"libtarvik_version_fixture.so");
    EXPECT_EQ(rows.FieldByName(QStringLiteral("LIB_FILE"))->AsString(), folderOf(kConVersion));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("LIB_VERS"))->AsString(), u"3.2.1.7");
    rows.Next();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("LIB_NOMB"))->AsString(),
              u"libtarvik_noversion_fixture.so");
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("LIB_VERS"))->AsString().isEmpty());
}

TEST(DlgDependInfo, LoadedLibraryIsListedFromWhereItWasLoaded) {
    // With the fixture already loaded from its own folder and a copy lying in the host folder, the
    // reported folder must be that of the loaded one.
    QLibrary loaded(kConVersion);
    ASSERT_TRUE(loaded.load()) << loaded.errorString().toStdString();
    QTemporaryDir other;
    ASSERT_TRUE(
        QFile::copy(kConVersion, other.filePath(QStringLiteral("libtarvik_version_fixture.so"))));
    const ScopedHostLibs libs(other.path());
    TDlgDependInfo dialog;
    TDependInfo info;
    dialog.getLibraryInfo(QStringLiteral("libtarvik_version_fixture.so"), info);
    // cleanPath strips the trailing slash that folderOf appended, so it is added again.
    EXPECT_EQ(info.Ruta, QDir::cleanPath(folderOf(kConVersion)) + u'/');
    loaded.unload();
}

TEST(DlgDependInfo, GridIsEmptyWhenNoneOfTheLibrariesIsPresent) {
    QTemporaryDir empty;
    const ScopedHostLibs libs(empty.path());
    TDlgDependInfo dialog;
    EXPECT_EQ(dialog.Caption(), u"Librerías Vinculadas");
    EXPECT_EQ(dialog.minimumSize(), QSize(629, 194));
    // Showing the dialog must leave the dataset open even when no row was added.
    dialog.DoShow();
    EXPECT_TRUE(dialog.cdsMain->Active());
    EXPECT_EQ(dialog.cdsMain->RecordCount(), 0);
    EXPECT_EQ(TDlgDependInfo::Librerias().size(), 7);
}

} // namespace
