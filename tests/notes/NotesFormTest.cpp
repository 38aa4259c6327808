/*
 * Runs the notes dialog and its button against a test server on two engines and checks the outcome
 * in the form's datasets, in the messages the user would see and in the tables. The fixture
 * replaces the modal loop, so opening the form shows it, runs a test body on it and closes it
 * again. Tests usually insert rows directly, open the form, act on it with simulated clicks and
 * typing, then query the database. Message boxes and file choosers take their answers from a
 * script, which must be filled before the click that needs them.
 */
#include "NotesServer.h"

#include "controls/DBCmbCodigoBox.h"
#include "controls/QNavegador.h"
#include "data/SClientDataSet.h"
#include "framework/dialogs/ModalForm.h"
#include "notes/FrmNotas.h"
#include "notes/TQNotas.h"
#include "platform/core/HostLibraries.h"
#include "platform/core/HostLibrary.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBCheckControls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/KeyInput.h"
#include "support/MouseClick.h"
#include "support/RecordingShell.h"
#include "support/ScopedServices.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

namespace tarvik::notes::testing {
namespace {

using test::mouseClickMiddle;

using test::ScopedDialogScript;
using test::ScopedShell;

const QString kForm = QStringLiteral("FrmPruebaNotas");

// Shares one session of TARVIK and one dialog script among the helpers. m_body links dialog() to
// the modal override: it is set just before the form opens and cleared after, so a form opened by
// other means is shown and closed without a body.
class NotesFormTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Without a server there is nothing to connect to, and the base SetUp returning early does
        // not stop this one.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(server().connect(connection, QStringLiteral("TARVIK")));
        // Stands in for the modal loop: show, DoShow, body and close run in sequence and control
        // returns to the caller. A real loop would wait for a user and block the test.
        m_modal = std::make_unique<ModalRunnerOverride>([this](TForm& form) {
            form.show();
            form.DoShow();
            if (m_body) {
                // The cast holds because the notes dialog is the form these tests open modally
                // while a body is set.
                m_body(static_cast<TFrmNotas&>(form));
            }
            form.close();
        });
    }

    // The dialog of the form's notes (or of one record's), with `body` run while it is
    // shown, as the notes button opens it.
    void dialog(const std::function<void(TFrmNotas&)>& body, const QString& field = {},
                const QString& key = {}, const QString& user = QStringLiteral("TARVIK"),
                SDCOMConnection* session = nullptr) {
        // The user code and the session are separate arguments: the code is what the dialog is
        // told, the session is who the server knows. Without a session the fixture's TARVIK
        // connection is used.
        m_body = body;
        TFrmNotas notas;
        // A field name turns the call into one for a record; with none, the field title stays
        // empty too and the notes are those of the form as a whole.
        notas.PGenerarNotas(nullptr, session ? session : &connection, user, kForm,
                            QStringLiteral("Prueba de notas"), field,
                            field.isEmpty() ? QString() : QStringLiteral("Registro"), key);
        m_body = nullptr;
    }

    // Asks the same question as dialog() without showing a form, so the two can be compared for
    // the same user, field and key.
    bool existen(const QString& user, const QString& field = {}, const QString& key = {},
                 SDCOMConnection* session = nullptr) {
        TFrmNotas notas;
        return notas.PExistenNotas(nullptr, session ? session : &connection, user, kForm, field,
                                   key, key);
    }

    // A note put in through the database's own connection.
    void nota(int number, const QString& user, const QString& tipo, const QString& campo = {},
              const QString& clave = {}, const QString& tema = QStringLiteral("fixture"),
              const QString& form = kForm) {
        // Empty campo and clave go in as NULL, which is how a form-level note and a note filed
        // without a key value are represented here. The caller picks the number; the dialog's own
        // numbering is bypassed.
        server().exec(QStringLiteral("INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, CAM_NOTA, "
                                     "CON_CAMP, ALE_NOTA, TIP_ALER, TEM_NOTA, USU_NOTA, USU_ALTE) "
                                     "VALUES (?, ?, ?, ?, 'N', ?, ?, ?, ?)"),
                      {form, number, campo.isEmpty() ? QVariant() : QVariant(campo),
                       clave.isEmpty() ? QVariant() : QVariant(clave), tipo, tema, user, user});
    }
    // Files the attachment under the fixture's form, so the number must be that of a note made
    // with kForm.
    void archivo(int number, const QString& path, const QString& description) {
        server().exec(QStringLiteral("INSERT INTO GN_NFILE (FOR_NOTA, RMT_NOTA, RUT_FILE, "
                                     "DES_FILE) VALUES (?, ?, ?, ?)"),
                      {kForm, number, path, description});
    }
    int count(const QString& table) {
        return server().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    static void press(TDBNavigator* navigator, TNavigateBtn button) {
        mouseClickMiddle(navigator->button(button));
    }
    static void type(QWidget* editor, const QString& text) {
        editor->setFocus();
        test::typeText(editor, text);
    }

    SDCOMConnection connection;
    // Answers pushed with << are used up in order by the message boxes and file choosers; calls()
    // keeps what was shown.
    ScopedDialogScript dialogs;

private:
    std::function<void(TFrmNotas&)> m_body;
    std::unique_ptr<ModalRunnerOverride> m_modal;
};

// ---- visibility ---------------------------------------------------------------------

TEST_P(NotesFormTest, CountsAndListsByUserFormAndRecord) {
    // Form level: TARVIK's own note, DIGITA's user note, DIGITA's generic note, a note of
    // another form. Record level: keys that a LIKE pattern would confuse.
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"));
    nota(2, QStringLiteral("DIGITA"), QStringLiteral("U"));
    nota(3, QStringLiteral("DIGITA"), QStringLiteral("G"));
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"), {}, {}, QStringLiteral("otra"),
         QStringLiteral("FrmOtra"));
    nota(4, QStringLiteral("TARVIK"), QStringLiteral("U"), QStringLiteral("RMT_LOGE"),
         QStringLiteral("1_0"));
    nota(5, QStringLiteral("DIGITA"), QStringLiteral("G"), QStringLiteral("RMT_LOGE"),
         QStringLiteral("100"));
    nota(6, QStringLiteral("DIGITA"), QStringLiteral("U"), QStringLiteral("RMT_LOGE"),
         QStringLiteral("100"));
    nota(7, QStringLiteral("TARVIK"), QStringLiteral("U"), QStringLiteral("RMT_LOGE"),
         QStringLiteral("%"));
    // Filed without a key value (a key field of a type that gives no text).
    nota(8, QStringLiteral("TARVIK"), QStringLiteral("U"), QStringLiteral("FEC_BLOB"));

