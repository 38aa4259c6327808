/*
 * Tests the form that prepares a Word mail merge from an open query. Choosing fields and pressing
 * BitBtn5 writes a tab-separated data file, which enables BitBtnCrearP to create the docx template
 * and open it through a recording shell; BitBtnGuardar then stores the combination in GN_CWORD.
 * The form fixture sets up a desktop folder, a session, a dataset and the form, and generate
 * covers the first two clicks. Dialog answers must be queued before the action that asks. The
 * naming and line-formatting functions are tested directly, without the form.
 */
#include "support/FormInput.h"
#include "support/ScopedDesktop.h"

#include "controls/CodeLists.h"
#include "data/InProcessSession.h"
#include "data/SClientDataSet.h"
#include "framework/dialogs/FrmInfoP50.h"
#include "output/ArchivoCombinacion.h"
#include "output/FrmCrearWord.h"
#include "output/ObjetosUsuario.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/ProductFolder.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Gauge.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "support/RecordingShell.h"
#include "support/ScopedServices.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// A number and form name with the three names expected from them. The texts are UTF-8 bytes, so
// they are read with fromUtf8 to keep the accents.
struct NamesCase {
    const char* name;
    int number;
    const char* form;
    const char* caption;
    const char* data;
    const char* plantilla;
};

class WordMergeNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(WordMergeNames, ProposeTheNumberedNames) {
    const NamesCase& c = GetParam();
    const NombresCombinacion names = NombresPorDefecto(c.number, QString::fromUtf8(c.form));
    EXPECT_EQ(names.nombre, QString::fromUtf8(c.caption));
    EXPECT_EQ(names.datos, QString::fromUtf8(c.data));
    EXPECT_EQ(names.plantilla, QString::fromUtf8(c.plantilla));
}

// The file names pad the number to at least two digits while the caption shows it plain: 7 gives
// CW_Data07 and "Combinación Word 7". A longer number is not cut, so 123 stays 123 in all three
// names.
INSTANTIATE_TEST_SUITE_P(
    Proposals, WordMergeNames,
    ::testing::Values(NamesCase{"First", 1, "FrmGnRexan", "Combinación Word 1",
                                "CW_Data01_FrmGnRexan.txt", "CW_Plan01_FrmGnRexan.docx"},
                      NamesCase{"Seventh", 7, "FrmX", "Combinación Word 7", "CW_Data07_FrmX.txt",
                                "CW_Plan07_FrmX.docx"},
                      NamesCase{"ThreeDigits", 123, "FrmX", "Combinación Word 123",
                                "CW_Data123_FrmX.txt", "CW_Plan123_FrmX.docx"}),
    [](const ::testing::TestParamInfo<NamesCase>& row) { return std::string(row.param.name); });

TEST(WordMergeDataLine, EveryValueEndsWithATabAndKeepsItsColumn) {
    // A null value still gets its TAB, so "c" stays in the third column.
    EXPECT_EQ(LineaArchivoPlano({QStringLiteral("a"), QString(), QStringLiteral("c")}),
              QStringLiteral("a\t\tc\t"));
    // Each TAB, CR and LF inside a value becomes one blank, which is why CR LF leaves two. Left as
    // they are, a TAB would open a new column and a line break a new row.
    EXPECT_EQ(LineaArchivoPlano({QStringLiteral("uno\tdos"), QStringLiteral("tres\r\ncuatro")}),
              QStringLiteral("uno dos\ttres  cuatro\t"));
}

