/*
 * Drives the note form the way a user would, saving a note that carries an alert, and checks the
 * mail that reaches a local SMTP peer. The fixture stores one note with two attachment rows and
 * connects to the database engine under test. Each test starts a peer, writes its port into the
 * mail settings, queues the dialog answers it expects to need, and only then saves the note. The
 * results are read from the peer's messages, the recorded dialogs and, in the table of cases, the
 * stored row.
 */
#include "NotesServer.h"
#include "SmtpPeer.h"

#include "controls/QNavegador.h"
#include "data/SClientDataSet.h"
#include "framework/dialogs/ModalForm.h"
#include "notes/FrmNotas.h"
#include "platform/db/Field.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/KeyInput.h"
#include "support/MouseClick.h"
#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QJsonArray>

namespace tarvik::notes::testing {
namespace {

using test::mouseClickMiddle;

using test::SmtpPeer;

const QString kForm = QStringLiteral("FrmPruebaCorreo");
const QDateTime kDue(QDate(2027, 1, 15), QTime(9, 30));

// One row of the table of mail channels. The peer always expects the same password, so a case
// makes a login fail through senderPassword, which goes into the sender's mailbox. With
// serverWantsLogin false the peer gets an empty user name.
struct MailCase {
    const char* name;
    SmtpPeer::Mode mode;
    const char* settings; // lines of the CORREO section; %1 is the port, %2 the CA file
    bool serverWantsLogin;
    const char* senderPassword;
    bool received;
    // The start of the message the user is shown, empty for none.
    const char* shown;
};

class AlertMailTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be tested here before the server is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(server().connect(connection, QStringLiteral("TARVIK")));
        server().exec(
            QStringLiteral("INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, ALE_NOTA, TIP_ALER, "
                           "FEC_ALER, CUM_ALER, TEM_NOTA, PRI_ALER, COR_ALER, USU_NOTA, USU_ALTE, "
                           "DES_NOT1, DES_NOT3, MOS_NOTA, LIT_NOTA) VALUES (?, 1, 'S', 'U', ?, "
                           "'N', ?, '0', 'S', 'TARVIK', 'DIGITA', 'Primera', 'Tercera', 'S', ?)"),
            {kForm, kDue, QStringLiteral("Vence el contrato\r\nBcc: x@fuera.test"),
             QStringLiteral("línea a\r\nlínea b")});
        // 31 is odd, so any 256 consecutive bytes hold every byte value once: 0, 31, 62 and so on,
        // with i = 9 giving 279 % 256 = 23. NUL, CR and LF are therefore among the data, which
        // shows up an attachment treated as text.
        QByteArray binary;
        for (int i = 0; i < 5000; ++i) {
            binary.append(char(i * 31 % 256));
        }
        m_files = {{folder.writeFile(QStringLiteral("adjuntos/informe.pdf"), "%PDF-1.4 prueba"),
                    QStringLiteral("Informe mensual")},
                   {folder.writeFile(QStringLiteral("adjuntos/datos.bin"), binary),
                    QStringLiteral("Datos")}};
        for (const auto& [path, description] : m_files) {
            server().exec(QStringLiteral("INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, "
                                         "DES_FILE) VALUES (?, 1, ?, ?)"),
                          {kForm, path, description});
        }
    }

    void correo(const QString& section) {
        folder.writeFile(QStringLiteral("Version/textos.ini"),
                         ("[CORREO]\r\n" + section + "\r\n").toUtf8());
    }

    // Opens the note, adds a fifth line through the editor and saves it.
    void guardarNota() {
        // The callback must be in place before PGenerarNotas, since it plays the user while the
        // form is open. The static cast requires that the form handed to it is a TFrmNotas.
        ModalRunnerOverride runner([&](TForm& form) {
            form.show();
            form.DoShow();
            auto& f = static_cast<TFrmNotas&>(form);
            mouseClickMiddle(f.DBNvgNotas->button(TNavigateBtn::nbEdit));
            // The index counts from zero, so 4 is the fifth line, stored in DES_NOT5.
            f.DBEdtNota[4]->setFocus();
            test::typeText(f.DBEdtNota[4], QStringLiteral("Quinta"));
            mouseClickMiddle(f.DBNvgNotas->button(TNavigateBtn::nbPost));
            // Being back in browse state shows that the post went through and the edit was not
            // left pending.
            EXPECT_EQ(f.QryGnNotas->State(), TDataSetState::dsBrowse);
            form.close();
        });
        TFrmNotas notas;
        notas.PGenerarNotas(nullptr, &connection, QStringLiteral("TARVIK"), kForm,
                            QStringLiteral("Prueba de correo"), {}, {}, {});
    }

