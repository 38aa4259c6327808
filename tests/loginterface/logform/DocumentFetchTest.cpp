/*
 * Checks how a stored document name is reduced to a plain file name, and how the session's folder
 * takes files under such names. The first function turns a path into its last component or into
 * nothing; the folder independently refuses names that are not plain, so neither relies on the
 * other. A folder object owns a directory on disk that lives as long as the object does.
 */
#include "loginterface/logform/DocumentFetch.h"
#include "loginterface/docservices/IntegrationClientLibrary.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// Both separators count, whichever comes last: "a/b\c.pdf" gives c.pdf. A final component that is
// empty, "." or ".." gives an empty name, while a leading dot as in .oculto is kept.
TEST(DocumentFileNameTest, KeepsTheFinalComponentOfEitherSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"c.pdf", "c.pdf"},
        {"C:\\Documentos\\Nomina\\c.pdf", "c.pdf"},
        {"/var/tmp/c.pdf", "c.pdf"},
        {"a\\b/c.pdf", "c.pdf"},
        {"a/b\\c.pdf", "c.pdf"},
        {"..\\..\\etc\\passwd", "passwd"},
        {".oculto", ".oculto"},
        {"..", ""},
        {".", ""},
        {"docs\\..", ""},
        {"docs/", ""},
        {"C:\\", ""},
        {"", ""},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(documentFileName(QString::fromUtf8(stored)), QString::fromUtf8(expected))
            << stored;
    }
    // A zero character voids the whole name; it is not cut down to "a".
    EXPECT_EQ(documentFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), QString());
}

TEST(SessionDocumentFolderTest, RefusesAnythingButAPlainName) {
    SessionDocumentFolder folder;
    for (const char* name : {"", ".", "..", "a/b", "a\\b"}) {
        EXPECT_THROW(folder.write(QString::fromUtf8(name), "x"), EInOutError) << name;
    }
    // A refused name must leave no trace, hidden files included.
    EXPECT_TRUE(QDir(folder.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

// The write has to fail at the replacing step and remove its scratch file, so that the existing
// folder is all that remains.
TEST(SessionDocumentFolderTest, AFolderOfThatNameIsNotReplaced) {
    SessionDocumentFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("carpeta")));
    try {
        folder.write(QStringLiteral("carpeta"), "x");
        FAIL() << "a folder was replaced";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.message().startsWith(u"No se pudo reemplazar el archivo: "))
            << e.message().toStdString();
    }
    // No scratch file is left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("carpeta")});
}

TEST(SessionDocumentFolderTest, IsRemovedWithTheSession) {
    QString path;
    {
        SessionDocumentFolder folder;
        path = folder.write(QStringLiteral("c.pdf"), "datos");
        EXPECT_TRUE(QFile::exists(path));
    }
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace tarvik