    struct Row {
        const char* name;
        const char* user;
        const char* field;
        const char* key;
        int listed;
    };
    // The listed column follows from the numbers above. TARVIK sees notes 1 and 3 of the form,
    // DIGITA 2 and 3, AUDITOR only the generic 3. For the record 1_0 a LIKE would also match 100
    // and add note 5; for % it would take notes 4, 5 and 7 instead of 7 alone.
    const Row rows[] = {
        {"own and generic of the form", "TARVIK", "", "", 2},
        {"user code in other letter case", "tarvik", "", "", 2},
        {"the other user's own and generic", "DIGITA", "", "", 2},
        {"a user with none of the form's own", "AUDITOR", "", "", 1},
        {"underscore key is no pattern", "TARVIK", "RMT_LOGE", "1_0", 1},
        {"generic note of a record for another user", "TARVIK", "RMT_LOGE", "100", 1},
        {"own and generic of a record", "DIGITA", "RMT_LOGE", "100", 2},
        {"percent key is no pattern", "TARVIK", "RMT_LOGE", "%", 1},
        {"record without notes", "TARVIK", "RMT_LOGE", "110", 0},
        {"empty key finds the notes filed without a value", "TARVIK", "FEC_BLOB", "", 1},
        {"a key value finds none of them", "TARVIK", "FEC_BLOB", "x", 0},
    };
    // Each user in a session of its own: the server shows a user note to its owner only.
    SDCOMConnection digita;
    ASSERT_TRUE(server().connect(digita, QStringLiteral("DIGITA")));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString user = QString::fromLatin1(row.user);
        const QString field = QString::fromLatin1(row.field);
        const QString key = QString::fromLatin1(row.key);
        // TARVIK, tarvik and AUDITOR go through the TARVIK session, so for AUDITOR it is the user
        // code passed to the dialog that narrows the list to the generic note.
        SDCOMConnection* session = user == u"DIGITA" ? &digita : &connection;
        EXPECT_EQ(existen(user, field, key, session), row.listed > 0);
        // Remains -1 if the body never runs, which no expected count can equal.
        int listed = -1;
        dialog([&](TFrmNotas& f) { listed = f.QryGnNotas->RecordCount(); }, field, key, user,
               session);
        EXPECT_EQ(listed, row.listed);
    }
}

// ---- the save checks and the numbering ----------------------------------------------

TEST_P(NotesFormTest, SaveChecksThenNumbersFromOne) {
    dialog([&](TFrmNotas& f) {
        // The checks are met one at a time, and the same unsaved record is carried from one
        // refused post to the next: no subject, then no control date, then no priority.
        press(f.DBNvgNotas, TNavigateBtn::nbInsert);
        press(f.DBNvgNotas, TNavigateBtn::nbPost);
        EXPECT_EQ(f.QryGnNotas->State(), TDataSetState::dsInsert);
        ASSERT_FALSE(dialogs->calls().empty());
        EXPECT_EQ(dialogs->calls().back().text,
                  QStringLiteral("No Existe Tema/Objeto de NOTA/ALERTA!!!"));

        // Ticking the alert fills in S and a default priority of 1, so the priority has to be
        // emptied further down before its own check can be reached.
        mouseClickMiddle(f.DBChckBxAlerta);
        EXPECT_EQ(f.QryGnNotas->FieldByName(QStringLiteral("ALE_NOTA"))->AsString(), u"S");
        EXPECT_EQ(f.QryGnNotas->FieldByName(QStringLiteral("PRI_ALER"))->AsString(), u"1");
        type(f.DBEdtTema, QStringLiteral("Revisar contrato"));
        press(f.DBNvgNotas, TNavigateBtn::nbPost);
        EXPECT_EQ(dialogs->calls().back().text,
                  QStringLiteral("No Existe Fecha de Control Para Cumplimiento de Alerta!!"));
        f.DBCCBPrio->setItemIndex(-1);
        f.QryGnNotas->FieldByName(QStringLiteral("PRI_ALER"))->Clear();
        type(f.DBEdtFecAler, QStringLiteral("15/01/2027"));
        press(f.DBNvgNotas, TNavigateBtn::nbPost);
        EXPECT_EQ(dialogs->calls().back().text, QStringLiteral("No Existe Prioridad de Alerta!!"));
        // Priority 0 is a valid choice and differs from none; the same field left empty was
        // refused just above.
        f.QryGnNotas->FieldByName(QStringLiteral("PRI_ALER"))->setAsString(QStringLiteral("0"));
        press(f.DBNvgNotas, TNavigateBtn::nbPost);
        EXPECT_EQ(f.QryGnNotas->State(), TDataSetState::dsBrowse);

        // Without an alert neither date nor priority is asked for, so a subject alone is enough
        // for the second note.
        press(f.DBNvgNotas, TNavigateBtn::nbInsert);
        type(f.DBEdtTema, QStringLiteral("Segunda"));
        press(f.DBNvgNotas, TNavigateBtn::nbPost);
        EXPECT_TRUE(f.modificado());
    });
    // The table started empty, so the two saves must have taken 1 and 2.
    EXPECT_EQ(server().scalar(QStringLiteral("SELECT MAX(RMT_NOTA) FROM GN_NOTAS")).toInt(), 2);
    EXPECT_EQ(server()
                  .scalar(QStringLiteral("SELECT TRIM(TEM_NOTA) FROM GN_NOTAS WHERE RMT_NOTA = 1"))
                  .toString(),
              QStringLiteral("Revisar contrato"));
    EXPECT_EQ(server()
                  .scalar(QStringLiteral("SELECT PRI_ALER FROM GN_NOTAS WHERE RMT_NOTA = 1"))
                  .toString(),
              QStringLiteral("0"));
    EXPECT_EQ(server()
                  .scalar(QStringLiteral("SELECT TIP_ALER FROM GN_NOTAS WHERE RMT_NOTA = 2"))
                  .toString(),
              QStringLiteral("U"));
    EXPECT_TRUE(existen(QStringLiteral("TARVIK")));
    EXPECT_FALSE(existen(QStringLiteral("DIGITA")));
}

