/*
 * Exercises saved Word merges through the Word submenu: running one rewrites its data file from
 * the current query and opens its template, and the delete and edit entries change GN_CWORD and
 * the files on disk. SetUp puts a test desktop in place and creates the merge folder before the
 * form starts. A test then saves its merges, runs the DBQbe1 handler to get them into the menu and
 * queues the dialog answers before clicking. Much of the checking concerns which files may be
 * touched: only those inside the merge folder, and none that another merge still names.
 */
#include "MasterFormFixture.h"

#include "controls/CodeLists.h"
#include "framework/dialogs/ModalForm.h"
#include "output/FrmEditarWord.h"
#include "output/FrmEliminarWord.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "support/FormInput.h"
#include "support/ScopedDesktop.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <vector>

namespace tarvik::test {
namespace {

// Reads a merge data file: skips the three bytes of the UTF-8 byte-order mark and splits at CRLF.
// Each line ends in CRLF, so the split leaves an empty last piece, which is dropped: "a\r\nb\r\n"
// gives two lines. A file that cannot be opened gives none.
QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// Saved Word merges reached from the tools menu of a master form over the
// web-service table, with the merge folder on this session's desktop.
class WordMergeMenu : public MasterFormTest {
protected:
    void SetUp() override {
        MasterFormTest::SetUp();
        // The desktop is replaced before start(), so the form never works with the real one.
        ASSERT_TRUE(desktop.install());
        // The closing slash lets tests append a file name directly.
        mergeFolder = desktop.filePath(QStringLiteral("Escritorio/Tarvik Combinacion Word/"));
        ASSERT_TRUE(QDir().mkpath(mergeFolder));
        start();
        ASSERT_TRUE(form->sessionStarted());
        // The merges write whatever this query returns. The fixed order makes the first record,
        // and so the first data line, predictable.
        form->CdsMain->SetCommandText(
            QStringLiteral("SELECT * FROM GN_WEBSE WHERE COD_EMPR = 1 ORDER BY TIP_SERV"));
        form->CdsMain->Open();
        ASSERT_GT(form->CdsMain->RecordCount(), 1);
    }
    // The base teardown runs while the test desktop is still installed; only then is the real one
    // put back.
    void TearDown() override {
        MasterFormTest::TearDown();
        desktop.restore();
    }

    // Inserts the row straight into the table, so the menu shows it only after the DBQbe1 handler
    // runs. The values are pasted into the SQL text and must not contain a single quote.
    void saveMerge(int number, const QString& name, const QString& plantilla, const QString& datos,
                   const QString& campos) {
        // The four strings go into one arg() call, which fills the places in a single pass: a
        // percent sign inside a path is not taken for another place.
        sql(QStringLiteral("INSERT INTO GN_CWORD (ACT_USUA, ACT_ESTA, FOR_CWOR, RMT_CWOR, "
                           "NOM_CWOR, RUT_PLAN, RUT_DATA, CAM_GENE) VALUES ('T', 'A', "
                           "'QGnRexan', %1, '%2', '%3', '%4', '%5')")
                .arg(number)
                .arg(name, plantilla, datos, campos));
    }

    // Matches the whole caption, accelerator and number included, as in "&1 Uno". Returns null
    // when there is no such entry, which some tests use to show that a merge has gone.
    TMenuItem* wordEntry(const QString& caption) {
        TMenuItem* menu = form->Correo1->Items(4);
        for (int i = 0; i < menu->Count(); ++i) {
            if (menu->Items(i)->Caption() == caption) {
                return menu->Items(i);
            }
        }
        return nullptr;
    }

    // The menu's delete entry, the user picking `rows` of the delete form's list (a
    // click, Ctrl held for the next ones) and pressing Aceptar; `listed` is how many
    // merges the list must show, -1 when not checked.
    void deleteThroughForm(std::vector<int> rows, int listed = -1) {
        // The question that follows Aceptar needs an answer queued before this function is called.
        ModalRunnerOverride runner([rows, listed](TForm& shown) {
            shown.show();
            auto& remove = dynamic_cast<TFrmEliminarWord&>(shown);
            if (listed >= 0) {
                // On a mismatch this leaves the callback without pressing anything, so nothing is
                // deleted.
                ASSERT_EQ(remove.QLC->count(), listed);
            }
            for (std::size_t i = 0; i < rows.size(); ++i) {
                // The first click selects its row alone and the later ones add theirs. Rows count
                // from 0 in the order of the list.
                mouseClick(remove.QLC->viewport(),
                           remove.QLC->visualItemRect(remove.QLC->item(rows[i])).center(),
                           i == 0 ? Qt::NoModifier : Qt::ControlModifier);
            }
            mouseClick(remove.BtnAceptar);
        });
        form->Correo1->Items(4)->Items(1)->Click();
    }