// The rows a master form's query would hold, with a label per field.
void fillMain(TClientDataSet& main) {
    const struct {
        const char* name;
        TFieldType type;
        const char* label;
    } fields[] = {{"NOMBRE", TFieldType::ftString, "Nombre"},
                  {"CARGO", TFieldType::ftString, "Cargo"},
                  {"SALARIO", TFieldType::ftFloat, "Salario"},
                  {"CAS_CONT", TFieldType::ftInteger, "Consecutivo"},
                  {"ACT_USUA", TFieldType::ftString, "Usuario"}};
    for (const auto& f : fields) {
        main.FieldDefs().Add(QString::fromLatin1(f.name), f.type, 60);
    }
    main.CreateDataSet();
    // The labels matter because the first line of the data file is made of them and not of the
    // field names.
    for (const auto& f : fields) {
        main.FieldByName(QString::fromLatin1(f.name))->setDisplayLabel(QString::fromUtf8(f.label));
    }
    // Hidden in the query, yet the merge form is expected to offer it, as the list checks below
    // show.
    main.FieldByName(QStringLiteral("CARGO"))->setVisible(false);
    // Values follow the order of the field definitions. They include a TAB, a line break and a
    // null, the three cases that could shift columns or rows in the data file.
    const QVariantList rows[] = {
        {QStringLiteral("Ana Pérez"), QStringLiteral("Jefe\tde área"), 1500.5, 1, "A"},
        {QStringLiteral("Luis\nGómez"), QVariant(), 900, 2, "B"}};
    for (const QVariantList& row : rows) {
        main.Append();
        for (int i = 0; i < row.size(); ++i) {
            main.Fields()[i]->setValue(row[i]);
        }
        // The last Post leaves the cursor on the second row. The tests later expect row 1 after
        // the file is written.
        main.Post();
    }
}

// Returns the lines of a data file without its byte order mark, after checking that the file
// starts with the mark and ends with a line break.
QStringList dataFileLines(const QString& path, QByteArray* raw = nullptr) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    if (raw) {
        *raw = bytes;
    }
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Skips the three bytes of the mark. Splitting at the final line break leaves an empty last
    // piece, which is dropped: a file with lines x and y gives two entries, not three.
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// The system's Python, where the Debian packages of the readers are installed.
QString systemPython() {
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFile::exists(debian) ? debian : QStringLiteral("python3");
}

// What python3-docx reads of a document: its page size and two margins in mm.
QString readDocx(const QString& path) {
    QProcess python;
    // The path is passed as an argument of its own and reaches the script as sys.argv[1], so
    // blanks in folder names need no quoting.
    python.start(systemPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import docx,sys\n"
                                 "d=docx.Document(sys.argv[1])\n"
                                 "s=d.sections[0]\n"
                                 "print('%.1f %.1f %.0f %.0f' % (s.page_width.mm, "
                                 "s.page_height.mm, s.left_margin.mm, s.top_margin.mm))"),
                  path});
    // Allows a minute for starting Python and loading the module. If the script fails, its error
    // output goes into the test message.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

class WordMergeForm : public ::testing::Test {
protected:
    // The desktop has to be in place before the form is created, since the form proposes a folder
    // on it. The form gets the addresses of the connection and of main, so both must outlive it.
    void SetUp() override {
        // The desktop of this session, as the desktop's user directories name it.
        ASSERT_TRUE(desktop.install());
        folder = desktop.filePath(QStringLiteral("Escritorio/Tarvik Combinacion Word/"));
        Application::instance().setTitle(QStringLiteral("Tarvik Pruebas"));
        fillMain(main);
        form = std::make_unique<TFrmCrearWord>(nullptr, &server.connection);
        form->gStCodiUsua = QStringLiteral("TARVIK");
        form->gStNombProg = QStringLiteral("QGnRexan");
        form->gStForma = QStringLiteral("FrmGnRexan");
        form->gQrPrinc = &main;
        // The parameter has to be set before Open, which runs the query with it. It limits the
        // stored combinations to this program.
        form->CdsCWord->Params()
            .ParamByName(QStringLiteral("FORCWOR"))
            .setAsString(QStringLiteral("QGnRexan"));
        form->CdsCWord->Open();
        form->CargarCampos();
        form->DoShow();
    }
    // The form is destroyed while the desktop it used is still installed, and only then is the
    // previous one restored.
    void TearDown() override {
        form.reset();
        desktop.restore();
    }

