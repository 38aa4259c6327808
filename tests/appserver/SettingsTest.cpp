/*
 * Writes small settings and password files into a temporary directory, loads them with
 * DatabaseSettings::load and compares the resulting fields. The cases cover how sections and keys
 * are matched, what applies when a key is left out, where relative paths start from, and which
 * inputs make the load throw.
 */
#include "appserver/core/DatabaseSettings.h"

#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::appserver;

namespace {
// Returns the full path so that the call can be passed straight to load. The file is closed when f
// goes out of scope, which flushes the text before anyone reads it.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}
} // namespace

// The section [Otro] comes first with Engine=sqlite, so the result postgresql shows that only the
// database section counts. The line " ENGINE = PostgreSQL " also has to lose its spaces and
// capitals.
TEST(DatabaseSettings, ReadsTheDatabaseSectionWithoutRegardToCase) {
    QTemporaryDir dir;
    write(dir, QStringLiteral("clave.txt"), "secreto-del-archivo\n");
    const QString ini = write(dir, QStringLiteral("server.ini"),
                              "[Otro]\nEngine=sqlite\n\n[database]\n ENGINE = PostgreSQL \n"
                              "host=db.local\nPORT=6543\nName=tarvik\nuser=app\n"
                              "passwordfile=clave.txt\n");
    const DatabaseSettings s = DatabaseSettings::load(ini);
    EXPECT_EQ(s.engineName(), QStringLiteral("postgresql"));
    EXPECT_EQ(s.host, QStringLiteral("db.local"));
    EXPECT_EQ(s.port, 6543);
    EXPECT_EQ(s.name, QStringLiteral("tarvik"));
    EXPECT_EQ(s.user, QStringLiteral("app"));
    // The password file is named relative to the settings file, and its trailing newline is not
    // part of the password.
    EXPECT_EQ(s.password, QStringLiteral("secreto-del-archivo"));
    // The clients' role has a password of its own or none, never the owner's.
    EXPECT_EQ(s.clientRole(), QStringLiteral("app_cliente"));
    // Without ClientUser the role is derived from the user, app giving app_cliente; without
    // ClientPasswordFile its password stays empty.
    EXPECT_TRUE(s.clientRolePassword().isEmpty());
    write(dir, QStringLiteral("cliente.txt"), "otra-clave\n");
    const DatabaseSettings withClient = DatabaseSettings::load(
        write(dir, QStringLiteral("cliente.ini"),
              "[Database]\nEngine=postgresql\nUser=app\nPasswordFile=clave.txt\n"
              "ClientUser=app_lectura\nClientPasswordFile=cliente.txt\n"));
    EXPECT_EQ(withClient.clientRole(), QStringLiteral("app_lectura"));
    EXPECT_EQ(withClient.clientRolePassword(), QStringLiteral("otra-clave"));
}

// With no Engine key the engine is sqlite, and the relative path datos/t.db is taken from the
// settings file's directory, not from the working directory.
TEST(DatabaseSettings, SqliteDefaultsAndPasswordFromTheEnvironment) {
    QTemporaryDir dir;
    const QString ini = write(dir, QStringLiteral("server.ini"), "[Database]\nPath=datos/t.db\n");
    // Set only around the load, since the environment is shared by all tests in the process.
    qputenv("TARVIK_DB_PASSWORD", "de-entorno");
    const DatabaseSettings s = DatabaseSettings::load(ini);
    qunsetenv("TARVIK_DB_PASSWORD");
    EXPECT_EQ(s.engineName(), QStringLiteral("sqlite"));
    EXPECT_EQ(s.path, QDir(dir.path()).filePath(QStringLiteral("datos/t.db")));
    EXPECT_EQ(s.password, QStringLiteral("de-entorno"));
}

TEST(DatabaseSettings, UnreadableFilesAreReported) {
    QTemporaryDir dir;
    EXPECT_THROW(DatabaseSettings::load(dir.filePath(QStringLiteral("falta.ini"))), Exception);
    const QString ini =
        write(dir, QStringLiteral("server.ini"), "[Database]\nPasswordFile=no-existe.txt\n");
    // Here the settings file itself can be read; it is the password file it names that is missing.
    EXPECT_THROW(DatabaseSettings::load(ini), Exception);
    const QString badPort = write(dir, QStringLiteral("p.ini"), "[Database]\nPort=abc\n");
    try {
        DatabaseSettings::load(badPort);
        // Reached only if the load accepts the port, which has to fail the test. The message is
        // checked because it must name both the file and the bad value.
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Puerto no válido en %1: abc").arg(badPort));
    }
}
