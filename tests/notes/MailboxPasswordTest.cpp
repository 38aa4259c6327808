/*
 * Checks mailbox passwords at two levels. The parameterised tests store passwords for two users
 * and read the table through the session of a given user, expecting clear text only for the
 * session's own row and null for the other's. The plain tests need no server: they cover sealing
 * and opening under a user code, reading the key from its file, and finding that file through the
 * server settings.
 */
#include "NotesServer.h"

#include "appserver/AppServer.h"
#include "appserver/core/MailboxPassword.h"
#include "data/SClientDataSet.h"
#include "platform/core/Exception.h"

#include <QTemporaryDir>
#include <QTextStream>

namespace tarvik::notes::testing {
namespace {

using appserver::MailboxPassword;

class MailboxVisibilityTest : public EngineTest {
protected:
    // The values of `column` that session `user` reads with the statement, by row.
    QStringList read(const QString& user, const QString& statement, const QString& column,
                     const QString& param = {}) {
        SDCOMConnection connection;
        if (!server().connect(connection, user)) {
            return {};
        }
        SClientDataSet data;
        data.setRemoteServer(&connection);
        data.setProviderName(QStringLiteral("DtsPTemporal"));
        data.SetCommandText(statement);
        // The parameter is touched only when a value was passed, because the statements written
        // with a literal user code do not declare it.
        if (!param.isEmpty()) {
            data.Params().ParamByName(QStringLiteral("P_COD_USUA")).setAsString(param);
        }
        data.Open();
        QStringList values;
        for (data.First(); !data.Eof(); data.Next()) {
            TField* f = data.FieldByName(column);
            // Null gets a visible marker, so a withheld password differs from an empty one and
            // from no row at all. Text is trimmed because a fixed-width column may come back
            // padded.
            values.append(f->IsNull() ? QStringLiteral("<null>") : f->AsString().trimmed());
        }
        return values;
    }
};

const QString kSender = QStringLiteral(
    " SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR  WHERE (UPPER (COD_USUA) = UPPER "
    "(:P_COD_USUA)) ");

TEST_P(MailboxVisibilityTest, OwnPasswordOnlyInOwnSession) {
    server().setMailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"),
                        QStringLiteral("clave-tarvik"));
    server().setMailbox(QStringLiteral("DIGITA"), QStringLiteral("digita@empresa.test"),
                        QStringLiteral("clave-digita"));
    const QString stored =
        server()
            .scalar(QStringLiteral("SELECT PAS_MBOX FROM GN_USUAR WHERE COD_USUA = 'TARVIK'"))
            .toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("clave-tarvik"))) << "stored in clear";

    EXPECT_EQ(read(QStringLiteral("TARVIK"), kSender, QStringLiteral("PAS_MBOX"),
                   QStringLiteral("tarvik")),
              QStringList{QStringLiteral("clave-tarvik")});
    // The session decides, not the parameter: TARVIK asking for DIGITA's row gets the row, with
    // the password as null.
    EXPECT_EQ(read(QStringLiteral("TARVIK"), kSender, QStringLiteral("PAS_MBOX"),
                   QStringLiteral("DIGITA")),
              QStringList{QStringLiteral("<null>")});
    EXPECT_EQ(read(QStringLiteral("DIGITA"), kSender, QStringLiteral("PAS_MBOX"),
                   QStringLiteral("DIGITA")),
              QStringList{QStringLiteral("clave-digita")});
}

