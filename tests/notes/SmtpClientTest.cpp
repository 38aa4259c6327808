/*
 * Sends mail through CurlMailTransport to an SmtpPeer on this machine and checks what arrived
 * there. The peer gives back two views of a mail as JSON: the envelope, with the addresses of the
 * SMTP dialogue, and the message as a reader parses it. Tests that use a peer first assert that it
 * started, then send, then check the count before they read mail number 1, as counting starts at
 * one. Refusals and time-outs are told apart by exception type, ESmtpConnectError or ESmtpError,
 * and where a peer could have taken the mail, its count must stay at zero.
 */
#include "SmtpPeer.h"

#include "platform/mail/SmtpClient.h"
#include "support/ScopedEnv.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>

namespace tarvik::test {
namespace {

// The base message that tests alter in one respect. Subject, name and body hold accented letters,
// so a wrong charset shows up, and the body starts and ends with an empty line, so trimming shows
// up too.
MailMessage simpleMessage() {
    MailMessage m;
    m.subject = QStringLiteral("Revisión de contrato");
    m.fromAddress = QStringLiteral("ana@empresa.test");
    m.fromName = QStringLiteral("Ana Pérez");
    m.recipients = {QStringLiteral("luis@empresa.test")};
    m.bodyLines = {QString(), QStringLiteral("1: primera línea"), QString()};
    return m;
}

struct ChannelCase {
    const char* name;
    SmtpPeer::Mode mode;
    SmtpSecurity security;
    // Sets both sides together: whether the peer is given a user name and whether the client logs
    // in.
    bool withAuth;
};

class SmtpChannelTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(SmtpChannelTest, DeliversTheMessageAsSent) {
    const ChannelCase& c = GetParam();
    SmtpPeer peer(c.mode, c.withAuth ? QStringLiteral("ana@empresa.test") : QString(),
                  QStringLiteral("s3creta"));
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    SmtpSettings s;
    s.host = QStringLiteral("localhost");
    s.port = peer.port();
    s.security = c.security;
    s.authenticate = c.withAuth;
    s.userName = QStringLiteral("ana@empresa.test");
    s.password = QStringLiteral("s3creta");
    // The peer's certificate is accepted only through this CA file; SmtpFailureTest leaves it out
    // and expects the TLS connection to fail.
    s.caFile = peer.caFile();
    // A failed send throws, which fails the test by itself, so there is no result to check here.
    CurlMailTransport().send(s, simpleMessage());

    ASSERT_EQ(peer.receivedCount(), 1);
    const QJsonObject envelope = peer.envelope(1);
    EXPECT_EQ(envelope[QStringLiteral("from")].toString(), QStringLiteral("ana@empresa.test"));
    // The whole list is compared, so an extra recipient fails the test as much as a missing one.
    EXPECT_EQ(envelope[QStringLiteral("to")].toArray().toVariantList(),
              QVariantList{QStringLiteral("luis@empresa.test")});
    const QJsonObject m = peer.message(1);
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Revisión de contrato"));
    EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("Ana Pérez <ana@empresa.test>"));
    // Each body line comes back with its own line end: the empty first line gives "\n", the text
    // gives "1: primera línea\n" and the empty last line gives another "\n".
    EXPECT_EQ(m[QStringLiteral("body")].toString(), QStringLiteral("\n1: primera línea\n\n"));
}

// Login without encryption is not in this list because the transport refuses it; SmtpFailureTest
// covers that case. The last argument names each test after its row, so row names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Channels, SmtpChannelTest,
    ::testing::Values(
        ChannelCase{"PlainWithoutAuth", SmtpPeer::Mode::Plain, SmtpSecurity::None, false},
        ChannelCase{"ImplicitTlsWithAuth", SmtpPeer::Mode::Implicit, SmtpSecurity::ImplicitTls,
                    true},
        ChannelCase{"ImplicitTlsWithoutAuth", SmtpPeer::Mode::Implicit, SmtpSecurity::ImplicitTls,
                    false},
        ChannelCase{"StartTlsWithAuth", SmtpPeer::Mode::StartTls, SmtpSecurity::StartTls, true},
        ChannelCase{"StartTlsWithoutAuth", SmtpPeer::Mode::StartTls, SmtpSecurity::StartTls,
                    false}),
    [](const ::testing::TestParamInfo<ChannelCase>& row) { return std::string(row.param.name); });

