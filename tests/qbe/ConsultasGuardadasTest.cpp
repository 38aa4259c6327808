// Saved queries: the files as another reader sees them, names, loading, renaming,
// and files written by hand that try to change the statement.
#include "QbeServer.h"

#include "qbe/AsignarSQL.h"
#include "qbe/ConsultasGuardadas.h"
#include "support/TempProductFolder.h"

#include <QDir>
#include <QFile>

using namespace tarvik;
using namespace tarvik::qbe::testing;

namespace {

// A file that cannot be opened gives a marker instead of an empty string, so a comparison can tell
// a missing file from an empty one. Opening without text mode keeps any carriage returns visible.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("<missing>");
    }
    return QString::fromUtf8(file.readAll());
}

// The form's class name is also the name of its folder under Consultas.
const QString kForm = QStringLiteral("TFrmGnRexan");

TEST(ConsultasGuardadas, SavesOneLinePerExpressionAndOrderingEntry) {
    test::TempProductFolder home;
    const ConsultasGuardadas store(kForm);
    EXPECT_TRUE(store.names().isEmpty());
    // With no saved queries the first number is 1, padded to three digits.
    EXPECT_EQ(store.newName(0), QStringLiteral("SQL001"));
    // Every value has to fit on one line of the file. The line breaks inside " JUAN%\r\n\r\nPEREZ
    // " become a single space and the ends are trimmed, giving "JUAN% PEREZ"; COD_RETO has no
    // value and gets no line.
    store.save(QStringLiteral("SQL001"),
               {{{QStringLiteral("NOM_FILE"), QStringLiteral(" JUAN%\r\n\r\nPEREZ ")},
                 {QStringLiteral("COD_RETO"), QString()},
                 {QStringLiteral("R.COD_EMPL"), QStringLiteral("= 5")}},
                {QStringLiteral("NOM_FILE - ASC"), QStringLiteral("R.COD_EMPL - DESC")}});
    const QString path = home.path() + QStringLiteral("/Consultas/TFrmGnRexan/SQL001.qqb");
    const QStringList lines = readText(path).split(u'\n', Qt::SkipEmptyParts);
    // The line "R.COD_EMPL== 5" is the key, the separator and the value "= 5". Ordering entries
    // are keyed by their position, starting at 0.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[SQL]"), QStringLiteral("NOM_FILE=JUAN% PEREZ"),
                                  QStringLiteral("R.COD_EMPL== 5"), QStringLiteral("[ORDER]"),
                                  QStringLiteral("0=NOM_FILE - ASC"),
                                  QStringLiteral("1=R.COD_EMPL - DESC")}));
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("SQL001")});

    const ConsultasGuardadas::Contenido loaded = store.load(QStringLiteral("SQL001"));
    // Two expressions come back, not three, since the empty COD_RETO was not written. The key ends
    // at the first equals sign, which is how the second value keeps its own.
    ASSERT_EQ(loaded.sql.size(), 2);
    EXPECT_EQ(loaded.sql[0].second, QStringLiteral("JUAN% PEREZ"));
    EXPECT_EQ(loaded.sql[1].first, QStringLiteral("R.COD_EMPL"));
    EXPECT_EQ(loaded.sql[1].second, QStringLiteral("= 5"));
    EXPECT_EQ(loaded.orden,
              (QStringList{QStringLiteral("NOM_FILE - ASC"), QStringLiteral("R.COD_EMPL - DESC")}));
}

TEST(ConsultasGuardadas, AnEmptyQueryLeavesNoFile) {
    test::TempProductFolder home;
    const ConsultasGuardadas store(kForm);
    // A value of blanks counts as empty, and with no ordering either there is nothing to store.
    store.save(QStringLiteral("SQL001"),
               {{{QStringLiteral("NOM_FILE"), QStringLiteral("  ")}}, {}});
    EXPECT_FALSE(QFile::exists(store.fileName(QStringLiteral("SQL001"))));
    EXPECT_TRUE(store.names().isEmpty());
}

