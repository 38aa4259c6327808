/*
 * Drives a master form's datasets, events and menus from the outside and checks what reaches the
 * database, the dialogs and the error library. The first tests start a form, run Delete, Edit,
 * Insert or Post on its dataset and expect the form's hooks to ask, refuse with EAbort or let the
 * call through. The later ones raise application events such as exceptions, modal windows and
 * hints, and look at the form's reaction. Dialog answers are queued in dialogs before the call
 * that opens the dialog, and reported errors are read back from shown.
 */
#include "MasterFormFixture.h"

#include "controls/TarvikDBgrid.h"
#include "data/SDataSource.h"
#include "platform/core/HostLibrary.h"
#include "platform/ui/Form.h"
#include "platform/ui/Panels.h"

#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

namespace tarvik::test {
namespace {

// Adds two ways of starting a form, each followed by an unrestricted query, and row counts taken
// by SQL, so that a test can compare the dataset's view with what the tables really hold.
class DatasetHooksTest : public MasterFormTest {
protected:
    // A started form showing the web services of company 1.
    TestMasterForm& startWithRows() {
        TestMasterForm& f = start();
        f.DBQbe1->Qquery(QString());
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only stand in a function
        // returning void. A wrong count is reported and the test still goes on with the form.
        EXPECT_EQ(f.CdsMain->RecordCount(), 2);
        return f;
    }
    int services() {
        return count(QStringLiteral("SELECT COUNT(*) FROM GN_WEBSE WHERE COD_EMPR = 1"));
    }
    // Counts the whole table without a company filter, so an expected 0 or 1 relies on no audit
    // row being there when the test starts.
    int auditRows() { return count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")); }
    // A started form on the log of company 1, which clients write.
    TestMasterForm& startOnTheLog() {
        // Kept in the fixture's form member, so the returned reference stays valid until a test
        // replaces or resets that member.
        form = std::make_unique<TestMasterForm>(QStringLiteral("GN_REXAN"),
                                                QStringLiteral("SPrvdrGnRexan"));
        form->DoCreate();
        form->DoShow();
        // The query comes after DoCreate and DoShow. An empty condition adds no restriction, which
        // is why the count below must match every log row of the company.
        form->DBQbe1->Qquery(QString());
        EXPECT_EQ(form->CdsMain->RecordCount(), logRows());
        return *form;
    }
    int logRows() {
        return count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = 1"));
    }
};

TEST_F(DatasetHooksTest, DeleteAsksAndGoesAheadOnOk) {
    TestMasterForm& f = startOnTheLog();
    // Taken after the start and before the delete. The assertion that follows makes sure there is
    // a current record to delete, so that before - 1 cannot be negative.
    const int before = logRows();
    ASSERT_GT(before, 0);
    dialogs << DialogAnswer::press(DialogButton::OK);
    f.CdsMain->Delete();
    // Fatal on purpose: the next lines index the first call, which must exist.
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("Eliminar Registro ?"));
    EXPECT_EQ(dialogs->calls()[0].caption, QStringLiteral("Prueba Maestro"));
    EXPECT_EQ(dialogs->calls()[0].buttons, Buttons::OKCancel());
    EXPECT_EQ(logRows(), before - 1);
    EXPECT_EQ(auditRows(), 1);
    // The panel is expected to show the count from before the delete, one more than the table now
    // holds.
    EXPECT_EQ(f.Panel4->Caption(), QString::number(before));
}

TEST_F(DatasetHooksTest, CancelledDeleteChangesNothing) {
    TestMasterForm& f = startWithRows();
    dialogs << DialogAnswer::press(DialogButton::Cancel);
    // Answering Cancel surfaces as EAbort from Delete itself, so neither the row nor the audit log
    // may change, and the dataset must keep both records.
    EXPECT_THROW(f.CdsMain->Delete(), EAbort);
    EXPECT_EQ(services(), 2);
    EXPECT_EQ(auditRows(), 0);
    EXPECT_EQ(f.CdsMain->RecordCount(), 2);
}

struct RefusalCase {
    const char* name;
    // Pasted into the UPDATE statement as a column name, so it has to be one of the permission
    // columns of AS_PERMI.
    const char* column;
    int operation; // 0 delete, 1 edit, 2 insert
};

class RefusalTest : public DatasetHooksTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusedPermissionAbortsSilently) {
    const RefusalCase& c = GetParam();
    // The right is withdrawn in the database before the form starts, so the form never runs with
    // the full permissions. Without a WHERE the change covers every permission row.
    sql(QStringLiteral("UPDATE AS_PERMI SET %1 = 'N'").arg(QString::fromUtf8(c.column)));
    TestMasterForm& f = startWithRows();
    // Held in a lambda because it runs twice: once bare, to see the EAbort, and once through the
    // application's guard, to see that nothing is reported.
    const auto act = [&] {
        switch (c.operation) {
        case 0:
            f.CdsMain->Delete();
            break;
        case 1:
            f.CdsMain->Edit();
            break;
        default:
            f.CdsMain->Insert();
            break;
        }
    };
    EXPECT_THROW(act(), EAbort);
    // No dialog at all also covers the delete case: the permission is checked before the
    // confirmation question, so a user without the right is never asked.
    EXPECT_TRUE(dialogs->calls().empty());
    EXPECT_EQ(f.CdsMain->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(services(), 2);
    // The application's exception handler keeps a refusal silent.
    Application::instance().guarded(act);
    EXPECT_TRUE(shown.empty());
}

// Each case withdraws one permission and tries the operation it governs. The lambda turns the case
// name into the test's suffix, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Permissions, RefusalTest,
                         ::testing::Values(RefusalCase{"Delete", "PER_BORR", 0},
                                           RefusalCase{"Edit", "PER_MODI", 1},
                                           RefusalCase{"Insert", "PER_INSE", 2}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DatasetHooksTest, HandlersAssignedBeforeAreKeptAndCalledOnce) {
    QStringList calls;
    form = std::make_unique<TestMasterForm>(QStringLiteral("GN_REXAN"),
                                            QStringLiteral("SPrvdrGnRexan"));
    SClientDataSet* data = form->CdsMain;
    // These handlers are assigned before DoCreate, so the form finds them in place when it
    // installs its own and has to call them as well instead of replacing them.
    data->AfterOpen = [&](TDataSet*) { calls.append(QStringLiteral("open")); };
    data->BeforeDelete = [&](TDataSet*) { calls.append(QStringLiteral("delete")); };
    data->BeforeEdit = [&](TDataSet*) { calls.append(QStringLiteral("edit")); };
    data->BeforeInsert = [&](TDataSet*) { calls.append(QStringLiteral("insert")); };
    form->DoCreate();
    form->DoShow();
    // Drops whatever the start itself recorded, so that the list compared at the end begins with
    // the query.
    calls.clear();
    form->DBQbe1->Qquery(QString());
    data->Edit();
    data->Cancel();
    data->Insert();
    data->Cancel();
    // Two answers for two deletes, used in order. The cancelled one must stop before the earlier
    // handler runs, so "delete" is expected once in calls although Delete is called twice.
    dialogs << DialogAnswer::press(DialogButton::Cancel) << DialogAnswer::press(DialogButton::OK);
    EXPECT_THROW(data->Delete(), EAbort);
    data->Delete();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("open"), QStringLiteral("edit"),
                                  QStringLiteral("insert"), QStringLiteral("delete")}));
}