    // Reads the database file through a connection of its own, so it sees what was stored and not
    // what the form's dataset holds. Without a row the result is an invalid QVariant.
    QVariant scalar(const QString& sql) {
        const QString name = QUuid::createUuid().toString();
        QVariant value;
        {
            // The handle and the query end with this block, as removeDatabase requires that
            // nothing uses the connection any more.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(server.settings.path);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
            if (query.next()) {
                value = query.value(0);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }

    // SpeedButton2 moves all offered fields to the chosen list and BitBtn5 writes the data file.
    // If that file already exists the second click asks before replacing it, so a test must queue
    // the answer before calling this.
    void generate() {
        mouseClick(form->SpeedButton2);
        mouseClick(form->BitBtn5);
    }

    ScopedDesktop desktop;
    QString folder;
    InProcessSession server{0};
    TClientDataSet main;
    std::unique_ptr<TFrmCrearWord> form;
    ScopedDialogScript dialogs;
    ScopedShell shell;
};

TEST_F(WordMergeForm, OffersTheFieldsAndProposesTheDesktopFolderAndNames) {
    // CAS_CONT and ACT_USUA are missing from the list. Codes and captions are two parallel lists
    // and have to keep the same order.
    EXPECT_EQ(form->QLCDisp->Codigos().lines(),
              (QStringList{QStringLiteral("NOMBRE"), QStringLiteral("CARGO"),
                           QStringLiteral("SALARIO")}));
    EXPECT_EQ(form->QLCDisp->Items().lines(),
              (QStringList{QStringLiteral("Nombre"), QStringLiteral("Cargo"),
                           QStringLiteral("Salario")}));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(form->LblDireDatos->Caption(), folder);
    EXPECT_EQ(form->LblDirePlantilla->Caption(), folder);
    EXPECT_EQ(form->EdtNomRepo->text(), u"Combinación Word 1");
    EXPECT_EQ(form->EdtFileDatos->text(), u"CW_Data01_FrmGnRexan.txt");
    EXPECT_EQ(form->EdtFilePlantilla->text(), u"CW_Plan01_FrmGnRexan.docx");
    // Neither the template nor the saving is available until a data file has been generated.
    EXPECT_FALSE(form->BitBtnCrearP->isEnabled());
    EXPECT_FALSE(form->BitBtnGuardar->isEnabled());

    // With this flag set, loading the fields again also offers ACT_USUA, at the end.
    form->gBoUsuaAudi = true;
    form->CargarCampos();
    EXPECT_EQ(form->QLCDisp->Codigos().lines().last(), u"ACT_USUA");
}

TEST_F(WordMergeForm, CreatedEndToEndAndReadBack) {
    generate();
    EXPECT_EQ(dialogs->calls().size(), 0u);
    const QStringList lines = dataFileLines(folder + QStringLiteral("CW_Data01_FrmGnRexan.txt"));
    // The first line holds the captions. The null CARGO of the second row appears as two TABs in a
    // row, and 1500.5 is written with a decimal point.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Nombre\tCargo\tSalario\t"),
                                  QStringLiteral("Ana Pérez\tJefe de área\t1500.5\t"),
                                  QStringLiteral("Luis Gómez\t\t900\t")}));
    EXPECT_TRUE(form->BitBtnCrearP->isEnabled());
    // The dataset was on its second row before, so this shows where writing the file leaves the
    // cursor.
    EXPECT_EQ(main.RecNo(), 1);

    const QString plantilla = folder + QStringLiteral("CW_Plan01_FrmGnRexan.docx");
    mouseClick(form->BitBtnCrearP);
    ASSERT_TRUE(QFile::exists(plantilla));
    // 215.9 by 279.4 mm is the US Letter size, followed by a left margin of 30 mm and a top margin
    // of 25 mm.
    EXPECT_EQ(readDocx(plantilla), u"215.9 279.4 30 25");
    // The shell only records what it is asked to open, so no word processor starts.
    ASSERT_EQ(shell->requests().size(), 1u);
    EXPECT_EQ(shell->requests()[0].arguments, QStringList{plantilla});

    // A second press only opens it again.
    QFile(plantilla).setPermissions(QFileDevice::ReadOwner);
    mouseClick(form->BitBtnCrearP);
    EXPECT_EQ(shell->requests().size(), 2u);
    QFile(plantilla).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    dialogs << DialogAnswer::press(DialogButton::Yes);
    mouseClick(form->BitBtnGuardar);
    EXPECT_EQ(dialogs->unexpectedCount(), 0);
    EXPECT_TRUE(form->gBoCreoReporte);
    EXPECT_TRUE(form->QLCSele->Items().isEmpty());
    EXPECT_FALSE(form->BitBtnGuardar->isEnabled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT RMT_CWOR FROM GN_CWORD")).toInt(), 1);
    // The chosen codes are stored joined with commas in the order of choice, the same form
    // GenerarListas takes apart. TRIM keeps padding in the column from affecting the comparison.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(CAM_GENE) FROM GN_CWORD")).toString(),
              u"NOMBRE,CARGO,SALARIO");
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(RUT_DATA) FROM GN_CWORD")).toString(),
              folder + QStringLiteral("CW_Data01_FrmGnRexan.txt"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TRIM(NOM_CWOR) FROM GN_CWORD")).toString(),
              u"Combinación Word 1");
    // Checks two columns with one query: ACT_ESTA is A and ACT_USUA is TARVIK, joined as ATARVIK.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT TRIM(ACT_ESTA) || TRIM(ACT_USUA) FROM GN_CWORD")).toString(),
        u"ATARVIK");
}

