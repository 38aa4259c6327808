// The QBE button of the log form end to end: the dialog is answered by a runner, the
// query runs on the in-process server, and the grid shows the rows.
#include "loginterface/logform/LogFormFixture.h"

#include "controls/TarvikDBgrid.h"
#include "qbe/TQQBE.h"

#include <QRadioButton>
#include <QTableWidget>

namespace tarvik::test {
namespace {

class LogFormQbeTest : public LogFormTest {
protected:
    // An independent reading of the database file.
    QList<int> logRows(const QString& where) {
        // The where text is placed in the statement as it is, so a caller may add an ORDER BY to
        // it. A failed open or query is reported as a test failure and leaves the list empty.
        QList<int> rows;
        // A unique connection name keeps this reader apart from the connections the application
        // has open.
        const QString name = QUuid::createUuid().toString();
        {
            // The inner block ends the life of both the database handle and the query before
            // removeDatabase is called; Qt warns that a connection is still in use when either of
            // them outlives it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(settings.path);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT RMT_LOGE FROM GN_REXAN WHERE ") + where))
                << q.lastError().text().toStdString();
            while (q.next()) {
                rows.append(q.value(0).toInt());
            }
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    // The RMT_LOGE column of every row the grid shows, top to bottom.
    static QList<int> gridRows(TFrmGnRexan& f) {
        QAbstractItemModel* model = f.DBGFrm->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            // The column is found by its header, which may be the caption or the bare field name,
            // so the test does not depend on the column order.
            if (model->headerData(c, Qt::Horizontal).toString() == u"Secuencial" ||
                model->headerData(c, Qt::Horizontal).toString() == u"RMT_LOGE") {
                column = c;
            }
        }
        // An ASSERT cannot be used in a function that returns a value. The check records the
        // failure, and the loop condition then skips the rows when no column was found.
        EXPECT_GE(column, 0);
        QList<int> rows;
        for (int r = 0; column >= 0 && r < model->rowCount(); ++r) {
            rows.append(model->index(r, column).data().toInt());
        }
        return rows;
    }

    // Fills the expression of one field as a user would: column 3 of the dialog's grid holds the
    // field name and column 1 the expression. The edited cell is made current, so the last field
    // typed is the one that later button clicks find selected.
    static void type(TQQBE& q, const QString& campo, const QString& text) {
        for (int row = 0; row < q.StringGrid1->rowCount(); ++row) {
            if (q.StringGrid1->item(row, 3)->text() == campo) {
                q.StringGrid1->item(row, 1)->setText(text);
                q.StringGrid1->setCurrentCell(row, 1);
                return;
            }
        }
        // Reached when no row has that field name; without this failure a misspelt field would
        // leave the query silently unfiltered.
        ADD_FAILURE() << "no row " << campo.toStdString();
    }
};

TEST_F(LogFormQbeTest, QueryShowsExactlyTheMatchingRowsOfTheCompany) {
    TFrmGnRexan& f = start();
    ASSERT_TRUE(f.sessionStarted());
    selectCompany(QStringLiteral("1"));
    // Choosing a company lists nothing by itself; rows appear after a query.
    EXPECT_EQ(f.DBGFrm->model()->rowCount(), 0);

    QStringList offered;
    // The runner must be in place before the button is clicked, because it answers the dialog
    // while click() is still running. It collects the offered fields for the checks that follow.
    TQQBE::RunnerOverride runner([&](TQQBE& q) {
        for (int row = 0; row < q.StringGrid1->rowCount(); ++row) {
            offered << q.StringGrid1->item(row, 3)->text();
        }
        type(q, QStringLiteral("COD_RETO"), QStringLiteral("= 0"));
        type(q, QStringLiteral("NOM_FILE"), QStringLiteral("%a%"));
        // RMT_LOGE is typed last on purpose: its row is then the current one when the criterion
        // button is clicked, which matches the expected ORDER BY RMT_LOGE DESC.
        type(q, QStringLiteral("RMT_LOGE"), QStringLiteral("<= 30"));
        q.RdDesc->setChecked(true);
        q.SpdBtnCriterio->Click();
        q.SpdBttnAceptar->Click();
    });
    f.DBQbe1->click();

    EXPECT_TRUE(offered.contains(QStringLiteral("RMT_LOGE")));
    EXPECT_FALSE(offered.contains(QStringLiteral("COD_EMPR")));
    EXPECT_FALSE(offered.contains(QStringLiteral("ADJ_GUID")));
    EXPECT_FALSE(offered.contains(QStringLiteral("ACT_USUA")));
    // The company condition is not typed in the dialog, yet it is part of the expected rows: the
    // button adds it.
    const QList<int> expected =
        logRows(QStringLiteral("COD_EMPR = 1 AND COD_RETO = 0 AND UPPER(NOM_FILE) LIKE '%A%' "
                               "AND RMT_LOGE <= 30 ORDER BY RMT_LOGE DESC"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(gridRows(f), expected);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();

    // The expressions are offered again; the next query starts from the initial text.
    TQQBE::RunnerOverride again([&](TQQBE& q) {
        EXPECT_EQ(q.StringGrid1->findItems(QStringLiteral("= 0"), Qt::MatchExactly).size(), 1);
        type(q, QStringLiteral("COD_RETO"), QString());
        type(q, QStringLiteral("NOM_FILE"), QString());
        q.SpdBttnAceptar->Click();
    });
    f.DBQbe1->click();
    // COD_RETO and NOM_FILE were cleared, but the RMT_LOGE cell was not touched, so "<= 30" from
    // the first query still applies.
    const QList<int> second = logRows(QStringLiteral("COD_EMPR = 1 AND RMT_LOGE <= 30"));
    QList<int> shown = gridRows(f);
    // No criterion is chosen in this second run, so the order in the grid is not under test and
    // the rows are sorted before comparing.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, second);
}

TEST_F(LogFormQbeTest, CancelledDialogLeavesTheGridAsItWas) {
    TFrmGnRexan& f = start();
    selectCompany(QStringLiteral("2"));
    TQQBE::RunnerOverride runner([](TQQBE& q) {
        type(q, QStringLiteral("RMT_LOGE"), QStringLiteral("= 3"));
        q.SpdBttnCancelar->Click();
    });
    // Taken after the company is chosen, so that it already reflects that choice and any
    // difference can come from the dialog alone.
    const QString before = dataModule->SClntDtStGnRexan->CommandText();
    f.DBQbe1->click();
    EXPECT_EQ(dataModule->SClntDtStGnRexan->CommandText(), before);
    // The typed "= 3" must not run either: the grid still shows no rows.
    EXPECT_EQ(f.DBGFrm->model()->rowCount(), 0);
}

TEST_F(LogFormQbeTest, QqueryRestrictsToTheCompanyAndReportsTheFailingText) {
    TFrmGnRexan& f = start();
    selectCompany(QStringLiteral("3"));
    SClientDataSet& log = *dataModule->SClntDtStGnRexan;
    // The log's dataset keeps its text as lines.
    EXPECT_EQ(log.CommandText().trimmed(),
              logQueryText() + QStringLiteral(" WHERE COD_EMPR = 3 AND 1=0"));
    EXPECT_EQ(log.RecordCount(), 0);

    // Qquery puts the given text behind the company condition, which is why it starts with " and
    // ". The limit 25 is passed as the value of :QBE1.
    f.DBQbe1->Qquery(QStringLiteral(" and (RMT_LOGE <= :QBE1)"),
                     {{QStringLiteral("QBE1"), TFieldType::ftInteger, 25}});
    EXPECT_EQ(log.RecordCount(), logRows(QStringLiteral("COD_EMPR = 3 AND RMT_LOGE <= 25")).size());

    // A company code that is not a number never reaches the command text.
    f.DBQbe1->FCodEmpr = QStringLiteral("3 OR 1=1");
    try {
        f.DBQbe1->Qquery(QString());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Código de empresa no válido: «3 OR 1=1»"));
    }
    EXPECT_FALSE(log.CommandText().contains(QStringLiteral("OR 1=1")));

    // A valid code is needed again, or the company check would throw before the statement with the
    // unknown column could run.
    f.DBQbe1->FCodEmpr = QStringLiteral("3");
    try {
        f.DBQbe1->Qquery(QStringLiteral(" and NO_COLUMN = 1"));
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        const QString text =
            logQueryText() + QStringLiteral(" WHERE COD_EMPR = 3 and NO_COLUMN = 1");
        // The start of the message comes from the database and is left open; the fixed part is the
        // label followed by the full statement that failed.
        EXPECT_TRUE(
            e.message().trimmed().endsWith(QStringLiteral("\rCriterio de Busqueda :\r") + text))
            << e.message().toStdString();
        EXPECT_EQ(f.DBQbe1->lastError(), e.message());
    }
    // A failed query leaves the dataset closed, not showing the rows of the previous one.
    EXPECT_FALSE(log.Active());
}

TEST_F(LogFormQbeTest, TheFormsOwnClickHandlerRunsBeforeTheDialog) {
    TFrmGnRexan& f = start();
    selectCompany(QStringLiteral("1"));
    QStringList order;
    // Both callbacks write to the same list, so its order is the order in which they ran.
    // Cancelling in the runner ends the dialog without a query.
    f.DBQbe1->OnClick = [&](QObject*) { order << QStringLiteral("OnClick"); };
    TQQBE::RunnerOverride runner([&](TQQBE& q) {
        order << QStringLiteral("dialog");
        q.SpdBttnCancelar->Click();
    });
    f.DBQbe1->click();
    EXPECT_EQ(order, (QStringList{QStringLiteral("OnClick"), QStringLiteral("dialog")}));
}

} // namespace
} // namespace tarvik::test