TEST_P(NotesFormTest, GenericNoteChosenByTheUserIsSeenByEveryone) {
    dialog([&](TFrmNotas& f) {
        press(f.DBNvgNotas, TNavigateBtn::nbInsert);
        EXPECT_EQ(f.DBRdGrpTipo->ItemIndex(), 1) << "a new note is the user's own";
        // Index 0 is the generic type, stored as G; index 1, the default, is stored as U.
        mouseClickMiddle(f.DBRdGrpTipo->button(0));
        type(f.DBEdtTema, QStringLiteral("Para todos"));
        press(f.DBNvgNotas, TNavigateBtn::nbPost);
    });
    EXPECT_EQ(server().scalar(QStringLiteral("SELECT TIP_ALER FROM GN_NOTAS")).toString(),
              QStringLiteral("G"));
    EXPECT_TRUE(existen(QStringLiteral("DIGITA")));
    EXPECT_TRUE(existen(QStringLiteral("AUDITOR")));
}

TEST_P(NotesFormTest, RecordNoteStartsWithItsKeyAndSavesUntouched) {
    dialog(
        [&](TFrmNotas& f) {
            press(f.DBNvgNotas, TNavigateBtn::nbInsert);
            // The key 417 is already the subject, so the check for a missing subject passes
            // without typing.
            EXPECT_EQ(f.DBEdtTema->text().trimmed(), QStringLiteral("417"));
            press(f.DBNvgNotas, TNavigateBtn::nbPost);
            EXPECT_EQ(f.QryGnNotas->State(), TDataSetState::dsBrowse);
        },
        QStringLiteral("RMT_LOGE"), QStringLiteral("417"));
    EXPECT_EQ(count(QStringLiteral("GN_NOTAS")), 1);
    EXPECT_EQ(server().scalar(QStringLiteral("SELECT TRIM(CON_CAMP) FROM GN_NOTAS")).toString(),
              QStringLiteral("417"));
    EXPECT_TRUE(
        existen(QStringLiteral("TARVIK"), QStringLiteral("RMT_LOGE"), QStringLiteral("417")));
    // The same user asking at form level gets nothing: a note of a record does not count for the
    // form.
    EXPECT_FALSE(existen(QStringLiteral("TARVIK")));
}

TEST_P(NotesFormTest, NumberTakenMeanwhileGivesTheNextFreeOne) {
    // Another session saves number 1 between this session's numbering and its apply.
    dialog([&](TFrmNotas& f) {
        bool raced = false;
        // The hook wraps the dialog's own BeforePost, which previous(d) runs first; by then
        // RMT_NOTA holds the number, and the rival note is inserted with exactly that one, 1. The
        // save must then collide, take 2 and go through.
        EventHook<TDataSet*> race(f.QryGnNotas->BeforePost, [&](const auto& previous, TDataSet* d) {
            previous(d);
            // Only the first post is raced; a rival inserted at each attempt would take every new
            // number as well.
            if (!raced) {
                raced = true;
                nota(d->FieldByName(QStringLiteral("RMT_NOTA"))->AsInteger(),
                     QStringLiteral("DIGITA"), QStringLiteral("U"));
            }
        });
        press(f.DBNvgNotas, TNavigateBtn::nbInsert);
        type(f.DBEdtTema, QStringLiteral("A la vez"));
        press(f.DBNvgNotas, TNavigateBtn::nbPost);
        EXPECT_EQ(f.QryGnNotas->State(), TDataSetState::dsBrowse);
        // No pending change means the row reached the server, not just the local dataset.
        EXPECT_EQ(f.QryGnNotas->ChangeCount(), 0);
        EXPECT_EQ(f.rmtNota(), 2);
    });
    // The collision is to be settled silently, so any message box at all is a failure.
    for (const DialogCall& call : dialogs->calls()) {
        ADD_FAILURE() << "the user was told: " << call.text.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("GN_NOTAS")), 2);
    EXPECT_EQ(server()
                  .scalar(QStringLiteral("SELECT TRIM(TEM_NOTA) FROM GN_NOTAS WHERE RMT_NOTA = 2"))
                  .toString(),
              QStringLiteral("A la vez"));
}