TEST_F(WordMergeForm, WordProcessorOfTheInstallationOpensTheTemplate) {
    // Creates the folder first, because opening the file for writing does not create missing
    // folders.
    QDir().mkpath(ProductFolder::versionFolder());
    QFile ini(ProductFolder::textosIni());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[WORD]\r\nProcesador=lowriter\r\n");
    ini.close();
    generate();
    // Makes the shell report a failed start. It has to be set before the click, as the form reacts
    // to the result at once.
    shell->setResult({false, QStringLiteral("no existe")});
    mouseClick(form->BitBtnCrearP);
    ASSERT_EQ(shell->requests().size(), 1u);
    // With a processor named in the settings the form starts that program itself and passes the
    // template as its argument, where the test above expects the template alone.
    EXPECT_EQ(shell->requests()[0].kind, RecordingShell::Request::Kind::StartProgram);
    EXPECT_EQ(shell->requests()[0].arguments,
              (QStringList{QStringLiteral("lowriter"),
                           folder + QStringLiteral("CW_Plan01_FrmGnRexan.docx")}));
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text,
              u"No Fue Posible Abrir la Aplicación Word\rPosiblemente No se encuentra instalado.");
    EXPECT_EQ(dialogs->calls()[0].type, MessageType::Error);
}

TEST_F(WordMergeForm, AnsweringNoLeavesTheDataFileByteForByte) {
    const QString path = folder + QStringLiteral("CW_Data01_FrmGnRexan.txt");
    // Old content that differs from what the form would write, so a changed file can be told from
    // an untouched one.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("viejo\r\n");
    file.close();
    dialogs << DialogAnswer::press(DialogButton::No);
    generate();
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("viejo\r\n"));
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text,
              QStringLiteral("Desea Sobreescribir el Archivo de Datos Existente?\r") + path);
    EXPECT_EQ(dialogs->calls()[0].caption, u"Tarvik Pruebas");

    dialogs << DialogAnswer::press(DialogButton::Yes);
    // The fields are still chosen from the first attempt, so only the write button is pressed
    // again. Yes then replaces the file with a header and two rows, three lines in all.
    mouseClick(form->BitBtn5);
    EXPECT_EQ(dataFileLines(path).size(), 3);
}

TEST_F(WordMergeForm, StoppingTheProgressFormLeavesTheOldFileAsItWas) {
    // Starts at 3 because fillMain already added two rows, which makes 40 in total.
    for (int i = 3; i <= 40; ++i) {
        main.Append();
        main.FieldByName(QStringLiteral("NOMBRE"))->setValue(QStringLiteral("Persona %1").arg(i));
        main.Post();
    }
    // Puts the cursor far from the start, so the check for row 1 after the stop means something.
    main.Last();
    const QString path = folder + QStringLiteral("CW_Data01_FrmGnRexan.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("viejo\r\n");
    old.close();
    // The progress form lets pending events through as it goes: stop it as soon as the
    // user can see it.
    QTimer stopper;
    // An interval of 0 fires whenever pending events are processed, which is the moment the form
    // becomes reachable during the writing.
    stopper.setInterval(0);
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        auto* progress = form->findChild<TFrmInfoP50*>();
        // The form must exist, be visible and have its button enabled before the click. Later
        // ticks do nothing more because the timer stops itself.
        if (progress && progress->isVisible() && progress->BDetenerProceso->isEnabled()) {
            mouseClick(progress->BDetenerProceso);
            stopper.stop();
        }
    });
    stopper.start();
    // Answers the question about replacing the existing file; the message that the process was
    // stopped is the second dialog.
    dialogs << DialogAnswer::press(DialogButton::Yes);
    generate();
    stopper.stop();
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("viejo\r\n"));
    ASSERT_EQ(dialogs->calls().size(), 2u);
    EXPECT_EQ(dialogs->calls()[1].text, QStringLiteral("Proceso detenido.\rEl archivo ") + path +
                                            QStringLiteral(" no fue modificado."));
    EXPECT_FALSE(form->BitBtnCrearP->isEnabled());
    EXPECT_FALSE(form->BitBtnGuardar->isEnabled());
    EXPECT_EQ(main.RecNo(), 1);
    // A name with something after .txt would be a temporary file left behind by the interrupted
    // writing.
    EXPECT_FALSE(QDir(folder).entryList(QDir::Files).join(u' ').contains(u".txt."));
}