TEST(SmtpClientTest, HeaderValuesCannotAddHeadersOrRecipients) {
    SmtpPeer peer(SmtpPeer::Mode::Plain);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    MailMessage m = simpleMessage();
    // Written to the mail unchanged, the first CR LF would end the Subject header and the rest
    // would be read as a Bcc header and one more.
    m.subject = QStringLiteral("Tema\r\nBcc: intruso@fuera.test\r\nX-Inyectado: si");
    m.fromName = QStringLiteral("Ana\r\nCc: otro@fuera.test");
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = peer.port();
    s.authenticate = false;
    CurlMailTransport().send(s, m);
    ASSERT_EQ(peer.receivedCount(), 1);
    // The envelope decides who gets the mail, so it is checked apart from the headers.
    EXPECT_EQ(peer.envelope(1)[QStringLiteral("to")].toArray().size(), 1);
    const QJsonObject read = peer.message(1);
    const QVariantList headers = read[QStringLiteral("headers")].toArray().toVariantList();
    for (const char* name : {"Bcc", "Cc", "X-Inyectado"}) {
        EXPECT_FALSE(headers.contains(QString::fromLatin1(name))) << name;
    }
    // The text after the line break must survive as part of the subject; dropping it silently
    // would also pass the header checks above.
    EXPECT_TRUE(read[QStringLiteral("subject")].toString().contains(QStringLiteral("Bcc:")))
        << read[QStringLiteral("subject")].toString().toStdString();
}

struct SenderCase {
    const char* name;
    const char* displayName;
    // The name a mail reader gives back.
    const char* readBack;
};

class SmtpSenderTest : public ::testing::TestWithParam<SenderCase> {};

// A reader finds exactly one sender, with the name as the user has it.
TEST_P(SmtpSenderTest, FromReadsBackAsOneAddress) {
    const SenderCase& c = GetParam();
    SmtpPeer peer(SmtpPeer::Mode::Plain);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    MailMessage m = simpleMessage();
    // The names are UTF-8 literals, and "Pérez, José" needs this decoding to keep its accents.
    m.fromName = QString::fromUtf8(c.displayName);
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = peer.port();
    s.authenticate = false;
    CurlMailTransport().send(s, m);
    ASSERT_EQ(peer.receivedCount(), 1);
    const QJsonObject read = peer.message(1);
    ASSERT_FALSE(read.contains(QStringLiteral("error")))
        << read[QStringLiteral("error")].toString().toStdString();
    // The parsed address list shows a quoting mistake that the raw header would hide: an unquoted
    // "Rojas, Ana" splits at the comma and gives two senders.
    const QJsonArray senders = read[QStringLiteral("from_addresses")].toArray();
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders[0][QStringLiteral("name")].toString(), QString::fromUtf8(c.readBack));
    EXPECT_EQ(senders[0][QStringLiteral("address")].toString(), QStringLiteral("ana@empresa.test"));
}

// Each row but the first has characters with a meaning of their own in an address header: comma
// and semicolon separate, angle brackets enclose an address, quotes and backslash need escaping.
// The last row only looks like an encoded word and must come back literally, not decoded.
INSTANTIATE_TEST_SUITE_P(
    Names, SmtpSenderTest,
    ::testing::Values(SenderCase{"Atoms", "Ana Rojas", "Ana Rojas"},
                      SenderCase{"Comma", "Rojas, Ana", "Rojas, Ana"},
                      SenderCase{"Dots", "A. M. Rojas", "A. M. Rojas"},
                      SenderCase{"AngleAndAt", "Ana <jefa@fuera.test>", "Ana <jefa@fuera.test>"},
                      SenderCase{"QuotesAndBackslash", "Ana \"la\" \\ Rojas",
                                 "Ana \"la\" \\ Rojas"},
                      SenderCase{"Semicolon", "Rojas; Ana", "Rojas; Ana"},
                      SenderCase{"AccentAndComma", "Pérez, José", "Pérez, José"},
                      SenderCase{"EncodedWordLookalike", "=?UTF-8?B?QQ==?=", "=?UTF-8?B?QQ==?="}),
    [](const ::testing::TestParamInfo<SenderCase>& row) { return std::string(row.param.name); });

struct ZoneCase {
    const char* name;
    const char* tz;
    // Seconds east of UTC, so zones to the west are negative: Bogota is -18000 and Kolkata 19800.
    int offsetSeconds;
};

class SmtpDateTest : public ::testing::TestWithParam<ZoneCase> {};

