// The log form's exports through the shipped module, on rows that hold the values exports
// used to lose: text that looks like a number, line breaks and characters XML cannot
// carry, a number of sixteen digits, dates before 1900, a fixed-width user code. Every
// file is read back by its own reader and compared with the rows read from the database
// by its own connection.
#include "E2e.h"

#include "support/FileReaders.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/stat.h>

namespace tarvik::test::e2e {
namespace {

// The return code that marks the rows of these tests.
constexpr int kCode = 777;
// The identification, read with every digit (see awkwardRows).
const QString kNumber = QStringLiteral("IDE_UPFL");

struct Awkward {
    const char* message;
    double number;
    const char* moment;
};

// MEN_RETO, IDE_UPFL (the identification, a code column) and FEC_TRAN of three rows.
const Awkward kAwkward[] = {
    {"007", 1234567890123456.0, "1850-06-15T10:30:00.000"},
    {" 12 ", 9007199254740993.0, "1899-12-30T00:00:00.000"},
    {"1e3", 0.1, "1900-03-01T08:30:00.000"},
};

// Three rows of the first company get the awkward values, line breaks and characters
// XML 1.0 cannot carry in the first message included.
bool prepareAwkwardRows(ShippedModule& module) {
    IndependentDb& db = module.db();
    const bool pg = module.database().engine.compare(u"postgresql", Qt::CaseInsensitive) == 0;
    const QString chr = pg ? QStringLiteral("chr") : QStringLiteral("char");
    const QString company = db.scalar(QStringLiteral("SELECT MIN(COD_EMPR) FROM GN_REXAN"));
    const QList<QStringList> rows =
        db.rows(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_EMPR = ? ORDER BY "
                               "RMT_LOGE LIMIT 3"),
                {company});
    for (int i = 0; i < int(rows.size()); ++i) {
        QString message = QString::fromLatin1(kAwkward[i].message);
        if (i == 0) {
            message += QStringLiteral("' || %1(13) || %1(10) || 'salto' || %1(11) || 'manual' || "
                                      "%1(1) || '")
                           .arg(chr);
        }
        db.execute(QStringLiteral("UPDATE GN_REXAN SET COD_RETO = %1, MEN_RETO = '%2', "
                                  "IDE_UPFL = %3, FEC_TRAN = '%4', COD_USUA = 'ADM' WHERE "
                                  "RMT_LOGE = %5")
                       .arg(kCode)
                       .arg(message)
                       .arg(QString::number(kAwkward[i].number, 'g', 17))
                       .arg(QString::fromLatin1(kAwkward[i].moment))
                       .arg(rows[i].first()));
    }
    return rows.size() == 3;
}

// The log queried by example for the awkward rows, as the user does.
void showAwkwardRows(ShippedModule& module, QWidget* log) {
    if (selectedCompany(module, log) !=
        module.db().scalar(QStringLiteral("SELECT MIN(COD_EMPR) FROM GN_REXAN"))) {
        GTEST_SKIP() << "the form shows another company";
    }
    UserAtDialogs user;
    user.at(QStringLiteral("QQBE"), [](QWidget& qbe) {
        user::click(find<QAbstractButton>(&qbe, "SpdBttnLimpiar"));
        typeCondition(qbe, QStringLiteral("COD_RETO"), QStringLiteral("= %1").arg(kCode));
        user::click(find<QAbstractButton>(&qbe, "SpdBttnAceptar"));
    });
    ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(log, "DBQbe1")); }));
    ASSERT_EQ(gridColumn(log, {QStringLiteral("Secuencial")}).size(), 3);
}

// The awkward rows as the database holds them, in the log's order; the identification
// with every digit and the moment in ISO form on either engine.
QList<QStringList> awkwardRows(ShippedModule& module, const QString& columns) {
    const bool pg = module.database().engine.compare(u"postgresql", Qt::CaseInsensitive) == 0;
    QString select = columns;
    select.replace(QStringLiteral("IDE_UPFL"), pg ? QStringLiteral("CAST(IDE_UPFL AS text)")
                                                  : QStringLiteral("printf('%.17g', IDE_UPFL)"));
    select.replace(QStringLiteral("FEC_TRAN"),
                   pg ? QStringLiteral("to_char(FEC_TRAN, 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')")
                      : QStringLiteral("FEC_TRAN"));
    return module.db().rows(
        QStringLiteral("SELECT %1 FROM GN_REXAN WHERE COD_RETO = %2 ORDER BY RMT_LOGE")
            .arg(select)
            .arg(kCode));
}

// The file dialog answered as the user: the name typed, Enter pressed; for a file
// that exists, the question to replace it answered yes.
void chooseFile(UserAtDialogs& user, const QString& name, bool exists) {
    user.at(QStringLiteral("QFileDialog"), [name](QWidget& dialog) {
        auto* edit = find<QLineEdit>(&dialog, "fileNameEdit");
        edit->selectAll();
        user::type(edit, name);
        user::press(edit, Qt::Key_Return);
    });
    if (exists) {
        user.answerBox(QMessageBox::YesRole);
    }
}

