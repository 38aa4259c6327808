#include "platform/core/Registry.h"

#include "platform/core/Exception.h"
#include "support/QtPrinters.h"
#include "support/TempProductFolder.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace tarvik;
using namespace Qt::StringLiterals;

TEST(TRegistry, LaunchHandOffRoundTripsAcrossInstances) {
    test::TempProductFolder folder;
    {
        // The block destroys the writer before the reader exists. The writer sets no root, and the
        // reader finds the key under HKEY_CURRENT_USER, which is therefore the default.
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey(u"CoSymUndoAsq"_s, true));
        writer.WriteString(u"CusVerK"_s, u"token-1"_s);
    }
    TRegistry reader(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    reader.setRootKey(HKEY_CURRENT_USER);
    // KEY_ALL_ACCESS is 0xF003F and the 64-bit view flag 0x0100; together they give 0xF013F.
    EXPECT_EQ(reader.Access(), 0xF013Fu);
    EXPECT_TRUE(reader.is64BitView());
    ASSERT_TRUE(reader.KeyExists(u"cosymundoasq"_s));
    ASSERT_TRUE(reader.OpenKey(u"\\COSYMUNDOASQ"_s, false));
    EXPECT_TRUE(reader.ValueExists(u"cusverk"_s));
    EXPECT_EQ(reader.ReadString(u"CusVerK"_s), u"token-1");
    // Writing an empty string keeps the value in place. ReadString also returns an empty string
    // for a missing value, so ValueExists is what tells the two apart.
    reader.WriteString(u"CusVerK"_s, QString());
    reader.CloseKey();

    TRegistry again;
    ASSERT_TRUE(again.OpenKey(u"CoSymUndoAsq"_s, false));
    EXPECT_TRUE(again.ValueExists(u"CusVerK"_s));
    EXPECT_EQ(again.ReadString(u"CusVerK"_s), QString());
    EXPECT_EQ(again.ReadString(u"Otro"_s), QString());
}

TEST(TRegistry, MissingKeysAreNotCreatedWithoutAsking) {
    test::TempProductFolder folder;
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(u"CoSymUndoAsq"_s, false));
    EXPECT_FALSE(reg.hasOpenKey());
    EXPECT_FALSE(reg.KeyExists(u"CoSymUndoAsq"_s));
    // Asking for a missing key must not leave even an empty registry file behind.
    EXPECT_FALSE(QFile::exists(folder.registryFile()));
    EXPECT_FALSE(reg.OpenKeyReadOnly(u"\\Software\\Microsoft\\Office\\16.0\\Excel"_s));
}

TEST(TRegistry, KeysNestAndRelativePathsFollowTheOpenKey) {
    test::TempProductFolder folder;
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Microsoft\\Office\\16.0\\Excel"_s, true));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Microsoft\\Office\\16.0\\Excel");
    EXPECT_TRUE(reg.KeyExists(u"\\Software\\Microsoft\\Office"_s)) << "parents are created";
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Microsoft"_s, false));
    // Without a leading backslash the path continues from the open key, Software\Microsoft. With
    // one, as in the line before, it starts at the root.
    ASSERT_TRUE(reg.OpenKey(u"Office\\16.0"_s, false));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Microsoft\\Office\\16.0");

    reg.setRootKey(HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.KeyExists(u"\\Software\\Microsoft\\Office\\16.0"_s)) << "roots are apart";

    reg.setRootKey(HKEY_LOCAL_MACHINE);
    // DeleteKey takes the subkeys along, so 16.0\Excel goes too, while the parent Microsoft stays.
    // A second call finds nothing and returns false.
    EXPECT_TRUE(reg.DeleteKey(u"\\software\\microsoft\\OFFICE"_s));
    EXPECT_FALSE(reg.KeyExists(u"\\Software\\Microsoft\\Office\\16.0\\Excel"_s));
    EXPECT_TRUE(reg.KeyExists(u"\\Software\\Microsoft"_s));
    EXPECT_FALSE(reg.DeleteKey(u"\\Software\\Microsoft\\Office"_s));
}

TEST(TRegistry, ReadOnlyKeyRefusesWrites) {
    test::TempProductFolder folder;
    {
        TRegistry writer;
        writer.OpenKey(u"Clave"_s, true);
        writer.WriteString(u"Valor"_s, u"1"_s);
    }
    TRegistry reg(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"Clave"_s));
    // Opening read-only lowers the rights to KEY_READ but keeps the 64-bit view flag the object
    // was built with.
    EXPECT_EQ(reg.Access(), KEY_READ | KEY_WOW64_64KEY);
    EXPECT_EQ(reg.ReadString(u"valor"_s), u"1");
    try {
        reg.WriteString(u"Valor"_s, u"2"_s);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u"No se pudo guardar el valor 'Valor' en el registro");
    }
    // A refused delete is reported as false, unlike a refused write, which throws.
    EXPECT_FALSE(reg.DeleteValue(u"Valor"_s));

    // With no key open, writing throws but reading just gives an empty string.
    TRegistry closed;
    EXPECT_THROW(closed.WriteString(u"Valor"_s, u"2"_s), Exception);
    EXPECT_EQ(closed.ReadString(u"Valor"_s), QString());
}