TEST_P(NotesFormTest, TwoSessionsSavingAtOnceBothKeepTheirNotes) {
    SDCOMConnection other;
    ASSERT_TRUE(server().connect(other, QStringLiteral("DIGITA")));
    dialog([&](TFrmNotas& mine) {
        press(mine.DBNvgNotas, TNavigateBtn::nbInsert);
        type(mine.DBEdtTema, QStringLiteral("De TARVIK"));
        // DIGITA's dialog saves while this one is still being written.
        TFrmNotas theirs;
        theirs.PExistenNotas(nullptr, &other, QStringLiteral("DIGITA"), kForm, {}, {}, {});
        // Number 1 is taken after this dialog has begun its insert and before it posts, so the
        // save must look at the table at post time, or recover from the clash, to end with 2.
        nota(1, QStringLiteral("DIGITA"), QStringLiteral("U"));
        press(mine.DBNvgNotas, TNavigateBtn::nbPost);
        EXPECT_EQ(mine.QryGnNotas->ChangeCount(), 0);
    });
    EXPECT_EQ(count(QStringLiteral("GN_NOTAS")), 2);
    EXPECT_EQ(server().scalar(QStringLiteral("SELECT MAX(RMT_NOTA) FROM GN_NOTAS")).toInt(), 2);
}

// ---- deleting -------------------------------------------------------------------------

TEST_P(NotesFormTest, NavigatorDeleteTakesTheAttachmentsAlong) {
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"));
    archivo(1, QStringLiteral("/srv/a.pdf"), QStringLiteral("uno"));
    archivo(1, QStringLiteral("/srv/b.pdf"), QStringLiteral("dos"));
    nota(2, QStringLiteral("TARVIK"), QStringLiteral("U"));
    archivo(2, QStringLiteral("/srv/c.pdf"), QStringLiteral("otra nota"));

    struct Answer {
        const char* name;
        DialogButton first;
        DialogButton second;
        int notes;
        int files;
    };
    // The first two rows change nothing, which keeps 2 notes and 3 files for the next one; the row
    // that deletes has to stay last. It removes note 1 with its two files and leaves note 2 with
    // one.
    const Answer answers[] = {
        {"no to the first question", DialogButton::No, DialogButton::None, 2, 3},
        {"no to the files question", DialogButton::Yes, DialogButton::No, 2, 3},
        {"yes to both", DialogButton::Yes, DialogButton::Yes, 1, 1},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        dialogs->clear();
        dialogs << DialogAnswer::press(a.first);
        if (a.second != DialogButton::None) {
            dialogs << DialogAnswer::press(a.second);
        }
        dialog([&](TFrmNotas& f) {
            ASSERT_TRUE(f.QryGnNotas->Locate(QStringLiteral("RMT_NOTA"), 1));
            ASSERT_EQ(f.QryGnNfile->RecordCount(), 2);
            press(f.DBNvgNotas, TNavigateBtn::nbDelete);
        });
        // Together with the answers pushed above this limits the number of questions: a second box
        // after a No would have no answer waiting and count as unexpected.
        EXPECT_EQ(dialogs->unexpectedCount(), 0);
        EXPECT_EQ(count(QStringLiteral("GN_NOTAS")), a.notes);
        EXPECT_EQ(count(QStringLiteral("GN_NFILE")), a.files);
    }
    EXPECT_EQ(server().scalar(QStringLiteral("SELECT RMT_NOTA FROM GN_NFILE")).toInt(), 2);
}

TEST_P(NotesFormTest, NoteRefusedOnDeleteKeepsItsAttachments) {
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"));
    archivo(1, QStringLiteral("/srv/a.pdf"), QStringLiteral("uno"));
    archivo(1, QStringLiteral("/srv/b.pdf"), QStringLiteral("dos"));
    dialogs << DialogAnswer::press(DialogButton::Yes) << DialogAnswer::press(DialogButton::Yes);
    dialog([&](TFrmNotas& f) {
        ASSERT_EQ(f.QryGnNfile->RecordCount(), 2);
        // Another session deletes the note meanwhile, so the server refuses this delete.
        server().exec(QStringLiteral("DELETE FROM GN_NOTAS"));
        press(f.DBNvgNotas, TNavigateBtn::nbDelete);
        // The row is still in the local list, so a refused delete does not look as if it had been
        // done.
        EXPECT_EQ(f.QryGnNotas->RecordCount(), 1);
        // Attachments whose note is gone belong to no one: the server shows them to no
        // session, and keeps them.
        EXPECT_EQ(f.QryGnNfile->RecordCount(), 0);
    });
    // Both questions were asked before the server refused.
    EXPECT_EQ(dialogs->pendingAnswers(), 0);
    ASSERT_FALSE(dialogs->calls().empty());
    EXPECT_TRUE(dialogs->calls().back().text.startsWith(
        QStringLiteral("No fue posible eliminar la nota: ")))
        << dialogs->calls().back().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("GN_NFILE")), 2) << "the attachments stay with the note";
}