TEST_F(DatasetHooksTest, HooksLeaveWithTheFormAndSurviveTheDatasetGoingFirst) {
    auto outside = std::make_unique<TClientDataSet>();
    outside->FieldDefs().Add(QStringLiteral("A"), TFieldType::ftInteger);
    int edits = 0;
    outside->BeforeEdit = [&](TDataSet*) { ++edits; };
    {
        TestMasterForm f;
        f.DoCreate();
        // The form is pointed at a dataset it does not own, and InstalarEventos then hooks that
        // dataset's events on top of the BeforeEdit set above.
        f.DBQbe1->setDataset(outside.get());
        f.InstalarEventos();
        // Withdraws the edit right directly in the session, after DoCreate. It stays withdrawn
        // when the form is gone, which makes the later Edit meaningful.
        session().gStPermModificar = QStringLiteral("N");
        outside->CreateDataSet();
        outside->Append();
        outside->FieldByName(QStringLiteral("A"))->setAsInteger(1);
        outside->Post();
        // The refusal comes before the dataset's earlier handler is called, hence a count of 0.
        EXPECT_THROW(outside->Edit(), EAbort);
        EXPECT_EQ(edits, 0);
    }
    // With the form destroyed its hook must be gone and the earlier handler back: the same Edit
    // now succeeds and raises edits from 0 to 1, although the session still denies the right.
    outside->Edit();
    EXPECT_EQ(edits, 1);
    outside->Cancel();

    TestMasterForm f;
    f.DoCreate();
    f.DBQbe1->setDataset(outside.get());
    f.InstalarEventos();
    // The opposite order: the dataset dies while the form still has hooks on it.
    outside.reset();
    // Re-pointed to its own dataset, the form lets go of the one that is gone.
    f.DBQbe1->setDataset(f.CdsMain);
    // Installing again makes the form release the earlier dataset, which no longer exists. There
    // is no value to compare; this call and the form's destruction only have to run through.
    f.InstalarEventos();
}