TEST(TRegistry, DeleteValueRemovesOnlyThatValue) {
    test::TempProductFolder folder;
    TRegistry reg;
    reg.OpenKey(u"Clave"_s, true);
    reg.WriteString(u"A"_s, u"1"_s);
    reg.WriteString(u"B"_s, u"2"_s);
    EXPECT_TRUE(reg.DeleteValue(u"a"_s));
    EXPECT_FALSE(reg.DeleteValue(u"a"_s));
    EXPECT_FALSE(reg.ValueExists(u"A"_s));
    EXPECT_EQ(reg.ReadString(u"B"_s), u"2");
}

TEST(TRegistry, ConcurrentWritersLoseNothing) {
    test::TempProductFolder folder;
    constexpr int kWriters = 4;
    constexpr int kValues = 15;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // Each thread has its own TRegistry, so the file is what they share. The 4 × 15 = 60
        // values have distinct names, w0v0 to w3v14; one would vanish if a writer saved a copy it
        // had read before another's save.
        writers.emplace_back([w] {
            TRegistry reg;
            reg.OpenKey(u"Compartida"_s, true);
            for (int v = 0; v < kValues; ++v) {
                reg.WriteString(QStringLiteral("w%1v%2").arg(w).arg(v), QString::number(v));
            }
        });
    }
    for (std::thread& t : writers) {
        // Reading starts after the last writer has ended. A std::thread destroyed while still
        // joinable would also end the process.
        t.join();
    }
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKeyReadOnly(u"Compartida"_s));
    for (int w = 0; w < kWriters; ++w) {
        for (int v = 0; v < kValues; ++v) {
            EXPECT_EQ(reader.ReadString(QStringLiteral("w%1v%2").arg(w).arg(v)),
                      QString::number(v));
        }
    }
    QFile file(folder.registryFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Parsing the whole file catches a half-written result that single reads might not reveal.
    EXPECT_TRUE(QJsonDocument::fromJson(file.readAll()).isObject());
}

TEST(TRegistry, DamagedFileIsNeverOverwritten) {
    test::TempProductFolder folder;
    const QByteArray damaged = "{ \"HKEY_CURRENT_USER\": { roto";
    QFile file(folder.registryFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    TRegistry reg;
    // A damaged file reads as if the key were missing; the exception comes only when something
    // would have to be written.
    EXPECT_FALSE(reg.KeyExists(u"CoSymUndoAsq"_s));
    try {
        reg.OpenKey(u"CoSymUndoAsq"_s, true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u"El registro \""_s + folder.registryFile() +
                                   u"\" está dañado; no se modificó"_s);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

TEST(ServerClassRegistry, ProgIdAndClassIdLookUpEachOther) {
    test::TempProductFolder folder;
    EXPECT_EQ(ProgIDToClassID(u"SrvTarvik.RDMTarvik"_s), QString());
    EXPECT_EQ(ClassIDToProgID(u"{A1B2C3D4-0000-1111-2222-333344445555}"_s), QString());

    // The identifier goes in lower case and without braces, and comes back in upper case with
    // them. Lookups accept either case.
    registerServerClass(u"SrvTarvik.RDMTarvik"_s, u"a1b2c3d4-0000-1111-2222-33334444aaaa"_s);
    EXPECT_EQ(ProgIDToClassID(u"srvtarvik.rdmtarvik"_s), u"{A1B2C3D4-0000-1111-2222-33334444AAAA}");
    EXPECT_EQ(ClassIDToProgID(u"{a1b2c3d4-0000-1111-2222-33334444aaaa}"_s), u"SrvTarvik.RDMTarvik");
    EXPECT_EQ(ClassIDToProgID(u"no es un guid"_s), QString());
    EXPECT_EQ(ProgIDToClassID(QString()), QString());

    TRegistry reg;
    reg.setRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\CLSID\\{A1B2C3D4-0000-1111-2222-33334444AAAA}\\ProgID"_s));
    // The empty name stands for the key's default value, which is where the program name is kept.
    EXPECT_EQ(reg.ReadString(QString()), u"SrvTarvik.RDMTarvik");

    try {
        registerServerClass(u"X.Y"_s, u"{1234}"_s);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), u"'{1234}' no es un identificador de clase válido");
    }
}