// The Date header is a valid RFC 5322 date in the zone of the sender's clock.
TEST_P(SmtpDateTest, DateReadsBackAsTheSendingTime) {
    const ZoneCase& c = GetParam();
    // Declared first, so it runs once TZ is back as it was.
    struct ZoneReset {
        ~ZoneReset() { tzset(); }
    } reset;
    ScopedEnv zone("TZ", QByteArray(c.tz));
    // The C library keeps the zone it has already read, so it must be told to read TZ again before
    // the mail is dated.
    tzset();
    SmtpPeer peer(SmtpPeer::Mode::Plain);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = peer.port();
    s.authenticate = false;
    // The Date header holds whole seconds, so a mail sent at 12:00:00.7 reads back as 12:00:00.
    // Without the second of slack it would seem older than a start taken at 12:00:00.6.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    CurlMailTransport().send(s, simpleMessage());
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
    ASSERT_EQ(peer.receivedCount(), 1);
    const QJsonObject read = peer.message(1);
    ASSERT_FALSE(read.contains(QStringLiteral("error")))
        << read[QStringLiteral("error")].toString().toStdString();
    const QDateTime date =
        QDateTime::fromString(read[QStringLiteral("date")].toString(), Qt::ISODate);
    ASSERT_TRUE(date.isValid()) << read[QStringLiteral("date")].toString().toStdString();
    // Comparing two QDateTime values compares instants and ignores their zones, so the offset
    // needs a check of its own.
    EXPECT_EQ(date.offsetFromUtc(), c.offsetSeconds);
    EXPECT_GE(date, before);
    EXPECT_LE(date, after);
}