TEST_F(DatasetHooksTest, DownArrowOnTheLastRowAddsNothingWithoutInsertRights) {
    sql(QStringLiteral("UPDATE AS_PERMI SET PER_INSE = 'N'"));
    TestMasterForm& f = startWithRows();
    f.CdsMain->Last();
    int key = Qt::Key_Down;
    // The key is passed by reference, and 0 on return means the handler swallowed it. RecNo counts
    // from 1, so 2 is the last of the two rows and the cursor has not moved.
    f.DBGFrmKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(f.CdsMain->RecNo(), 2);
    f.CdsMain->First();
    key = Qt::Key_Down;
    f.DBGFrmKeyDown(key, Qt::NoModifier);
    // On any row but the last the key passes through unchanged. RecNo stays at 1 because the
    // handler does not move the cursor itself.
    EXPECT_EQ(key, int(Qt::Key_Down));
    EXPECT_EQ(f.CdsMain->RecNo(), 1);
}

TEST_F(DatasetHooksTest, BeforePostMaestroStampsTheServerTime) {
    TestMasterForm& f = startOnTheLog();
    // The handler has to be linked before Post, since it is Post that triggers the stamp.
    f.EnlazarBeforePost(f.CdsMain);
    f.CdsMain->Edit();
    f.CdsMain->FieldByName(QStringLiteral("NOM_FILE"))->setAsString(QStringLiteral("otro.pdf"));
    f.CdsMain->Post();
    // One for the stamp, one for the audit row of the edit.
    EXPECT_EQ(shape.count(QStringLiteral("BuscarFechaServidor")), 2);
    EXPECT_TRUE(f.CdsMain->FieldByName(QStringLiteral("ACT_HORA"))->AsDateTime().isValid());
}

TEST_F(MasterFormTest, AppExceptionTellsTheErrorLibraryTheKind) {
    form = std::make_unique<TestMasterForm>();
    // Each message is the lower-case form of the expected kind letter, so the loop can check both
    // the kind and the message against one value.
    const std::vector<std::pair<std::function<void()>, QString>> cases{
        {[] { throw EOutOfResources(QStringLiteral("r")); }, QStringLiteral("R")},
        {[] { throw EDatabaseError(QStringLiteral("d")); }, QStringLiteral("D")},
        {[] { throw EConvertError(QStringLiteral("c")); }, QStringLiteral("C")},
        {[] { throw Exception(QStringLiteral("x")); }, QStringLiteral("X")},
    };
    for (const auto& [raise, kind] : cases) {
        try {
            raise();
        } catch (const std::exception& e) {
            // Called inside the catch block, while the exception is still alive and being handled.
            // It is passed as std::exception, so AppException must find the kind from the dynamic
            // type.
            form->AppException(nullptr, &e);
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().kind, kind);
        EXPECT_EQ(shown.back().message.toLower(), kind.toLower());
    }
    // A null exception is still reported, as kind G with an empty message.
    form->AppException(nullptr, nullptr);
    EXPECT_EQ(shown.back().kind, QStringLiteral("G"));
    EXPECT_TRUE(shown.back().message.isEmpty());
    const EOutOfMemory memory(QStringLiteral("sin memoria"));
    // Counted after all the reports above. The out-of-memory error is thrown on to the caller and
    // the abort is dropped, so neither may add an entry.
    const std::size_t before = shown.size();
    EXPECT_THROW(form->AppException(nullptr, &memory), EOutOfMemory);
    const EAbort abort;
    form->AppException(nullptr, &abort);
    EXPECT_EQ(shown.size(), before);
    EXPECT_EQ(Application::instance().cursor(), Cursor::Default);
}

TEST_F(MasterFormTest, AppExceptionWithoutTheErrorLibrarySaysSo) {
    QTemporaryDir empty;
    // Saved before the variable is changed, as the environment belongs to the whole process and
    // the tests that follow need the old library folder.
    const QByteArray previous = qgetenv("TARVIK_HOST_LIBS");
    qputenv("TARVIK_HOST_LIBS", empty.path().toLocal8Bit());
    form = std::make_unique<TestMasterForm>();
    const Exception error(QStringLiteral("x"));
    try {
        form->AppException(nullptr, &error);
        // A non-fatal failure, so that the environment is still restored below. EXPECT_THROW alone
        // would not let the test compare the message.
        ADD_FAILURE() << "expected an exception";
    } catch (const Exception& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("No se ha sido posible cargar la librería de Errores: QVeError.dll."));
    }
    if (previous.isEmpty()) {
        qunsetenv("TARVIK_HOST_LIBS");
    } else {
        qputenv("TARVIK_HOST_LIBS", previous);
    }
}