// The export dialog answered as the user: every field moved over with the button,
// then Enter.
void chooseAllFields(UserAtDialogs& user, QStringList* captionSeen = nullptr) {
    user.at(QStringLiteral("FrmExcelex"), [captionSeen](QWidget& dialog) {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        if (captionSeen) {
            *captionSeen << dialog.windowTitle();
        }
        user::click(find<QAbstractButton>(&dialog, "SpdBttnAsociaTodo"));
        user::press(find<QListWidget>(&dialog, "LstCdgSeleccion"), Qt::Key_Return);
    });
}

// The desktop database as sqlite3 reads it: every awkward value as the rows hold it,
// the memo as text.
void checkDesktopDatabase(ShippedModule& module, const QString& target) {
    const QString read = runPython(QStringLiteral(R"(
import sys, json, sqlite3
db = sqlite3.connect(sys.argv[1])
table = db.execute("SELECT name FROM sqlite_master WHERE type = 'table'").fetchone()[0]
rows = db.execute('SELECT MEN_RETO, typeof(MEN_RETO), IDE_UPFL, FEC_TRAN, COD_USUA FROM "%s" '
                  'ORDER BY RMT_LOGE' % table).fetchall()
print(json.dumps([[str(v) for v in r] for r in rows]))
)"),
                                   {target});
    const QJsonArray parsed = QJsonDocument::fromJson(read.toUtf8()).array();
    const QList<QStringList> db = awkwardRows(module, QStringLiteral("MEN_RETO, ") + kNumber +
                                                          QStringLiteral(", FEC_TRAN, COD_USUA"));
    ASSERT_EQ(parsed.size(), db.size()) << read.toStdString();
    for (int i = 0; i < int(db.size()); ++i) {
        const QJsonArray values = parsed[i].toArray();
        EXPECT_EQ(values[0].toString(), db[i][0]) << "row " << i;
        EXPECT_EQ(values[1].toString(), u"text") << "row " << i;
        EXPECT_EQ(values[2].toString().toDouble(), db[i][1].toDouble()) << "row " << i;
        EXPECT_EQ(QDateTime::fromString(values[3].toString(), Qt::ISODate),
                  QDateTime::fromString(db[i][2], Qt::ISODateWithMs))
            << "row " << i << ": " << values[3].toString().toStdString();
        EXPECT_EQ(values[4].toString().trimmed(), db[i][3].trimmed()) << "row " << i;
    }
}

class Exports : public SharedModuleTest {
protected:
    static void SetUpTestSuite() {
        loadModule({.rows = 60, .services = false}, prepareAwkwardRows);
    }
    void SetUp() override {
        SharedModuleTest::SetUp();
        m_log = s_module->logForm();
        ASSERT_NE(m_log, nullptr);
        showAwkwardRows(*s_module, m_log);
    }

    QList<QStringList> expected(const QString& columns) { return awkwardRows(*s_module, columns); }

    static QString oldFile(const QString& path, mode_t mode) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("anterior");
            file.close();
        }
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }

    static int modeOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                       : -1;
    }

    QWidget* m_log = nullptr;
    QTemporaryDir m_dir;
};

QMenuBar* menuBarOf(QWidget* log) {
    for (QWidget* w = log; w; w = w->parentWidget()) {
        if (auto* bar = w->findChild<QMenuBar*>()) {
            return bar;
        }
    }
    return nullptr;
}

// The text and XML items of the menu: every value as the rows hold it, the old file
// replaced keeping its mode.
TEST_F(Exports, TextAndXmlMenusWriteEveryValueAsTheDatabaseHoldsIt) {
    QMenuBar* bar = menuBarOf(m_log);
    ASSERT_NE(bar, nullptr);
    const QString text = oldFile(m_dir.filePath(QStringLiteral("log.txt")), 0644);
    // What the wait form says while the files are written.
    QStringList waiting;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&waiting] {
        if (QWidget* wait = openWindow(QStringLiteral("FrmEspera"))) {
            const QStringList texts = shownTexts(wait);
            if (!texts.isEmpty() && !waiting.contains(texts.join(u'|'))) {
                waiting << texts.join(u'|');
            }
        }
    });
    watch.start(0);
    UserAtDialogs user;
    chooseFile(user, text, true);
    ASSERT_TRUE(user.run([&] {
        user::chooseMenu(
            bar, {QStringLiteral("Archivo"), QStringLiteral("Exportar"), QStringLiteral("Texto")});
    }));
    EXPECT_EQ(modeOf(text), 0644);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    // The identification is the thirteenth value of a line, in the log's field order.
    const QList<QStringList> rows = expected(kNumber);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].split(u'\t').value(12).toDouble(), rows[i][0].toDouble())
            << lines[i].toStdString();
    }
    EXPECT_TRUE(lines[0].contains(u"\t1234567890123456\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u"\t9007199254740992\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(u"\t0.1\t")) << lines[2].toStdString();
    EXPECT_TRUE(lines[1].contains(u"\t 12 \t"));
    EXPECT_TRUE(lines[0].contains(u"\t15/06/1850 10:30:00")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(u"\t30/12/1899")) << lines[1].toStdString();

    const QString xml = oldFile(m_dir.filePath(QStringLiteral("log.xml")), 0640);
    UserAtDialogs xmlUser;
    chooseFile(xmlUser, xml, true);
    ASSERT_TRUE(xmlUser.run([&] {
        user::chooseMenu(
            bar, {QStringLiteral("Archivo"), QStringLiteral("Exportar"), QStringLiteral("XML")});
    }));
    watch.stop();
    EXPECT_EQ(modeOf(xml), 0640);
    ASSERT_EQ(waiting.size(), 2) << waiting.join(u'\n').toStdString();
    EXPECT_TRUE(waiting[0].startsWith(u"Procesando|Exportando a texto, espere por favor."))
        << waiting[0].toStdString();
    EXPECT_TRUE(waiting[1].startsWith(u"Procesando|Exportando a XML, espere por favor."))
        << waiting[1].toStdString();
    const QString read = runPython(QStringLiteral(R"(
import sys, json, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
names = [f.get('Name') for f in root.iter('FIELD')]
rows = []
for row in root.iter('ROW'):
    values = dict(zip(names, [v.text or '' for v in row.findall('V')]))
    rows.append([values['MEN_RETO'], values['IDE_UPFL'], values['FEC_TRAN']])
print(json.dumps(rows))
)"),
                                   {xml});
    const QJsonArray parsed = QJsonDocument::fromJson(read.toUtf8()).array();
    const QList<QStringList> db =
        expected(QStringLiteral("MEN_RETO, ") + kNumber + QStringLiteral(", FEC_TRAN"));
    ASSERT_EQ(parsed.size(), db.size()) << read.toStdString();
    for (int i = 0; i < int(db.size()); ++i) {
        const QJsonArray values = parsed[i].toArray();
        QString message = db[i][0];
        message.replace(QChar(0x0b), u' ').replace(QChar(0x01), u' ');
        EXPECT_EQ(values[0].toString(), message) << "row " << i;
        EXPECT_EQ(values[1].toString().toDouble(), db[i][1].toDouble()) << "row " << i;
        EXPECT_EQ(QDateTime::fromString(values[2].toString(), Qt::ISODateWithMs),
                  QDateTime::fromString(db[i][2], Qt::ISODateWithMs))
            << "row " << i;
    }
    EXPECT_TRUE(db[0][0].contains(u"\r\nsalto")) << "the database holds CR LF";
}

// The Access button: the database file sqlite3 reads back holds every chosen field with
// the values of the rows; the file the user agreed to replace keeps its mode.
TEST_F(Exports, AccessButtonWritesEveryFieldAsTheRowsHoldIt) {
    const QString target = oldFile(m_dir.filePath(QStringLiteral("log.accdb")), 0664);
    QStringList captions;
    UserAtDialogs user;
    chooseAllFields(user, &captions);
    chooseFile(user, target, true);
    ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(m_log, "spAccessExport")); }));
    EXPECT_EQ(captions, QStringList{QStringLiteral("TarviK YXM - Exportar MS Access")});
    EXPECT_EQ(modeOf(target), 0664);
    checkDesktopDatabase(*s_module, target);
}

// Without a spreadsheet program: the workbook of text values, read by openpyxl.
TEST_F(Exports, ExcelButtonWithoutASpreadsheetProgramWritesTheValuesAsText) {
    ScopedEnv none{"TARVIK_SPREADSHEET_APP", ""};
    const QString target = m_dir.filePath(QStringLiteral("log.xlsx"));
    UserAtDialogs user;
    chooseAllFields(user);
    chooseFile(user, target, false);
    user.answerBox(QMessageBox::AcceptRole); // "Se ha generado el archivo Excel correctamente."
    ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(m_log, "SpExportaExcel")); }));
    EXPECT_EQ(user.boxTexts(),
              QStringList{QStringLiteral("Se ha generado el archivo Excel correctamente.")});
    const QString read = runPython(QStringLiteral(R"(
import sys, json, re, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
head = [c.value for c in ws[1]]
# The _xHHHH_ escapes of the format, decoded as spreadsheet programs decode them.
def text(v):
    return re.sub(r'_x([0-9A-F]{4})_', lambda m: chr(int(m.group(1), 16)), str(v))
rows = []
for r in ws.iter_rows(min_row=2, values_only=True):
    v = dict(zip(head, r))
    rows.append([text(v['Mensaje Retorno']), text(v['Identificación']),
                 text(v['Fecha Transacción'])])
print(json.dumps(rows))
)"),
                                   {target});
    const QJsonArray parsed = QJsonDocument::fromJson(read.toUtf8()).array();
    ASSERT_EQ(parsed.size(), 3) << read.toStdString();
    EXPECT_EQ(parsed[0].toArray()[1].toString(), u"1234567890123456");
    EXPECT_EQ(parsed[1].toArray()[1].toString(), u"9007199254740992");
    EXPECT_EQ(parsed[0].toArray()[0].toString(), u"007\r\nsalto\vmanual\x01");
    EXPECT_TRUE(parsed[0].toArray()[2].toString().startsWith(u"15/06/1850")) << read.toStdString();
    EXPECT_EQ(parsed[1].toArray()[2].toString(), u"30/12/1899");
}

// With a spreadsheet program: each export opens a workbook of its own, and the dates
// before 1 March 1900 read back as the same day.
TEST_F(Exports, ExcelButtonOpensAWorkbookOfItsOwnEachTimeWithTheSameDays) {
    ScopedEnv program{"TARVIK_SPREADSHEET_APP", "xdg-open"};
    const int before = int(s_module->openedDocuments().size());
    for (int i = 0; i < 2; ++i) {
        UserAtDialogs user;
        chooseAllFields(user);
        ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(m_log, "SpExportaExcel")); }));
    }
    ASSERT_TRUE(s_module->waitForOpened(before + 2));
    const QStringList opened = s_module->openedDocuments().mid(before);
    const QStringList copies = s_module->openedCopies().mid(before);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[0], opened[1]) << "the second export replaced the first workbook";
    ASSERT_EQ(copies.size(), 2);
    const QString read = runPython(QStringLiteral(R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
head = [c.value for c in ws[1]]
col = None
for i, h in enumerate(head):
    if h == 'Fecha Transacción':
        col = i
rows = []
for r in ws.iter_rows(min_row=2):
    c = r[col]
    v = c.value
    rows.append([type(v).__name__, v.isoformat() if hasattr(v, 'isoformat') else str(v)])
print(json.dumps(rows))
)"),
                                   {copies[1]});
    const QJsonArray parsed = QJsonDocument::fromJson(read.toUtf8()).array();
    ASSERT_EQ(parsed.size(), 3) << read.toStdString();
    EXPECT_EQ(parsed[0].toArray()[0].toString(), u"str");
    EXPECT_TRUE(parsed[0].toArray()[1].toString().startsWith(u"15/06/1850")) << read.toStdString();
    EXPECT_EQ(parsed[1].toArray()[1].toString(), u"30/12/1899");
    EXPECT_EQ(parsed[2].toArray()[0].toString(), u"datetime");
    EXPECT_EQ(parsed[2].toArray()[1].toString(), u"1900-03-01T08:30:00");
}

// Escape and the close box cancel the export dialog; an empty selection is said in
// Spanish.
TEST_F(Exports, TheExportDialogCancelsOnEscapeAndTheCloseBox) {
    const QString target = m_dir.filePath(QStringLiteral("nada.accdb"));
    UserAtDialogs user;
    user.at(QStringLiteral("FrmExcelex"), [](QWidget& dialog) {
        user::press(find<QListWidget>(&dialog, "LstCdgDatos"), Qt::Key_Escape);
    });
    ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(m_log, "spAccessExport")); }));
    UserAtDialogs closing;
    closing.at(QStringLiteral("FrmExcelex"), [](QWidget& dialog) { dialog.close(); });
    ASSERT_TRUE(closing.run([&] { user::click(find<QAbstractButton>(m_log, "SpExportaExcel")); }));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(s_module->errors().isEmpty()) << s_module->errors().join(u'\n').toStdString();
}

// The same values through the server on PostgreSQL: the desktop database keeps them.
TEST(ExportsOnPostgresql, TheDesktopDatabaseKeepsTheValuesOfTheRows) {
    ShippedModule module({.engine = TestEngine::Postgresql, .rows = 60, .services = false});
    TARVIK_SKIP_WITHOUT(module);
    ASSERT_TRUE(prepareAwkwardRows(module));
    ASSERT_TRUE(module.load());
    QWidget* log = module.logForm();
    ASSERT_NE(log, nullptr);
    showAwkwardRows(module, log);
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("log.sqlite"));
    UserAtDialogs user;
    chooseAllFields(user);
    chooseFile(user, target, false);
    ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(log, "spAccessExport")); }));
    checkDesktopDatabase(module, target);
}

} // namespace
} // namespace tarvik::test::e2e
