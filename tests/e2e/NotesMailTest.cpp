// The notes of the log form and their alert mail, as a user meets them: the notes
// dialog opened from the form's notes button, driven with keys and clicks, the alert
// received by a real SMTP server on loopback and read back by Python's mail parser,
// the database read through its own connection.
#include "E2e.h"

#include "../notes/SmtpPeer.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

namespace tarvik::test::e2e {
namespace {

// Edits, saves, deletes and attaches files to notes through the real dialog, then checks the
// database, the mail a loopback server received and the message boxes shown. A test first seeds
// rows, starts an SmtpPeer and writes its port into the settings, then queues handlers and answers
// on a UserAtDialogs; openNotes comes last, because its click sets everything queued in motion.
// The fixture's SetUp resets the tables and error state that tests share through s_module. A
// second fixture points s_module at other servers and reuses the same helpers. The constant is the
// form key stored with each seeded note and attachment.
const QString kForm = QStringLiteral("FrmGnRexan");

// Counts the paint events of one window and its children.
class PaintCounter : public QObject {
public:
    // Installed on the application, not on the window, because a filter on the window would miss
    // the paint events sent to its children.
    explicit PaintCounter(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    // Observes without interfering: returning false lets each event go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The isWidgetType test makes the static_cast valid, and window() leads from any child up
        // to its top-level window.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            ++m_count;
        }
        return false;
    }

private:
    // Becomes null when the window is destroyed; no widget's window() is null, so counting then
    // simply stops.
    QPointer<QWidget> m_window;
    int m_count = 0;
};

class NotesMail : public SharedModuleTest {
protected:
    // One module is loaded for the whole suite, so what a test leaves behind reaches the next one
    // unless SetUp undoes it.
    static void SetUpTestSuite() { loadModule({.rows = 20, .services = false}); }
    void SetUp() override {
        SharedModuleTest::SetUp();
        // Some tests leave errors recorded and expectErrors switched on; without this reset the
        // next test would start with both.
        s_module->clearErrors();
        s_module->expectErrors(false);
        // Attachments and mail details go before the notes they refer to.
        for (const char* table : {"GN_NFILE", "GN_CONOT", "GN_NOTAS"}) {
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        }
        // Tests assign mailboxes and rename the sender. Clearing each mailbox also means a user
        // has one only if the test calls mailbox().
        db().execute(QStringLiteral("UPDATE GN_USUAR SET USU_MBOX = NULL, PAS_MBOX = NULL"));
        db().execute(QStringLiteral(
            "UPDATE GN_USUAR SET NOM_USUA = 'Usuario General Tarvik' WHERE COD_USUA = 'TARVIK'"));
        log = s_module->logForm();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use log without checking it again.
        ASSERT_NE(log, nullptr);
    }

    // Reads s_module at each call, so the helpers follow whatever module the running fixture has
    // put there.
    static IndependentDb& db() { return s_module->db(); }