// The progress form is drawn only now and then, but ends on the real counts.
TEST_F(WordMergeForm, ProgressEndsOnEveryRowWritten) {
    constexpr int kRows = 3000;
    for (int i = 3; i <= kRows; ++i) {
        main.Append();
        main.FieldByName(QStringLiteral("NOMBRE"))->setValue(QStringLiteral("Persona %1").arg(i));
        main.Post();
    }
    QString shown;
    // Starts at a value that no real count has, so a progress form that was not seen cannot pass
    // the last check.
    int progress = -1;
    int ticks = 0;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Each tick overwrites the previous reading, so what remains afterwards is the last state
        // seen while the progress form existed.
        if (auto* p = form->findChild<TFrmInfoP50*>()) {
            ++ticks;
            shown = p->LItemActual->Caption();
            progress = p->GBarraDeAvance->Progress();
        }
    });
    watcher.start();
    generate();
    watcher.stop();
    EXPECT_EQ(dialogs->calls().size(), 0u);
    // The header line comes on top of the 3000 rows, giving 3001 lines.
    EXPECT_EQ(dataFileLines(folder + QStringLiteral("CW_Data01_FrmGnRexan.txt")).size(), kRows + 1);
    // At least two sightings show that events were let through more than once during the work.
    EXPECT_GE(ticks, 2);
    // One arg call fills both markers, giving "3000 de 3000". The gauge also counts rows here, not
    // a percentage.
    EXPECT_EQ(shown, QStringLiteral("%1 de %1").arg(kRows));
    EXPECT_EQ(progress, kRows);
}

// The three names to put in the edit boxes and the message that should refuse them.
struct RefusalCase {
    const char* name;
    const char* nombre;
    const char* datos;
    const char* plantilla;
    const char* message;
};

class WordMergeSaveRefusals : public WordMergeForm,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WordMergeSaveRefusals, NothingReachesTheServer) {
    // Creates both real files first, so a case about a missing file fails only because of the name
    // typed afterwards.
    generate();
    mouseClick(form->BitBtnCrearP);
    const RefusalCase& c = GetParam();
    form->EdtNomRepo->setText(QString::fromUtf8(c.nombre));
    form->EdtFileDatos->setText(QString::fromUtf8(c.datos));
    form->EdtFilePlantilla->setText(QString::fromUtf8(c.plantilla));
    dialogs << DialogAnswer::press(DialogButton::Yes);
    try {
        // Called directly instead of through the button, so the exception reaches this test. FAIL
        // is reached only when nothing was thrown.
        form->GuardarReporte();
        FAIL() << "saved";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    EXPECT_FALSE(form->gBoCreoReporte);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Blank, WordMergeSaveRefusals,
    ::testing::Values(
        RefusalCase{"BlankName", "   ", "CW_Data01_FrmGnRexan.txt", "CW_Plan01_FrmGnRexan.docx",
                    "Nuevo Nombre del Reporte Inválido."},
        RefusalCase{"BlankDataFile", "Cartas", " ", "CW_Plan01_FrmGnRexan.docx",
                    "Nombre Archivo de Datos Inválido."},
        RefusalCase{"BlankTemplate", "Cartas", "CW_Data01_FrmGnRexan.txt", "",
                    "Nombre Archivo de Plantilla de Word Inválido."},
        RefusalCase{"MissingDataFile", "Cartas", "otro.txt", "CW_Plan01_FrmGnRexan.docx",
                    "Archivo de Datos no Existe o no ha sido Generado."},
        RefusalCase{"MissingTemplate", "Cartas", "CW_Data01_FrmGnRexan.txt", "otra.docx",
                    "Archivo de Plantilla de Word no Existe o no ha sido Creado."}),
    [](const ::testing::TestParamInfo<RefusalCase>& row) { return std::string(row.param.name); });

TEST_F(WordMergeForm, EmptyChoiceAndEmptyQueryAreRefusedWithTheirMessage) {
    // The first press finds no chosen field. For the second, the fields are chosen while the query
    // is open and it is closed afterwards, which leads to the other message.
    mouseClick(form->BitBtn5);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text, u"No Ha Seleccionado ningun Campo.");
    mouseClick(form->SpeedButton2);
    main.Close();
    mouseClick(form->BitBtn5);
    EXPECT_EQ(dialogs->calls()[1].text,
              u"No Hay Datos Abiertos. Por Favor Abra el Query Haciendo QBE");
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("CW_Data01_FrmGnRexan.txt")));
}

TEST_F(WordMergeForm, StoredFieldTheQueryLacksIsRefusedByName) {
    TStringList names;
    TStringList labels;
    form->GenerarListas(names, labels, QStringLiteral("SALARIO,NOMBRE"));
    // The result follows the order of the stored list, SALARIO before NOMBRE, and not the order of
    // the fields in the query.
    EXPECT_EQ(labels.lines(), (QStringList{QStringLiteral("Salario"), QStringLiteral("Nombre")}));
    TStringList moreNames;
    TStringList moreLabels;
    try {
        // The first code exists and the second does not, so the error must name COD_EMPL. Fresh
        // lists are used because the earlier ones already hold entries.
        form->GenerarListas(moreNames, moreLabels, QStringLiteral("NOMBRE,COD_EMPL"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u"El campo COD_EMPL de la combinación no existe en la consulta "
                               u"actual.");
    }
}

TEST_F(WordMergeForm, ReturningFieldsDropsTheComputedNames) {
    // Adds two entries whose codes are not fields of the query. Each needs a caption and a code,
    // added in step, because the two lists are matched by position.
    form->QLCSele->Items().Add(QStringLiteral("Nombre Empleado"));
    form->QLCSele->Codigos().Add(QStringLiteral("DtfNmbEmpleado"));
    form->QLCSele->Items().Add(QStringLiteral("Total"));
    form->QLCSele->Codigos().Add(QStringLiteral("&TOTAL"));
    mouseClick(form->SpeedButton2);
    // Two computed entries plus the three fields moved over. Returning them empties this list, but
    // only the three real fields show up again on the other side.
    EXPECT_EQ(form->QLCSele->count(), 5);
    mouseClick(form->SpeedButton4);
    EXPECT_EQ(form->QLCSele->count(), 0);
    EXPECT_EQ(form->QLCDisp->Codigos().lines(),
              (QStringList{QStringLiteral("NOMBRE"), QStringLiteral("CARGO"),
                           QStringLiteral("SALARIO")}));
}

TEST_F(WordMergeForm, NumberTakenMeanwhileGivesTheNextFreeOne) {
    // Another user saved number 1 after this form computed it.
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(server.settings.path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "INSERT INTO GN_CWORD (ACT_USUA, ACT_ESTA, FOR_CWOR, RMT_CWOR, NOM_CWOR) "
            "VALUES ('OTRO', 'A', 'QGnRexan', 1, 'Del otro')")));
    }
    QSqlDatabase::removeDatabase(name);
    // Opens the dataset again so that it includes the row just inserted.
    form->CdsCWord->Close();
    form->CdsCWord->Open();
    int calls = 0;
    const int numero = AgregarConNumeroLibre(
        *form->CdsCWord,
        [&] { return ++calls == 1 ? 1 : form->MaximoForma(QStringLiteral("QGnRexan")); },
        [&](int n) {
            form->CdsCWord->FieldByName(QStringLiteral("FOR_CWOR"))->setValue(u"QGnRexan"_qs);
            form->CdsCWord->FieldByName(QStringLiteral("RMT_CWOR"))->setValue(n);
            form->CdsCWord->FieldByName(QStringLiteral("NOM_CWOR"))->setValue(u"Mía"_qs);
        });
    // One refused attempt and one successful one: number 2 was stored after exactly two calls.
    EXPECT_EQ(numero, 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT TRIM(NOM_CWOR) FROM GN_CWORD WHERE RMT_CWOR = 2")).toString(),
        u"Mía");
    // The refused attempt must not leave a pending change behind, or a later save would send it
    // again.
    EXPECT_EQ(form->CdsCWord->ChangeCount(), 0);
}

} // namespace
} // namespace tarvik::test
