/*
 * Drives the exports of a master form as the user would: a test queues the answer for the coming
 * dialog, clicks the menu entry or button, then inspects the file written or the lists the export
 * dialog offered. Text and XML tests that need special rows point dtsFrm at a local dataset and
 * back at CdsMain before that dataset goes. Button tests hold an ExportDialogDriver, which stands
 * in for the modal run of the dialog. The fixture gathers messages in shown and dialog calls in
 * dialogs, so answers have to be queued before the click that uses them.
 */
#include "MasterFormFixture.h"

#include "framework/dialogs/FrmEspera.h"
#include "framework/dialogs/ModalForm.h"
#include "output/FrmExcelex.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SpeedButton.h"
#include "support/FileReaders.h"
#include "support/MouseClick.h"
#include "support/ScopedFileSizeLimit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QXmlStreamReader>

namespace tarvik::test {
namespace {

// A file that cannot be opened gives a visible placeholder, so it cannot pass for an empty one in
// a comparison.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Records what the export dialog offered and closes it as the user would.
class ExportDialogDriver {
public:
    // The override holds while the driver lives, so the driver has to exist before the click that
    // opens the dialog.
    explicit ExportDialogDriver(bool accept = false)
        : m_override([this, accept](TForm& form) {
              // The cast is not checked: a form run modally while a driver is alive has to be a
              // TFrmExcelex.
              auto& dialog = static_cast<TFrmExcelex&>(form);
              ++shown;
              caption = dialog.Caption();
              // The lists are copied before anything is pressed, so they show the offer as the
              // dialog opened with it.
              offered = dialog.LstCdgDatos->Codigos().lines();
              labels = dialog.LstCdgDatos->Items().lines();
              if (accept) {
                  dialog.SpdBttnAsociaTodoClick();
              }
              mouseClickMiddle(accept ? dialog.BitBtn1 : dialog.BitBtn2);
          }) {}
    // Counts the dialogs run; the fields below keep the values of the last one.
    int shown = 0;
    QString caption;
    QStringList offered;
    QStringList labels;

private:
    // Declared last, so it is built after the fields its lambda writes to and destroyed before
    // them.
    ModalRunnerOverride m_override;
};

class MasterExportsTest : public MasterFormTest {
protected:
    // Starts the form and opens CdsMain on the given query, which becomes the data the menu
    // entries and buttons export.
    TestMasterForm& startOn(const QString& query) {
        TestMasterForm& f = start();
        f.CdsMain->SetCommandText(query);
        f.CdsMain->Open();
        return f;
    }
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
};

// ---- Text file -------------------------------------------------------------------------

TEST_F(MasterExportsTest, TextFileHasOneLinePerRecordAndTheSameTabsOnEach) {
    // Puts a TAB, a CR and an LF inside one value. Each must come out as one blank, so "y", CR,
    // LF, "salto" is expected as "y", two blanks, "salto".
    sql(QStringLiteral("UPDATE GN_WEBSE SET WES_SERV = 'con\ttab y' || char(13) || char(10) || "
                       "'salto' WHERE COD_EMPR = 1 AND TIP_SERV = 'EML'"));
    TestMasterForm& f =
        startOn(QStringLiteral("SELECT TIP_SERV, WES_SERV, CAS_CONT FROM GN_WEBSE WHERE "
                               "COD_EMPR = 1 ORDER BY TIP_SERV"));
    // Leaves the first record, so that the RecNo check below can notice an export that does not
    // return to where it was.
    f.CdsMain->Last();
    dialogs << DialogAnswer::file(file("servicios.txt"));
    f.Texto1->Click();
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].caption, u"TarviK - Exportar ");
    EXPECT_TRUE(shown.empty()) << shown.front().message.toStdString();

    const QByteArray bytes = readAll(file("servicios.txt"));
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 byte-order mark";
    // Skips the three bytes of the byte-order mark.
    const QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(text.endsWith(u"\r\n"));
    // The text ends in a line break, so the split gives an empty last piece: two records make
    // three pieces.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << text.toStdString(); // two records and the end
    // The null CAS_CONT is written empty, after the last TAB.
    EXPECT_EQ(lines[0].toStdString(), "EML\tcon tab y  salto\t");
    // Three columns mean two TABs on each line, also where the last value is null.
    EXPECT_EQ(lines[1].toStdString(), "G\tSHTTPRIOServiceManager\t");
    EXPECT_FALSE(text.contains(u'\n' + QStringLiteral("salto")));
    EXPECT_EQ(f.CdsMain->RecNo(), 2) << "the current record is the one before the export";
    // An export that left the controls disabled would keep the form from following the dataset.
    EXPECT_FALSE(f.CdsMain->ControlsDisabled());
}

TEST_F(MasterExportsTest, TextDialogProposesTheLastFileChosen) {
    TestMasterForm& f = startOn(QStringLiteral("SELECT TIP_SERV FROM GN_WEBSE WHERE COD_EMPR = 1"));
    // The second dialog is cancelled: it is there to show which name it proposes, and it must
    // leave no XML file behind.
    dialogs << DialogAnswer::file(file("uno.txt")) << DialogAnswer::cancel(DialogKind::SaveFile);
    f.Texto1->Click();
    f.MnuIExportXML->Click();
    ASSERT_EQ(dialogs->calls().size(), 2u);
    // The name chosen for the text export is proposed as it was, extension included, although this
    // export is XML.
    EXPECT_EQ(dialogs->calls()[1].text, file("uno.txt"));
    EXPECT_FALSE(QFile::exists(file("uno.xml")));
}

// One user setting and the fields that must reach the file under it. The test stores in each data
// field its own name, so expectedLine reads as the list of the fields written.
struct FieldRuleCase {
    const char* name;
    bool auditor;
    bool upperCase;
    const char* expectedLine;
};

class TextFieldRuleTest : public MasterExportsTest,
                          public ::testing::WithParamInterface<FieldRuleCase> {};

TEST_P(TextFieldRuleTest, AuditAndCalculatedFieldsFollowTheRule) {
    TestMasterForm& f = start();
    // The rule depends on both settings. An auditor gets the four data fields; for others the
    // audit names are matched by case, lower case with setSQLUpperCase(false) and upper case with
    // true.
    session().gBoAuditor = GetParam().auditor;
    f.DBQbe1->setSQLUpperCase(GetParam().upperCase);
    TClientDataSet rows;
    // Two audit names in lower case, one in upper case and one ordinary name. With upperCase false
    // the first and third go, leaving "ACT_HORA" and "x"; with true ACT_HORA goes instead.
    for (const char* name : {"act_usua", "ACT_HORA", "act_esta", "x"}) {
        rows.FieldDefs().Add(QString::fromLatin1(name), TFieldType::ftString, 10);
    }
    rows.CreateDataSet();
    // These two fields are here to be left out: none of the expected lines has CALC or LOOK, not
    // even the auditor's.
    auto* calculated = new TField(&rows, QStringLiteral("CALC"), TFieldType::ftString, 10,
                                  TFieldKind::fkCalculated);
    auto* lookup =
        new TField(&rows, QStringLiteral("LOOK"), TFieldType::ftString, 10, TFieldKind::fkLookup);
    Q_UNUSED(calculated);
    Q_UNUSED(lookup);
    rows.Append();
    for (TField* field : rows.Fields()) {
        // Calculated and lookup fields are passed over, as they hold no stored value to set.
        if (field->isDataField()) {
            field->setAsString(field->FieldName());
        }
    }
    rows.Post();
    // The text export reads its rows through dtsFrm, so changing its dataset is enough to export
    // other data.
    f.dtsFrm->setDataSet(&rows);
    dialogs << DialogAnswer::file(file("reglas.txt"));
    f.Texto1->Click();
    // Put back before the local dataset is destroyed at the end of the test; otherwise dtsFrm
    // would still refer to it.
    f.dtsFrm->setDataSet(f.CdsMain);
    EXPECT_EQ(readAll(file("reglas.txt")).mid(3).toStdString(),
              std::string(GetParam().expectedLine) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Users, TextFieldRuleTest,
                         ::testing::Values(FieldRuleCase{"AuditorGetsEveryDataField", true, false,
                                                         "act_usua\tACT_HORA\tact_esta\tx"},
                                           FieldRuleCase{"OthersLoseTheLowerCaseAuditNames", false,
                                                         false, "ACT_HORA\tx"},
                                           FieldRuleCase{"UpperCaseSqlDropsTheUpperCaseNames",
                                                         false, true, "act_usua\tact_esta\tx"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MasterExportsTest, AFailedTextExportLeavesTheOldFileAndSaysSo) {
    TestMasterForm& f = start();
    QFile old(file("viejo.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Known contents, compared after the failed export to show that the file was not touched.
    old.write("anterior");
    old.close();
    TClientDataSet rows;
    rows.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
    rows.CreateDataSet();
    for (int i = 0; i < 5; ++i) {
        rows.Append();
        rows.Fields().at(0)->setValue(i);
        rows.Post();
    }
    int scrolled = 0;
    // Set after the rows were appended, so those moves are not counted. The first three scrolls
    // pass and the fourth throws, which makes the export fail with reading already under way.
    rows.BeforeScroll = [&scrolled](TDataSet*) {
        if (++scrolled > 3) {
            throw Exception(QStringLiteral("falla al leer"));
        }
    };
    f.dtsFrm->setDataSet(&rows);
    dialogs << DialogAnswer::file(file("viejo.txt"));
    f.Texto1->Click();
    f.dtsFrm->setDataSet(f.CdsMain);
    // Going back to the record of before scrolls too, and may fail again on its own.
    ASSERT_FALSE(shown.empty());
    // Looks at the last message, since the failing scroll may have produced others before it.
    EXPECT_TRUE(shown.back().message.contains(u"falla al leer"))
        << shown.back().message.toStdString();
    EXPECT_TRUE(shown.back().message.contains(u"no fue modificado"));
    EXPECT_FALSE(rows.ControlsDisabled());
    EXPECT_EQ(readAll(file("viejo.txt")), "anterior");
    // Hidden files are listed too, so a temporary file left beside the old one under a similar
    // name would raise the count above 1.
    EXPECT_EQ(
        QDir(dir.path()).entryList({QStringLiteral("*viejo*")}, QDir::Files | QDir::Hidden).size(),
        1);
}

// ---- XML data packet -------------------------------------------------------------------

TEST_F(MasterExportsTest, XmlFileIsTheDataPacketOfTheRows) {
    // The ORDER BY fixes the sequence of the services compared below: EML comes before G.
    TestMasterForm& f =
        startOn(QStringLiteral("SELECT TIP_SERV, WES_SERV FROM GN_WEBSE WHERE COD_EMPR = 1 "
                               "ORDER BY TIP_SERV"));
    dialogs << DialogAnswer::file(file("servicios.xml"));
    f.MnuIExportXML->Click();
    QFile xml(file("servicios.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // The FIELD elements give the column names in order. The V elements of a ROW carry no name
    // that is used here, so a value is matched to its column by position.
    QXmlStreamReader reader(&xml);
    QStringList fields;
    QStringList services;
    int column = 0;
    bool inRow = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && reader.name() == QStringLiteral("FIELD")) {
            fields << reader.attributes().value(QStringLiteral("Name")).toString();
        } else if (token == QXmlStreamReader::StartElement &&
                   reader.name() == QStringLiteral("ROW")) {
            inRow = true;
            // Positions start again with each row; without this the second row would look past the
            // end of the field list.
            column = 0;
        } else if (token == QXmlStreamReader::StartElement && inRow &&
                   reader.name() == QStringLiteral("V")) {
            const QString value = reader.readElementText();
            // value() gives an empty string for a position out of range, so a surplus V is passed
            // over and not an error.
            if (fields.value(column++) == u"WES_SERV") {
                services << value;
            }
        } else if (token == QXmlStreamReader::EndElement &&
                   reader.name() == QStringLiteral("ROW")) {
            inRow = false;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(services,
              QStringList({QStringLiteral("SQWsUlmab"), QStringLiteral("SHTTPRIOServiceManager")}));
    // Reads the file a second time through the dataset class itself, which must accept the packet
    // the form wrote.
    TClientDataSet back;
    back.LoadFromFile(file("servicios.xml"));
    EXPECT_EQ(back.RecordCount(), 2);
    // trimmed() lets the code come back padded with blanks.
    EXPECT_EQ(back.FieldByName(QStringLiteral("TIP_SERV"))->AsString().trimmed(), u"EML");
}

// ---- Awkward values ---------------------------------------------------------------------

// Values that exports used to change: numbers past fifteen digits, text that looks like a
// number, line breaks, characters XML cannot carry, dates before 1900.
std::unique_ptr<TClientDataSet> awkwardRows() {
    // Three rows with a number, a memo and a date each; the caller owns the dataset and has to
    // keep it alive while dtsFrm refers to it.
    auto rows = std::make_unique<TClientDataSet>();
    rows->setObjectName(QStringLiteral("CdsRaros"));
    rows->FieldDefs().Add(QStringLiteral("NUM_GRAN"), TFieldType::ftFloat);
    rows->FieldDefs().Add(QStringLiteral("OBS_MEMO"), TFieldType::ftMemo);
    rows->FieldDefs().Add(QStringLiteral("FEC_DOCU"), TFieldType::ftDateTime);
    rows->CreateDataSet();
    // The first number has sixteen digits, the sum 0.1 + 0.2 needs seventeen to read back as the
    // same double, and -1e-20 calls for an exponent. The memos hold "007", a CR LF pair, and the
    // control characters 0x0b and 0x01.
    const QList<QVariantList> values = {
        {1234567890123456.0, QStringLiteral("007"), QDateTime(QDate(1850, 6, 15), QTime(10, 30))},
        {0.1 + 0.2, QStringLiteral("línea\r\notra"), QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {-1e-20, QStringLiteral("salto") + QChar(0x0b) + QStringLiteral("manual") + QChar(0x01),
         QDateTime(QDate(1900, 2, 28), QTime(23, 59, 59))}};
    for (const QVariantList& row : values) {
        rows->Append();
        for (int i = 0; i < row.size(); ++i) {
            rows->Fields().at(i)->setValue(row[i]);
        }
        rows->Post();
    }
    // Appending leaves the cursor on the last row, so it is moved back to the first.
    rows->First();
    return rows;
}

TEST_F(MasterExportsTest, TextFileWritesNumbersWithEveryDigitAndEveryDate) {
    TestMasterForm& f = start();
    auto rows = awkwardRows();
    f.dtsFrm->setDataSet(rows.get());
    dialogs << DialogAnswer::file(file("raros.txt"));
    f.Texto1->Click();
    f.dtsFrm->setDataSet(f.CdsMain);
    EXPECT_TRUE(shown.empty()) << shown.front().message.toStdString();
    const QStringList lines =
        QString::fromUtf8(readAll(file("raros.txt")).mid(3)).split(QStringLiteral("\r\n"));
    // Three rows and the empty piece after the last line break. A line break let through from the
    // memo would add to the count.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], u"1234567890123456\t007\t15/06/1850 10:30:00");
    // 30/12/1899 is day zero of a TDateTime and must still be written as a date, not as an empty
    // value. Its time is midnight, and the time is then left out.
    EXPECT_EQ(lines[1], u"0.30000000000000004\tlínea  otra\t30/12/1899");
    // Start and end are checked apart; the memo with the control characters between them is not
    // compared here.
    EXPECT_TRUE(lines[2].startsWith(u"-1e-20\t")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(u"\t28/02/1900 23:59:59")) << lines[2].toStdString();
}

// Python's XML parser reads the values back, compared with the rows of the dataset.
TEST_F(MasterExportsTest, XmlFileKeepsLineBreaksAndBlanksWhatXmlCannotCarry) {
    TestMasterForm& f = start();
    auto rows = awkwardRows();
    f.dtsFrm->setDataSet(rows.get());
    dialogs << DialogAnswer::file(file("raros.xml"));
    f.MnuIExportXML->Click();
    EXPECT_TRUE(shown.empty()) << shown.front().message.toStdString();
    // The script takes the file as its first argument and prints one JSON array per ROW holding
    // the texts of its V elements. An empty element counts as an empty string, so positions do not
    // shift.
    const QString read = runPython(QStringLiteral(R"(
import sys, json, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(json.dumps([[v.text or '' for v in row.findall('V')] for row in root.iter('ROW')]))
)"),
                                   {file("raros.xml")});
    const QJsonArray parsed = QJsonDocument::fromJson(read.toUtf8()).array();
    ASSERT_EQ(parsed.size(), 3) << read.toStdString();
    int r = 0;
    // The dataset and the parsed rows advance together: r grows with each Next.
    for (rows->First(); !rows->Eof(); rows->Next(), ++r) {
        const QJsonArray values = parsed[r].toArray();
        // Compared as doubles, so the text may be written in another form as long as it reads back
        // to the same number.
        EXPECT_EQ(values[0].toString().toDouble(), rows->Fields().at(0)->AsFloat());
        QString memo = rows->Fields().at(1)->AsString();
        // XML 1.0 does not admit these two characters. Each is expected as one blank, which keeps
        // the length of the memo.
        memo.replace(QChar(0x0b), u' ').replace(QChar(0x01), u' ');
        // An XML parser turns a plain CR LF into a single LF, so the CR comes back here only if it
        // was written as a character reference.
        EXPECT_EQ(values[1].toString(), memo);
        EXPECT_EQ(QDateTime::fromString(values[2].toString(), Qt::ISODateWithMs),
                  rows->Fields().at(2)->AsDateTime());
    }
    TClientDataSet back;
    back.LoadFromFile(file("raros.xml"));
    // Moves to the second row, the one whose memo has the line break.
    back.Next();
    EXPECT_EQ(back.Fields().at(1)->AsString(), u"línea\r\notra");
    f.dtsFrm->setDataSet(f.CdsMain);
}

// One starting state of the target file, the umask in force during the export, and the permission
// bits wanted afterwards.
struct ModeCase {
    const char* name;
    int existingMode; // -1: no file there before
    mode_t umask;
    int expectedMode;
};

class ExportFileModeTest : public MasterExportsTest,
                           public ::testing::WithParamInterface<ModeCase> {};

// A colleague opens what the user saved to a shared folder: a new file follows the umask,
// a replaced one keeps its mode.
TEST_P(ExportFileModeTest, FollowsTheUmaskOrTheReplacedFile) {
    TestMasterForm& f = startOn(QStringLiteral("SELECT TIP_SERV FROM GN_WEBSE WHERE COD_EMPR = 1"));
    for (const char* name : {"modo.txt", "modo.xml"}) {
        SCOPED_TRACE(name);
        // Clears the target first, so that with existingMode -1 the export really creates the
        // file.
        QFile::remove(file(name));
        if (GetParam().existingMode >= 0) {
            QFile old(file(name));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
            // Sets the mode explicitly, because the one the file got on creation depends on the
            // umask of the test run.
            ASSERT_EQ(
                ::chmod(QFile::encodeName(file(name)).constData(), mode_t(GetParam().existingMode)),
                0);
        }
        // The umask belongs to the whole process, so it is changed just around the click and put
        // back before the checks.
        const mode_t previous = ::umask(GetParam().umask);
        dialogs << DialogAnswer::file(file(name));
        (QByteArray(name).endsWith(".txt") ? f.Texto1 : f.MnuIExportXML)->Click();
        ::umask(previous);
        EXPECT_TRUE(shown.empty()) << shown.front().message.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file(name)).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(int(info.st_mode & 07777), GetParam().expectedMode);
        EXPECT_GT(info.st_size, 0);
    }
}

// A new file gets 0666 less the umask: 022 gives 0644 and 007 gives 0660. A replaced file ignores
// it: 0644 stays 0644 under 077, where a new file would get 0600, and 0600 is not opened up by
// 022.
INSTANTIATE_TEST_SUITE_P(Modes, ExportFileModeTest,
                         ::testing::Values(ModeCase{"NewFileSharedUmask", -1, 022, 0644},
                                           ModeCase{"NewFileGroupUmask", -1, 007, 0660},
                                           ModeCase{"ReplacedKeepsItsMode", 0644, 077, 0644},
                                           ModeCase{"ReplacedPrivateStaysPrivate", 0600, 022,
                                                    0600}),
                         [](const auto& param) { return std::string(param.param.name); });

// A full disk, or a file past what the disk takes, is said in Spanish; the old file stays.
TEST_F(MasterExportsTest, AWriteTheDiskRefusesIsSaidInSpanishAndLeavesTheOldFile) {
    TestMasterForm& f = start();
    TClientDataSet rows;
    rows.FieldDefs().Add(QStringLiteral("T"), TFieldType::ftString, 200);
    rows.CreateDataSet();
    // 2000 rows of 150 characters make at least 300,000 bytes, far above the limit of 65,536 set
    // below, so both formats run into it.
    for (int i = 0; i < 2000; ++i) {
        rows.Append();
        rows.Fields().at(0)->setValue(QString(150, QChar(u'a' + i % 26)));
        rows.Post();
    }
    f.dtsFrm->setDataSet(&rows);
    for (const char* name : {"lleno.txt", "lleno.xml"}) {
        SCOPED_TRACE(name);
        QFile old(file(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        // Cleared for each format, so that the count below speaks of this export alone.
        shown.clear();
        dialogs << DialogAnswer::file(file(name));
        {
            // The limit lasts for this block. The old file is written before it, and the checks
            // run once it is lifted.
            ScopedFileSizeLimit small(64 * 1024);
            (QByteArray(name).endsWith(".txt") ? f.Texto1 : f.MnuIExportXML)->Click();
        }
        ASSERT_EQ(shown.size(), 1u);
        // arg() fills both places of %1 with the same path, so the message names the file in each
        // sentence.
        EXPECT_EQ(shown[0].message.toStdString(),
                  (QStringLiteral("No se pudo escribir el archivo %1: el archivo supera el tamaño "
                                  "máximo que admite el disco.\r\nEl archivo %1 no fue "
                                  "modificado.")
                       .arg(QDir::toNativeSeparators(file(name))))
                      .toStdString());
        EXPECT_EQ(readAll(file(name)), "anterior");
        EXPECT_EQ(
            QDir(dir.path())
                .entryList({u'*' + QString::fromLatin1(name) + u'*'}, QDir::Files | QDir::Hidden)
                .size(),
            1);
    }
    f.dtsFrm->setDataSet(f.CdsMain);
}

// The wait form is up while the file is written, and the window keeps taking events.
TEST_F(MasterExportsTest, TextAndXmlExportsShowTheWaitFormAndLetEventsThrough) {
    TestMasterForm& f = start();
    TClientDataSet rows;
    rows.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
    rows.CreateDataSet();
    // Enough rows for the export to last a few tenths of a second.
    for (int i = 0; i < 20000; ++i) {
        // The rows are appended one by one before dtsFrm sees them, so filling the dataset is not
        // part of the export that is timed.
        rows.Append();
        rows.Fields().at(0)->setValue(i);
        rows.Post();
    }
    f.dtsFrm->setDataSet(&rows);
    for (const char* name : {"espera.txt", "espera.xml"}) {
        SCOPED_TRACE(name);
        QStringList waitTexts;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        // The click below runs on this same thread, so the timer can fire during it only if the
        // export lets events be processed.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                // A wait form that exists but is hidden does not count; its label is noted at each
                // tick while it is visible.
                if (auto* wait = qobject_cast<TFrmEspera*>(widget); wait && wait->isVisible()) {
                    waitTexts << wait->Label1->Caption();
                }
            }
        });
        timer.start();
        const bool text = QByteArray(name).endsWith(".txt");
        dialogs << DialogAnswer::file(file(name));
        // Ticks are compared with their number just before the click, so those counted afterwards
        // come from the export.
        const int before = ticks;
        (text ? f.Texto1 : f.MnuIExportXML)->Click();
        timer.stop();
        EXPECT_TRUE(shown.empty()) << shown.front().message.toStdString();
        EXPECT_GT(ticks, before) << "no event got through during the export";
        ASSERT_FALSE(waitTexts.isEmpty());
        // The first text noted is enough, as the label is read again at each tick.
        EXPECT_EQ(waitTexts.first(), text ? u"Exportando a texto, espere por favor."
                                          : u"Exportando a XML, espere por favor.");
    }
    // Hidden forms are looked for here as well: after both exports no wait form may exist, visible
    // or not.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<TFrmEspera*>(widget), nullptr) << "the wait form was left";
    }
    f.dtsFrm->setDataSet(f.CdsMain);
}

// ---- Buttons through the export dialog -------------------------------------------------

TEST_F(MasterExportsTest, AccessButtonWithAClosedDatasetCreatesNoDialog) {
    TestMasterForm& f = start();
    // With the dataset closed the button must refuse before it builds the dialog; the driver is
    // there to show that none was run.
    f.CdsMain->Close();
    ExportDialogDriver driver;
    mouseClickMiddle(f.spAccessExport);
    EXPECT_EQ(driver.shown, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, u"No ha seleccionado registros para Exportar.");
    // The refusal must leave the hints of both buttons with their usual texts.
    EXPECT_EQ(f.spAccessExport->Hint(), u"Exportar MS Access");
    EXPECT_EQ(f.SpExportaExcel->Hint(), u"Exportar Excel");
}

TEST_F(MasterExportsTest, ButtonsHandTheMainDatasetToTheDialogWithTheUserType) {
    session().gStTipoUsuario = QStringLiteral("C");
    TestMasterForm& f =
        startOn(QStringLiteral("SELECT TIP_SERV, ACT_USUA, WES_SERV FROM GN_WEBSE WHERE "
                               "COD_EMPR = 1"));
    // Set again after startOn, so that the type holds at the click whatever value starting the
    // form left.
    session().gStTipoUsuario = QStringLiteral("C");
    ExportDialogDriver driver;
    mouseClickMiddle(f.SpExportaExcel);
    mouseClickMiddle(f.spAccessExport);
    EXPECT_TRUE(shown.empty()) << shown.front().message.toStdString();
    ASSERT_EQ(driver.shown, 2);
    // Two dialogs were run and the driver keeps the last one, so this is the caption of the Access
    // button.
    EXPECT_EQ(driver.caption, u"TarviK YXM - Exportar MS Access");
    // The query has three columns; for user type C the audit column ACT_USUA is not among those
    // offered.
    EXPECT_EQ(driver.offered,
              QStringList({QStringLiteral("TIP_SERV"), QStringLiteral("WES_SERV")}));
    EXPECT_TRUE(f.findChildren<TFrmExcelex*>().isEmpty()) << "the dialog lives for one call";
}

TEST_F(MasterExportsTest, CancellingTheDetailChoiceExportsNothing) {
    TestMasterForm& f = startOn(QStringLiteral("SELECT TIP_SERV FROM GN_WEBSE WHERE COD_EMPR = 1"));
    SClientDataSet detail(&f);
    detail.setObjectName(QStringLiteral("CdsDetalle"));
    // Registers the dataset as an extra choice of the Excel button, with no callback to run before
    // it is exported.
    f.ExportarConDetalle_Agregar(&detail, QStringLiteral("Detalle"), nullptr);
    f.gStSqlExcel = QStringLiteral("SELECT X FROM Y");
    // The answer -1 stands for closing the choice without picking an option.
    dialogs << DialogAnswer::option(-1);
    ExportDialogDriver driver;
    f.SpBExcelClick(f.SpExportaExcel);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].caption, u"Exportar a Excel");
    // The standard export is option 0 and the registered details follow from 1.
    EXPECT_EQ(dialogs->calls()[0].options,
              QStringList({QStringLiteral("Exportación estándar"), QStringLiteral("Detalle")}));
    EXPECT_EQ(driver.shown, 0);
    EXPECT_EQ(f.gStSqlExcel, u"SELECT X FROM Y");
    // Taken out of the form's list while the local dataset still exists; the form outlives it.
    f.ExportarConDetalle_Eliminar(&detail);
}

TEST_F(MasterExportsTest, DetailEntryTakesTheMainWhereAndOrderAndTheStandardExport) {
    TestMasterForm& f = startOn(QStringLiteral(
        "select TIP_SERV from GN_WEBSE where COD_EMPR = :EMPRESA order by TIP_SERV"));
    f.CdsMain->Close();
    // The value is given with the dataset closed and takes effect when it is opened again: the
    // main rows are now those of company 2.
    f.CdsMain->Params().ParamByName(QStringLiteral("EMPRESA")).setValue(2);
    f.CdsMain->Open();
    SClientDataSet detail(&f);
    detail.setObjectName(QStringLiteral("CdsDetalle"));
    // The detail needs its own provider and the form's connection, since the export opens it with
    // a new query.
    detail.setProviderName(QStringLiteral("SPrvdrGnWebse"));
    detail.setRemoteServer(f.DCOMCnction);
    detail.SetCommandText(
        QStringLiteral("SELECT TIP_SERV, WES_SERV FROM GN_WEBSE WHERE ACT_ESTA = 'A'"));
    int before = 0;
    // The callback counts its runs; it must be called once for the one export.
    f.ExportarConDetalle_Agregar(&detail, QStringLiteral("Servicios"),
                                 [&before](QObject*) { ++before; });
    // A query that must not be used: with a detail chosen, the rows come from the detail's SQL,
    // and this text has to be unchanged afterwards.
    f.gStSqlExcel = QStringLiteral("SELECT NO_SE_USA FROM NADA");
    // Option 1 is the first registered detail.
    dialogs << DialogAnswer::option(1);
    ExportDialogDriver driver;
    f.SpBExcelClick(f.SpExportaExcel);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(driver.shown, 1);
    EXPECT_EQ(driver.offered,
              QStringList({QStringLiteral("TIP_SERV"), QStringLiteral("WES_SERV")}));
    QStringList lines;
    for (const QString& line : detail.SQL().lines()) {
        lines << line.trimmed();
    }
    // The detail already has a WHERE, so the main condition is joined to it with AND, and the main
    // order goes at the end. The parameter stays a parameter by name.
    EXPECT_EQ(lines, QStringList({QStringLiteral("SELECT TIP_SERV, WES_SERV FROM GN_WEBSE WHERE "
                                                 "ACT_ESTA = 'A'"),
                                  QStringLiteral("AND COD_EMPR = :EMPRESA"),
                                  QStringLiteral("order by TIP_SERV")}));
    // The value 2 of the main parameter must reach the detail too, not just the text of the
    // condition.
    EXPECT_EQ(detail.RecordCount(), 2) << "company 2's services";
    EXPECT_EQ(f.gStSqlExcel, u"SELECT NO_SE_USA FROM NADA");
    f.ExportarConDetalle_Eliminar(&detail);
}

// ---- The form's own export query -------------------------------------------------------

struct OwnQueryCase {
    // The main query lends its conditions and order, the export query gives the columns, and
    // message is the error expected after the common prefix.
    const char* name;
    const char* mainQuery;
    const char* exportQuery;
    const char* message; // null: the dialog opens
};

class OwnExportQueryTest : public MasterExportsTest,
                           public ::testing::WithParamInterface<OwnQueryCase> {};

TEST_P(OwnExportQueryTest, RunsTheHeadWithTheMainConditions) {
    TestMasterForm& f = startOn(QString::fromLatin1(GetParam().mainQuery));
    // A label that differs from the column name, so that finding it in the dialog shows where it
    // was taken from.
    f.CdsMain->FieldByName(QStringLiteral("TIP_SERV"))->setDisplayLabel(QStringLiteral("Tipo"));
    f.gStSqlExcel = QString::fromLatin1(GetParam().exportQuery);
    ExportDialogDriver driver;
    if (GetParam().message) {
        // In this path errors come out of the handler as an exception, not as a message in shown,
        // because the handler is called directly.
        try {
            f.SpBExcelClick(f.SpExportaExcel);
            FAIL() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message().toStdString(),
                      std::string("Error al Exportar a Excel: ") + GetParam().message);
        }
    } else {
        f.SpBExcelClick(f.SpExportaExcel);
        EXPECT_EQ(driver.shown, 1);
        EXPECT_EQ(driver.labels.value(0), u"Tipo") << "labels come from the main dataset";
    }
    // Checked after success and after failure alike: the working dataset is closed and has its
    // name, the query text is as it was given, and the wait cursor is gone.
    EXPECT_FALSE(f.CdsTmpExpExcel->Active());
    EXPECT_EQ(f.CdsTmpExpExcel->objectName(), u"QGnRexan");
    EXPECT_EQ(f.gStSqlExcel, QString::fromLatin1(GetParam().exportQuery));
    EXPECT_EQ(Application::instance().cursor(), Cursor::Default);
}

// The first cases vary where the main WHERE is: missing, missing before an ORDER BY, inside a
// subquery where it must not be taken for the main one, and in lower case over several lines. The
// rest fail one check each. BinaryColumn names its first column TIP_SERV through an alias and adds
// a binary one; NoRecords joins on company -5 to get no rows; the last one uses the seven level
// codes without a payroll tree module assigned.
INSTANTIATE_TEST_SUITE_P(
    Queries, OwnExportQueryTest,
    ::testing::Values(
        OwnQueryCase{"MainQueryWithoutWhere", "SELECT TIP_SERV, WES_SERV FROM GN_WEBSE",
                     "SELECT TIP_SERV, WES_SERV FROM GN_WEBSE", nullptr},
        OwnQueryCase{"MainQueryWithoutWhereButOrdered",
                     "SELECT TIP_SERV, WES_SERV FROM GN_WEBSE ORDER BY TIP_SERV",
                     "SELECT TIP_SERV, WES_SERV FROM GN_WEBSE", nullptr},
        OwnQueryCase{"WhereOnlyInASubquery",
                     "SELECT TIP_SERV FROM (SELECT TIP_SERV FROM GN_WEBSE WHERE COD_EMPR = 1) s "
                     "ORDER BY TIP_SERV",
                     "SELECT TIP_SERV FROM GN_WEBSE", nullptr},
        OwnQueryCase{"LowerCaseKeywordsOnSeveralLines",
                     "select TIP_SERV, WES_SERV from GN_WEBSE\r\nwhere COD_EMPR = 1\r\norder\r\nby "
                     "TIP_SERV",
                     "SELECT TIP_SERV, WES_SERV FROM GN_WEBSE", nullptr},
        OwnQueryCase{"OpensTheDialog",
                     "SELECT TIP_SERV, WES_SERV FROM GN_WEBSE WHERE COD_EMPR = 1 ORDER BY 1",
                     "SELECT TIP_SERV, WES_SERV FROM GN_WEBSE", nullptr},
        OwnQueryCase{"ColumnMissingInTheMainDataset",
                     "SELECT TIP_SERV FROM GN_WEBSE WHERE COD_EMPR = 1",
                     "SELECT TIP_SERV, WES_URLU FROM GN_WEBSE",
                     "La estructura de Dataset de exportación no es igual al Dataset principal. "
                     "Valide por favor."},
        OwnQueryCase{"BinaryColumn", "SELECT TIP_SERV FROM GN_WEBSE WHERE COD_EMPR = 1",
                     "SELECT COD_EMPR AS TIP_SERV, BMP_REPO FROM GN_EMPRE",
                     "La consulta tiene campos Binarios los cuales no pueden ser exportados a "
                     "MS Excel.\rValide por favor."},
        OwnQueryCase{"NoRecords", "SELECT TIP_SERV FROM GN_WEBSE WHERE TIP_SERV = 'G'",
                     "SELECT w.TIP_SERV FROM GN_WEBSE w JOIN GN_EMPRE e ON e.COD_EMPR = -5",
                     "No se han encontrado registros para exportar."},
        OwnQueryCase{"AllSevenLevelCodes",
                     "SELECT TIP_SERV, 1 AS COD_NIV1, 2 AS COD_NIV2, 3 AS COD_NIV3, 4 AS COD_NIV4, "
                     "5 AS COD_NIV5, 6 AS COD_NIV6, 7 AS COD_NIV7 FROM GN_WEBSE WHERE COD_EMPR = 1",
                     "SELECT TIP_SERV, 1 AS COD_NIV1, 2 AS COD_NIV2, 3 AS COD_NIV3, 4 AS COD_NIV4, "
                     "5 AS COD_NIV5, 6 AS COD_NIV6, 7 AS COD_NIV7 FROM GN_WEBSE",
                     "El DataModule del Árbol de Nómina no ha sido asignado. Valide por favor."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MasterExportsTest, LevelCodesGetTheirNameColumnsRightAfterThem) {
    // Levels 1 and 3 without 2, so the name columns have to follow the codes present and not a
    // fixed run of levels.
    TestMasterForm& f = startOn(QStringLiteral(
        "SELECT TIP_SERV, 1 AS COD_NIV1, 3 AS COD_NIV3 FROM GN_WEBSE WHERE COD_EMPR = 1"));
    f.gStSqlExcel = QStringLiteral("SELECT TIP_SERV, 1 AS COD_NIV1, 3 AS COD_NIV3 FROM GN_WEBSE");
    ExportDialogDriver driver;
    f.SpBExcelClick(f.SpExportaExcel);
    // A name column goes directly after its code: COD_NIV1 is at position 1 and DtfNmbNiv1 at 2,
    // which is why label 2 is read below.
    EXPECT_EQ(driver.offered, QStringList({QStringLiteral("TIP_SERV"), QStringLiteral("COD_NIV1"),
                                           QStringLiteral("DtfNmbNiv1"), QStringLiteral("COD_NIV3"),
                                           QStringLiteral("DtfNmbNiv3")}));
    EXPECT_EQ(driver.labels.value(2), u"Nombre Nivel 1");
    // The object name of the added field is that of the dataset, QGnRexan, followed by the field
    // name.
    EXPECT_EQ(f.CdsTmpExpExcel->FieldByName(QStringLiteral("DtfNmbNiv3"))->objectName(),
              u"QGnRexanDtfNmbNiv3");
}

TEST_F(MasterExportsTest, AnExportQueryThatWritesChangesNothingOnTheServer) {
    TestMasterForm& f = startOn(QStringLiteral("SELECT TIP_SERV FROM GN_WEBSE WHERE COD_EMPR = 1"));
    // Taken before the loop and compared after each statement, so a deletion shows up next to the
    // statement that did it.
    const int services = count(QStringLiteral("SELECT COUNT(*) FROM GN_WEBSE"));
    ASSERT_GT(services, 0);
    for (const char* hostile :
         {"DELETE FROM GN_WEBSE", "DELETE FROM GN_WEBSE RETURNING TIP_SERV",
          "WITH x AS (DELETE FROM GN_WEBSE RETURNING TIP_SERV) SELECT TIP_SERV FROM x"}) {
        SCOPED_TRACE(hostile);
        // A plain DELETE, one that returns a column as a query does, and one inside a WITH whose
        // outer statement is a SELECT, which a look at the first word would not tell from a
        // reading query.
        f.gStSqlExcel = QString::fromLatin1(hostile);
        ExportDialogDriver driver;
        // The statement must be refused with an exception before the dialog is reached.
        EXPECT_THROW(f.SpBExcelClick(f.SpExportaExcel), Exception);
        EXPECT_EQ(driver.shown, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_WEBSE")), services);
    }
}

TEST_F(MasterExportsTest, FormForwardsRemoteFunctionsOverItsConnection) {
    TestMasterForm& f = start();
    QVariant out;
    QString error;
    // The short form must behave as the one given DCOMCnction explicitly: same result and same
    // error text. The second call gets its own variables, so nothing left by the first can make
    // them agree.
    const int viaForm = f.ExecRemoteFunction(QStringLiteral("NADA"), QVariant(), out, error);
    QVariant out2;
    QString error2;
    EXPECT_EQ(viaForm, f.ExecRemoteFunction(f.DCOMCnction, QStringLiteral("NADA"), QVariant(), out2,
                                            error2));
    EXPECT_EQ(error, error2);
}

} // namespace
} // namespace tarvik::test
