// Where tarvik-host takes the password from: never its command line.
#include "host/HostPassword.h"
#include "platform/core/Exception.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tarvik {
namespace {

// Permissions are set by chmod after writing, because the mode a file is created with is narrowed
// by the umask, whereas chmod applies the given bits exactly.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content, mode_t mode) {
    const QString path = dir.filePath(QStringLiteral("clave"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

struct ModeCase {
    const char* name;
    mode_t mode;
    bool accepted;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name instead of
// its raw bytes.
void PrintTo(const ModeCase& row, std::ostream* os) {
    *os << row.name;
}

class PasswordFileModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(PasswordFileModeTest, OnlyAFileOfTheOwnerAloneIsRead) {
    QTemporaryDir dir;
    // The content has two lines, and the accepted modes must return only the first, without its
    // line break.
    const QString path = writeFile(dir, "s3creta\nresto\n", GetParam().mode);
    if (GetParam().accepted) {
        EXPECT_EQ(readPasswordFile(path), u"s3creta");
        EXPECT_TRUE(isPrivateFile(path));
        return;
    }
    EXPECT_FALSE(isPrivateFile(path));
    try {
        readPasswordFile(path);
        FAIL() << "read a password from a file of mode " << std::oct << GetParam().mode;
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("El archivo de contraseña %1 debe ser un archivo "
                                              "del usuario con permisos 0600")
                                   .arg(path));
    }
}

// One forbidden bit is enough for refusal: 0602 cannot be read by others, only written, and is
// still rejected. The lambda makes each row's name part of the test name, so names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Modes, PasswordFileModeTest,
    testing::Values(ModeCase{"OwnerReadWrite", 0600, true}, ModeCase{"OwnerReadOnly", 0400, true},
                    ModeCase{"GroupReadable", 0640, false}, ModeCase{"WorldReadable", 0644, false},
                    ModeCase{"WorldWritable", 0602, false}),
    [](const testing::TestParamInfo<ModeCase>& row) { return std::string(row.param.name); });

TEST(HostPasswordTest, ALinkToAPrivateFileIsNotFollowed) {
    QTemporaryDir dir;
    // The target would be accepted on its own with mode 0600, so the refusal can only be due to
    // the link.
    const QString target = writeFile(dir, "s3creta", 0600);
    const QString link = dir.filePath(QStringLiteral("enlace"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(isPrivateFile(link));
    EXPECT_THROW(readPasswordFile(link), Exception);
}

TEST(HostPasswordTest, SourcesAreTakenInOrderAndNoneIsAnError) {
    QTemporaryDir dir;
    PasswordSources sources;
    // Sources are added from the lowest rank to the highest, and each new one must win over those
    // already set: asking, then the environment, then the file.
    sources.ask = [] { return QStringLiteral("preguntada"); };
    EXPECT_EQ(sessionPassword(sources), u"preguntada");
    sources.hasEnvironment = true;
    sources.environment = QStringLiteral("del entorno");
    EXPECT_EQ(sessionPassword(sources), u"del entorno");
    // The carriage return of a CRLF line end must be removed too, or it would become part of the
    // password.
    sources.file = writeFile(dir, "del archivo\r\n", 0600);
    EXPECT_EQ(sessionPassword(sources), u"del archivo");

    try {
        // Default sources have no file, no environment value and no function to ask with, so
        // nothing can supply a password.
        sessionPassword({});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(u"Falta la contraseña")) << e.message().toStdString();
    }
}

// The program itself, as a user would start it.
class HostCommandLineTest : public testing::Test {
protected:
    QProcess host;
    QTemporaryDir dir;

    // Runs the program to its end in a controlled setting. The password variable is removed so
    // that the tester's own environment cannot supply one, standard input is the null device so
    // that a prompt cannot wait for typing, and the offscreen platform needs no display. The
    // assertion on the 60 second limit leaves only this helper, not the calling test.
    void start(const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("TARVIK_PASSWORD"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(environment);
        host.setStandardInputFile(QProcess::nullDevice());
        host.start(QStringLiteral(TARVIK_HOST_PROGRAM), arguments);
        ASSERT_TRUE(host.waitForFinished(60'000));
    }
    // Reading drains the buffer, so a second call after the program has ended returns nothing.
    QString errorOutput() { return QString::fromUtf8(host.readAllStandardError()); }
};

TEST_F(HostCommandLineTest, NineValuesWithThePasswordAreRefused) {
    // The sixth of the nine values is the password; the program must stop with exit code 1 because
    // of its presence, whatever it contains.
    start({QString(), QStringLiteral("LOCAL"), QString(), QString(), QStringLiteral("TARVIK"),
           QStringLiteral("s3creta"), QStringLiteral("1CSSSSSSSSS"), QString(),
           QStringLiteral("1.0;01/01/2026")});
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(errorOutput().contains(u"La contraseña no se acepta en la línea de órdenes"));
}

TEST_F(HostCommandLineTest, EightValuesWithoutAPasswordSourceAreRefused) {
    // The same list without the password, which leaves eight values and shifts the later ones
    // forward by one.
    start({QString(), QStringLiteral("LOCAL"), QString(), QString(), QStringLiteral("TARVIK"),
           QStringLiteral("1CSSSSSSSSS"), QString(), QStringLiteral("1.0;01/01/2026")});
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(errorOutput().contains(u"Falta la contraseña"));
}

TEST_F(HostCommandLineTest, ASettingsFileHoldingThePasswordMustBePrivate) {
    const QString settings = dir.filePath(QStringLiteral("sesion.ini"));
    {
        // The inner block closes the file, so its text is on disk before the program starts and
        // reads it.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Sesion]\nP2=LOCAL\nP5=TARVIK\nP6=s3creta\n");
    }
    ::chmod(QFile::encodeName(settings).constData(), 0644);
    start({QStringLiteral("--settings"), settings});
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_TRUE(errorOutput().contains(
        QStringLiteral("El archivo de configuración %1 guarda la contraseña: debe ser un "
                       "archivo del usuario con permisos 0600\n")
            .arg(settings)));
}

} // namespace
} // namespace tarvik