TEST_P(MailboxVisibilityTest, NoStatementGivesAnotherUsersPassword) {
    server().setMailbox(QStringLiteral("DIGITA"), QStringLiteral("digita@empresa.test"),
                        QStringLiteral("clave-digita"));
    server().setMailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"),
                        QStringLiteral("clave-tarvik"));
    // Aliases, quotes, a concatenation and an aggregate each take the column further from its
    // plain name. PostgreSQL folds unquoted names to lower case, hence the quoted pas_mbox; SQLite
    // matches it in either case.
    const std::pair<const char*, const char*> attempts[] = {
        {"SELECT * FROM GN_USUAR WHERE COD_USUA = 'DIGITA'", "PAS_MBOX"},
        {"SELECT PAS_MBOX AS X FROM GN_USUAR WHERE COD_USUA = 'DIGITA'", "X"},
        {"SELECT \"pas_mbox\" AS X FROM GN_USUAR WHERE COD_USUA = 'DIGITA'", "X"},
        {"SELECT COD_USUA, PAS_MBOX || '' AS X FROM GN_USUAR WHERE COD_USUA = 'DIGITA'", "X"},
        {"SELECT MAX(PAS_MBOX) AS X FROM GN_USUAR WHERE COD_USUA = 'DIGITA'", "X"},
    };
    for (const auto& [statement, column] : attempts) {
        const QStringList got =
            read(QStringLiteral("TARVIK"), QString::fromUtf8(statement), QString::fromUtf8(column));
        for (const QString& value : got) {
            EXPECT_FALSE(value.contains(QStringLiteral("clave-digita"))) << statement;
            EXPECT_TRUE(value == u"<null>") << statement << " gave " << value.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, MailboxVisibilityTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

TEST(MailboxPasswordTest, SealedForOneUserOpensForNoOther) {
    const MailboxPassword cipher(QByteArray::fromHex(MailboxPassword::newKeyText()));
    const QString sealed = cipher.seal(QStringLiteral("ana"), QStringLiteral("secreto ñ"));
    // Sealed for ana and opened for ANA with blanks around it: neither letter case nor outer
    // blanks of the user code may matter.
    EXPECT_EQ(cipher.open(QStringLiteral(" ANA "), sealed), QStringLiteral("secreto ñ"));
    EXPECT_EQ(cipher.open(QStringLiteral("LUIS"), sealed), std::nullopt);
    const MailboxPassword other(QByteArray::fromHex(MailboxPassword::newKeyText()));
    EXPECT_EQ(other.open(QStringLiteral("ANA"), sealed), std::nullopt);
    QString tampered = sealed;
    // Swapping between A and B guarantees a different character whatever was there, so the altered
    // text cannot equal the original.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_EQ(cipher.open(QStringLiteral("ANA"), tampered), std::nullopt);
    EXPECT_EQ(cipher.open(QStringLiteral("ANA"), QStringLiteral("secreto")), std::nullopt);
    EXPECT_EQ(MailboxPassword(QByteArray()).open(QStringLiteral("ANA"), sealed), std::nullopt);
}

TEST(MailboxPasswordTest, KeyFileMustHoldTheWholeKey) {
    QTemporaryDir dir;
    const auto write = [&](const QByteArray& text) {
        QFile file(dir.filePath(QStringLiteral("clave")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return file.fileName();
    };
    const QByteArray good = MailboxPassword::newKeyText();
    EXPECT_EQ(MailboxPassword::readKeyFile(write(good + "\n")).toHex(), good);
    EXPECT_THROW(MailboxPassword::readKeyFile(write(good.left(62))), Exception);
    // QByteArray::fromHex skips characters that are not hex digits, so 62 good digits and zz would
    // quietly decode to 31 bytes; the reader has to throw instead.
    EXPECT_THROW(MailboxPassword::readKeyFile(write(good.left(62) + "zz")), Exception);
    EXPECT_THROW(MailboxPassword::readKeyFile(dir.filePath(QStringLiteral("falta"))), Exception);
}

TEST(MailboxPasswordTest, SettingsFileNamesTheKeyFile) {
    QTemporaryDir dir;
    QFile key(dir.filePath(QStringLiteral("buzon.key")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    const QByteArray text = MailboxPassword::newKeyText();
    key.write(text);
    key.close();
    QFile ini(dir.filePath(QStringLiteral("server.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Section and key are in lower case, the lines end in CRLF and the key file is a bare name, so
    // loading must accept all three and look beside the settings file.
    ini.write("[Database]\r\nEngine=sqlite\r\nPath=x.db\r\n[mail]\r\nkeyfile=buzon.key\r\n");
    ini.close();
    EXPECT_EQ(appserver::DatabaseSettings::load(ini.fileName()).mailboxKey.toHex(), text);
}

} // namespace
} // namespace tarvik::notes::testing