    // The question that shows the stored paths, in the attachments' order, before they
    // are mailed.
    void expectConfirmacion(const QString& text) const {
        const QString start = QStringLiteral("El correo de la alerta adjuntaría estos archivos, "
                                             "que no adjuntó usted en esta sesión:\r\n");
        const QString end = QStringLiteral("\r\nDesea enviarlos con el correo?");
        ASSERT_TRUE(text.startsWith(start) && text.endsWith(end)) << text.toStdString();
        QStringList shown = text.mid(start.size(), text.size() - start.size() - end.size())
                                .split(QStringLiteral("\r\n"));
        QStringList stored;
        for (const auto& file : m_files) {
            stored << file.first;
        }
        // Sorting both lists makes the comparison independent of the order in which the paths
        // come; a missing, extra or repeated path still fails.
        shown.sort();
        stored.sort();
        EXPECT_EQ(shown, stored);
    }

    test::TempProductFolder folder;
    test::ScopedDialogScript dialogs;
    SDCOMConnection connection;
    // Stored path and description of each attachment, with the same path text that went into
    // RUT_FILE.
    QList<std::pair<QString, QString>> m_files;
};

TEST_P(AlertMailTest, MessageAsReceived) {
    server().setMailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"),
                        QStringLiteral("clave-tarvik"));
    // DIGITA only receives in these tests, so its mailbox needs no password.
    server().setMailbox(QStringLiteral("DIGITA"), QStringLiteral("digita@empresa.test"), {});
    SmtpPeer peer(SmtpPeer::Mode::StartTls, QStringLiteral("tarvik@empresa.test"),
                  QStringLiteral("clave-tarvik"));
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    correo(QStringLiteral("SERVIDOR=localhost\r\nPORT=%1\r\nUSETLS=S\r\nCAFILE=%2")
               .arg(peer.port())
               .arg(peer.caFile()));
    // The files were stored before this dialog: the user is shown their paths and
    // sends them.
    dialogs << DialogAnswer::press(DialogButton::Yes);
    guardarNota();
    ASSERT_EQ(dialogs->calls().size(), 1u);
    expectConfirmacion(dialogs->calls()[0].text);
    ASSERT_EQ(peer.receivedCount(), 1);
    const QJsonObject envelope = peer.envelope(1);
    EXPECT_EQ(envelope[QStringLiteral("from")].toString(), QStringLiteral("tarvik@empresa.test"));
    // Exactly one recipient: the address after "Bcc:" in the title must not have reached the
    // envelope.
    EXPECT_EQ(envelope[QStringLiteral("to")].toArray().toVariantList(),
              QVariantList{QStringLiteral("digita@empresa.test")});
    const QJsonObject m = peer.message(1);
    // CR and LF each become a space, hence the two spaces before "Bcc:", and the text stays within
    // the subject.
    EXPECT_EQ(m[QStringLiteral("subject")].toString(),
              QStringLiteral("Vence el contrato  Bcc: x@fuera.test"));
    EXPECT_EQ(m[QStringLiteral("from")].toString(),
              QStringLiteral("Usuario General Tarvik <tarvik@empresa.test>"));
    // The files come in the order of the note's attachment rows, the same in the body
    // and among the attachments.
    const QJsonArray attachments = m[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 2);
    QList<std::pair<QString, QString>> files = m_files;
    // The test does not fix which row comes first. It takes the order from the first attachment's
    // name, and the body and the second attachment must then agree with it.
    if (attachments[0][QStringLiteral("name")].toString() != QFileInfo(files[0].first).fileName()) {
        std::swap(files[0], files[1]);
    }
    // Formatted with the program's own function, so the expectation follows its date format
    // instead of a fixed text.
    const QString fecha = fieldValueText(TFieldType::ftDateTime, kDue);
    QStringList body{QString(),
                     QStringLiteral("Fecha: ") + fecha,
                     QStringLiteral("Prioridad: Alta"),
                     QString(),
                     QStringLiteral("1: Primera"),
                     QStringLiteral("3: Tercera"),
                     QStringLiteral("5: Quinta"),
                     QStringLiteral("Texto: "),
                     QStringLiteral("línea a"),
                     QStringLiteral("línea b"),
                     QString(),
                     QString()};
    for (const auto& [path, description] : files) {
        body << QStringLiteral("Archivo: ") + QFileInfo(path).fileName() << description;
    }
    // The CRLF inside the stored text must arrive as a plain line break, like the others, and the
    // last description also ends with one.
    EXPECT_EQ(m[QStringLiteral("body")].toString(), body.join(u'\n') + u'\n');
    for (int i = 0; i < 2; ++i) {
        QFile file(files[i].first);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject a = attachments[i].toObject();
        EXPECT_EQ(a[QStringLiteral("name")].toString(), QFileInfo(files[i].first).fileName());
        EXPECT_EQ(QByteArray::fromBase64(a[QStringLiteral("data")].toString().toLatin1()),
                  file.readAll());
    }
}

TEST_P(AlertMailTest, ChannelsAndFailuresByTheSettings) {
    // The untrusted certificate case is the first case without its CAFILE line, so the missing CA
    // is what makes it fail. The expected texts tell a connection that could not be made from an
    // error while sending, and stop before the details that follow.
    const MailCase cases[] = {
        {"implicit TLS without login", SmtpPeer::Mode::Implicit,
         "SERVIDOR=localhost\r\nPORT=%1\r\nUSEASSL=S\r\nUSEAEXCHANGE=S\r\nCAFILE=%2", false,
         "clave-tarvik", true, ""},
        {"plain without login", SmtpPeer::Mode::Plain,
         "SERVIDOR=127.0.0.1\r\nPORT=%1\r\nUSEAEXCHANGE=S", false, "clave-tarvik", true, ""},
        {"password over plain text refused", SmtpPeer::Mode::Plain, "SERVIDOR=127.0.0.1\r\nPORT=%1",
         true, "clave-tarvik", false, "Error enviando correo electrónico. \r\nESmtpError: "},
        {"refused login", SmtpPeer::Mode::StartTls,
         "SERVIDOR=localhost\r\nPORT=%1\r\nUSETLS=S\r\nCAFILE=%2", true, "otra-clave", false,
         "Error enviando correo electrónico. \r\nESmtpError: "},
        {"untrusted certificate", SmtpPeer::Mode::Implicit,
         "SERVIDOR=localhost\r\nPORT=%1\r\nUSEASSL=S\r\nUSEAEXCHANGE=S", false, "clave-tarvik",
         false, "Imposible conectar con el servidor \"localhost\"\r"},
        {"no server named", SmtpPeer::Mode::Plain, "PORT=%1", false, "clave-tarvik", false,
         "Imposible conectar con el servidor \"\"\r"},
    };
    for (const MailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the dialogs of the previous case, since the counts and indexes below are per case.
        dialogs->clear();
        server().setMailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"),
                            QString::fromUtf8(c.senderPassword));
        server().setMailbox(QStringLiteral("DIGITA"), QStringLiteral("digita@empresa.test"), {});
        // Without this reset, the "Quinta" saved by the previous case would satisfy the last check
        // even if this save did nothing.
        server().exec(QStringLiteral("UPDATE GN_NOTAS SET DES_NOT5 = NULL"));
        SmtpPeer peer(c.mode,
                      c.serverWantsLogin ? QStringLiteral("tarvik@empresa.test") : QString(),
                      QStringLiteral("clave-tarvik"));
        ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
        // Each arg() call fills the lowest numbered marker left, so every case needs %1 for the
        // port to land in the right place. Where %2 is absent, the second call leaves the text
        // unchanged.
        correo(QString::fromUtf8(c.settings).arg(peer.port()).arg(peer.caFile()));
        dialogs << DialogAnswer::press(DialogButton::Yes);
        guardarNota();
        EXPECT_EQ(peer.receivedCount(), c.received ? 1 : 0);
        const QString shown = QString::fromUtf8(c.shown);
        ASSERT_FALSE(dialogs->calls().empty());
        // The question about the files comes first even in cases where no mail can go out; an
        // error, if expected, is the second dialog.
        expectConfirmacion(dialogs->calls()[0].text);
        if (shown.isEmpty()) {
            EXPECT_EQ(dialogs->calls().size(), 1u);
        } else {
            ASSERT_EQ(dialogs->calls().size(), 2u);
            EXPECT_TRUE(dialogs->calls()[1].text.startsWith(shown))
                << dialogs->calls()[1].text.toStdString();
        }
        // The note is saved whatever became of the mail.
        EXPECT_EQ(server().scalar(QStringLiteral("SELECT TRIM(DES_NOT5) FROM GN_NOTAS")).toString(),
                  QStringLiteral("Quinta"));
    }
}

TEST_P(AlertMailTest, SenderWithoutMailboxSendsNothingSilently) {
    SmtpPeer peer(SmtpPeer::Mode::Plain);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    // These are the settings of the "plain without login" case, which does deliver, so the absence
    // of mail here comes from TARVIK having no mailbox set up. No answer is queued, because not
    // even the question about the files may appear.
    correo(QStringLiteral("SERVIDOR=127.0.0.1\r\nPORT=%1\r\nUSEAEXCHANGE=S").arg(peer.port()));
    guardarNota();
    EXPECT_EQ(peer.receivedCount(), 0);
    EXPECT_TRUE(dialogs->calls().empty());
}

// Every test above runs once per engine, with engineParamName supplying the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Engines, AlertMailTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace
} // namespace tarvik::notes::testing