// None of these zones has daylight saving time, so the offsets hold on whatever day the test runs.
// Kolkata's half hour checks the minutes of the offset.
INSTANTIATE_TEST_SUITE_P(Zones, SmtpDateTest,
                         ::testing::Values(ZoneCase{"Utc", "UTC", 0},
                                           ZoneCase{"Bogota", "America/Bogota", -5 * 3600},
                                           ZoneCase{"Kolkata", "Asia/Kolkata", 5 * 3600 + 1800}),
                         [](const ::testing::TestParamInfo<ZoneCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(SmtpClientTest, AttachmentsArriveByteForByte) {
    SmtpPeer peer(SmtpPeer::Mode::Plain);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    MailMessage m = simpleMessage();
    QByteArray binary;
    for (int i = 0; i < 70000; ++i) {
        // Since 7 is odd, each block of 256 bytes holds every byte value once, including NUL, CR
        // and LF. The i / 256 term shifts each block by one, so byte 0 is 0 but byte 256 is 1, and
        // lost or swapped blocks are noticed.
        binary.append(char((i * 7 + i / 256) & 0xff));
    }
    // These cover a file name with an accent, a file without content, and lines that start with a
    // dot. SMTP ends a message at a line with a single dot, so such lines arrive whole only if
    // they are escaped on the way.
    m.attachments = {{QStringLiteral("nómina 2026.bin"), binary},
                     {QStringLiteral("vacío.txt"), QByteArray()},
                     {QStringLiteral("puntos.txt"), QByteArray(".\r\n.\r\n..linea\r\n")}};
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = peer.port();
    s.authenticate = false;
    CurlMailTransport().send(s, m);
    ASSERT_EQ(peer.receivedCount(), 1);
    const QJsonArray got = peer.message(1)[QStringLiteral("attachments")].toArray();
    // Fatal, because the loop below reads three entries by index.
    ASSERT_EQ(got.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject a = got[i].toObject();
        EXPECT_EQ(a[QStringLiteral("name")].toString(), m.attachments[i].fileName);
        // JSON strings cannot carry raw bytes, so the peer hands the content over in base64.
        EXPECT_EQ(QByteArray::fromBase64(a[QStringLiteral("data")].toString().toLatin1()),
                  m.attachments[i].content)
            << i;
    }
}

struct FailureCase {
    const char* name;
    SmtpPeer::Mode mode;
    SmtpSecurity security;
    const char* password;
    bool trustCertificate;
    // True when the failure must be reported as ESmtpConnectError, false when it must be
    // ESmtpError.
    bool expectConnectError;
};

class SmtpFailureTest : public ::testing::TestWithParam<FailureCase> {};

// The peer accepts one fixed user and password, and each row spoils a single condition: the
// password, the encryption or the trust in the certificate.
TEST_P(SmtpFailureTest, FailsAndDeliversNothing) {
    const FailureCase& c = GetParam();
    SmtpPeer peer(c.mode, QStringLiteral("ana@empresa.test"), QStringLiteral("s3creta"));
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    SmtpSettings s;
    s.host = QStringLiteral("localhost");
    s.port = peer.port();
    s.security = c.security;
    s.userName = QStringLiteral("ana@empresa.test");
    s.password = QString::fromUtf8(c.password);
    if (c.trustCertificate) {
        s.caFile = peer.caFile();
    }
    // Exactly one flag must end up true. If send returned normally both would stay false, and the
    // expectation for the type that was due would fail.
    bool connectError = false;
    bool sendError = false;
    try {
        CurlMailTransport().send(s, simpleMessage());
    } catch (const ESmtpConnectError&) {
        connectError = true;
    } catch (const ESmtpError&) {
        sendError = true;
    }
    EXPECT_EQ(connectError, c.expectConnectError);
    EXPECT_EQ(sendError, !c.expectConnectError);
    EXPECT_EQ(peer.receivedCount(), 0);
}

// A rejected certificate counts as a connection failure even when TLS starts later through
// STARTTLS. A wrong password, or a correct one that would travel unencrypted, counts as a send
// failure.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SmtpFailureTest,
    ::testing::Values(FailureCase{"WrongPassword", SmtpPeer::Mode::StartTls, SmtpSecurity::StartTls,
                                  "otra", true, false},
                      FailureCase{"PasswordOverPlainTextRefused", SmtpPeer::Mode::Plain,
                                  SmtpSecurity::None, "s3creta", false, false},
                      FailureCase{"UntrustedCertificate", SmtpPeer::Mode::Implicit,
                                  SmtpSecurity::ImplicitTls, "s3creta", false, true},
                      FailureCase{"UntrustedCertificateAfterStartTls", SmtpPeer::Mode::StartTls,
                                  SmtpSecurity::StartTls, "s3creta", false, true}),
    [](const ::testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

TEST(SmtpClientTest, ClosedPortIsAConnectionFailure) {
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = closedPort();
    s.authenticate = false;
    EXPECT_THROW(CurlMailTransport().send(s, simpleMessage()), ESmtpConnectError);
}

TEST(SmtpClientTest, SilentServerEndsWithinTheTimeout) {
    SilentPort silent;
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = silent.port();
    s.authenticate = false;
    // Both limits are set low so that the test is short whichever of them ends the wait. A server
    // that never speaks counts as a connection failure.
    s.connectTimeoutMs = 500;
    s.totalTimeoutMs = 1500;
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(CurlMailTransport().send(s, simpleMessage()), ESmtpConnectError);
    // Far below the default time-outs: the call did not wait for them.
    EXPECT_LT(clock.elapsed(), 60000);
}

// The host is left unset, and the caller must get the same exception type as for a server that
// cannot be reached.
TEST(SmtpClientTest, EmptyHostIsAConnectionFailure) {
    SmtpSettings s;
    s.authenticate = false;
    EXPECT_THROW(CurlMailTransport().send(s, simpleMessage()), ESmtpConnectError);
}

TEST(SmtpClientTest, AddressWithLineBreakIsRefusedBeforeConnecting) {
    MailMessage m = simpleMessage();
    m.recipients = {QStringLiteral("luis@empresa.test>\r\nRCPT TO:<otro@fuera.test")};
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = closedPort();
    s.authenticate = false;
    EXPECT_THROW(CurlMailTransport().send(s, m), ESmtpError);
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

// Without a recipient nothing is said to the server at all (libcurl would send HELP and
// report success).
TEST(SmtpClientTest, MessageWithoutRecipientIsRefused) {
    // A working peer is used so that the refusal cannot come from a failed connection; the exact
    // message text below confirms its cause.
    SmtpPeer peer(SmtpPeer::Mode::Plain);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    MailMessage m = simpleMessage();
    m.recipients.clear();
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = peer.port();
    s.authenticate = false;
    try {
        CurlMailTransport().send(s, m);
        // Reached only when send returns without throwing.
        ADD_FAILURE() << "sent without a recipient";
    } catch (const ESmtpError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("El correo no tiene destinatario."));
    }
    EXPECT_EQ(peer.receivedCount(), 0);
}

// A server that answers EHLO and then says nothing ends the send after the stall limit,
// and the caller's thread goes on handling its events meanwhile.
TEST(SmtpClientTest, StalledServerEndsAfterTheStallLimitWhileEventsFlow) {
    SmtpPeer peer(SmtpPeer::Mode::StallAfterEhlo);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = peer.port();
    s.authenticate = false;
    // The limit is given in milliseconds but reported in seconds, so 1000 appears as "1 s" in the
    // expected message.
    s.stallTimeoutMs = 1000;
    CurlMailTransport transport;
    int ticks = 0;
    QTimer tick;
    // The timer belongs to this thread and fires only while its events are handled, so the count
    // shows whether sending blocked the caller.
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(50);
    QElapsedTimer clock;
    clock.start();
    try {
        sendWhileHandlingEvents(transport, s, simpleMessage());
        ADD_FAILURE() << "a stalled server took the message";
    } catch (const ESmtpError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("El servidor de correo dejó de responder durante "
                                              "1 s: el correo no se envió."));
    }
    // Far below the overall limit of ten minutes.
    EXPECT_LT(clock.elapsed(), 60000);
    // At 50 ms a tick, a stall of one second leaves room for about 20 ticks; asking for more than
    // 5 allows for a slow machine and still fails if events wait until the end.
    EXPECT_GT(ticks, 5) << "the timer did not run while the mail was sent";
}

} // namespace
} // namespace tarvik::test