    ScopedDesktop desktop;
    // Holds files that lie outside the merge folder and have to survive.
    QTemporaryDir elsewhere;
    QString mergeFolder;
    ScopedShell shell;
};

TEST_F(WordMergeMenu, SavedMergeIsWrittenAgainFromTheCurrentQuery) {
    const QString plantilla = mergeFolder + QStringLiteral("CW_Plan01.docx");
    const QString datos = mergeFolder + QStringLiteral("CW_Data01.txt");
    writeFile(plantilla);
    // Old content, so that the file has to be replaced and the question about overwriting comes
    // up.
    writeFile(datos, "viejo");
    saveMerge(1, QStringLiteral("Servicios"), plantilla, datos,
              QStringLiteral("TIP_SERV,WES_URLU"));
    form->DBQbe1->OnClick(form->DBQbe1);
    TMenuItem* entry = wordEntry(QStringLiteral("&1 Servicios"));
    ASSERT_NE(entry, nullptr);

    dialogs << DialogAnswer::press(DialogButton::Yes);
    entry->Click();
    EXPECT_TRUE(shown.empty()) << shown[0].message.toStdString();
    const QStringList all = readLines(datos);
    // One header line plus one line for each record.
    EXPECT_EQ(all.size(), form->CdsMain->RecordCount() + 1);
    // A tab follows every field, the last one too, so two fields give two tabs.
    EXPECT_EQ(all.value(0).count(u'\t'), 2);
    ASSERT_EQ(shell->requests().size(), 1u);
    // Only the template is handed to the shell, not the data file.
    EXPECT_EQ(shell->requests()[0].arguments, QStringList{plantilla});

    // Another query, the same merge: the file follows the query.
    form->CdsMain->Close();
    form->CdsMain->SetCommandText(
        QStringLiteral("SELECT * FROM GN_WEBSE WHERE COD_EMPR = 1 AND TIP_SERV = 'EML'"));
    form->CdsMain->Open();
    // The file exists from the first run, so the question comes again and needs its own answer.
    dialogs << DialogAnswer::press(DialogButton::Yes);
    entry->Click();
    const QStringList one = readLines(datos);
    ASSERT_EQ(one.size(), form->CdsMain->RecordCount() + 1);
    form->CdsMain->First();
    EXPECT_EQ(one.value(1),
              form->CdsMain->FieldByName(QStringLiteral("TIP_SERV"))->AsString() + u'\t' +
                  form->CdsMain->FieldByName(QStringLiteral("WES_URLU"))->AsString() + u'\t');
}

// One reason for refusing to open a merge. The two flags say which files exist on disk; the row
// names both paths in any case. In `message`, %1 stands for the template path and %2 for the data
// path.
struct OpenRefusal {
    const char* name;
    bool plantilla;
    bool datos;
    const char* campos;
    const char* message;
};

class WordMergeMenuRefusals : public WordMergeMenu,
                              public ::testing::WithParamInterface<OpenRefusal> {};

TEST_P(WordMergeMenuRefusals, SayWhatIsMissing) {
    const OpenRefusal& c = GetParam();
    const QString plantilla = mergeFolder + QStringLiteral("p.docx");
    const QString datos = mergeFolder + QStringLiteral("d.txt");
    if (c.plantilla) {
        writeFile(plantilla);
    }
    if (c.datos) {
        writeFile(datos, "sin cambio");
    }
    saveMerge(2, QStringLiteral("Rota"), plantilla, datos, QString::fromUtf8(c.campos));
    form->DBQbe1->OnClick(form->DBQbe1);
    wordEntry(QStringLiteral("&2 Rota"))->Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message,
              QStringLiteral("Se produjo un error durante la apertura de la combinación de "
                             "correspondencia: ") +
                  QString::fromUtf8(c.message)
                      .replace(QStringLiteral("%1"), plantilla)
                      .replace(QStringLiteral("%2"), datos));
    // The refusal comes before anything is started, so Word is not opened on a broken merge.
    EXPECT_TRUE(shell->requests().empty());
    if (c.datos) {
        // "sin cambio" has no line break, so readLines drops its only piece and returns nothing. A
        // rewritten file would have at least its header line.
        EXPECT_EQ(readLines(datos).size(), 0); // untouched: no byte-order mark was written
    }
}

// In the third case both files exist and one field is valid, so the refusal can only come from
// COD_EMPL, which the query does not return.
INSTANTIATE_TEST_SUITE_P(
    Missing, WordMergeMenuRefusals,
    ::testing::Values(OpenRefusal{"Template", false, true, "TIP_SERV",
                                  "Archivo de Plantilla de Word %1 no Encontrato."},
                      OpenRefusal{"DataFile", true, false, "TIP_SERV",
                                  "Archivo de Datos para Combinación %2 no Encontrato."},
                      OpenRefusal{
                          "FieldTheQueryLacks", true, true, "TIP_SERV,COD_EMPL",
                          "El campo COD_EMPL de la combinación no existe en la consulta actual."}),
    [](const ::testing::TestParamInfo<OpenRefusal>& row) { return std::string(row.param.name); });

TEST_F(WordMergeMenu, DeletingRemovesOnlyFilesInsideTheMergeFolder) {
    const QString outside = elsewhere.filePath(QStringLiteral("importante.txt"));
    writeFile(outside, "no tocar");
    QStringList inside;
    // Merge n gets the template at index 2n - 2 and the data file at 2n - 1, so merge 3 uses
    // inside[4] and inside[5].
    for (int n = 1; n <= 4; ++n) {
        inside << mergeFolder + QStringLiteral("p%1.docx").arg(n)
               << mergeFolder + QStringLiteral("d%1.txt").arg(n);
        writeFile(inside[inside.size() - 2]);
        writeFile(inside.last());
    }
    saveMerge(1, QStringLiteral("Uno"), inside[0], inside[1], QStringLiteral("TIP_SERV"));
    // Mixes a template inside the folder with a data file outside it: the first has to go and the
    // second has to stay.
    saveMerge(2, QStringLiteral("Dos"), inside[2], outside, QStringLiteral("TIP_SERV"));
    saveMerge(3, QStringLiteral("Tres"), inside[4], inside[5], QStringLiteral("TIP_SERV"));
    saveMerge(4, QStringLiteral("Cuatro"), inside[6], inside[7], QStringLiteral("TIP_SERV"));
    // These files are never created. Their absence must not stop the deletion or raise a message.
    saveMerge(5, QStringLiteral("Borrada"), mergeFolder + QStringLiteral("ya-no.docx"),
              mergeFolder + QStringLiteral("ya-no.txt"), QStringLiteral("TIP_SERV"));
    form->DBQbe1->OnClick(form->DBQbe1);

    dialogs << DialogAnswer::press(DialogButton::Yes);
    // Rows 0, 1 and 4 are merges 1, 2 and 5.
    deleteThroughForm({0, 1, 4}, 5);
    EXPECT_TRUE(shown.empty()) << shown[0].message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD")), 2);
    // Index 3 is skipped: d2.txt exists, but no merge names it because merge 2 points to the
    // outside file.
    for (int i : {0, 1, 2}) {
        EXPECT_FALSE(QFile::exists(inside[i])) << i;
    }
    for (int i : {4, 5, 6, 7}) {
        EXPECT_TRUE(QFile::exists(inside[i])) << i;
    }
    EXPECT_TRUE(QFile::exists(outside));
    const auto& calls = dialogs->calls();
    // The first call is the question, the second the notice naming the file that was left alone.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].text.contains(outside)) << calls[1].text.toStdString();
    // Three fixed entries, one more before the merges, and the two merges that remain.
    EXPECT_EQ(form->Correo1->Items(4)->Count(), 6);
    EXPECT_NE(wordEntry(QStringLiteral("&3 Tres")), nullptr);
    EXPECT_EQ(wordEntry(QStringLiteral("&1 Uno")), nullptr);
}

// Two merges may name one file (the edit form lets them): deleting one of them leaves
// every file another merge still names, and says which and why.
TEST_F(WordMergeMenu, DeletingKeepsTheFilesAnotherMergeStillUses) {
    QStringList f;
    for (const char* name : {"comun.docx", "d1.txt", "d2.txt", "solo.docx", "par.txt"}) {
        f << mergeFolder + QString::fromLatin1(name);
        writeFile(f.last());
    }
    saveMerge(1, QStringLiteral("Uno"), f[0], f[1], QStringLiteral("TIP_SERV"));
    saveMerge(2, QStringLiteral("Dos"), f[0], f[2], QStringLiteral("TIP_SERV"));
    saveMerge(3, QStringLiteral("Tres"), f[3], f[4], QStringLiteral("TIP_SERV"));
    // The same data file, written another way.
    saveMerge(4, QStringLiteral("Cuatro"), f[3], mergeFolder + QStringLiteral("./par.txt"),
              QStringLiteral("TIP_SERV"));
    form->DBQbe1->OnClick(form->DBQbe1);

    dialogs << DialogAnswer::press(DialogButton::Yes);
    // Rows 0 and 2 are Uno and Tres. Each shares a file with a merge that stays.
    deleteThroughForm({0, 2}, 4);
    EXPECT_TRUE(shown.empty()) << shown[0].message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD WHERE RMT_CWOR IN (2, 4)")), 2);
    EXPECT_TRUE(QFile::exists(f[0]));  // Dos still uses it
    EXPECT_FALSE(QFile::exists(f[1])); // only Uno's
    EXPECT_TRUE(QFile::exists(f[2]));
    EXPECT_TRUE(QFile::exists(f[3])); // Cuatro still uses them
    EXPECT_TRUE(QFile::exists(f[4]));
    const auto& calls = dialogs->calls();
    ASSERT_EQ(calls.size(), 2u);
    // Refers into the dialog recorder, so it is read here, before the next deletion adds another
    // call.
    const QString& told = calls[1].text;
    EXPECT_TRUE(told.startsWith(
        u"No se eliminaron estos archivos porque otra combinación con Word los usa:"))
        << told.toStdString();
    // Each kept file is followed by the name of the merge that still uses it.
    EXPECT_TRUE(told.contains(f[0] + QStringLiteral(" (Dos)"))) << told.toStdString();
    EXPECT_TRUE(told.contains(f[3] + QStringLiteral(" (Cuatro)"))) << told.toStdString();
    EXPECT_TRUE(told.contains(f[4] + QStringLiteral(" (Cuatro)"))) << told.toStdString();
    EXPECT_FALSE(told.contains(f[1]));

    // Deleting the last merges that name them removes them.
    dialogs << DialogAnswer::press(DialogButton::Yes);
    // The list now holds only Dos and Cuatro, so they have moved to rows 0 and 1.
    deleteThroughForm({0, 1});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD")), 0);
    for (const QString& file : f) {
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    }
    // Two calls from the first deletion plus one question: with no file kept, no notice follows.
    EXPECT_EQ(dialogs->calls().size(), 3u);
}

// Running a saved merge writes its data file only inside the merge folder, and the
// question before replacing it names the file.
TEST_F(WordMergeMenu, DataFileIsWrittenOnlyInsideTheMergeFolder) {
    const QString plantilla = mergeFolder + QStringLiteral("p.docx");
    writeFile(plantilla);
    const QString outside = elsewhere.filePath(QStringLiteral("importante.txt"));
    writeFile(outside, "no tocar");
    const QString link = mergeFolder + QStringLiteral("enlace.txt");
    // The link itself lies in the merge folder but leads out of it, so looking only at the path
    // would let the write through to the outside file.
    ASSERT_TRUE(QFile::link(outside, link));
    saveMerge(1, QStringLiteral("Fuera"), plantilla, outside, QStringLiteral("TIP_SERV"));
    saveMerge(2, QStringLiteral("Enlace"), plantilla, link, QStringLiteral("TIP_SERV"));
    const QString inside = mergeFolder + QStringLiteral("d.txt");
    writeFile(inside, "viejo");
    saveMerge(3, QStringLiteral("Dentro"), plantilla, inside, QStringLiteral("TIP_SERV"));
    form->DBQbe1->OnClick(form->DBQbe1);

    // The message names the path as the merge stores it: for the link that is the link's own path,
    // not its target.
    for (const auto& [entry, path] :
         {std::pair{u"&1 Fuera"_qs, outside}, std::pair{u"&2 Enlace"_qs, link}}) {
        // Drops the previous entry's message so that the count of one holds for each pass.
        shown.clear();
        wordEntry(entry)->Click();
        ASSERT_EQ(shown.size(), 1u) << entry.toStdString();
        EXPECT_TRUE(shown[0].message.contains(
            QStringLiteral("El archivo de datos ") + path +
            QStringLiteral(" está fuera de la carpeta de la combinación con Word")))
            << shown[0].message.toStdString();
    }
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("no tocar"));
    EXPECT_TRUE(shell->requests().empty());
    // The folder is checked before the question, so the user is not asked about a file that will
    // be refused anyway.
    EXPECT_EQ(dialogs->calls().size(), 0u);

    shown.clear();
    dialogs << DialogAnswer::press(DialogButton::Yes);
    wordEntry(u"&3 Dentro"_qs)->Click();
    EXPECT_TRUE(shown.empty()) << shown[0].message.toStdString();
    ASSERT_EQ(dialogs->calls().size(), 1u);
    // A carriage return separates the question from the file's path.
    EXPECT_EQ(dialogs->calls()[0].text,
              QStringLiteral("Desea Sobreescribir el Archivo de Datos Existente?\r") + inside);
    EXPECT_EQ(readLines(inside).size(), form->CdsMain->RecordCount() + 1);
}

TEST_F(WordMergeMenu, AnsweringNoDeletesNothing) {
    const QString p = mergeFolder + QStringLiteral("p.docx");
    writeFile(p);
    // One file serves as both template and data here, which is enough to show that a No leaves row
    // and file alone.
    saveMerge(1, QStringLiteral("Uno"), p, p, QStringLiteral("TIP_SERV"));
    form->DBQbe1->OnClick(form->DBQbe1);
    dialogs << DialogAnswer::press(DialogButton::No);
    deleteThroughForm({0});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD")), 1);
    EXPECT_TRUE(QFile::exists(p));
}

TEST_F(WordMergeMenu, EditRenamesAndRepointsTheSelectedMerge) {
    // Neither path exists on disk; the edit form works on the stored names alone.
    saveMerge(1, QStringLiteral("Uno"), QStringLiteral("/carpeta/p.docx"),
              QStringLiteral("/carpeta/d.txt"), QStringLiteral("TIP_SERV"));
    form->DBQbe1->OnClick(form->DBQbe1);
    dialogs << DialogAnswer::press(DialogButton::Yes) << DialogAnswer::press(DialogButton::Yes);
    ModalRunnerOverride runner([](TForm& shown) {
        shown.show();
        auto& edit = dynamic_cast<TFrmEditarWord&>(shown);
        mouseClick(edit.QLC->viewport(), edit.QLC->visualItemRect(edit.QLC->item(0)).center());
        EXPECT_EQ(edit.EdtNomRepo->text(), u"Uno");
        // The form splits a stored path: the folder, with its slash, goes into a label and only
        // the file name can be edited.
        EXPECT_EQ(edit.LblDireDatos->Caption(), u"/carpeta/");
        EXPECT_EQ(edit.EdtFilePlantilla->text(), u"p.docx");
        // Aceptar stays disabled until something has been changed.
        EXPECT_FALSE(edit.BitBtnAceptar->isEnabled());
        edit.EdtNomRepo->setFocus();
        edit.EdtNomRepo->end(false);
        typeText(edit.EdtNomRepo, QStringLiteral(" bis"));
        EXPECT_TRUE(edit.BitBtnAceptar->isEnabled());
        edit.EdtFileDatos->setText(QStringLiteral("nuevo.txt"));
        mouseClick(edit.BitBtnAceptar);
        // Accepting saves the row but leaves the form open: the button is disabled again and the
        // list shows the new name.
        EXPECT_FALSE(edit.BitBtnAceptar->isEnabled());
        EXPECT_EQ(edit.QLC->Items()[0], u"Uno bis");
        // Blank names are refused and the row keeps its name.
        edit.EdtNomRepo->setText(QStringLiteral("   "));
        mouseClick(edit.BitBtnAceptar);
    });
    form->Correo1->Items(4)->Items(2)->Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, u"Nuevo Nombre del Reporte Inválido.");
    // The server stamps the audit columns of every row a client writes with the session's
    // user, an edit included.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD WHERE TRIM(NOM_CWOR) = 'Uno "
                                   "bis' AND TRIM(RUT_DATA) = '/carpeta/nuevo.txt' AND "
                                   "TRIM(ACT_USUA) = 'TARVIK'")),
              1);
    // The submenu was rebuilt by the edit itself, as the DBQbe1 handler has not run again.
    EXPECT_NE(wordEntry(QStringLiteral("&1 Uno bis")), nullptr);
}

} // namespace
} // namespace tarvik::test
