#include "appserver/AppServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik::appserver;

namespace {
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun runInit(const QStringList& arguments, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TARVIK_DEMO_PASSWORD"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVIK_APPSERVER_PROGRAM), arguments);
    p.waitForFinished(-1);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(AppServerProgram, InitWithDemoPrintsTheUsersAndTheirPasswords) {
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("server.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\nEngine=sqlite\nPath=demo.db\n[Demo]\nPassword=clave-de-prueba\n");
    ini.close();
    const ProgramRun run =
        runInit({QStringLiteral("init"), QStringLiteral("--settings"), ini.fileName(),
                 QStringLiteral("--demo"), QStringLiteral("--rows"), QStringLiteral("25")},
                dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("TARVIK  contraseña: clave-de-prueba")))
        << run.out.toStdString();

    // The database is ready for a session with that password.
    const auto server = createAppServer(DatabaseSettings::load(ini.fileName()));
    QVariantList args{QVariantList{QString(), QStringLiteral("TARVIK"),
                                   QStringLiteral("clave-de-prueba"), QStringLiteral("C"), 1,
                                   QStringLiteral("QGnRexan"), QString(), QString()},
                      QVariantList(), QString()};
    EXPECT_EQ(server->invoke(QStringLiteral("ProgramLogin"), args).toInt(), 0);

    // Running it again upgrades nothing and refuses to load the demo twice.
    const ProgramRun again = runInit({QStringLiteral("init"), QStringLiteral("--settings"),
                                      ini.fileName(), QStringLiteral("--demo")},
                                     dir.path());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("ya tiene usuarios"))) << again.err.toStdString();
}

TEST(AppServerProgram, DemoPasswordsAreRandomWhenNoneIsSet) {
    QTemporaryDir dir;
    const ProgramRun run = runInit({QStringLiteral("init"), QStringLiteral("--demo"),
                                    QStringLiteral("--rows"), QStringLiteral("5")},
                                   dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines =
        run.out.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("contraseña:"));
    ASSERT_EQ(lines.size(), 5);
    QStringList passwords;
    for (const QString& l : lines) {
        passwords.append(l.section(QStringLiteral("contraseña: "), 1).section(u' ', 0, 0));
    }
    passwords.removeDuplicates();
    EXPECT_EQ(passwords.size(), 5);
    EXPECT_GE(passwords[0].size(), 16);
}

TEST(AppServerProgram, UnknownCommandShowsTheUsage) {
    QTemporaryDir dir;
    const ProgramRun run = runInit({QStringLiteral("serve")}, dir.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Uso: tarvik-appserver init")));
}