TEST_P(NotesFormTest, StricterDeleteRefusesNotesWithDetails) {
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"));
    server().exec(QStringLiteral("INSERT INTO GN_CONOT (FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL) "
                                 "VALUES (?, 1, 1, 1001)"),
                  {kForm});
    nota(2, QStringLiteral("TARVIK"), QStringLiteral("U"));
    archivo(2, QStringLiteral("/srv/c.pdf"), QStringLiteral("adjunto"));
    nota(3, QStringLiteral("TARVIK"), QStringLiteral("U"));

    // Note 1 has a mail row and note 2 a file, so each meets a different refusal; note 3 has
    // neither and gets as far as the question.
    const std::pair<int, const char*> refused[] = {
        {1, "Existen detalles de correo que deben ser eliminados antes de eliminar la nota."},
        {2, "Existen archivos asociados a la nota que deben ser eliminados antes de continuar."},
    };
    for (const auto& [number, message] : refused) {
        dialog([&](TFrmNotas& f) {
            ASSERT_TRUE(f.QryGnNotas->Locate(QStringLiteral("RMT_NOTA"), number));
            mouseClickMiddle(f.SB[6]);
        });
        ASSERT_FALSE(dialogs->calls().empty());
        EXPECT_EQ(dialogs->calls().back().text, QString::fromUtf8(message));
    }
    dialogs << DialogAnswer::press(DialogButton::Yes);
    dialog([&](TFrmNotas& f) {
        ASSERT_TRUE(f.QryGnNotas->Locate(QStringLiteral("RMT_NOTA"), 3));
        mouseClickMiddle(f.SB[6]);
    });
    EXPECT_EQ(dialogs->calls().back().text, QStringLiteral("Desea Eliminar el Registro?"));
    // Only note 3 goes: 1 and 2 remain, and so does the file of note 2.
    EXPECT_EQ(count(QStringLiteral("GN_NOTAS")), 2);
    EXPECT_EQ(count(QStringLiteral("GN_NFILE")), 1);
}

// ---- attachments and mail details -------------------------------------------------------

TEST_P(NotesFormTest, AttachmentsFollowTheNoteAndSurviveReopening) {
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"), {}, {}, QStringLiteral("primera"));
    nota(2, QStringLiteral("TARVIK"), QStringLiteral("U"), {}, {}, QStringLiteral("segunda"));
    archivo(2, QStringLiteral("/srv/de-la-segunda.pdf"), QStringLiteral("ya estaba"));
    // One path per ElegirArchivo call, used in this order, so the first attachment gets
    // informe.pdf and the second anexo.xlsx.
    dialogs << DialogAnswer::file(QStringLiteral("/srv/informe.pdf"))
            << DialogAnswer::file(QStringLiteral("/srv/anexo.xlsx"));
    dialog([&](TFrmNotas& f) {
        ASSERT_TRUE(f.QryGnNotas->Locate(QStringLiteral("RMT_NOTA"), 1));
        EXPECT_EQ(f.QryGnNfile->RecordCount(), 0);
        for (int i = 0; i < 2; ++i) {
            press(f.QNavegador2, TNavigateBtn::nbInsert);
            EXPECT_FALSE(f.SBInsF->isEnabled());
            EXPECT_TRUE(f.SBPosF->isEnabled());
            f.ElegirArchivo();
            f.QryGnNfile->FieldByName(QStringLiteral("DES_FILE"))
                ->setAsString(QStringLiteral("archivo %1").arg(i + 1));
            press(f.QNavegador2, TNavigateBtn::nbPost);
        }
        EXPECT_EQ(f.QryGnNfile->RecordCount(), 2);
        ASSERT_TRUE(f.QryGnNotas->Locate(QStringLiteral("RMT_NOTA"), 2));
        // Moving away and back makes the file list follow real scrolls; note 2 must show its one
        // file, not the two just added to note 1.
        f.QryGnNotas->Prior();
        f.QryGnNotas->Next();
        EXPECT_EQ(f.QryGnNfile->RecordCount(), 1);
    });
    dialogs << DialogAnswer::press(DialogButton::Yes);
    dialog([&](TFrmNotas& f) {
        ASSERT_TRUE(f.QryGnNotas->Locate(QStringLiteral("RMT_NOTA"), 1));
        // The same check the other way round: the two files added in the first dialog must come
        // back from the server in a new form.
        f.QryGnNotas->Next();
        f.QryGnNotas->Prior();
        ASSERT_EQ(f.QryGnNfile->RecordCount(), 2);
        // Fixed-width text: PostgreSQL gives it back padded.
        f.QryGnNfile->First();
        // The order of the two rows is not given, so the file is searched for by its trimmed path;
        // reaching the end means it is missing.
        while (!f.QryGnNfile->Eof() &&
               f.QryGnNfile->FieldByName(QStringLiteral("RUT_FILE"))->AsString().trimmed() !=
                   u"/srv/anexo.xlsx") {
            f.QryGnNfile->Next();
        }
        ASSERT_FALSE(f.QryGnNfile->Eof());
        press(f.QNavegador2, TNavigateBtn::nbDelete);
    });
    // Three files less the deleted one: informe.pdf on note 1 and the fixture's file on note 2.
    EXPECT_EQ(count(QStringLiteral("GN_NFILE")), 2);
    EXPECT_EQ(server()
                  .scalar(QStringLiteral("SELECT TRIM(RUT_FILE) FROM GN_NFILE WHERE RMT_NOTA = 1"))
                  .toString(),
              QStringLiteral("/srv/informe.pdf"));
    // The test never set the user on the row, so the save has to stamp it.
    EXPECT_EQ(server()
                  .scalar(QStringLiteral("SELECT TRIM(ACT_USUA) FROM GN_NFILE WHERE RMT_NOTA = 1"))
                  .toString(),
              QStringLiteral("TARVIK"));
}

