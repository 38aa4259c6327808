// The WHERE and ORDER BY builder: a table of expressions, each statement also run on
// the log table of every engine.
#include "QbeServer.h"

#include "qbe/AsignarSQL.h"

#include <QDateTime>

using namespace tarvik;
using namespace tarvik::qbe::testing;

namespace {

struct Row {
    const char* campo;
    const char* tipo;
    QString valor;
    TFieldType type = TFieldType::ftUnknown;
};

// A request together with what AsignarSQL must make of it. The entries fill the members by
// position, so a new member belongs at the end and needs a default; anywhere else it would shift
// the values of the existing entries.
struct Case {
    const char* name;
    QList<Row> rows;
    // 1 opens the conditions with " where  " and 0 with " and ", to continue a WHERE the statement
    // already has. An ordering alone brings neither.
    int clauswhere = 1;
    // Compared to the letter, including the two spaces after "where". Each row's condition stands
    // in its own parentheses, so an "or" typed in one row cannot loosen the others. Empty means
    // that nothing was added, because the rows were refused or, as with DD/MM/YYYY, because an
    // untouched date placeholder counts as no condition.
    QString sql;
    QList<QVariant> params; // values of :QBE1, :QBE2, ... in order
    // Messages in the order of the rows. A refused row drops out and the others stay: "5 or 1=1"
    // is reported while TIP_DOCU=3 is still built.
    QStringList rechazos;
    // An entry is a column and a direction joined by " - ". NOM_FILE without a direction is
    // refused, and the valid entries are still used in the order given.
    QStringList orden = {};
    // Prefix put before the columns of the ordering: with E, "NOM_FILE - ASC" becomes E.NOM_FILE
    // ASC.
    QString tabla = {};
    // An expression may name a column of the rows or of this list. COD_EMPR passes where it is
    // listed here, while HAS_CLAV is refused because it is in neither.
    QList<Row> hidden = {}; // columns of the main query the grid does not show
};

// Midnight at the start of the day, the form in which dates are bound. Conditions on whole days
// use such values as half-open bounds: 15/03/2020 alone gives >= 15 March and < 16 March, > starts
// at 16 March, and a between that ends on 31/03/2020 stops before 1 April. Inside EXPR( ) the
// operator is kept as typed, so > '01/01/2000' compares with that midnight itself.
QDateTime day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Makes a fresh input on each call, because AsignarSQL writes the text, the parameters and the
// refusals into the object it is given.
AsignarSQLData request(const Case& c) {
    AsignarSQLData data;
    for (const Row& r : c.rows) {
        const QString campo = QString::fromLatin1(r.campo);
        // The title is the column without its table prefix. For "E.COD_RETO" the dot is at 1, so
        // the text from 2 on is used; without a dot indexOf gives -1 and the whole name stays. The
        // refusals quote this title, which is why they read «Campo NOM_FILE».
        data.campos.append({campo, QStringLiteral("Campo ") + campo.mid(campo.indexOf(u'.') + 1),
                            QString::fromLatin1(r.tipo), r.valor, r.type});
    }
    for (const Row& r : c.hidden) {
        // These columns have no typed expression, so the text and the title stay empty; they are
        // only there to be named by the rows.
        data.columnas.append({QString::fromLatin1(r.campo), QString(), QString::fromLatin1(r.tipo),
                              QString(), r.type});
    }
    data.clauswhere = c.clauswhere;
    data.tabla = c.tabla;
    // Typed dates are read with this pattern, so '2020-03-01' is refused. DATE '2100-01-01' inside
    // EXPR( ) is accepted because the literal brings its own form.
    data.formatoSesion = QStringLiteral("dd/mm/yyyy");
    data.formatoFecha = QStringLiteral("dd/mm/yyyy");
    data.orden = c.orden;
    return data;
}

// The table serves two suites: BuildsTheText compares the text and EveryBuiltStatementRuns sends
// it to the engines. A column used in an expected text must therefore exist in GN_REXAN.
const QList<Case>& cases() {
    // Typed texts reach the statement as parameters: O'Brien%' OR '1'='1 goes whole into :QBE1.
    // Numbers are parsed and written in place, so IN (1, 2,3) comes out as IN (1, 2, 3). Input
    // such as a semicolon, a comment mark, SELECT, PG_SLEEP or unbalanced parentheses is refused
    // with a message. In a text row <> is an operator, but > 'x' is taken as a pattern, and
    // Informe% is refused because its first two letters are read as IN.
    static const QList<Case> all = {
        {"PatternAndNumber",
         {{"NOM_FILE", "S", QStringLiteral("JUAN%")}, {"COD_RETO", "I", QStringLiteral("5")}},
         1,
         QStringLiteral(" where  (UPPER(NOM_FILE) like UPPER(:QBE1)) and (COD_RETO=5)"),
         {QStringLiteral("JUAN%")},
         {}},
        {"WhereFlagZeroOpensWithAnd",
         {{"NOM_FILE", "S", QStringLiteral("JUAN%")}, {"COD_RETO", "I", QStringLiteral("5")}},
         0,
         QStringLiteral(" and (UPPER(NOM_FILE) like UPPER(:QBE1)) and (COD_RETO=5)"),
         {QStringLiteral("JUAN%")},
         {}},
        {"QuoteInPatternIsBoundNotPasted",
         {{"NOM_FILE", "S", QStringLiteral("O'Brien%' OR '1'='1")}},
         1,
         QStringLiteral(" where  (UPPER(NOM_FILE) like UPPER(:QBE1))"),
         {QStringLiteral("O'Brien%' OR '1'='1")},
         {}},
        {"TextInList",
         {{"NOM_FILE", "S", QStringLiteral("in ('a.pdf', 'b''s.pdf')")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo NOM_FILE»: tiene dos comillas seguidas")}},
        {"TextEqualsOrEquals",
         {{"NOM_FILE", "S", QStringLiteral("= 'a.pdf' or NOM_FILE = 'b.pdf'")}},
         1,
         QStringLiteral(" where  (NOM_FILE = :QBE1 or NOM_FILE = :QBE2)"),
         {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")},
         {}},
        {"TextInListOfTexts",
         {{"NOM_FILE", "S", QStringLiteral("IN ('a.pdf','b.pdf')")}},
         1,
         QStringLiteral(" where  (NOM_FILE IN (:QBE1, :QBE2))"),
         {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")},
         {}},
        {"TextNotEqualNumberIsText",
         {{"EXP_DOCU", "S", QStringLiteral("<> 7")}},
         1,
         QStringLiteral(" where  (EXP_DOCU <> :QBE1)"),
         {QStringLiteral("7")},
         {}},
        {"TextLeadingGreaterIsAPattern",
         {{"NOM_FILE", "S", QStringLiteral("> 'x'")}},
         1,
         QStringLiteral(" where  (UPPER(NOM_FILE) like UPPER(:QBE1))"),
         {QStringLiteral("> 'x'")},
         {}},
        {"TextPatternStartingWithInIsTakenAsOperator",
         {{"NOM_FILE", "S", QStringLiteral("Informe%")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo NOM_FILE»: lo que empieza por «in» se lee como IN ( ); para "
                         "buscar ese patrón escriba EXPR(NOM_FILE LIKE 'Informe%')")}},
        {"TextNullTests",
         {{"NOM_FILE", "S", QStringLiteral("IS NULL")},
          {"EXP_DOCU", "S", QStringLiteral("IS NOT NULL")}},
         1,
         QStringLiteral(" where  (UPPER(NOM_FILE) IS NULL) and (UPPER(EXP_DOCU) IS NOT NULL)"),
         {},
         {}},
        {"TextNullFormAcceptsOnlyNullTests",
         {{"NOM_FILE", "S", QStringLiteral("= NULL")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo NOM_FILE»: con NULL solo se admiten IS NULL e IS NOT NULL "
                         "y se encontró «=»")}},
        {"MemoPatternAndNull",
         {{"MEN_RETO", "M", QStringLiteral("%Zelna%")},
          {"MEN_RETO", "M", QStringLiteral("IS NOT NULL")}},
         1,
         QStringLiteral(" where  (MEN_RETO like :QBE1) and (MEN_RETO IS NOT NULL)"),
         {QStringLiteral("%Zelna%")},
         {}},
        {"MemoInIsRefused",
         {{"MEN_RETO", "M", QStringLiteral("IN ('x')")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo MEN_RETO»: en un campo de texto largo no se admite IN")}},
        {"NumberOperators",
         {{"COD_RETO", "I", QStringLiteral(">= 100")},
          {"TIP_DOCU", "I", QStringLiteral("between 1 and 20")},
          {"SER_ZELN", "I", QStringLiteral("not between 1 and 5")},
          {"SUB_ZELN", "I", QStringLiteral("IN (1, 2,3)")},
          {"DEP_ZELN", "I", QStringLiteral("< -1 or DEP_ZELN > 1000")},
          {"RAD_DOCU", "I", QStringLiteral("is not null")}},
         1,
         QStringLiteral(" where  (COD_RETO >= 100) and (TIP_DOCU BETWEEN 1 AND 20) and "
                        "(SER_ZELN NOT BETWEEN 1 AND 5) and (SUB_ZELN IN (1, 2, 3)) and "
                        "(DEP_ZELN < -1 or DEP_ZELN > 1000) and (RAD_DOCU IS NOT NULL)"),
         {},
         {}},
        {"NumberWithTextAfterItIsRefused",
         {{"COD_RETO", "I", QStringLiteral("5 or 1=1")}, {"TIP_DOCU", "I", QStringLiteral("3")}},
         1,
         QStringLiteral(" where  (TIP_DOCU=3)"),
         {},
         {QStringLiteral("Campo «Campo COD_RETO»: «5 or 1=1» no es un número")}},
        {"StatementSeparatorIsRefused",
         {{"COD_RETO", "I", QStringLiteral("> 5; DELETE FROM GN_REXAN")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo COD_RETO»: el carácter «;» no está permitido")}},
        {"OrMustBeFollowedByAColumn",
         {{"COD_RETO", "I", QStringLiteral("= 5 or 1 = 1")},
          {"TIP_DOCU", "I", QStringLiteral("= 5 or HAS_CLAV = 1")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo COD_RETO»: después de «or» debe ir un campo y se encontró "
                         "«1»"),
          QStringLiteral("Campo «Campo TIP_DOCU»: «HAS_CLAV» no es un campo de la consulta")}},
        {"OrAndAnotherColumnOfTheQuery",
         {{"COD_RETO", "I", QStringLiteral("= 5 or RMT_LOGE = 3")},
          {"RMT_LOGE", "I", QStringLiteral("> 0 and COD_EMPR = 1")},
          {"TIP_DOCU", "I", QStringLiteral("IS NULL or FEC_TRAN >= '01/01/2000'")}},
         1,
         QStringLiteral(" where  (COD_RETO = 5 or RMT_LOGE = 3) and (RMT_LOGE > 0 and COD_EMPR "
                        "= 1) and (TIP_DOCU IS NULL or FEC_TRAN >= :QBE1)"),
         {day(2000, 1, 1)},
         {},
         {},
         {},
         {{"COD_EMPR", "I", QString()}, {"FEC_TRAN", "D", QString()}}},
        {"FreeExpressionOverHiddenColumnsDateLiteralsAndSharedFunctions",
         {{"COD_RETO", "I", QStringLiteral("EXPR(COD_EMPR = 1 and NULLIF(COD_RETO, 0) IS NULL)")},
          {"FEC_TRAN", "D",
           QStringLiteral("EXPR(FEC_TRAN >= 01/01/2000 and FEC_TRAN < DATE '2100-01-01')")}},
         1,
         QStringLiteral(" where  ((COD_EMPR = 1 AND NULLIF(COD_RETO, 0) IS NULL)) and "
                        "((FEC_TRAN >= :QBE1 AND FEC_TRAN < :QBE2))"),
         {day(2000, 1, 1), day(2100, 1, 1)},
         {},
         {},
         {},
         {{"COD_EMPR", "I", QString()}}},
        {"NumberForACharacterColumnIsText",
         {{"COD_USUA", "I", QStringLiteral("5"), TFieldType::ftFixedChar},
          {"COD_USUA", "I", QStringLiteral("= 5 or COD_USUA IN (1, 2)"), TFieldType::ftFixedChar},
          {"COD_RETO", "I", QStringLiteral("EXPR(COD_USUA = 7 or COD_USUA IN (8, 'X'))")}},
         1,
         QStringLiteral(" where  (COD_USUA=:QBE1) and (COD_USUA = :QBE2 or COD_USUA IN (:QBE3, "
                        ":QBE4)) and ((COD_USUA = :QBE5 OR COD_USUA IN (:QBE6, :QBE7)))"),
         {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2"),
          QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("X")},
         {}},
        {"CommentIsRefused",
         {{"COD_RETO", "I", QStringLiteral("= 5 --")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo COD_RETO»: no se entiende el texto desde «-»")}},
        {"DateTypedAloneIsThatDay",
         {{"FEC_TRAN", "D", QStringLiteral("15/03/2020")}},
         1,
         QStringLiteral(" where  (FEC_TRAN >= :QBE1 AND FEC_TRAN < :QBE2)"),
         {day(2020, 3, 15), day(2020, 3, 16)},
         {}},
        {"DatePlaceholderAddsNothing",
         {{"FEC_TRAN", "D", QStringLiteral("DD/MM/YYYY")}},
         1,
         {},
         {},
         {}},
        {"DateHalfReplacedPatternIsReported",
         {{"FEC_TRAN", "D", QStringLiteral("15/mm/2020")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo FEC_TRAN»: la fecha «15/mm/2020» está incompleta")}},
        {"DateOperators",
         {{"FEC_TRAN", "D", QStringLiteral(">= '01/03/2020'")},
          {"ACT_HORA", "D", QStringLiteral("between '01/03/2020' and 31/03/2020")},
          {"FEC_TRAN", "D", QStringLiteral("> '15/03/2020'")},
          {"FEC_TRAN", "D", QStringLiteral("<= '15/03/2020' or FEC_TRAN IS NULL")},
          {"FEC_TRAN", "D", QStringLiteral("<> '15/03/2020'")}},
         1,
         QStringLiteral(
             " where  (FEC_TRAN >= :QBE1) and ((ACT_HORA >= :QBE2 AND ACT_HORA < :QBE3)) "
             "and (FEC_TRAN >= :QBE4) and (FEC_TRAN < :QBE5 or FEC_TRAN IS NULL) and "
             "((FEC_TRAN < :QBE6 OR FEC_TRAN >= :QBE7))"),
         {day(2020, 3, 1), day(2020, 3, 1), day(2020, 4, 1), day(2020, 3, 16), day(2020, 3, 16),
          day(2020, 3, 15), day(2020, 3, 16)},
         {}},
        {"DateThatIsNoDateIsRefused",
         {{"FEC_TRAN", "D", QStringLiteral("31/02/2020")},
          {"ACT_HORA", "D", QStringLiteral("= '2020-03-01'")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo FEC_TRAN»: «31/02/2020» no es una fecha con el formato "
                         "dd/mm/yyyy"),
          QStringLiteral("Campo «Campo ACT_HORA»: «2020-03-01» no es una fecha con el formato "
                         "dd/mm/yyyy")}},
        {"FreeExpressionOverTwoColumns",
         {{"COD_RETO", "I", QStringLiteral("EXPR( COD_RETO > TIP_DOCU )")},
          {"TIP_DOCU", "I", QString()}},
         1,
         QStringLiteral(" where  ((COD_RETO > TIP_DOCU))"),
         {},
         {}},
        {"FreeExpressionWithFunctionsTextsAndDates",
         {{"NOM_FILE", "S",
           QStringLiteral("expr (UPPER(NOM_FILE) LIKE '%.PDF' or not (length(nom_file) < 3)) ")},
          {"FEC_TRAN", "D", QStringLiteral("Expr(FEC_TRAN > '01/01/2000' AND COD_RETO IN (0, 1))")},
          {"COD_RETO", "I", QString()}},
         1,
         QStringLiteral(" where  ((UPPER(NOM_FILE) LIKE :QBE1 OR NOT (LENGTH(NOM_FILE) < 3))) and "
                        "((FEC_TRAN > :QBE2 AND COD_RETO IN (0, 1)))"),
         {QStringLiteral("%.PDF"), day(2000, 1, 1)},
         {}},
        {"FreeExpressionRefusals",
         {{"COD_RETO", "I",
           QStringLiteral("EXPR(COD_RETO > (SELECT MAX(COD_RETO) FROM GN_REXAN))")},
          {"TIP_DOCU", "I", QStringLiteral("EXPR((TIP_DOCU > 1)")},
          {"SER_ZELN", "I", QStringLiteral("EXPR(HAS_CLAV > 1)")},
          {"SUB_ZELN", "I", QStringLiteral("EXPR(PG_SLEEP(5) = 1)")},
          {"DEP_ZELN", "I", QStringLiteral("EXPR(DEP_ZELN)")},
          {"CON_ZELN", "I", QStringLiteral("EXPR(CON_ZELN = 1) OR 1=1")}},
         1,
         {},
         {},
         {QStringLiteral("Campo «Campo COD_RETO»: la palabra SELECT no está permitida"),
          QStringLiteral("Campo «Campo TIP_DOCU»: los paréntesis no están balanceados"),
          QStringLiteral("Campo «Campo SER_ZELN»: HAS_CLAV no es un campo de la forma"),
          QStringLiteral("Campo «Campo SUB_ZELN»: la función PG_SLEEP no está permitida"),
          QStringLiteral("Campo «Campo DEP_ZELN»: «(DEP_ZELN)» no es una condición"),
          QStringLiteral("Campo «Campo CON_ZELN»: se esperaba un operador (=, <>, >, >=, <, <=, "
                         "IN, BETWEEN, IS NULL) y se encontró «EXPR»")}},
        {"OrderingWithPrefix",
         {{"NOM_FILE", "S", QString()}, {"COD_RETO", "I", QString()}},
         1,
         QStringLiteral(" order by E.NOM_FILE ASC,E.COD_RETO DESC"),
         {},
         {},
         {QStringLiteral("NOM_FILE - ASC"), QStringLiteral("COD_RETO - DESC")},
         QStringLiteral("E")},
        {"OrderingWithoutPrefixAndAQualifiedColumn",
         {{"NOM_FILE", "S", QStringLiteral("%a%")}, {"E.COD_RETO", "I", QString()}},
         1,
         QStringLiteral(" where  (UPPER(NOM_FILE) like UPPER(:QBE1)) order by E.COD_RETO "
                        "DESC,NOM_FILE ASC"),
         {QStringLiteral("%a%")},
         {},
         {QStringLiteral("E.COD_RETO - DESC"), QStringLiteral("NOM_FILE - ASC")}},
        {"OrderingOnlyByTheFormsColumns",
         {{"NOM_FILE", "S", QString()}},
         1,
         QStringLiteral(" order by NOM_FILE DESC"),
         {},
         {QStringLiteral("Ordenamiento «NOM_FILE; DROP TABLE GN_REXAN - ASC»: no es un campo de "
                         "la forma"),
          QStringLiteral("Ordenamiento «NOM_FILE»: no es un campo de la forma")},
         {QStringLiteral("NOM_FILE; DROP TABLE GN_REXAN - ASC"), QStringLiteral("NOM_FILE"),
          QStringLiteral("NOM_FILE - DESC")}},
    };
    return all;
}

// GoogleTest finds this through the argument's namespace and prints the name. Its fallback for a
// struct like this would be a dump of the bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// GoogleTest builds the test name from this, so each case needs a unique name made of letters,
// digits or underscores.
std::string caseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

class AsignarSQLTest : public ::testing::TestWithParam<Case> {};

// Needs no database: it compares what AsignarSQL left in the request with the case.
TEST_P(AsignarSQLTest, BuildsTheText) {
    const Case& c = GetParam();
    AsignarSQLData data = request(c);
    AsignarSQL(data);
    EXPECT_EQ(data.sql, c.sql);
    EXPECT_EQ(data.rechazos, c.rechazos);
    // An assertion that ends the test, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(data.params.size(), c.params.size());
    for (int i = 0; i < c.params.size(); ++i) {
        // Numbering starts at 1 and runs on across the rows, left to right through the statement,
        // so a row that binds two values moves the numbers of those after it.
        EXPECT_EQ(data.params[i].name, QStringLiteral("QBE%1").arg(i + 1));
        EXPECT_EQ(data.params[i].value, c.params[i]) << i;
    }
    // The rows' expressions are kept as typed.
    for (int i = 0; i < c.rows.size(); ++i) {
        // Also holds for refused rows: the user must find the typed text unchanged in order to
        // correct it.
        EXPECT_EQ(data.campos[i].lStValoCampo, c.rows[i].valor);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AsignarSQLTest, ::testing::ValuesIn(cases()), caseName);

class AsignarSQLOnServer : public EngineTest {};

// Sends the text of each case, refused rows included, to a real engine. The rows that come back
// are not looked at; the point is that the engine takes the statement with its parameters.
TEST_P(AsignarSQLOnServer, EveryBuiltStatementRuns) {
    for (const Case& c : cases()) {
        AsignarSQLData data = request(c);
        AsignarSQL(data);
        // The alias E is declared only where the text uses it, through the ordering prefix or a
        // column written with "E.".
        const bool aliased =
            !c.tabla.isEmpty() || std::any_of(c.rows.begin(), c.rows.end(), [](const Row& r) {
                return QString::fromLatin1(r.campo).startsWith(u"E.");
            });
        QString statement = QStringLiteral("SELECT * FROM GN_REXAN");
        if (aliased) {
            statement += QStringLiteral(" E");
        }
        // With 0 the built text opens with " and ", which is valid only after an existing
        // condition.
        if (c.clauswhere == 0) {
            statement += QStringLiteral(" WHERE COD_EMPR = 1");
        }
        SCOPED_TRACE(c.name);
        db().fetch(statement + data.sql, data.params);
    }
    // Some cases carry DELETE or DROP TABLE in what was typed. The unchanged row count shows that
    // none of it was carried out.
    EXPECT_EQ(db().rexanCount(), QbeServer::kRexanRows);
}

// A date typed alone finds the rows of that day, whatever their time.
TEST_P(AsignarSQLOnServer, DateFindsEveryRowOfThatDay) {
    const DataPacket first =
        db().fetch(QStringLiteral("SELECT FEC_TRAN FROM GN_REXAN WHERE RMT_LOGE = 1"));
    ASSERT_EQ(first.rows.rowCount(), 1);
    // Drops the time of day, so that rows of the same day compare equal below.
    const QDate wanted = first.rows.value(0, 0).toDateTime().date();
    const DataPacket all = db().fetch(QStringLiteral("SELECT FEC_TRAN FROM GN_REXAN"));
    int sameDay = 0;
    int later = 0;
    for (qsizetype r = 0; r < all.rows.rowCount(); ++r) {
        const QDate d = all.rows.value(r, 0).toDateTime().date();
        // The expected counts are taken here from all the rows, without SQL, to have a figure that
        // does not depend on the builder.
        sameDay += d == wanted ? 1 : 0;
        later += d > wanted ? 1 : 0;
    }
    struct Typed {
        QString text;
        int expected;
    };
    // Qt's pattern needs the capital MM, because mm means minutes there; the request's own pattern
    // uses the small letters.
    const QString shown = wanted.toString(QStringLiteral("dd/MM/yyyy"));
    // For 15/03/2020 the three texts must select from the 15th up to the 16th, from the 16th on,
    // and everything before the 16th. The last count is the total less the later rows, which holds
    // only while each row has a date. One form is quoted and the others are not, as both are
    // accepted.
    for (const Typed& t :
         {Typed{shown, sameDay}, Typed{QStringLiteral("> '") + shown + u'\'', later},
          Typed{QStringLiteral("<= ") + shown, int(all.rows.rowCount()) - later}}) {
        AsignarSQLData data;
        data.campos.append(
            {QStringLiteral("FEC_TRAN"), QStringLiteral("Fecha"), QStringLiteral("D"), t.text});
        data.clauswhere = 1;
        data.formatoFecha = QStringLiteral("dd/mm/yyyy");
        AsignarSQL(data);
        // A refused date would leave the text empty and the query would return the whole table, so
        // the messages are checked before the count.
        ASSERT_TRUE(data.rechazos.isEmpty()) << data.rechazos.join(u'\n').toStdString();
        const DataPacket found =
            db().fetch(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN") + data.sql, data.params);
        EXPECT_EQ(found.rows.rowCount(), t.expected) << t.text.toStdString();
    }
    // Row 1 supplied the date and so counts itself; less than one would mean that the comparison
    // above proved nothing.
    EXPECT_GE(sameDay, 1);
}

// A pattern finds the names that match it in any case, quotes and all.
TEST_P(AsignarSQLOnServer, PatternMatchesWithoutRegardToCase) {
    const DataPacket all = db().fetch(QStringLiteral("SELECT NOM_FILE FROM GN_REXAN"));
    const QString name = all.rows.value(0, 0).toString();
    int expected = 0;
    for (qsizetype r = 0; r < all.rows.rowCount(); ++r) {
        // Adds 1 for each name that begins with the same five characters in any case, the count
        // the pattern must reach.
        expected += all.rows.value(r, 0).toString().startsWith(name.left(5), Qt::CaseInsensitive);
    }
    AsignarSQLData data;
    // The lower case makes the match depend on UPPER on both sides. The five characters have to be
    // plain text: a % or _ among them would match more than startsWith does, and a name beginning
    // with "in" would be read as IN.
    data.campos.append({QStringLiteral("NOM_FILE"), QStringLiteral("Archivo"), QStringLiteral("S"),
                        name.left(5).toLower() + u'%'});
    data.clauswhere = 1;
    AsignarSQL(data);
    const DataPacket found =
        db().fetch(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN") + data.sql, data.params);
    EXPECT_EQ(found.rows.rowCount(), expected);
    // The first name matches its own beginning, so the count cannot be 0 unless the table gave no
    // usable name.
    EXPECT_GE(expected, 1);
}

// Runs each test above once on SQLite and once on PostgreSQL, so the built text has to stay within
// what both accept.
INSTANTIATE_TEST_SUITE_P(Engines, AsignarSQLOnServer,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace
