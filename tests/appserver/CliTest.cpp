/*
 * Runs the server program as a child process and checks what an administrator would meet: its exit
 * code, its output, its error text and the files it leaves behind. Every run goes through runInit,
 * which starts the program in a temporary folder and hands back the result once the program has
 * ended. Some tests then go further than the output: one logs in through createAppServer with the
 * password just printed, another asks PostgreSQL which rights init left. Commands are also run a
 * second time to check that existing users or keys are refused.
 */
#include "TestDatabase.h"

#include "appserver/AppServer.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tarvik::appserver;
namespace apptest = tarvik::appserver::testing;

namespace {
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program with whatever command the arguments hold, not only init, and blocks until it
// ends. Both streams are decoded as UTF-8 because the tests search them for Spanish text such as
// "contraseña".
ProgramRun runInit(const QStringList& arguments, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit this variable from whoever runs the tests, and the demo
    // password must come only from the settings file or from the program's own choice.
    env.remove(QStringLiteral("TARVIK_DEMO_PASSWORD"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVIK_APPSERVER_PROGRAM), arguments);
    // -1 means no time limit, so call this only for commands that end by themselves. Reading the
    // streams after the end gives the complete output.
    p.waitForFinished(-1);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(AppServerProgram, InitWithDemoPrintsTheUsersAndTheirPasswords) {
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("server.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Path is relative: the child finds demo.db through its working folder, whereas the login
    // below runs in the test process, which never changes folder.
    ini.write("[Database]\nEngine=sqlite\nPath=demo.db\n[Demo]\nPassword=clave-de-prueba\n");
    // Closing flushes the text to disk; the child could otherwise read an empty or partial
    // settings file.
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
    // The outer list carries three arguments, and the first is itself a list of eight values. Its
    // second and third are the user and the password that init has just printed; a result of 0 is
    // the accepted login.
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
    // No settings file is named and the folder is empty, so nothing here supplies a password and
    // the program has to make them up.
    const ProgramRun run = runInit({QStringLiteral("init"), QStringLiteral("--demo"),
                                    QStringLiteral("--rows"), QStringLiteral("5")},
                                   dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines =
        run.out.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("contraseña:"));
    ASSERT_EQ(lines.size(), 5);
    QStringList passwords;
    for (const QString& l : lines) {
        // Takes the text after the label up to the next space: "TARVIK  contraseña: abc def" gives
        // "abc". Anything printed after the password on that line is dropped.
        passwords.append(l.section(QStringLiteral("contraseña: "), 1).section(u' ', 0, 0));
    }
    // Five entries must remain afterwards, so one password shared by two users would fail the
    // test.
    passwords.removeDuplicates();
    EXPECT_EQ(passwords.size(), 5);
    EXPECT_GE(passwords[0].size(), 16);
}

TEST(AppServerProgram, UnknownCommandShowsTheUsage) {
    QTemporaryDir dir;
    const ProgramRun run = runInit({QStringLiteral("serve")}, dir.path());
    // Wrong usage ends with 2, which sets it apart from the 1 that the other tests expect when a
    // valid command refuses to go on.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Uso: tarvik-appserver init")));
}

// Another account watching the folder sees the new key file only as its owner's: it
// exists with no permission for anyone else from the moment it is created.
TEST(AppServerProgram, MailboxKeyIsPrivateFromItsCreation) {
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("buzones.key"));
    // Non-blocking, so that read returns at once when there is no event and the loop can look at
    // done again. With a blocking read, a run that creates nothing would leave the thread waiting
    // and join would never return.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // The watch must exist before the program starts, or the creation event would be missed.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE), 0);
    std::atomic<bool> done{false};
    // -1 means that the file has not been seen yet. The loop stops at the first mode stored, so a
    // later change of permissions cannot replace it.
    std::atomic<int> seenMode{-1};
    std::thread watcher([&] {
        while (!done && seenMode < 0) {
            // The kernel writes inotify_event records into this buffer, hence the alignment.
            alignas(inotify_event) char buffer[4096];
            if (::read(watch, buffer, sizeof buffer) > 0) {
                struct stat info = {};
                // The event may be for some other file in the folder; stat then fails while the
                // key does not exist, and the loop goes on.
                if (::stat(QFile::encodeName(key).constData(), &info) == 0) {
                    // The mask drops the file type and keeps the permission bits: 0100600 becomes
                    // 0600.
                    seenMode = int(info.st_mode & 0777);
                }
            }
        }
    });
    // The child inherits the umask. With 0 nothing is masked out, so a mode of 0600 can only come
    // from the program itself; under a umask of 077 even a file requested as 0666 would look
    // private.
    const mode_t previous = ::umask(0);
    const ProgramRun run = runInit({QStringLiteral("mailbox-key"), key}, dir.path());
    ::umask(previous);
    done = true;
    // Join before closing the descriptor the thread reads, and before the next ASSERT: a failed
    // ASSERT returns from the test, and destroying a thread that is still joinable ends the whole
    // process.
    watcher.join();
    ::close(watch);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(seenMode.load(), 0600);
    EXPECT_EQ(QFileInfo(key).size(), 65);
    const ProgramRun again = runInit({QStringLiteral("mailbox-key"), key}, dir.path());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("ya existe"))) << again.err.toStdString();
}

