/*
 * Drives the server program as a child process and then looks at what it left on disk. One
 * temporary folder carries the whole sequence: the key file comes first, then the settings that
 * name it, then the demo database, then the mailbox command, and at the end the test opens the
 * database itself. The later steps build on the earlier ones, so a failed setup step stops the
 * test.
 */
#include "appserver/AppServer.h"
#include "appserver/core/MailboxPassword.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tarvik::notes::testing {
namespace {

using appserver::MailboxPassword;

struct Outcome {
    int code = -1;
    QString out;
};

Outcome run(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(TARVIK_APPSERVER_PROGRAM), arguments);
    p.write(input);
    // Closing the channel gives the child end of input; a command that reads to the end would
    // otherwise wait until the 60 second limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // Both streams are joined, so a check on the text sees a message whichever one it went to.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// An administrator makes the key, names it in the settings and gives a user a mailbox;
// the password is stored sealed and opens for that user only.
TEST(MailboxCommandTest, KeyFileAndMailboxFromTheCommandLine) {
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("buzones.key"));
    ASSERT_EQ(run({QStringLiteral("mailbox-key"), key}).code, 0);
    EXPECT_EQ(QFile(key).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    EXPECT_NE(run({QStringLiteral("mailbox-key"), key}).code, 0) << "a key in use is kept";

    const QString ini = dir.filePath(QStringLiteral("server.ini"));
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // Both paths are relative, yet the key and tarvik.db are found in the temporary folder, so
    // they have to resolve against the settings file and not the working directory.
    settings.write("[Database]\nEngine=sqlite\nPath=tarvik.db\n[Mail]\nKeyFile=buzones.key\n"
                   "[Demo]\nPassword=clave-demo-1\n");
    settings.close();
    ASSERT_EQ(run({QStringLiteral("init"), QStringLiteral("--settings"), ini,
                   QStringLiteral("--demo"), QStringLiteral("--rows"), QStringLiteral("1")})
                  .code,
              0);
    const Outcome set = run({QStringLiteral("mailbox"), QStringLiteral("--settings"), ini,
                             QStringLiteral("digita"), QStringLiteral("digita@empresa.test")},
                            "clave del buzón\n");
    ASSERT_EQ(set.code, 0) << set.out.toStdString();
    EXPECT_FALSE(set.out.contains(QStringLiteral("clave del buzón")));
    EXPECT_NE(run({QStringLiteral("mailbox"), QStringLiteral("--settings"), ini,
                   QStringLiteral("NADIE"), QStringLiteral("x@empresa.test")},
                  "x\n")
                  .code,
              0);

    QString stored;
    {
        // removeDatabase needs the handle and the query on the connection gone, so both live in
        // this block and only the text leaves it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("mailbox-command-test"));
        db.setDatabaseName(dir.filePath(QStringLiteral("tarvik.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(
            QStringLiteral("SELECT USU_MBOX, PAS_MBOX FROM GN_USUAR WHERE COD_USUA = 'DIGITA'")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("digita@empresa.test"));
        stored = q.value(1).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mailbox-command-test"));
    EXPECT_FALSE(stored.contains(QStringLiteral("clave")));
    const MailboxPassword cipher(MailboxPassword::readKeyFile(key));
    // The command was given digita in lower case; the seal opens under the code as the table holds
    // it.
    EXPECT_EQ(cipher.open(QStringLiteral("DIGITA"), stored), QStringLiteral("clave del buzón"));
    EXPECT_EQ(cipher.open(QStringLiteral("TARVIK"), stored), std::nullopt);
}

} // namespace
} // namespace tarvik::notes::testing