    // The CORREO section of the client settings, the rest of the file kept.
    static void correo(const QString& lines) {
        // Rewrites the settings file with a fresh CORREO section at its end. If there is no file
        // yet, the read is passed over and the text starts out empty.
        const QString path = s_module->productFolder() + QStringLiteral("/Version/textos.ini");
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QString text;
        if (file.open(QIODevice::ReadOnly)) {
            text = QString::fromUtf8(file.readAll());
            file.close();
        }
        const qsizetype at = text.indexOf(QStringLiteral("[CORREO]"));
        if (at >= 0) {
            // The section runs to the next "[" or to the end of the text; searching from at + 1
            // skips its own bracket. From "[A]x[CORREO]y[B]z" this leaves "[A]x[B]z", and the new
            // section is then appended.
            const qsizetype next = text.indexOf(u'[', at + 1);
            text.remove(at, next < 0 ? text.size() - at : next - at);
        }
        text += QStringLiteral("\r\n[CORREO]\r\n") + lines + QStringLiteral("\r\n");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // A form-level note of TARVIK with its e-mail flag, for the alternate user given.
    static void nota(int number, const QString& alterno = QStringLiteral("TARVIK")) {
        db().execute(QStringLiteral("INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, ALE_NOTA, "
                                    "TIP_ALER, CUM_ALER, TEM_NOTA, COR_ALER, USU_NOTA, USU_ALTE, "
                                    "DES_NOT1, MOS_NOTA) VALUES ('%1', %2, 'N', 'U', 'N', "
                                    "'Vence el contrato', 'S', 'TARVIK', '%3', 'Primera', 'S')")
                         .arg(kForm)
                         .arg(number)
                         .arg(alterno));
    }
    // Stores just the path in the database. The file need not exist, and the deletion test uses
    // paths that it never creates.
    static void archivo(int number, const QString& path) {
        db().execute(QStringLiteral("INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE) "
                                    "VALUES ('%1', %2, '%3', 'adjunto')")
                         .arg(kForm)
                         .arg(number)
                         .arg(path));
    }
    // Both values go through one arg() call, which fills the two places in a single pass, so a
    // "%2" inside an address would stay as it is.
    static void mailbox(const QString& user, const QString& address) {
        db().execute(QStringLiteral("UPDATE GN_USUAR SET USU_MBOX = '%1' WHERE COD_USUA = '%2'")
                         .arg(address, user));
    }

    // The dialog has more than one navigator and their buttons share names: nbInsert and nbPost
    // are pressed on both DBNvgNotas and QNavegador2. Searching below the named navigator picks
    // the right one.
    static QWidget* navigator(QWidget& dialog, const char* name) {
        return find<QWidget>(&dialog, name);
    }
    static void pressNav(QWidget& dialog, const char* nav, const char* button) {
        user::click(find<QAbstractButton>(navigator(dialog, nav), button));
    }
    static void showTab(QWidget& dialog, int index) {
        auto* tabs = find<QTabWidget>(&dialog, "PageControl1");
        if (tabs) {
            // Clicks the middle of the tab itself, as a user would, instead of setting the current
            // index from code.
            user::click(tabs->tabBar(), tabs->tabBar()->tabRect(index).center());
        }
    }

    // The user opens the notes from the form's button, edits the current note (a fifth
    // line typed) and saves it; `after` runs in the dialog after the save, then the user
    // closes it.
    void editAndSave(UserAtDialogs& user, const std::function<void(QWidget&)>& before = {},
                     const std::function<void(QWidget&)>& after = {}) {
        // Captures by value because the handler runs later, inside openNotes, when this method has
        // returned and the function objects passed to it may be gone.
        user.at(QStringLiteral("FrmNotas"), [=](QWidget& dialog) {
            EXPECT_TRUE(isShown(&dialog));
            // An omitted step is an empty std::function, and calling one would throw.
            if (before) {
                before(dialog);
            }
            pressNav(dialog, "DBNvgNotas", "nbEdit");
            showTab(dialog, 0);
            user::click(find<QLineEdit>(&dialog, "DBEdtNota5"));
            user::type(find<QLineEdit>(&dialog, "DBEdtNota5"), QStringLiteral("Quinta"));
            // The save is what leads to the alert mail. Answers a test queues for the alert's
            // boxes are used up before those for boxes that the `after` step brings up.
            pressNav(dialog, "DBNvgNotas", "nbPost");
            if (after) {
                after(dialog);
            }
            dialog.close();
        });
    }
    // Call it last: handlers and answers have to be queued on the same user beforehand. The result
    // is that of run(), so a false means the scripted visit did not go through.
    bool openNotes(UserAtDialogs& user) {
        return user.run([&] { user::click(find<QAbstractButton>(log, "NotasTarvik")); });
    }

    // Set by SetUp and owned by the module, not by the fixture.
    QWidget* log = nullptr;
};

struct ChannelCase {
    const char* name;
    SmtpPeer::Mode mode;
    const char* settings; // %1 port, %2 CA file
    // UTF-8 text; it must go through QString::fromUtf8 or the accents are lost.
    const char* senderName;
};

// The alert arrives over each secure channel with a Date and a From that a standard mail
// reader takes back as they were sent, whatever the sender's name holds.
TEST_F(NotesMail, AlertHeadersReadBackAsSent) {
    // Each name holds something that a From header gives a meaning to: a comma parts addresses,
    // quotes delimit a name, accents need encoding, and the last one contains what looks like an
    // address of its own.
    const ChannelCase cases[] = {
        {"STARTTLS, a comma in the name", SmtpPeer::Mode::StartTls,
         "SERVIDOR=localhost\r\nPORT=%1\r\nUSETLS=S\r\nUSEAEXCHANGE=S\r\nCAFILE=%2", "Rojas, Ana"},
        {"implicit TLS, quotes and accents", SmtpPeer::Mode::Implicit,
         "SERVIDOR=localhost\r\nPORT=%1\r\nUSEASSL=S\r\nUSEAEXCHANGE=S\r\nCAFILE=%2",
         "Pérez \"la jefa\", José"},
        {"STARTTLS, a semicolon", SmtpPeer::Mode::StartTls,
         "SERVIDOR=localhost\r\nPORT=%1\r\nUSETLS=S\r\nUSEAEXCHANGE=S\r\nCAFILE=%2",
         "Rojas; Ana <jefa@fuera.test>"},
    };
    // Goes on counting across the cases although the notes are deleted each time, so each case has
    // its own number: 1, 2, 3.
    int number = 0;
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.senderName);
        // Single quotes are doubled for SQL. The replacement works on a copy, because replace()
        // changes its string and the plain name is needed for the comparison below.
        db().execute(QStringLiteral("UPDATE GN_USUAR SET NOM_USUA = '%1' WHERE COD_USUA = "
                                    "'TARVIK'")
                         .arg(QString(name).replace(u'\'', QStringLiteral("''"))));
        mailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"));
        db().execute(QStringLiteral("DELETE FROM GN_NOTAS"));
        nota(++number);
        // Must come before the settings are written, since they need the port and CA file of the
        // running server.
        SmtpPeer peer(c.mode);
        ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
        correo(QString::fromUtf8(c.settings).arg(peer.port()).arg(peer.caFile()));