// serve runs on no secret that another account could read: each file that holds one,
// readable by the group or by others, is named and the service does not start.
TEST(AppServerProgram, ServeRefusesSecretsOthersCanRead) {
    struct Case {
        const char* name;
        const char* database; // more lines of [Database]
        const char* sections; // more sections
        const char* readable; // the file left readable by others
    };
    // The second field continues [Database], so it has to end in a newline and come before
    // [Server]; the third opens sections of its own. For KeyFile the settings end in "[Mail]" and
    // "KeyFile=buzones.key".
    for (const Case& c : {
             Case{"KeyFile", "", "[Mail]\nKeyFile=buzones.key\n", "buzones.key"},
             Case{"PasswordInSettings", "Password=secreta\n", "", "server.ini"},
             Case{"PasswordFile", "PasswordFile=clave.txt\n", "", "clave.txt"},
         }) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_EQ(
            runInit({QStringLiteral("mailbox-key"), dir.filePath(QStringLiteral("buzones.key"))},
                    dir.path())
                .exitCode,
            0);
        // This file and the key are created in every case, though a case refers to at most one of
        // them. Only the settings and the loosened file differ between cases.
        QFile password(dir.filePath(QStringLiteral("clave.txt")));
        ASSERT_TRUE(password.open(QIODevice::WriteOnly));
        password.write("secreta\n");
        password.close();
        password.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile ini(dir.filePath(QStringLiteral("server.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Database]\nEngine=sqlite\nPath=demo.db\n") + c.database +
                  "[Server]\nPort=0\n" + c.sections);
        ini.close();
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // init must succeed while the files are still private, so that the refusal below can be
        // put down to the one permission change.
        ASSERT_EQ(runInit({QStringLiteral("init"), QStringLiteral("--settings"), ini.fileName()},
                          dir.path())
                      .exitCode,
                  0);
        // setPermissions replaces the whole set, which leaves 0644 on this file alone.
        QFile(dir.filePath(QString::fromLatin1(c.readable)))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const ProgramRun run = runInit({QStringLiteral("serve"), ini.fileName()}, dir.path());
        EXPECT_EQ(run.exitCode, 1);
        // The settings give a bare name such as clave.txt, but the message has to show the full
        // path within the folder.
        EXPECT_TRUE(run.err.contains(dir.filePath(QString::fromLatin1(c.readable))))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("otros usuarios"))) << run.err.toStdString();
    }
}

// The owner set up as the README has it, no superuser: init does all it may, and names
// the one statement left to the superuser; once that has run, init completes and the
// clients can no longer take advisory locks.
TEST(AppServerProgram, InitAsAnOwnerThatIsNoSuperuserNamesWhatTheSuperuserMustRun) {
    using apptest::TestEngine;
    // An empty reason means the engine can be used. Otherwise the test is skipped, unless the
    // engine is marked as required, when its absence counts as a failure.
    const QString reason = apptest::unavailableReason(TestEngine::Postgresql);
    if (!reason.isEmpty()) {
        if (apptest::isRequired(TestEngine::Postgresql)) {
            FAIL() << "required database engine not available: " << reason.toStdString();
        }
        GTEST_SKIP() << reason.toStdString();
    }
    apptest::TestDatabase db(TestEngine::Postgresql);
    const DatabaseSettings& settings = db.settings();
    // A new database, as CREATE DATABASE leaves it: every function open to PUBLIC.
    for (const QString& statement : postgresSuperuserStatements()) {
        // Turns each "REVOKE ... FROM PUBLIC" into "GRANT ... TO PUBLIC". It works on a copy
        // because replace edits the string in place.
        db.asSuperuser(QString(statement)
                           .replace(QLatin1String("REVOKE"), QLatin1String("GRANT"))
                           .replace(QLatin1String(" FROM PUBLIC"), QLatin1String(" TO PUBLIC")));
    }
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = "
                                          "current_user"))
                     .toBool());
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("server.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(apptest::databaseSection(settings).toUtf8());
    ini.close();
    const QStringList init{QStringLiteral("init"), QStringLiteral("--settings"), ini.fileName()};
    const ProgramRun first = runInit(init, dir.path());
    EXPECT_EQ(first.exitCode, 1);
    // Picks the statement out of the error text by its line start. It is run below exactly as
    // printed, so it must stay on one line with nothing before it.
    const QStringList statements =
        first.err.split(u'\n').filter(QRegularExpression(QStringLiteral("^REVOKE ")));
    ASSERT_EQ(statements.size(), 1) << first.err.toStdString();
    EXPECT_TRUE(statements[0].contains(QStringLiteral("pg_advisory_lock(bigint)")));
    EXPECT_TRUE(statements[0].contains(QStringLiteral("pg_cancel_backend(integer)")));
    // Everything the owner may do is done already: the tables and the client's grants.
    const QString client = settings.clientRole();
    EXPECT_TRUE(
        db.scalar(
              QStringLiteral("SELECT has_table_privilege('%1', 'GN_REXAN', 'SELECT')").arg(client))
            .toBool());
    db.asSuperuser(statements[0]);
    const ProgramRun second = runInit(init, dir.path());
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // has_function_privilege also counts rights held through PUBLIC, so false means that the
    // client has neither a grant of its own nor the general one.
    for (const char* function : {"pg_advisory_lock(bigint)", "pg_advisory_xact_lock(bigint)",
                                 "pg_try_advisory_lock_shared(integer, integer)"}) {
        EXPECT_FALSE(db.scalar(QStringLiteral("SELECT has_function_privilege('%1', '%2', "
                                              "'EXECUTE')")
                                   .arg(client, QString::fromLatin1(function)))
                         .toBool())
            << function;
    }
}