TEST(ConsultasGuardadas, NewQueryNeverOverwritesAnExistingFile) {
    test::TempProductFolder home;
    const ConsultasGuardadas store(kForm);
    const QString kept = QStringLiteral("[SQL]\nNOM_FILE=guardada\n");
    // The two files differ from the generated names in the case of the name and, for the second,
    // of the extension. A lookup by exact name would miss them on a case-sensitive file system.
    home.writeFile(QStringLiteral("Consultas/TFrmGnRexan/sql002.qqb"), kept.toUtf8());
    home.writeFile(QStringLiteral("Consultas/TFrmGnRexan/SQL003.QQB"), kept.toUtf8());
    // One query saved: the next number would be 2, then 3, both taken in some case.
    EXPECT_EQ(store.newName(1), QStringLiteral("SQL004"));
    try {
        // The name differs from the stored sql002 only in case, and that is enough for save to
        // refuse it.
        store.save(QStringLiteral("SQL002"),
                   {{{QStringLiteral("NOM_FILE"), QStringLiteral("x")}}, {}});
        ADD_FAILURE() << "overwrote a saved query";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ya existe una consulta llamada «SQL002»"));
    }
    // The content is compared as well, since an exception alone would not prove that the file was
    // left untouched.
    EXPECT_EQ(readText(store.fileName(QStringLiteral("sql002"))), kept);
    // Names keep the case found on disk, and the extension is dropped whether it is written .qqb
    // or .QQB.
    EXPECT_EQ(store.names(), (QStringList{QStringLiteral("sql002"), QStringLiteral("SQL003")}));
}

