// A saved query applied without the dialog: read from the folder of the form that
// owns the button, built through the dialog's parser and binding, run on each engine.
#include "QbeServer.h"

#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/ui/Form.h"
#include "qbe/ConsultaGuardada.h"
#include "qbe/TQSDBQbe.h"
#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QMainWindow>
#include <QVBoxLayout>

using namespace tarvik;
using namespace tarvik::qbe::testing;

namespace {

// The log form's button as the host shows it: the form embedded in a host window.
class ConsultaGuardadaTest : public EngineTest {
protected:
    // The order of steps matters: the column definitions must exist before CreateDataSet builds
    // the fields, the fields must exist before COD_EMPR can be hidden, and the button needs its
    // dataset and date format before Inicializar is called on it.
    void SetUp() override {
        EngineTest::SetUp();
        FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        const std::pair<const char*, TFieldType> defs[] = {
            {"COD_EMPR", TFieldType::ftInteger},  {"RMT_LOGE", TFieldType::ftInteger},
            {"NOM_FILE", TFieldType::ftString},   {"COD_RETO", TFieldType::ftInteger},
            {"FEC_TRAN", TFieldType::ftDateTime},
        };
        for (const auto& [name, type] : defs) {
            // Text columns get a width of 40; the other types carry no size, so they pass 0.
            cds.FieldDefs().Add(QString::fromLatin1(name), type,
                                type == TFieldType::ftString ? 40 : 0);
        }
        cds.CreateDataSet();
        cds.SetCommandText(QStringLiteral("SELECT * FROM GN_REXAN"));
        // COD_EMPR is hidden but still part of the dataset; the first test names it inside the
        // expressions of other fields.
        cds.FieldByName(QStringLiteral("COD_EMPR"))->setVisible(false);
        // Qt parents own these objects: the host owns its central widget, which owns the layout
        // and the form. That is why form is a plain pointer that nothing here deletes.
        host.setCentralWidget(new QWidget);
        form = new TForm(host.centralWidget());
        (new QVBoxLayout(host.centralWidget()))->addWidget(form);
        button = new TQSDBQbe(form);
        button->setDataset(&cds);
        button->setFormatoFecha(QStringLiteral("dd/mm/yyyy"));
        button->Inicializar(false);
    }

    // Reads the first column of the result as integers, in the order the engine returned them, so
    // a comparison of two lists also checks the ordering. A query without matches gives an empty
    // list.
    QList<int> rows(const QString& sql, const ParamList& params = {}) {
        const DataPacket packet = db().fetch(sql, params);
        QList<int> list;
        for (qsizetype i = 0; i < packet.rows.rowCount(); ++i) {
            list.append(packet.rows.value(i, 0).toInt());
        }
        return list;
    }

    test::TempProductFolder home;
    test::ScopedFormatSettings formats;
    QMainWindow host;
    TForm* form = nullptr;
    TClientDataSet cds;
    TQSDBQbe* button = nullptr;
};

TEST_P(ConsultaGuardadaTest, SavedQueryOfTheOwningFormRunsAsItsConditions) {
    EXPECT_EQ(button->ownerClass(), QStringLiteral("TForm"));
    // The file covers one kind of value per line: a wildcard text, a comparison with an
    // alternative, an EXPR and a bare date mask. The mask states no date, so FEC_TRAN has no
    // counterpart in the expected statement below.
    home.writeFile(QStringLiteral("Consultas/TForm/Errores.qqb"),
                   "[SQL]\nNOM_FILE=%a%\nCOD_RETO=< 5 or COD_EMPR = 1\n"
                   "RMT_LOGE=EXPR(RMT_LOGE > 0 or COD_EMPR = 1)\n"
                   "FEC_TRAN=yyyy-mm-dd\n[ORDER]\n0=RMT_LOGE - DESC\n");
    button->FCodEmpr = QStringLiteral("1");
    const CondicionQbe c = CondicionConsultaGuardada(*button, QStringLiteral("Errores"));
    EXPECT_TRUE(c.rechazos.isEmpty()) << c.rechazos.join(u'\n').toStdString();
    // The text opens with " and " because it is appended to a statement that already has its WHERE
    // on the company.
    EXPECT_TRUE(c.sql.startsWith(QStringLiteral(" and "))) << c.sql.toStdString();
    const QList<int> got =
        rows(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE COD_EMPR = 1") + c.sql, c.params);
    // The same query written by hand. Each alternative sits in its own parentheses: without them,
    // "COD_RETO < 5 OR COD_EMPR = 1" would split the whole AND chain and let through rows whose
    // NOM_FILE has no A.
    const QList<int> expected = rows(QStringLiteral(
        "SELECT RMT_LOGE FROM GN_REXAN WHERE COD_EMPR = 1 AND UPPER(NOM_FILE) LIKE '%A%' AND "
        "(COD_RETO < 5 OR COD_EMPR = 1) AND (RMT_LOGE > 0 OR COD_EMPR = 1) ORDER BY RMT_LOGE "
        "DESC"));
    // Two empty lists would compare equal, so the expected rows must exist for the next check to
    // mean something.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(got, expected);

    // Another form's folder is not read: to this form the query does not exist, which
    // is an error, never an empty condition that would list every row.
    home.writeFile(QStringLiteral("Consultas/QMainWindow/Otra.qqb"), "[SQL]\nCOD_RETO== 1\n");
    try {
        CondicionConsultaGuardada(*button, QStringLiteral("Otra"));
        FAIL() << "a missing file gave a condition";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.message(), u"No se encontró la consulta guardada «Otra»");
    }
}

TEST_P(ConsultaGuardadaTest, AConditionOnAFieldTheFormDoesNotOfferIsRefusedByName) {
    home.writeFile(QStringLiteral("Consultas/TForm/Ajena.qqb"),
                   "[SQL]\nNO_EXISTE=5\nCOD_RETO=< 5\nOTRO_CAMPO=\n");
    // Of the three keys, COD_RETO is a field of the form and gives no refusal, NO_EXISTE has a
    // value but no field, and OTRO_CAMPO has neither field nor value. Exactly one refusal is
    // expected.
    const CondicionQbe c = CondicionConsultaGuardada(*button, QStringLiteral("Ajena"));
    // A key with no value adds no condition, so it is no loss.
    EXPECT_EQ(c.rechazos,
              QStringList{QStringLiteral("Campo «NO_EXISTE»: no es un campo de la forma")});
}

TEST_P(ConsultaGuardadaTest, HandWrittenValuesAreRefusedByName) {
    // The two values end differently. COD_RETO is refused because its text is no expression for an
    // integer field, while NOM_FILE is accepted as plain text to search for.
    home.writeFile(QStringLiteral("Consultas/TForm/Ataque.qqb"),
                   "[SQL]\nCOD_RETO=1) OR (1=1\nNOM_FILE=x') OR 1=1 --\n");
    const CondicionQbe c = CondicionConsultaGuardada(*button, QStringLiteral("Ataque"));
    // An assertion, not an expectation, because the next line reads element 0.
    ASSERT_EQ(c.rechazos.size(), 1);
    EXPECT_TRUE(c.rechazos[0].contains(QStringLiteral("COD_RETO"))) << c.rechazos[0].toStdString();
    EXPECT_FALSE(c.sql.contains(QStringLiteral("1=1")));
    // FCodEmpr is not set in this test, and the text follows a bare FROM, so it has to bring its
    // own WHERE. No file name matches the odd text, hence no rows.
    EXPECT_TRUE(rows(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN") + c.sql, c.params).isEmpty());
    EXPECT_EQ(db().rexanCount(), QbeServer::kRexanRows);
}

// Runs every test of the fixture once per engine, so each expectation above has to hold on both
// SQL dialects.
INSTANTIATE_TEST_SUITE_P(Engines, ConsultaGuardadaTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         engineParamName);

} // namespace