TEST_F(MasterFormTest, AppExceptionWithAnErrorLibraryLackingItsEntryDoesNothingMore) {
    // Another host library under the error library's name: it loads, but has no
    // PGnMostrarError.
    QTemporaryDir folder;
    // Copied and checked before the environment is touched, so a failed copy leaves the test early
    // without anything to restore.
    ASSERT_TRUE(QFile::copy(HostLibrary::filePath(QStringLiteral("libQVeManRepo.so")),
                            folder.filePath(QStringLiteral("libQVeError.so"))));
    const QByteArray previous = qgetenv("TARVIK_HOST_LIBS");
    qputenv("TARVIK_HOST_LIBS", folder.path().toLocal8Bit());
    form = std::make_unique<TestMasterForm>();
    const Exception error(QStringLiteral("x"));
    EXPECT_NO_THROW(form->AppException(nullptr, &error));
    // A null exception takes the same way through the library, so it must be just as quiet when
    // the entry is absent.
    EXPECT_NO_THROW(form->AppException(nullptr, nullptr));
    if (previous.isEmpty()) {
        qunsetenv("TARVIK_HOST_LIBS");
    } else {
        qputenv("TARVIK_HOST_LIBS", previous);
    }
}

TEST_F(MasterFormTest, ClosingTellsTheServerEveryTime) {
    TestMasterForm& f = start();
    TCloseAction action = TCloseAction::caHide;
    // Called directly instead of through close(), so that it can run twice on one form. Each call
    // must reach the server and leave its own AS_SALID row.
    f.FormClose(action);
    f.FormClose(action);
    EXPECT_EQ(action, TCloseAction::caHide);
    EXPECT_EQ(shape.count(QStringLiteral("ActualizarSalidas")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AS_SALID WHERE COD_PROG = 'QGnRexan'")),
              2);
    f.DCOMCnction->setConnected(false);
    // With the connection dropped there is no count to check; closing only has to finish without
    // an exception.
    f.FormClose(action);
}

TEST_F(MasterFormTest, ModalWindowsDisableTheFormAndItsGrids) {
    TestMasterForm& f = start();
    Application::instance().ModalStarted();
    EXPECT_FALSE(f.isEnabled());
    EXPECT_FALSE(f.DBGFrm->isEnabled());
    Application::instance().ModalFinished();
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(f.DBGFrm->isEnabled());

    // A dialog the form owns is the modal window: its grids and tables stay the user's.
    auto* dialog = new TForm(&f);
    // Makes the dialog a window of its own although the form is its parent. Qt does not pass a
    // parent's disabled state on to child windows, so the dialog can stay usable.
    dialog->setWindowFlags(Qt::Dialog);
    auto* dialogGrid = new TTarvikDBgrid(dialog);
    auto* dialogTable = new QTableWidget(2, 2, dialog);
    dialog->show();
    Application::instance().ModalStarted();
    EXPECT_FALSE(f.DBGFrm->isEnabled());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(dialogGrid->isEnabled());
    EXPECT_TRUE(dialogTable->isEnabled());
    Application::instance().ModalFinished();
    EXPECT_TRUE(f.DBGFrm->isEnabled());
    EXPECT_TRUE(dialogGrid->isEnabled());
    // Deleted before its parent, which then no longer has it as a child to delete. After the reset
    // that follows, f refers to a destroyed form and must not be used.
    delete dialog;
    form.reset();
    // The handlers went with the form.
    Application::instance().ModalStarted();
    Application::instance().ModalFinished();
    EXPECT_FALSE(Application::instance().OnException);
}

TEST_F(MasterFormTest, HintsReachTheStatusPanel) {
    TestMasterForm& f = start();
    Application::instance().setHint(QStringLiteral("Consulta por ejemplo"));
    EXPECT_EQ(f.PD->Caption(), QStringLiteral("Consulta por ejemplo"));
    // An empty hint must not blank the panel; some text has to remain.
    Application::instance().setHint(QString());
    EXPECT_FALSE(f.PD->Caption().isEmpty());
    f.GnMouseEnter(f.DBQbe1);
    EXPECT_EQ(f.PD->Caption(), QStringLiteral("Query By Example"));
}

} // namespace
} // namespace tarvik::test