TEST(ConsultasGuardadas, LoadingReadsWithoutWriting) {
    test::TempProductFolder home;
    const ConsultasGuardadas store(kForm);
    // The sample has Windows line ends, no [ORDER] section and a key, OTRO, that is not among the
    // fields below.
    const QByteArray bytes = "[SQL]\r\nFEC_TRAN=dd/mm/yyyy\r\nNOM_FILE=a\r\nOTRO=b\r\n";
    const QString path = home.writeFile(QStringLiteral("Consultas/TFrmGnRexan/Q.qqb"), bytes);
    const ConsultasGuardadas::Contenido c = store.load(QStringLiteral("Q"));
    const TArCamposList campos = {
        {QStringLiteral("FEC_TRAN"), QStringLiteral("Fecha"), QStringLiteral("D"), QString()},
        {QStringLiteral("NOM_FILE"), QStringLiteral("Archivo"), QStringLiteral("S"), QString()},
        {QStringLiteral("COD_RETO"), QStringLiteral("Código"), QStringLiteral("I"),
         QStringLiteral("7")},
    };
    // The result has one text per field, in the order of campos. The saved date mask is replaced
    // by the mask passed in, OTRO is dropped, and COD_RETO comes back empty although the field
    // held "7": a loaded query replaces earlier values and does not merge with them.
    EXPECT_EQ(ExpresionesCargadas(c, campos, QStringLiteral("yyyy-mm-dd")),
              (QStringList{QStringLiteral("yyyy-mm-dd"), QStringLiteral("a"), QString()}));
    EXPECT_TRUE(c.orden.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte by byte, so even a rewrite that changed nothing but the line ends would show.
    EXPECT_EQ(file.readAll(), bytes);
    // Here a missing query loads as an empty one. CondicionConsultaGuardada must raise an error
    // for the same situation, because there an empty condition would select everything.
    EXPECT_TRUE(store.load(QStringLiteral("NoExiste")).sql.isEmpty());
}

TEST(ConsultasGuardadas, RenamesInPlaceOnly) {
    test::TempProductFolder home;
    const ConsultasGuardadas store(kForm);
    for (const char* name : {"SQL001", "SQL002"}) {
        store.save(QString::fromLatin1(name),
                   {{{QStringLiteral("NOM_FILE"), QString::fromLatin1(name)}}, {}});
    }
    // The new name is trimmed before use.
    store.rename(QStringLiteral("SQL001"), QStringLiteral("  Pendientes "));
    EXPECT_EQ(store.names(), (QStringList{QStringLiteral("Pendientes"), QStringLiteral("SQL002")}));
    struct Case {
        QString target;
        QString message;
    };
    // The targets cover a name taken in another case, a path with parent folders, a backslash, a
    // colon and a blank name. Each must fail with a message that quotes the target as it was
    // given, even the single blank.
    for (const Case& c : {
             Case{QStringLiteral("pendientes"),
                  QStringLiteral("No se pudo renombrar la consulta «SQL002»: ya existe una "
                                 "consulta llamada «pendientes»")},
             Case{QStringLiteral("../../Version/textos"),
                  QStringLiteral("«../../Version/textos» no es un nombre de consulta válido")},
             Case{QStringLiteral("a\\b"),
                  QStringLiteral("«a\\b» no es un nombre de consulta válido")},
             Case{QStringLiteral("C:x"),
                  QStringLiteral("«C:x» no es un nombre de consulta válido")},
             Case{QStringLiteral(" "), QStringLiteral("« » no es un nombre de consulta válido")},
         }) {
        try {
            store.rename(QStringLiteral("SQL002"), c.target);
            ADD_FAILURE() << c.target.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(store.names(), (QStringList{QStringLiteral("Pendientes"), QStringLiteral("SQL002")}));
    // Lists the files directly inside the product folder, without its subfolders: no rename may
    // have moved a query up there.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList());
    // The result tells whether there was a file to remove, so the second call gives false.
    EXPECT_TRUE(store.remove(QStringLiteral("SQL002")));
    EXPECT_FALSE(store.remove(QStringLiteral("SQL002")));
    EXPECT_EQ(store.names(), QStringList{QStringLiteral("Pendientes")});
}

// An own fixture name lets these tests run per engine, while the file tests above need no database
// and run once.
class ConsultasGuardadasOnServer : public EngineTest {};

// A file written by hand goes through the same builder as typed text.
TEST_P(ConsultasGuardadasOnServer, HandWrittenFileCannotChangeTheStatement) {
    test::TempProductFolder home;
    // Only the NOM_FILE line can be taken, as text to search for. The other three values and both
    // ordering entries each try to add SQL of their own, which makes the five refusals counted
    // below.
    home.writeFile(QStringLiteral("Consultas/TFrmGnRexan/Malo.qqb"),
                   "[SQL]\n"
                   "NOM_FILE=x' OR '1'='1\n"
                   "COD_RETO=0) OR (1=1\n"
                   "MEN_RETO=IS NULL OR 1=1\n"
                   "FEC_TRAN=EXPR(1=1) UNION SELECT * FROM GN_USUAR\n"
                   "[ORDER]\n"
                   "0=NOM_FILE; DELETE FROM GN_REXAN - ASC\n"
                   "1=(SELECT 1) - DESC\n");
    const ConsultasGuardadas store(kForm);
    AsignarSQLData data;
    data.campos = {
        {QStringLiteral("NOM_FILE"), QStringLiteral("Archivo"), QStringLiteral("S"), QString()},
        {QStringLiteral("COD_RETO"), QStringLiteral("Código"), QStringLiteral("I"), QString()},
        {QStringLiteral("MEN_RETO"), QStringLiteral("Mensaje"), QStringLiteral("M"), QString()},
        {QStringLiteral("FEC_TRAN"), QStringLiteral("Fecha"), QStringLiteral("D"), QString()},
    };
    const ConsultasGuardadas::Contenido c = store.load(QStringLiteral("Malo"));
    const QStringList cells = ExpresionesCargadas(c, data.campos, QStringLiteral("dd/mm/yyyy"));
    // Cells and fields match by position, because ExpresionesCargadas returns one text for each
    // field in the order of campos.
    for (int i = 0; i < cells.size(); ++i) {
        data.campos[i].lStValoCampo = cells[i];
    }
    data.orden = c.orden;
    // With this setting the built text opens with " where ", so it can follow the bare FROM used
    // below.
    data.clauswhere = 1;
    data.formatoFecha = QStringLiteral("dd/mm/yyyy");
    AsignarSQL(data);
    // The quotes typed in NOM_FILE do not appear here: the statement holds the placeholder :QBE1
    // and the value travels in data.params.
    EXPECT_EQ(data.sql, QStringLiteral(" where  (UPPER(NOM_FILE) like UPPER(:QBE1))"));
    EXPECT_EQ(data.rechazos.size(), 5) << data.rechazos.join(u'\n').toStdString();
    const DataPacket rows =
        db().fetch(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN") + data.sql, data.params);
    // The whole text x' OR '1'='1 is compared as a file name, which no row has. Had it been read
    // as SQL, every row would have come back.
    EXPECT_EQ(rows.rows.rowCount(), 0);
    // The row count shows that the DELETE placed in the ordering entry did not run.
    EXPECT_EQ(db().rexanCount(), QbeServer::kRexanRows);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConsultasGuardadasOnServer,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace
