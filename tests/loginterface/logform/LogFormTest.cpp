/*
 * Checks the log module TDtmGnRexan and the form TFrmGnRexan against expected tables and against
 * the services of the LogFormTest fixture. The usual path is to change the database with sql(),
 * call start() for a form with its session started, and file and open a log row. The test then
 * triggers the preview and looks at what the user was told, what the shell was asked to open and
 * what lies in the document folder. Database changes that the session start must see come before
 * start(). The plain TEST at the top needs neither a server nor a form, and the last test builds
 * its data module through TLogModuleForms.
 */
#include "LogFormFixture.h"

#include "controls/TarvikDBgrid.h"
#include "loginterface/logform/DocumentFetch.h"
#include "loginterface/logform/LogModuleForms.h"
#include "notes/TQNotas.h"
#include "output/ReportDBDataSet.h"
#include "platform/db/Field.h"
#include "platform/report/Report.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "support/RecordingShell.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <sys/stat.h>

namespace tarvik::test {
namespace {

// One persistent field as the log dataset must declare it. The label is read as UTF-8 because of
// its accents, while the name is plain ASCII.
struct FieldCase {
    const char* name;
    TFieldType type;
    // Zero means the size is not compared, as for numbers, dates and memos, where the table gives
    // none.
    int size;
    bool required;
    const char* label;
};

TEST(DtmGnRexanTest, LogFieldsCarryTheirTypesSizesAndLabels) {
    using enum TFieldType;
    // The order is part of the check: entry i is compared with Fields().at(i), so a new field goes
    // in at its own position. These are the labels of the fields, not of the record panel.
    // COD_USUA is "Usuario Interface" here, while the panel's caption for it is "Usuario".
    const FieldCase cases[] = {
        {"ACT_USUA", ftString, 8, true, "Usuario"},
        {"ACT_HORA", ftDateTime, 0, true, "Hora"},
        {"ACT_ESTA", ftString, 1, true, "Operación"},
        {"COD_EMPR", ftSmallint, 0, true, "Empresa"},
        {"CAS_CONT", ftInteger, 0, false, "Secuencial Flujo"},
        {"ADJ_GUID", ftString, 36, false, "Identificador Archivo"},
        {"RMT_LOGE", ftInteger, 0, true, "Secuencial"},
        {"COD_RETO", ftInteger, 0, true, "Codigo Retorno"},
        {"MEN_RETO", ftMemo, 0, true, "Mensaje Retorno"},
        {"RAD_DOCU", ftFloat, 0, false, "Radicado"},
        {"EXP_DOCU", ftString, 20, false, "Expediente"},
        {"IDE_DOCU", ftString, 30, false, "Identificador Documento"},
        {"IDE_UPFL", ftFloat, 0, false, "Identificación"},
        {"TIP_DOCU", ftInteger, 0, false, "Tipo Documento"},
        {"SER_ZELN", ftInteger, 0, false, "Serie Zelna"},
        {"SUB_ZELN", ftInteger, 0, false, "SubSerie Zelna"},
        {"DEP_ZELN", ftInteger, 0, false, "Deependencia Zelna"},
        {"CON_ZELN", ftInteger, 0, false, "Continente Zelna"},
        {"PAI_ZELN", ftInteger, 0, false, "Pais Zelna"},
        {"DTO_ZELN", ftInteger, 0, false, "Dpto Zelna"},
        {"MPI_ZELN", ftInteger, 0, false, "Municipio Zelna"},
        {"COD_USUA", ftFixedChar, 8, false, "Usuario Interface"},
        {"NOM_FILE", ftString, 100, false, "Archivo Original"},
        {"FEC_TRAN", ftDateTime, 0, false, "Fecha Transacción"},
    };
    // No remote server is set, so everything below is what the module holds right after
    // construction, without a single row read.
    TDtmGnRexan module;
    SClientDataSet& log = *module.SClntDtStGnRexan;
    EXPECT_EQ(log.objectName(), u"SClntDtStGnRexan");
    EXPECT_EQ(log.ProviderName(), u"SPrvdrGnRexan");
    EXPECT_EQ(log.SMainTable(), u"GN_REXAN");
    EXPECT_TRUE(log.ReadOnly());
    EXPECT_FALSE(log.SAuditFields());
    // Both properties must give the same query; only blanks and line breaks at the two ends may
    // differ.
    EXPECT_EQ(log.SQL().Text().trimmed(), log.CommandText().trimmed());
    EXPECT_TRUE(log.CommandText().contains(u"CAST(IDE_DOCU as varchar(30)) IDE_DOCU"));
    // Fatal on a mismatch, because the loop indexes the field list once per table entry and would
    // run past the end of a shorter one.
    ASSERT_EQ(log.Fields().size(), qsizetype(std::size(cases)));
    int index = 0;
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        TField* field = log.Fields().at(index++);
        EXPECT_EQ(field->FieldName(), QString::fromLatin1(c.name));
        EXPECT_TRUE(field->isPersistent());
        EXPECT_EQ(field->DataType(), c.type);
        // Runs only for the seven text fields of the table, with sizes from 1 (ACT_ESTA) to 100
        // (NOM_FILE).
        if (c.size > 0) {
            EXPECT_EQ(field->Size(), c.size);
        }
        EXPECT_EQ(field->Required(), c.required);
        EXPECT_EQ(field->DisplayLabel(), QString::fromUtf8(c.label));
        // IDE_DOCU is the one column the query builds with a CAST, and it is the one field that
        // must be read-only by itself. The dataset as a whole is read-only too, which is checked
        // above.
        EXPECT_EQ(field->ReadOnly(), QByteArrayView(c.name) == "IDE_DOCU");
    }

    SClientDataSet& webse = *module.SClntDtStGnWebse;
    EXPECT_EQ(webse.ProviderName(), u"SPrvdrGnWebse");
    // There is no query text here, yet the parameters and the 20 fields must already be in place,
    // so they can be used by name before any query has run.
    EXPECT_TRUE(webse.CommandText().isEmpty());
    EXPECT_EQ(webse.Params().ParamByName(QStringLiteral("P_COD_EMPR")).DataType(), ftSmallint);
    EXPECT_EQ(webse.Params().ParamByName(QStringLiteral("P_TIP_SERV")).DataType(), ftString);
    EXPECT_EQ(webse.FieldByName(QStringLiteral("TIP_SERV"))->DataType(), ftFixedChar);
    EXPECT_EQ(webse.FieldByName(QStringLiteral("WES_URLU"))->Size(), 255);
    EXPECT_EQ(webse.Fields().size(), 20);
}

TEST_F(LogFormTest, DataModuleReadsTheLogThroughTheServer) {
    // Declared before the module so that it is destroyed after it: the module never outlives the
    // connection it was given.
    InProcessSession server;
    TDtmGnRexan module;
    module.setRemoteServer(&server.connection);
    SClientDataSet& log = *module.SClntDtStGnRexan;
    log.Open();
    EXPECT_EQ(log.RecordCount(), 40);
    EXPECT_FALSE(log.FieldByName(QStringLiteral("RMT_LOGE"))->IsNull());
    // The log is opened read-only, so asking for edit state has to throw instead of letting a
    // change begin.
    EXPECT_THROW(log.Edit(), Exception);
}

TEST_F(LogFormTest, SessionStartBindsTheLogAndReadsTheCompanyServiceAddress) {
    TFrmGnRexan& f = start();
    ASSERT_TRUE(f.sessionStarted());
    EXPECT_EQ(f.objectName(), u"FrmGnRexan");
    // The query bar and the data source must share the one log dataset. Otherwise a query would
    // fill rows that the grid and the edits never show.
    EXPECT_EQ(f.DBQbe1->Dataset(), dataModule->SClntDtStGnRexan);
    EXPECT_EQ(f.dtsFrm->DataSet(), dataModule->SClntDtStGnRexan);
    EXPECT_EQ(session().gStPrograma, u"QGnRexan");
    EXPECT_EQ(Application::instance().Title(), u"Log Interface Documental Velmira/Zelna");
    EXPECT_EQ(f.urlHTTPRIO(), services->documentUrl());
    EXPECT_EQ(dataModule->FStCodUsua, u"TARVIK");
    // The session keeps the company code as text while the module keeps a 16-bit number, hence the
    // conversion: "1" becomes qint16(1).
    EXPECT_EQ(dataModule->FSmCodEmpr, qint16(session().gStEmpresa.toInt()));
    EXPECT_EQ(dataModule->SClntDtStGnRexan->RemoteServer(), f.DCOMCnction);
    EXPECT_EQ(dataModule->SClntDtStGnWebse->RemoteServer(), f.DCOMCnction);

    EXPECT_EQ(f.SpdBttnPreview->text(), u"Visualizar");
    EXPECT_TRUE(f.SpdBttnPreview->autoRaise());
    EXPECT_EQ(f.QNotas1->TituloForma(), u"Log Interface Documental Velmira/Zelna");
    EXPECT_EQ(f.QNotas1->Forma(), u"FrmGnRexan");
    // This button is bound to a key field, so it looks for notes of a single record. NotasTarvik
    // is checked for the form name alone, and the next test relies on that difference.
    EXPECT_EQ(f.QNotas1->Campo(), u"RMT_LOGE");
    EXPECT_EQ(f.NotasTarvik->Forma(), u"FrmGnRexan");
    EXPECT_EQ(f.GrpBxZelna->Caption(), u"Información Zelna");
    EXPECT_EQ(f.DBMmMEN_RETO->DataField(), u"MEN_RETO");
}

TEST_F(LogFormTest, RecordNotesButtonFollowsTheCurrentLogRow) {
    TFrmGnRexan& f = start();
    ASSERT_TRUE(f.sessionStarted());
    SClientDataSet& log = *dataModule->SClntDtStGnRexan;
    // The query is replaced while the dataset is closed. Sorting by RMT_LOGE fixes which row comes
    // second, and its key is what the note below is tied to.
    log.Close();
    log.SetCommandText(QStringLiteral("SELECT * FROM GN_REXAN ORDER BY RMT_LOGE"));
    log.Open();
    log.Next();
    const int second = log.FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger();
    // A note finds its record by three values together: the form (FOR_NOTA), the field name
    // (CAM_NOTA) and that field's value as text (CON_CAMP). With the second row's key in CON_CAMP,
    // no other log row matches.
    sql(QStringLiteral("INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP, ALE_NOTA, "
                       "TIP_ALER, TEM_NOTA, USU_NOTA, USU_ALTE) VALUES ('FrmGnRexan', 1, "
                       "'RMT_LOGE', '%1', 'N', 'U', 'revisar', 'TARVIK', 'TARVIK')")
            .arg(second));
    // Every check follows a move of the cursor, since the button has to look again for each row:
    // nothing on row 1, a note on row 2, nothing on row 3.
    log.First();
    EXPECT_FALSE(f.QNotas1->showsNotes());
    log.Next();
    EXPECT_TRUE(f.QNotas1->showsNotes());
    log.Next();
    EXPECT_FALSE(f.QNotas1->showsNotes());
    EXPECT_FALSE(f.NotasTarvik->showsNotes()) << "a record's note is no note of the form";
}

TEST_F(LogFormTest, GridShowsTheChosenColumnsAndHidesTheAuditOnes) {
    TFrmGnRexan& f = start();
    // Columns in grid order with their visibility. The first five are bound but hidden. Positions
    // count from zero, so SER_ZELN is column 8, the number GridTitlesFitTheirColumns uses to
    // change a title.
    const std::pair<const char*, bool> expected[] = {
        {"ACT_USUA", false}, {"ACT_HORA", false}, {"ACT_ESTA", false}, {"COD_EMPR", false},
        {"CAS_CONT", false}, {"ADJ_GUID", true},  {"RMT_LOGE", true},  {"RAD_DOCU", true},
        {"SER_ZELN", true},  {"PAI_ZELN", true},  {"DTO_ZELN", true},
    };
    // Fatal, because the loop counts by the grid's columns and reads expected[i] for each of them.
    ASSERT_EQ(f.DBGFrm->Columns().Count(), int(std::size(expected)));
    for (int i = 0; i < f.DBGFrm->Columns().Count(); ++i) {
        EXPECT_EQ(f.DBGFrm->Columns()[i].FieldName(), QString::fromLatin1(expected[i].first));
        EXPECT_EQ(f.DBGFrm->Columns()[i].Visible(), expected[i].second) << expected[i].first;
    }
}

TEST_F(LogFormTest, RecordPanelLabelsEveryFieldItEdits) {
    TFrmGnRexan& f = start();
    // Field, caption of its label, and whether the edit runs right to left, which is so for
    // EXP_DOCU and IDE_DOCU alone. The table has 18 edits. The test after this one asks for at
    // least 19 labels, so the panel has a label beyond these.
    const std::tuple<const char*, const char*, bool> expected[] = {
        {"RMT_LOGE", "Secuencial", false},       {"ADJ_GUID", "Identificador Archivo", false},
        {"COD_RETO", "Codigo Retorno", false},   {"NOM_FILE", "Archivo Original", false},
        {"COD_USUA", "Usuario", false},          {"FEC_TRAN", "Fecha Transacción", false},
        {"IDE_UPFL", "Identificación", false},   {"RAD_DOCU", "Radicado", false},
        {"EXP_DOCU", "Expediente", true},        {"IDE_DOCU", "Identificador Documento", true},
        {"TIP_DOCU", "Tipo Documento", false},   {"SER_ZELN", "Serie Zelna", false},
        {"SUB_ZELN", "SubSerie Zelna", false},   {"DEP_ZELN", "Dependencia Zelna", false},
        {"CON_ZELN", "Continente Zelna", false}, {"PAI_ZELN", "Pais Zelna", false},
        {"DTO_ZELN", "Dpto Zelna", false},       {"MPI_ZELN", "Municipio Zelna", false},
    };
    for (const auto& [field, caption, rightToLeft] : expected) {
        SCOPED_TRACE(field);
        TDBEdit* edit = f.editOf(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->DataSource(), static_cast<TDataSource*>(f.dtsFrm));
        EXPECT_EQ(edit->BiDiMode() == TBiDiMode::bdRightToLeft, rightToLeft);
        // The parent follows from the end of the field name. The four names in DOCU and the seven
        // in ZELN must sit in the group box; the other seven, such as RMT_LOGE and IDE_UPFL, must
        // not. A field added to the panel has to keep to this rule or the test needs a list
        // instead.
        const bool inGroup =
            QByteArrayView(field).endsWith("ZELN") || QByteArrayView(field).endsWith("DOCU");
        EXPECT_EQ(edit->parentWidget() == f.GrpBxZelna, inGroup);
        // Labels are found by object name, "Lbl" plus the field, for instance LblRAD_DOCU.
        // Renaming a label breaks this lookup even when its caption stays right.
        auto* label = f.findChild<TLabel*>(QStringLiteral("Lbl") + QString::fromLatin1(field));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), QString::fromUtf8(caption));
        // This link is more than keyboard comfort for the tests: the layout check below finds the
        // edit of a label through it.
        EXPECT_EQ(label->FocusControl(), edit);
    }
}

// Every label of the record panel shows its whole caption beside its edit, also once a
// translation has made it much longer: the panel is laid out, not placed.
TEST_F(LogFormTest, RecordPanelCaptionsFitAndGrowWithTheirTranslation) {
    TFrmGnRexan& f = start();
    f.resize(1100, 760);
    // Sizes and positions are only worth measuring once the form is shown and its pending layout
    // events have been handled.
    f.show();
    Application::instance().ProcessMessages();
    // An ASSERT in here leaves only the lambda, not the test, so a failure in the first call does
    // not keep the second from running.
    const auto check = [&f] {
        const QList<TLabel*> labels = f.ScBFrm->client()->findChildren<TLabel*>();
        ASSERT_GE(labels.size(), 19);
        for (TLabel* label : labels) {
            SCOPED_TRACE(label->objectName().toStdString());
            auto* edit = qobject_cast<QWidget*>(label->FocusControl());
            ASSERT_NE(edit, nullptr);
            // The label must be at least as wide as its caption drawn in its own font; anything
            // less would cut the text.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->Caption()));
            // Labels inside the group box and outside it have different parents, so all rectangles
            // are brought into the coordinates of the scroll box's client before they are
            // compared.
            const QRect l(label->mapTo(f.ScBFrm->client(), QPoint()), label->size());
            const QRect e(edit->mapTo(f.ScBFrm->client(), QPoint()), edit->size());
            // QRect::right() is the last pixel inside the rectangle. A label at x = 10 with a
            // width of 50 ends at 59, and an edit starting at 60 passes.
            EXPECT_LE(l.right(), e.left()) << "the label runs into its edit";
            for (TLabel* other : labels) {
                const QRect o(other->mapTo(f.ScBFrm->client(), QPoint()), other->size());
                auto* otherEdit = qobject_cast<QWidget*>(other->FocusControl());
                const QRect oe(otherEdit->mapTo(f.ScBFrm->client(), QPoint()), otherEdit->size());
                // A label overlaps itself, so it is left out. Its own edit is covered by the
                // comparison above, and this loop takes care of the other labels and their edits.
                if (other != label) {
                    EXPECT_FALSE(l.intersects(o) || l.intersects(oe))
                        << "overlaps " << other->objectName().toStdString();
                }
            }
        }
    };
    check();
    // Adds 23 characters to every caption, so "Secuencial" grows from 10 to 33. That is far more
    // than spare room would absorb, and the layout has to make new space.
    for (TLabel* label : f.ScBFrm->client()->findChildren<TLabel*>()) {
        label->setCaption(label->Caption() + QStringLiteral(" del registro traducido"));
    }
    // Each nested layout answers its children's requests in a round of events of its own.
    for (int round = 0; round < 4; ++round) {
        Application::instance().ProcessMessages();
    }
    check();
}

// The titles of the grid show whole: the field's label in the header's font, and a longer
// title given later.
TEST_F(LogFormTest, GridTitlesFitTheirColumns) {
    TFrmGnRexan& f = start();
    f.DBQbe1->Qquery(QString());
    f.show();
    Application::instance().ProcessMessages();
    const auto check = [&f] {
        QHeaderView* header = f.DBGFrm->horizontalHeader();
        for (int i = 0; i < f.DBGFrm->Columns().Count(); ++i) {
            // Qt reports a width of 0 for a hidden column, which could never hold its title, so
            // only visible ones are measured.
            if (!f.DBGFrm->Columns()[i].Visible()) {
                continue;
            }
            // The title comes from the model, which is where the header gets the text it paints,
            // and is measured in the header's font, not the grid's.
            const QString title = f.DBGFrm->model()->headerData(i, Qt::Horizontal).toString();
            SCOPED_TRACE(title.toStdString());
            // Strictly wider than the text: a column of exactly the text's width would leave no
            // room for the header's own margin.
            EXPECT_GT(f.DBGFrm->columnWidth(i), header->fontMetrics().horizontalAdvance(title));
        }
    };
    check();
    // Column 8 is SER_ZELN, a visible one. A hidden column would be skipped by the check and the
    // longer title would prove nothing.
    f.DBGFrm->Columns()[8].Title().setCaption(QStringLiteral("Serie documental de Zelna"));
    Application::instance().ProcessMessages();
    check();
}

TEST_F(LogFormTest, CompanyWithoutDocumentServiceLeavesNoAddressInUse) {
    // Company 2 loses its service row, and company 3 gets an address that differs from the one of
    // company 1. An address left over from an earlier selection can then be told from the right
    // one.
    sql(QStringLiteral("DELETE FROM GN_WEBSE WHERE COD_EMPR = 2 AND TIP_SERV = 'G'"));
    sql(QStringLiteral("UPDATE GN_WEBSE SET WES_URLU = 'http://127.0.0.1:9/tres.svc' "
                       "WHERE COD_EMPR = 3 AND TIP_SERV = 'G'"));
    TFrmGnRexan& f = start();
    // Company 3 is chosen before company 2 on purpose. The address must go from a real value to
    // empty, which shows that it is cleared and not merely never set.
    selectCompany(QStringLiteral("3"));
    EXPECT_EQ(f.urlHTTPRIO(), u"http://127.0.0.1:9/tres.svc");
    selectCompany(QStringLiteral("2"));
    EXPECT_EQ(f.urlHTTPRIO(), QString());

    // Nothing reaches the service of company 3, nor the proxy's default address.
    openRow();
    fileRow(kCarta, QStringLiteral("carta.pdf"));
    openRow();
    f.SpdBttnPreviewClick();
    EXPECT_FALSE(f.serviceOnline());
    // The text for a missing configuration differs from the one for a service that does not
    // answer: there is no address to name here.
    EXPECT_EQ(messages(), QStringList{QStringLiteral(
                              "La empresa no tiene configurado el servicio de documentos; no se "
                              "puede visualizar el documento.")});
    EXPECT_TRUE(shell->requests().empty());

    // Going back to a configured company must bring its address back, so the empty state lasts no
    // longer than the selection.
    selectCompany(QStringLiteral("1"));
    EXPECT_EQ(f.urlHTTPRIO(), services->documentUrl());
}

// ---- Visualizar -----------------------------------------------------------------

struct PreviewCase {
    const char* name;
    // Null stands for a key the service has no document for; the test then files a row with a
    // made-up key.
    const FiledDocument* document;
    // The name as the log row stores it, folder and all. Messages quote it in this full form,
    // while the written file uses the last part only.
    const char* storedName;
    const char* written; // the file written and opened, or null
    const char* message; // the start of the message shown, or null
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PreviewCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PreviewCase& c, std::ostream* os) {
    *os << c.name;
}

// LogFormTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class VisualizarTest : public LogFormTest, public ::testing::WithParamInterface<PreviewCase> {};

// Every case takes the same path up to the click and then splits. Either one message appears and
// nothing is opened, or no message appears and exactly one file is written and handed to the
// shell.
TEST_P(VisualizarTest, FetchesWritesAndOpensOrTellsWhy) {
    const PreviewCase& c = GetParam();
    TFrmGnRexan& f = start();
    if (c.document) {
        fileRow(*c.document, QString::fromUtf8(c.storedName));
    } else {
        fileRow(
            FiledDocument{
                QStringLiteral("999"), QStringLiteral("E-9"), QStringLiteral("D-9"), {}, {}},
            QString::fromUtf8(c.storedName));
    }
    openRow();
    f.SpdBttnPreviewClick();
    // Holds for the refused names as well: the service is found online whether or not a document
    // is written in the end.
    EXPECT_TRUE(f.serviceOnline());
    if (c.message) {
        ASSERT_EQ(messages().size(), 1);
        // Only the beginning is compared, because some entries stop before the end of the message.
        // For an unknown key the service's own text follows, and
        // UnknownKeyReportsTheServiceMessage checks that part.
        EXPECT_TRUE(messages().first().startsWith(QString::fromUtf8(c.message)))
            << messages().first().toStdString();
        EXPECT_TRUE(shell->requests().empty());
    } else {
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    }
    const SessionDocumentFolder* documents = f.documentFolder();
    if (!c.written) {
        // After a refusal the folder may or may not exist. If it does, it must be empty, hidden
        // files included, so a half-written document would show up here.
        if (documents) {
            EXPECT_TRUE(QDir(documents->path())
                            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                            .isEmpty());
        }
        return;
    }
    ASSERT_NE(documents, nullptr);
    const QString path = QDir(documents->path()).filePath(QString::fromUtf8(c.written));
    ASSERT_EQ(shell->requests().size(), 1u);
    EXPECT_EQ(shell->requests()[0].kind, RecordingShell::Request::Kind::OpenDocument);
    EXPECT_EQ(shell->requests()[0].arguments, QStringList{path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // c.document is not null at this point: the one case without a document expects no file and
    // has returned above.
    EXPECT_EQ(file.readAll(), c.document->bytes);
    // Counting hidden files too makes sure that writing leaves no temporary file beside the
    // document.
    EXPECT_EQ(QDir(documents->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    struct stat folderInfo {};
    struct stat fileInfo {};
    ASSERT_EQ(::stat(QFile::encodeName(documents->path()).constData(), &folderInfo), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &fileInfo), 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
    // regular file with mode 0100600 gives 0600. Folder and document must be open to their owner
    // alone, whatever the umask.
    EXPECT_EQ(folderInfo.st_mode & 07777, 0700u);
    EXPECT_EQ(fileInfo.st_mode & 07777, 0600u);
}

// Both kinds of slash separate folders, on any platform: "C:\Documentos\Nomina\c.pdf" leaves
// "c.pdf". What remains is refused when it is "..", "." or nothing, as with a trailing separator.
// The entries hold only the addresses of kCarta and kVacio, so building this table does not need
// those objects to be constructed first.
const PreviewCase kPreviewCases[] = {
    {"PlainName", &kCarta, "carta.pdf", "carta.pdf", nullptr},
    {"WindowsFolderDropped", &kCarta, "C:\\Documentos\\Nomina\\c.pdf", "c.pdf", nullptr},
    {"SlashFolderDropped", &kCarta, "docs/2024/informe.txt", "informe.txt", nullptr},
    {"EmptyReply", &kVacio, "vacio.pdf", nullptr,
     "El servicio de documentos devolvió vacío el documento \"vacio.pdf\"; no se abrió ningún "
     "archivo."},
    {"UnknownKey", nullptr, "otro.pdf", nullptr,
     "El servicio de documentos no entregó el documento \"otro.pdf\": "},
    {"DotDot", &kCarta, "C:\\Documentos\\..", nullptr,
     "El nombre de archivo \"C:\\Documentos\\..\" del registro no es válido; no se guardó ningún "
     "documento."},
    {"Dot", &kCarta, "docs/.", nullptr,
     "El nombre de archivo \"docs/.\" del registro no es válido"},
    {"TrailingSeparator", &kCarta, "C:\\Documentos\\", nullptr,
     "El nombre de archivo \"C:\\Documentos\\\" del registro no es válido"},
    {"EmptyName", &kCarta, "", nullptr, "El nombre de archivo \"\" del registro no es válido"},
};

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// a new entry needs a name such as "PlainName" and not a file name.
INSTANTIATE_TEST_SUITE_P(Cases, VisualizarTest, ::testing::ValuesIn(kPreviewCases),
                         [](const ::testing::TestParamInfo<PreviewCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(LogFormTest, UnknownKeyReportsTheServiceMessage) {
    TFrmGnRexan& f = start();
    fileRow(
        FiledDocument{QStringLiteral("999"), QStringLiteral("E-9"), QStringLiteral("D-9"), {}, {}},
        QStringLiteral("otro.pdf"));
    openRow();
    f.SpdBttnPreviewClick();
    ASSERT_EQ(messages().size(), 1);
    // Complements the UnknownKey entry of the table, which checks how the message begins: what the
    // service answered must be passed on at its end.
    EXPECT_TRUE(messages().first().endsWith(u"No existe un documento para la llave indicada"))
        << messages().first().toStdString();
}

TEST_F(LogFormTest, RowWithoutDocumentKeyFetchesAndShowsNothing) {
    TFrmGnRexan& f = start();
    // The key has three parts and each one is set to NULL in a round of its own, after the row has
    // been filed again. One missing part is enough to stop the fetch.
    for (const char* column : {"RAD_DOCU", "EXP_DOCU", "IDE_DOCU"}) {
        SCOPED_TRACE(column);
        fileRow(kCarta, QStringLiteral("carta.pdf"));
        sql(QStringLiteral("UPDATE GN_REXAN SET %1 = NULL WHERE RMT_LOGE = %2")
                .arg(QString::fromLatin1(column))
                .arg(kRow));
        openRow();
        f.SpdBttnPreviewClick();
        // The online check still ran.
        EXPECT_TRUE(f.serviceOnline());
        // A row without a key is no error for the user: no message and no shell request, and the
        // document folder is not even created.
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_TRUE(shell->requests().empty());
        EXPECT_EQ(f.documentFolder(), nullptr);
    }
}

TEST_F(LogFormTest, OfflineServiceFetchesNothingAndTellsTheUser) {
    const QString address = closedAddress();
    // The update has no company condition, so whichever company the session starts with gets the
    // closed address. It must run before start().
    sql(QStringLiteral("UPDATE GN_WEBSE SET WES_URLU = '%1' WHERE TIP_SERV = 'G'").arg(address));
    TFrmGnRexan& f = start();
    fileRow(kCarta, QStringLiteral("carta.pdf"));
    openRow();
    f.SpdBttnPreviewClick();
    EXPECT_FALSE(f.serviceOnline());
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("El servicio de documentos no está disponible en %1; no "
                                         "se puede visualizar el documento.")
                              .arg(address)});
    EXPECT_TRUE(shell->requests().empty());
    // The folder comes into being only once there is something to fetch, so an offline service
    // leaves nothing on disk.
    EXPECT_EQ(f.documentFolder(), nullptr);
}

// Clicks three times on the same row: into an empty folder, over an older file, and over a
// symbolic link. Each time the path must end up as a regular file with the document's bytes.
TEST_F(LogFormTest, ExistingFileIsReplacedAndALinkOfThatNameIsNotFollowed) {
    TFrmGnRexan& f = start();
    fileRow(kCarta, QStringLiteral("carta.pdf"));
    openRow();
    f.SpdBttnPreviewClick();
    ASSERT_NE(f.documentFolder(), nullptr);
    const QString path = QDir(f.documentFolder()->path()).filePath(QStringLiteral("carta.pdf"));

    // An older copy of the same name.
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write(
            "versión anterior, más larga que el documento nuevo ............................");
    }
    f.SpdBttnPreviewClick();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), kCarta.bytes);
    }

    // A link of that name pointing outside the folder.
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victima.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no tocar");
    }
    // QFile::link does not replace an existing name, so the document has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(victim, path));
    f.SpdBttnPreviewClick();
    // The link itself is replaced. Had it been followed, the path would still be a link and the
    // file outside the folder would hold the document instead of "no tocar".
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("no tocar"));
        QFile fetched(path);
        ASSERT_TRUE(fetched.open(QIODevice::ReadOnly));
        EXPECT_EQ(fetched.readAll(), kCarta.bytes);
    }
    EXPECT_TRUE(messages().isEmpty());
    // One request per click: replacing a file opens it just as writing it the first time does.
    EXPECT_EQ(shell->requests().size(), 3u);
}

TEST_F(LogFormTest, ShellThatCannotOpenTheDocumentIsReported) {
    TFrmGnRexan& f = start();
    // Set before the click, as the shell gives this answer when it is asked to open the file. Its
    // text must reappear at the end of the message, after the document's name.
    shell->setResult({false, QStringLiteral("no hay una aplicación para este tipo de archivo")});
    fileRow(kCarta, QStringLiteral("carta.pdf"));
    openRow();
    f.SpdBttnPreviewClick();
    EXPECT_EQ(messages(), QStringList{QStringLiteral(
                              "No fue posible abrir el documento \"carta.pdf\": no hay una "
                              "aplicación para este tipo de archivo")});
}

TEST_F(LogFormTest, VisualizarButtonRunsTheFetch) {
    TFrmGnRexan& f = start();
    fileRow(kCarta, QStringLiteral("carta.pdf"));
    openRow();
    // The other tests call the handler directly. Clicking the button proves that it is connected
    // to that handler.
    f.SpdBttnPreview->click();
    EXPECT_EQ(shell->requests().size(), 1u);
}

TEST_F(LogFormTest, ScreenshotOfTheLogForm) {
    TFrmGnRexan& f = start();
    f.DBQbe1->Qquery(QString());
    f.resize(1000, 700);
    f.show();
    Application::instance().ProcessMessages();
    const QImage image = f.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // A grab has device pixels: with a ratio of 2 the 1000 by 700 form gives an image of 2000 by
    // 1400.
    EXPECT_EQ(image.size(), QSize(1000, 700) * image.devicePixelRatio());
    const QString artifact =
        QDir(QStringLiteral(TARVIK_TEST_ARTIFACTS)).filePath(QStringLiteral("log-form.png"));
    // QImage::save does not create folders, so the one for the picture is made first.
    QDir().mkpath(QFileInfo(artifact).path());
    EXPECT_TRUE(image.save(artifact, "PNG"));
    EXPECT_FALSE(QImage(artifact).isNull());
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

// The session start translates the data module the module creates, reaching its report's
// memos and the datasets behind its report datasets, not only what the form shows.
TEST_F(LogFormTest, SessionStartTranslatesTheLogDataModuleAndItsReport) {
    // Builds one dictionary section: an object whose "traducciones" array holds pairs of
    // "original" and "traducido".
    auto entries = [](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        QJsonArray list;
        for (const auto& [original, translated] : pairs) {
            list.append(QJsonObject{{QStringLiteral("original"), QString::fromUtf8(original)},
                                    {QStringLiteral("traducido"), QString::fromUtf8(translated)}});
        }
        return QJsonObject{{QStringLiteral("traducciones"), list}};
    };
    // The two sections work by different keys. "texto" is looked up by the displayed text itself,
    // while "campo" goes by field name, so NIT_EMPR gets a new label whatever its label was
    // before.
    const QJsonObject root{{QStringLiteral("texto"),
                            entries({{"Generales - Gestión Documental", "General - Records"}})},
                           {QStringLiteral("campo"), entries({{"NIT_EMPR", "Tax number"}})}};
    ASSERT_TRUE(QDir(dictionaries.path()).mkpath(QStringLiteral("1")));
    // The file carries the program's name, QGnRexan, and must be complete on disk before
    // CrearModulos() runs, hence the explicit close() below.
    QFile file(dictionaries.filePath(QStringLiteral("1/QGnRexan.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(root).toJson());
    file.close();

    // start() is not called here: the module has to be created and translated by CrearModulos()
    // itself.
    TLogModuleForms forms;
    forms.CrearModulos();
    TDtmGnRexan* module = forms.dataModule();
    ASSERT_NE(module, nullptr);
    // The application object is the module's parent and thereby its owner in Qt's sense, so the
    // test must not delete it.
    EXPECT_EQ(module->parent(), &Application::instance());

    const report::ReportPage* page = module->frxRptGnRexan->pages().front().get();
    // findObject gives a general report object; the cast also fails, and stops the test, if the
    // title is no longer a memo.
    const auto* title = dynamic_cast<const report::MemoView*>(
        page->bands().front()->findObject(QStringLiteral("MmTitulo1")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("General - Records"));
    TDataSet* company = module->frxDBDGnEmpre->DataSet();
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->FieldByName(QStringLiteral("NIT_EMPR"))->DisplayLabel(),
              QStringLiteral("Tax number"))
        << "reached through the report dataset";
    forms.close();
}

} // namespace
} // namespace tarvik::test