        UserAtDialogs user;
        editAndSave(user);
        // The one-second margins allow for a mail date that holds whole seconds: an alert sent at
        // 5.7 s reads back as 5 s, which would lie before a start taken at 5.4 s; less one second,
        // the start is 4.4 s.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        ASSERT_TRUE(openNotes(user));
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
        EXPECT_TRUE(user.boxTexts().isEmpty()) << user.boxTexts().join(u'|').toStdString();

        ASSERT_EQ(peer.receivedCount(), 1);
        const QJsonObject m = peer.message(1);
        ASSERT_FALSE(m.contains(QStringLiteral("error")))
            << m[QStringLiteral("error")].toString().toStdString();
        const QJsonArray senders = m[QStringLiteral("from_addresses")].toArray();
        // A name whose comma was not quoted would be read back as two addresses.
        ASSERT_EQ(senders.size(), 1) << m[QStringLiteral("from")].toString().toStdString();
        EXPECT_EQ(senders[0][QStringLiteral("name")].toString(), name);
        EXPECT_EQ(senders[0][QStringLiteral("address")].toString(),
                  QStringLiteral("tarvik@empresa.test"));
        const QDateTime date =
            QDateTime::fromString(m[QStringLiteral("date")].toString(), Qt::ISODate);
        ASSERT_TRUE(date.isValid());
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
        EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Vence el contrato"));
        // Reads the typed line from the database, to show that the edit was saved as well as
        // mailed.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT TRIM(DES_NOT5) FROM GN_NOTAS WHERE "
                                             "RMT_NOTA = %1")
                                  .arg(number)),
                  QStringLiteral("Quinta"));
    }
}

// An alternate user without a mailbox: nothing is sent, and the user is told why.
TEST_F(NotesMail, AlternateUserWithoutMailboxIsToldAndNothingIsSent) {
    // The note's own user has a mailbox and DIGITA has none, so the alternate user is the one
    // possible reason for the refusal.
    mailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"));
    nota(1, QStringLiteral("DIGITA"));
    SmtpPeer peer(SmtpPeer::Mode::Plain);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    correo(QStringLiteral("SERVIDOR=127.0.0.1\r\nPORT=%1\r\nUSEAEXCHANGE=S").arg(peer.port()));
    UserAtDialogs user;
    editAndSave(user);
    // Queued after the dialog handler but still before openNotes, so the answer is ready when the
    // error box comes up.
    user.answerBox(QMessageBox::AcceptRole);
    ASSERT_TRUE(openNotes(user));
    ASSERT_EQ(user.boxTexts().size(), 1);
    EXPECT_EQ(user.boxTexts()[0],
              QStringLiteral("Error enviando correo electrónico. \r\nESmtpError: El usuario "
                             "alterno \"DIGITA\" no tiene buzón de correo: la alerta no se "
                             "envió."));
    EXPECT_EQ(peer.receivedCount(), 0);
    // The failed alert must not undo the save.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TRIM(DES_NOT5) FROM GN_NOTAS")),
              QStringLiteral("Quinta"));
}

// A server that answers EHLO and then stalls is given up after the setting's seconds;
// meanwhile the notes window goes on painting.
TEST_F(NotesMail, StalledServerIsGivenUpWhileTheWindowPaints) {
    mailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"));
    nota(1);
    SmtpPeer peer(SmtpPeer::Mode::StallAfterEhlo);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    // ESPERA=2 is the wait that the error message below repeats as "2 s".
    correo(QStringLiteral("SERVIDOR=127.0.0.1\r\nPORT=%1\r\nUSEAEXCHANGE=S\r\nESPERA=2")
               .arg(peer.port()));
    // Declared outside the handlers because two of them share these: the first starts the
    // measuring and the second reads it. They must outlive the run.
    std::unique_ptr<PaintCounter> paints;
    QTimer repaint;
    QElapsedTimer clock;
    int paintsWhileSending = 0;
    qint64 sendingMs = 0;
    UserAtDialogs user(60000);
    editAndSave(user, [&](QWidget& dialog) {
        // Created here since the dialog does not exist before its handler runs.
        paints = std::make_unique<PaintCounter>(&dialog);
        // With the dialog as context object, Qt drops the connection when the dialog is destroyed,
        // so a late tick can't reach a dead window.
        QObject::connect(&repaint, &QTimer::timeout, &dialog, [&dialog] { dialog.update(); });
        repaint.start(100);
        // Starts before the typing and saving, so the measured time is somewhat longer than the
        // sending itself.
        clock.start();
    });
    // Uses atBox instead of a queued answer because the figures have to be taken the moment the
    // box appears, before the click dismisses it.
    user.atBox([&](QWidget& box) {
        sendingMs = clock.elapsed();
        paintsWhileSending = paints ? paints->count() : 0;
        repaint.stop();
        user::clickRole(static_cast<QMessageBox*>(&box), QMessageBox::AcceptRole);
    });
    ASSERT_TRUE(openNotes(user));
    ASSERT_EQ(user.boxTexts().size(), 1);
    EXPECT_TRUE(user.boxTexts()[0].startsWith(
        QStringLiteral("Error enviando correo electrónico. \r\nESmtpError: El servidor de correo "
                       "dejó de responder durante 2 s")))
        << user.boxTexts()[0].toStdString();
    // Far from the two minutes the transfer used to hang.
    EXPECT_LT(sendingMs, 60000);
    // A blocked event loop would deliver neither the timer's updates nor the paint events. With an
    // update every 100 ms, two seconds of waiting have room for about 20, so more than 3 leaves a
    // wide margin for a slow machine.
    EXPECT_GT(paintsWhileSending, 3);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TRIM(DES_NOT5) FROM GN_NOTAS")),
              QStringLiteral("Quinta"));
}

// Deleting a note from the navigator takes its attachments and its mail details along,
// all or nothing; a new note never inherits what an old one left.
TEST_F(NotesMail, DeleteTakesAttachmentsAndMailDetailsTogether) {
    // Two notes with three attachments and one mail detail between them; the refused deletion has
    // to leave exactly these counts. Note 2 is there to show that deleting note 1 spares its
    // neighbour.
    nota(1);
    archivo(1, QStringLiteral("/srv/a.pdf"));
    archivo(1, QStringLiteral("/srv/b.pdf"));
    db().execute(QStringLiteral("INSERT INTO GN_CONOT (FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL) "
                                "VALUES ('%1', 1, 1, 1001)")
                     .arg(kForm));
    nota(2);
    archivo(2, QStringLiteral("/srv/c.pdf"));

    // Just queues the steps, once for each of the two attempts; nothing happens until openNotes.
    // The inner handler uses no local of this lambda, which has returned by the time it runs.
    const auto deleteFirst = [&](UserAtDialogs& user) {
        user.at(QStringLiteral("FrmNotas"), [&](QWidget& dialog) {
            pressNav(dialog, "DBNvgNotas", "nbDelete");
            dialog.close();
        });
        // The first answer is for deleting the record, the second for deleting its attachments.
        user.answerBox(QMessageBox::YesRole);
        user.answerBox(QMessageBox::YesRole);
    };

    // The database refuses the mail details' delete: the note keeps everything.
    db().execute(QStringLiteral("CREATE TRIGGER NO_BORRAR BEFORE DELETE ON GN_CONOT BEGIN "
                                "SELECT RAISE(ABORT, 'bloqueado'); END"));
    // Drops the trigger even when an ASSERT leaves the test early; otherwise the shared database
    // would go on refusing deletions in later tests. IF EXISTS lets it follow the explicit drop
    // below without an error.
    struct DropTrigger {
        ~DropTrigger() { db().execute(QStringLiteral("DROP TRIGGER IF EXISTS NO_BORRAR")); }
    } dropTrigger;
    {
        s_module->expectErrors();
        UserAtDialogs user;
        deleteFirst(user);
        ASSERT_TRUE(openNotes(user));
        // Both questions are asked and answered before the deletion fails. The failure is then
        // found among the module's errors and not in a third box.
        EXPECT_EQ(user.boxTexts().size(), 2);
        ASSERT_EQ(s_module->errors().size(), 1);
        EXPECT_TRUE(s_module->errors()[0].contains(QStringLiteral("No fue posible eliminar la "
                                                                  "nota: ")))
            << s_module->errors()[0].toStdString();
        // Cleared so that the second attempt, which is meant to succeed, runs with errors no
        // longer expected.
        s_module->clearErrors();
        s_module->expectErrors(false);
    }
    // The guard acts at the end of the test, which is too late for the second attempt.
    db().execute(QStringLiteral("DROP TRIGGER IF EXISTS NO_BORRAR"));
    EXPECT_EQ(db().count(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS")), 2);
    EXPECT_EQ(db().count(QStringLiteral("SELECT COUNT(*) FROM GN_NFILE")), 3);
    EXPECT_EQ(db().count(QStringLiteral("SELECT COUNT(*) FROM GN_CONOT")), 1);

    {
        UserAtDialogs user;
        deleteFirst(user);
        ASSERT_TRUE(openNotes(user));
        // Compares the whole list, so the wording, the order and the absence of further boxes are
        // checked together.
        EXPECT_EQ(user.boxTexts(),
                  (QStringList{QStringLiteral("Desea Eliminar el Registro?"),
                               QStringLiteral("La nota seleccionada contiene archivos asociados "
                                              "que serán eliminados.\r\nDesea continuar?")}));
    }
    EXPECT_EQ(db().count(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS WHERE RMT_NOTA = 1")), 0);
    EXPECT_EQ(db().count(QStringLiteral("SELECT COUNT(*) FROM GN_NFILE WHERE RMT_NOTA = 1")), 0);
    EXPECT_EQ(db().count(QStringLiteral("SELECT COUNT(*) FROM GN_CONOT")), 0);
    // The neighbour's attachment is still there, so the deletion went by note number and not by
    // form alone.
    EXPECT_EQ(db().count(QStringLiteral("SELECT COUNT(*) FROM GN_NFILE WHERE RMT_NOTA = 2")), 1);
}

// A file chosen for a note not yet saved is refused with a message; once the note is
// saved the file is attached under its number.
TEST_F(NotesMail, FilesWaitForTheNotesFirstSave) {
    // Left under number 1 by a note deleted long ago.
    archivo(1, QStringLiteral("/srv/huerfano.pdf"));
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("informe.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4 informe");
    pdf.close();

    UserAtDialogs user;
    user.at(QStringLiteral("FrmNotas"), [&](QWidget& dialog) {
        pressNav(dialog, "DBNvgNotas", "nbInsert");
        user::click(find<QLineEdit>(&dialog, "DBEdtTema"));
        user::type(find<QLineEdit>(&dialog, "DBEdtTema"), QStringLiteral("Nueva"));
        showTab(dialog, 2);
        // The first try comes while the note is unsaved and has no number to attach to; this is
        // the step that yields the single expected error.
        pressNav(dialog, "QNavegador2", "nbInsert");
        // Saved now: the note gets its number.
        pressNav(dialog, "DBNvgNotas", "nbPost");
        // The tab is chosen again after the save, so the second try starts from the attachments
        // whichever tab is showing by then.
        showTab(dialog, 2);
        pressNav(dialog, "QNavegador2", "nbInsert");
        // Opens the file dialog, whose handler is queued below; the press on nbPost comes once a
        // file has been chosen.
        user::click(find<QAbstractButton>(&dialog, "BttnElegir"));
        pressNav(dialog, "QNavegador2", "nbPost");
        dialog.close();
    });
    user.at(QStringLiteral("QFileDialog"), [&](QWidget& files) {
        auto* name = find<QLineEdit>(&files, "fileNameEdit");
        // Types the full path, so the folder the dialog starts in doesn't matter.
        user::type(name, pdf.fileName());
        user::press(name, Qt::Key_Return);
    });
    s_module->expectErrors();
    ASSERT_TRUE(openNotes(user));
    // Exactly one error: the try before the save is refused and the one after it is not.
    ASSERT_EQ(s_module->errors().size(), 1);
    EXPECT_TRUE(s_module->errors()[0].endsWith(
        QStringLiteral("Guarde la nota antes de adjuntarle archivos.")))
        << s_module->errors()[0].toStdString();
    const QString number =
        db().scalar(QStringLiteral("SELECT RMT_NOTA FROM GN_NOTAS WHERE TRIM(TEM_NOTA) = 'Nueva'"));
    EXPECT_EQ(number, QStringLiteral("1"));
    // Reads the table without a condition, so the old row under the same number would show up here
    // as a second line.
    EXPECT_EQ(db().rows(QStringLiteral("SELECT RMT_NOTA, TRIM(RUT_FILE) FROM GN_NFILE")),
              (QList<QStringList>{{number, pdf.fileName()}}));
}

// Attachments open only as documents: programs, launchers, scripts and other addresses
// are refused by name and never reach the desktop.
TEST_F(NotesMail, AttachmentsOpenOnlyAsDocuments) {
    QTemporaryDir dir;
    // Writes the file and hands back its full path, which lets the table below create its files
    // while it is being built.
    const auto file = [&](const QString& name, const QByteArray& bytes, bool executable) {
        writeFile(dir.filePath(name), bytes, executable);
        return dir.filePath(name);
    };
    struct Case {
        const char* name;
        QString path;
        bool opened;
    };
    // The document and the executable share extension and content and differ in the execute
    // permission alone, so the decision can't rest on name or bytes. The last case is an address
    // instead of a plain path.
    const Case cases[] = {
        {"document", file(QStringLiteral("informe.pdf"), "%PDF-1.4", false), true},
        {"script", file(QStringLiteral("limpiar.sh"), "#!/bin/sh\nrm -rf x\n", false), false},
        {"executable", file(QStringLiteral("informe2.pdf"), "%PDF-1.4", true), false},
        {"launcher", file(QStringLiteral("abrir.desktop"), "[Desktop Entry]\nExec=xterm\n", false),
         false},
        {"file address", QStringLiteral("file:///etc/passwd"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM GN_NFILE"));
        db().execute(QStringLiteral("DELETE FROM GN_NOTAS"));
        nota(1);
        archivo(1, c.path);
        // Taken anew for each case, because the list of opened documents keeps growing over the
        // module's life.
        const int openedBefore = int(s_module->openedDocuments().size());
        UserAtDialogs user;
        user.at(QStringLiteral("FrmNotas"), [&](QWidget& dialog) {
            showTab(dialog, 2);
            user::click(find<QAbstractButton>(&dialog, "BttnAbrir"));
            dialog.close();
        });
        // A document opens without a box, so an answer is queued just for the refusals.
        if (!c.opened) {
            user.answerBox(QMessageBox::AcceptRole);
        }
        ASSERT_TRUE(openNotes(user));
        if (c.opened) {
            EXPECT_TRUE(user.boxTexts().isEmpty()) << user.boxTexts().join(u'|').toStdString();
            ASSERT_TRUE(s_module->waitForOpened(openedBefore + 1));
            EXPECT_EQ(s_module->openedDocuments().last(), c.path);
        } else {
            ASSERT_EQ(user.boxTexts().size(), 1);
            EXPECT_TRUE(
                user.boxTexts()[0].startsWith(QStringLiteral("Error al Abrir el Archivo: ")));
            EXPECT_TRUE(user.boxTexts()[0].contains(c.path)) << user.boxTexts()[0].toStdString();
            // A refusal must also leave the list of opened documents at its old length; the
            // message alone would not prove that nothing was opened.
            EXPECT_EQ(int(s_module->openedDocuments().size()), openedBefore);
        }
    }
}

struct StoredFileCase {
    const char* name;
    // What the user answers when shown the stored file's path.
    QMessageBox::ButtonRole answer;
    bool attached;
};

// A file stored on the note before this dialog goes with the alert only when the user,
// shown its path, says so; a file this user attaches in the dialog goes unasked; a path
// that is no regular file is refused by name and nothing is sent.
TEST_F(NotesMail, AlertMailsOnlyFilesTheSaverAttachedOrConfirmed) {
    QTemporaryDir dir;
    // The QFile is closed, and its bytes written out, when the lambda returns; the path is copied
    // into the result before that.
    const auto file = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // One file is already on the note when the dialog opens and the other is attached during it;
    // that difference decides which of them is asked about.
    const QString stored = file(QStringLiteral("nomina.csv"), "empleado;salario\n1;100\n");
    const QString mine = file(QStringLiteral("acta.pdf"), "%PDF-1.4 acta");
    mailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"));

    const StoredFileCase cases[] = {
        {"confirmed", QMessageBox::YesRole, true},
        {"declined", QMessageBox::NoRole, false},
    };
    for (const StoredFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("DELETE FROM GN_NFILE"));
        db().execute(QStringLiteral("DELETE FROM GN_NOTAS"));
        nota(1);
        archivo(1, stored);
        SmtpPeer peer(SmtpPeer::Mode::Plain);
        ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
        correo(QStringLiteral("SERVIDOR=127.0.0.1\r\nPORT=%1\r\nUSEAEXCHANGE=S").arg(peer.port()));
        UserAtDialogs user;
        // Attaches the second file as the step before the edit, so it is on the note by the time
        // the save sends the alert.
        editAndSave(user, [&](QWidget& dialog) {
            showTab(dialog, 2);
            pressNav(dialog, "QNavegador2", "nbInsert");
            user::click(find<QAbstractButton>(&dialog, "BttnElegir"));
            pressNav(dialog, "QNavegador2", "nbPost");
        });
        user.at(QStringLiteral("QFileDialog"), [&](QWidget& files) {
            auto* name = find<QLineEdit>(&files, "fileNameEdit");
            user::type(name, mine);
            user::press(name, Qt::Key_Return);
        });
        // A single answer is enough, because just the stored file brings up a question.
        user.answerBox(c.answer);
        ASSERT_TRUE(openNotes(user));
        ASSERT_EQ(user.boxTexts().size(), 1);
        EXPECT_TRUE(user.boxTexts()[0].contains(stored)) << user.boxTexts()[0].toStdString();
        EXPECT_FALSE(user.boxTexts()[0].contains(mine)) << user.boxTexts()[0].toStdString();
        // Declining leaves the file out but does not stop the alert: the mail arrives in both
        // cases.
        ASSERT_EQ(peer.receivedCount(), 1);
        QStringList names;
        for (const QJsonValue& a : peer.message(1)[QStringLiteral("attachments")].toArray()) {
            names << a[QStringLiteral("name")].toString();
        }
        QStringList expected{QStringLiteral("acta.pdf")};
        // Confirmed, the mail carries acta.pdf and nomina.csv; declined, acta.pdf alone. Both
        // lists are sorted so that the order of attachments in the mail has no bearing.
        if (c.attached) {
            expected.prepend(QStringLiteral("nomina.csv"));
        }
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);
    }

    // A pipe under the note: refused by its path, nothing sent.
    db().execute(QStringLiteral("DELETE FROM GN_NFILE"));
    db().execute(QStringLiteral("DELETE FROM GN_NOTAS"));
    const QString pipe = dir.filePath(QStringLiteral("tuberia"));
    // Opening a pipe to read normally waits until someone opens it to write, so sending code that
    // tried it would hang here instead of refusing. Mode 0600 lets the user read it, which leaves
    // its kind as the reason for the refusal.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    nota(1);
    archivo(1, pipe);
    SmtpPeer peer(SmtpPeer::Mode::Plain);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    correo(QStringLiteral("SERVIDOR=127.0.0.1\r\nPORT=%1\r\nUSEAEXCHANGE=S").arg(peer.port()));
    UserAtDialogs user;
    editAndSave(user);
    // The path is first confirmed like any stored file; the refusal comes after that, in a second
    // box, so the user's consent does not override the check.
    user.answerBox(QMessageBox::YesRole);
    user.answerBox(QMessageBox::AcceptRole);
    ASSERT_TRUE(openNotes(user));
    ASSERT_EQ(user.boxTexts().size(), 2);
    EXPECT_EQ(user.boxTexts()[1], QStringLiteral("No se adjunta \"%1\": no es un archivo que "
                                                 "usted pueda leer. El correo no se envió.")
                                      .arg(pipe));
    // One unusable attachment holds back the whole mail; it does not go out without the file.
    EXPECT_EQ(peer.receivedCount(), 0);
}

} // namespace
} // namespace tarvik::test::e2e

namespace tarvik::test::e2e {
namespace {

// The same user on the other servers: PostgreSQL in-process, and `serve` over the
// network on both engines.
class NotesMailServers : public NotesMail, public ::testing::WithParamInterface<Server> {
protected:
    // Hides the suite-wide load of the base fixture: the engine depends on the test parameter,
    // which is available per test, so each test builds its own module in SetUp.
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override {
        m_module =
            std::make_unique<ShippedModule>(ShippedModuleOptions{.engine = GetParam().engine,
                                                                 .network = GetParam().network,
                                                                 .rows = 20,
                                                                 .services = false});
        TARVIK_SKIP_WITHOUT(*m_module);
        // The static pointer has to be set before NotesMail::SetUp, which clears errors and tables
        // through it.
        s_module = m_module.get();
        s_loaded = m_module->load();
        NotesMail::SetUp();
    }
    void TearDown() override {
        // Cleared before the module is destroyed, so the static pointer never refers to a dead
        // object.
        s_module = nullptr;
        s_loaded = false;
        m_module.reset();
    }

private:
    // Owns the module for one test; s_module merely points at it.
    std::unique_ptr<ShippedModule> m_module;
};

// An alert from a sender whose name holds a comma arrives with headers a reader takes
// back as sent; deleting the note then takes its files and mail details along.
TEST_P(NotesMailServers, AlertArrivesAndDeleteTakesTheDetailsAlong) {
    db().execute(
        QStringLiteral("UPDATE GN_USUAR SET NOM_USUA = 'Rojas, Ana' WHERE COD_USUA = 'TARVIK'"));
    mailbox(QStringLiteral("TARVIK"), QStringLiteral("tarvik@empresa.test"));
    // The note, its attachment and its mail detail fill one row in each table that the last loop
    // checks.
    nota(1);
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("informe.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4 informe");
    pdf.close();
    archivo(1, pdf.fileName());
    db().execute(QStringLiteral("INSERT INTO GN_CONOT (FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL) "
                                "VALUES ('%1', 1, 1, 1001)")
                     .arg(kForm));
    // The settings below name localhost and the peer's own CA file, which are what the client has
    // to check the server's certificate against.
    SmtpPeer peer(SmtpPeer::Mode::StartTls);
    ASSERT_TRUE(peer.failure().isEmpty()) << peer.failure().toStdString();
    correo(
        QStringLiteral("SERVIDOR=localhost\r\nPORT=%1\r\nUSETLS=S\r\nUSEAEXCHANGE=S\r\nCAFILE=%2")
            .arg(peer.port())
            .arg(peer.caFile()));

    UserAtDialogs user;
    // The empty braces skip the step before the edit. The deletion is pressed in the same visit,
    // after the save, so the alert's question is answered before the two about deleting.
    editAndSave(user, {}, [](QWidget& dialog) { pressNav(dialog, "DBNvgNotas", "nbDelete"); });
    user.answerBox(QMessageBox::YesRole); // the stored file goes with the alert
    user.answerBox(QMessageBox::YesRole); // "Desea Eliminar el Registro?"
    user.answerBox(QMessageBox::YesRole); // its files go too
    ASSERT_TRUE(openNotes(user));
    // Three answers were queued and three boxes must have used them up.
    ASSERT_EQ(user.boxTexts().size(), 3);
    EXPECT_TRUE(user.boxTexts()[0].contains(pdf.fileName())) << user.boxTexts()[0].toStdString();

    ASSERT_EQ(peer.receivedCount(), 1);
    const QJsonObject m = peer.message(1);
    ASSERT_FALSE(m.contains(QStringLiteral("error")))
        << m[QStringLiteral("error")].toString().toStdString();
    const QJsonArray senders = m[QStringLiteral("from_addresses")].toArray();
    ASSERT_EQ(senders.size(), 1);
    EXPECT_EQ(senders[0][QStringLiteral("name")].toString(), QStringLiteral("Rojas, Ana"));
    EXPECT_TRUE(QDateTime::fromString(m[QStringLiteral("date")].toString(), Qt::ISODate).isValid());
    const QJsonArray attachments = m[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    // Decoded and compared byte for byte, so the attachment has to survive the trip through the
    // mail unchanged.
    EXPECT_EQ(QByteArray::fromBase64(attachments[0][QStringLiteral("data")].toString().toLatin1()),
              QByteArray("%PDF-1.4 informe"));

    // SetUp emptied these tables and the test added a single note, so a count of zero shows that
    // nothing of it stayed behind on this engine.
    for (const char* table : {"GN_NOTAS", "GN_NFILE", "GN_CONOT"}) {
        EXPECT_EQ(db().count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))),
                  0)
            << table;
    }
}

// The test runs once for each server that otherServers() lists, and serverName supplies the suffix
// of the test's name.
INSTANTIATE_TEST_SUITE_P(Servers, NotesMailServers, otherServers(), serverName);

} // namespace
} // namespace tarvik::test::e2e