TEST_P(NotesFormTest, AttachmentOpensAsADocumentOnly) {
    QTemporaryDir dir;
    const auto file = [&](const QString& name, const QByteArray& bytes, bool executable) {
        // The file must exist with the right permission, because the decision depends on the disk
        // and not on the name alone.
        test::writeFile(dir.filePath(name), bytes, executable);
        return dir.filePath(name);
    };
    struct Case {
        const char* name;
        QString path;
        bool opened;
    };
    // informe.pdf opens while informe2.pdf, with the same content and extension, is refused for
    // its execute permission; guion.sh and abrir.desktop are refused without one. The path with a
    // command after the file name must not reach the shell at all.
    const Case cases[] = {
        {"document", file(QStringLiteral("informe.pdf"), "%PDF-1.4", false), true},
        {"missing path with a command", QStringLiteral("/srv/guion.sh; rm -rf ~"), false},
        {"script", file(QStringLiteral("guion.sh"), "#!/bin/sh\n", false), false},
        {"executable", file(QStringLiteral("informe2.pdf"), "%PDF-1.4", true), false},
        {"launcher", file(QStringLiteral("abrir.desktop"), "[Desktop Entry]\n", false), false},
        {"file address", QStringLiteral("file:///etc/passwd"), false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        nota(number, QStringLiteral("TARVIK"), QStringLiteral("U"));
        archivo(number, c.path, QStringLiteral("adjunto"));
        dialogs->clear();
        // A fresh recorder for each case, so the request count starts at zero.
        ScopedShell shell;
        dialog([&](TFrmNotas& f) {
            ASSERT_TRUE(f.QryGnNotas->Locate(QStringLiteral("RMT_NOTA"), number));
            mouseClickMiddle(f.BttnAbrir);
        });
        if (c.opened) {
            ASSERT_EQ(shell->requests().size(), 1u);
            // The path arrives whole, as the one argument of the request.
            EXPECT_EQ(shell->requests()[0].arguments, QStringList{c.path});
            EXPECT_TRUE(dialogs->calls().empty());
        } else {
            EXPECT_TRUE(shell->requests().empty());
            ASSERT_EQ(dialogs->calls().size(), 1u);
            EXPECT_TRUE(
                dialogs->calls()[0].text.startsWith(QStringLiteral("Error al Abrir el Archivo: ")));
            EXPECT_TRUE(dialogs->calls()[0].text.contains(c.path))
                << dialogs->calls()[0].text.toStdString();
            EXPECT_EQ(dialogs->calls()[0].caption, QStringLiteral("Notas Tarvik YXM"));
        }
    }
}

TEST_P(NotesFormTest, MailDetailTakesTheActiveContractsCompany) {
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"));
    // The employee worked for company 1 and works now for company 2.
    const double employee = 80123456;
    const int company = 2;
    const QString name = QStringLiteral("Rojas Ana");
    for (int c : {1, 2}) {
        server().exec(QStringLiteral("INSERT INTO BI_EMPLE (COD_EMPR, COD_EMPL, NOM_EMPL, "
                                     "APE_EMPL) VALUES (?, ?, 'Ana', 'Rojas')"),
                      {c, employee});
        // Company 1 gets a contract marked R and company 2 one marked A, with the same employee
        // number in both, so only the indicator can decide.
        server().exec(QStringLiteral("INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, "
                                     "IND_ACTI) VALUES (?, ?, 1, ?)"),
                      {c, employee, c == company ? QStringLiteral("A") : QStringLiteral("R")});
    }
    dialog([&](TFrmNotas& f) {
        f.QryGnConot->Insert();
        f.QryGnConot->FieldByName(QStringLiteral("COD_EMPL"))->setAsFloat(employee);
        // The company is filled in as soon as the employee is set, before the post.
        EXPECT_EQ(f.QryGnConot->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger(), company);
        f.QryGnConot->Post();
        ASSERT_EQ(f.QryGnConot->RecordCount(), 1);
        EXPECT_EQ(f.QryGnConot->FieldByName(QStringLiteral("DtfNmbEmpleado"))->AsString(), name);
        // While the note itself is edited no detail row can be added.
        f.QryGnNotas->Edit();
        // The refusal comes as EAbort and must leave the detail dataset in browse state, with no
        // half-started row behind.
        EXPECT_THROW(f.QryGnConot->Insert(), EAbort);
        EXPECT_EQ(f.QryGnConot->State(), TDataSetState::dsBrowse);
        f.QryGnNotas->Cancel();
    });
    EXPECT_EQ(count(QStringLiteral("GN_CONOT")), 1);
    EXPECT_EQ(server().scalar(QStringLiteral("SELECT COD_EMPR FROM GN_CONOT")).toInt(), company);
}

// ---- the other entry points and the button ---------------------------------------------

struct NoContractCase {
    const char* name;
    int employeeCompany;  // 0: the employee is not on record
    const char* contract; // the contract's indicator, empty for none
};

// An employee without an active contract is listed under the company of the employee's
// own record; one on no record of the session's companies is refused by name.
TEST_P(NotesFormTest, MailDetailWithoutActiveContractTakesTheEmployeesCompany) {
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"));
    const double employee = 80123456;
    const NoContractCase cases[] = {
        {"retired contract", 2, "R"},
        {"no contract at all", 1, ""},
        {"on no record", 0, ""},
    };
    for (const NoContractCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Number 1 is inserted again in each case, so the rows of the one before must go first.
        server().reset();
        nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"));
        if (c.employeeCompany != 0) {
            server().exec(QStringLiteral("INSERT INTO BI_EMPLE (COD_EMPR, COD_EMPL, NOM_EMPL, "
                                         "APE_EMPL) VALUES (?, ?, 'Ana', 'Rojas')"),
                          {c.employeeCompany, employee});
        }
        if (*c.contract) {
            server().exec(QStringLiteral("INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, "
                                         "IND_ACTI) VALUES (?, ?, 1, ?)"),
                          {c.employeeCompany, employee, QString::fromLatin1(c.contract)});
        }
        QString refusal;
        dialog([&](TFrmNotas& f) {
            f.QryGnConot->Insert();
            f.QryGnConot->FieldByName(QStringLiteral("COD_EMPL"))->setAsFloat(employee);
            // The refusal comes as an exception out of Post; the message is kept for the checks
            // outside and the row cancelled, so the form can close without a pending insert.
            try {
                f.QryGnConot->Post();
            } catch (const Exception& e) {
                refusal = e.message();
                f.QryGnConot->Cancel();
            }
        });
        // The company expected is the one of the employee's record: 2 with the contract marked R,
        // 1 with no contract.
        if (c.employeeCompany != 0) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_EQ(server().scalar(QStringLiteral("SELECT COD_EMPR FROM GN_CONOT")).toInt(),
                      c.employeeCompany);
        } else {
            EXPECT_EQ(refusal, QStringLiteral("El empleado 80123456 no está registrado en las "
                                              "empresas de la sesión: no se puede listar en el "
                                              "correo de la nota."));
            EXPECT_EQ(count(QStringLiteral("GN_CONOT")), 0);
        }
    }
}

TEST_P(NotesFormTest, VerNotaAnswersWhetherSomethingWasSaved) {
    // Filed under the upper-case form name, because that is the one ver passes too. The note is
    // DIGITA's but generic, so TARVIK can open it.
    nota(4, QStringLiteral("DIGITA"), QStringLiteral("G"), {}, {}, QStringLiteral("vista"),
         kForm.toUpper());
    const auto ver = [&](const std::function<void(TFrmNotas&)>& body) {
        // Takes the place of the fixture's runner for this call, since that one's body can be set
        // only through dialog().
        ModalRunnerOverride runner([&](TForm& form) {
            form.show();
            form.DoShow();
            body(static_cast<TFrmNotas&>(form));
            form.close();
        });
        TFrmNotas notas;
        return notas.PVerNota(nullptr, &connection, QStringLiteral("TARVIK"), kForm.toUpper(), 4);
    };
    // Opening the note without a save answers N; a posted edit answers S and leaves M in ACT_ESTA.
    EXPECT_EQ(ver([](TFrmNotas& f) { EXPECT_EQ(f.QryGnNotas->RecordCount(), 1); }),
              QStringLiteral("N"));
    EXPECT_EQ(ver([](TFrmNotas& f) {
                  f.QryGnNotas->Edit();
                  f.QryGnNotas->FieldByName(QStringLiteral("DES_NOT1"))
                      ->setAsString(QStringLiteral("vista y anotada"));
                  f.QryGnNotas->Post();
              }),
              QStringLiteral("S"));
    EXPECT_EQ(server().scalar(QStringLiteral("SELECT TRIM(ACT_ESTA) FROM GN_NOTAS")).toString(),
              QStringLiteral("M"));
}

TEST_P(NotesFormTest, SingleNoteShowsOnlyThatNoteOfTheUser) {
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"), {}, {}, QStringLiteral("una"));
    nota(2, QStringLiteral("TARVIK"), QStringLiteral("U"), {}, {}, QStringLiteral("otra"));
    nota(3, QStringLiteral("DIGITA"), QStringLiteral("G"), {}, {}, QStringLiteral("ajena"));
    const auto unica = [&](int number) {
        // The starting values are the opposite of what is expected, so a runner that never fires
        // fails the checks.
        int rows = -1;
        QString caption;
        bool insertShown = true;
        bool editShown = false;
        ModalRunnerOverride runner([&](TForm& form) {
            form.show();
            form.DoShow();
            auto& f = static_cast<TFrmNotas&>(form);
            rows = f.QryGnNotas->RecordCount();
            caption = f.Caption();
            insertShown = f.DBNvgNotas->VisibleButtons().contains(TNavigateBtn::nbInsert);
            editShown = f.DBNvgNotas->VisibleButtons().contains(TNavigateBtn::nbEdit);
            form.close();
        });
        TFrmNotas notas;
        // The user code goes in lower case although the notes are TARVIK's, so it must match
        // regardless of case.
        notas.PGenerarNotaUnica(nullptr, &connection, QStringLiteral("tarvik"), kForm,
                                QStringLiteral("Prueba"), {}, {}, {}, number);
        EXPECT_EQ(caption, kForm);
        EXPECT_FALSE(insertShown);
        EXPECT_TRUE(editShown);
        return rows;
    };
    // This view leaves out a generic note of DIGITA, while the ordinary list of the form would
    // include it.
    EXPECT_EQ(unica(2), 1);
    EXPECT_EQ(unica(3), 0) << "another user's note, generic or not";
    EXPECT_EQ(unica(9), 0);
}

TEST_P(NotesFormTest, RecordButtonFollowsTheScrolledRow) {
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"), QStringLiteral("COD_USUA"),
         QStringLiteral("DIGITA"));
    SClientDataSet users;
    users.setRemoteServer(&connection);
    users.setProviderName(QStringLiteral("DtsPGnUsuar"));
    // Sorted by code, the rows are AUDITOR, DIGITA and TARVIK; only the middle one has a note, so
    // the picture must go on and off again.
    users.SetCommandText(QStringLiteral(
        "SELECT COD_USUA, NOM_USUA FROM GN_USUAR WHERE COD_USUA IN ('AUDITOR', 'DIGITA', "
        "'TARVIK') ORDER BY COD_USUA"));
    int ownScrolls = 0;
    users.AfterScroll = [&](TDataSet*) { ++ownScrolls; };
    users.Open();
    // Opening may scroll as well; the count restarts here so that only the three moves below enter
    // it.
    ownScrolls = 0;
    QWidget owner;
    TQNotas button(&owner);
    button.setServidor(&connection);
    button.setUsuario(QStringLiteral("TARVIK"));
    button.setForma(kForm);
    button.setCampo(QStringLiteral("COD_USUA"));
    // Hooks the dataset after its own AfterScroll is set, so the earlier handler has to be kept
    // and called.
    button.setDataSet(&users);
    users.First();
    EXPECT_FALSE(button.showsNotes());
    users.Next();
    EXPECT_TRUE(button.showsNotes());
    users.Next();
    EXPECT_FALSE(button.showsNotes());
    EXPECT_EQ(ownScrolls, 3) << "the dataset's own handler runs as well";

    // A row without a key value leaves the picture as it was.
    SClientDataSet keys;
    keys.setRemoteServer(&connection);
    keys.setProviderName(QStringLiteral("DtsPGnUsuar"));
    // Sorted by descending name, DIGITA comes first and the AUDITOR row has a null key.
    keys.SetCommandText(QStringLiteral(
        "SELECT CASE WHEN COD_USUA = 'AUDITOR' THEN NULL ELSE COD_USUA END AS COD_USUA FROM "
        "GN_USUAR WHERE COD_USUA IN ('AUDITOR', 'DIGITA') ORDER BY NOM_USUA DESC"));
    keys.Open();
    button.setDataSet(&keys);
    keys.First();
    ASSERT_EQ(keys.FieldByName(QStringLiteral("COD_USUA"))->AsString().trimmed(), u"DIGITA");
    // Forces the picture on, the state that must outlast the move to the null key.
    button.MostrarGlyph(true);
    keys.Next();
    ASSERT_TRUE(keys.FieldByName(QStringLiteral("COD_USUA"))->IsNull());
    EXPECT_TRUE(button.showsNotes());
    // AUDITOR has no notes, so the picture can go off only if the first dataset still drives the
    // button.
    users.First();
    EXPECT_FALSE(button.showsNotes()) << "the first dataset keeps its hooks";

    // A button with a field but no dataset cannot know its record, and the click must report that.
    TQNotas unbound(&owner);
    unbound.setCampo(QStringLiteral("COD_USUA"));
    mouseClickMiddle(&unbound);
    ASSERT_FALSE(dialogs->calls().empty());
    EXPECT_EQ(dialogs->calls().back().text,
              QStringLiteral("La propiedad DataSet no ha sido asiganda."));
}

TEST_P(NotesFormTest, FormButtonShowsNotesOnceOneIsSaved) {
    QWidget owner;
    TQNotas button(&owner);
    button.setServidor(&connection);
    button.setUsuario(QStringLiteral("TARVIK"));
    button.setForma(kForm);
    button.setTituloForma(QStringLiteral("Prueba"));
    // The caller sets the picture at the start; later the button changes it by itself after a
    // save.
    button.MostrarGlyph(button.ExistenNotas());
    EXPECT_FALSE(button.showsNotes());
    ModalRunnerOverride runner([&](TForm& form) {
        form.show();
        form.DoShow();
        auto& f = static_cast<TFrmNotas&>(form);
        press(f.DBNvgNotas, TNavigateBtn::nbInsert);
        type(f.DBEdtTema, QStringLiteral("Desde el botón"));
        press(f.DBNvgNotas, TNavigateBtn::nbPost);
        form.close();
    });
    mouseClickMiddle(&button);
    EXPECT_TRUE(button.showsNotes());
    EXPECT_EQ(count(QStringLiteral("GN_NOTAS")), 1);
}

TEST_P(NotesFormTest, PrintHandsTheNoteToTheNoteLibrary) {
    nota(1, QStringLiteral("TARVIK"), QStringLiteral("U"), QStringLiteral("RMT_LOGE"),
         QStringLiteral("12"));
    // Kept loaded by the test, so what the library recorded outlives the dialog's use.
    HostLibrary library(QStringLiteral(TARVIK_QVENOTA_FILE));
    QString command;
    dialog(
        [&](TFrmNotas& f) {
            // The query text is read while the form is open, since the form and its dataset are
            // gone once dialog() returns.
            command = f.QryGnNotas->CommandText();
            mouseClickMiddle(f.SpeedButton1);
        },
        QStringLiteral("RMT_LOGE"), QStringLiteral("12"));
    // The library exports the last call it got as UTF-16 text, and fromUtf16 makes a copy of it.
    const QString recorded =
        QString::fromUtf16(library.entry<const char16_t*()>("TarvikLastCall")());
    // The window value is not known beforehand, so only the text before and after it is compared.
    EXPECT_TRUE(recorded.startsWith(QStringLiteral("PImprimirNota window=")))
        << recorded.toStdString();
    EXPECT_TRUE(recorded.endsWith(QStringLiteral("; server=set; user=TARVIK; form=") + kForm +
                                  QStringLiteral("; field=RMT_LOGE; key=12; alias=; query=") +
                                  command))
        << recorded.toStdString();
    EXPECT_TRUE(dialogs->calls().empty());
}

// Every NotesFormTest test runs twice, with the engine passed as the parameter, which is how the
// padding or case rules of one engine show up.
INSTANTIATE_TEST_SUITE_P(Engines, NotesFormTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace
} // namespace tarvik::notes::testing
