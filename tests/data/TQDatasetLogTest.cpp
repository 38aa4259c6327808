/*
 * Drives TQDatasetLog through the datasets it watches and reads the audit rows back from GN_LOGBO.
 * The logger links itself into the BeforeEdit, BeforePost and BeforeDelete handlers of a dataset,
 * so its row is written ahead of the change, and an exception while writing stops that change.
 * Most tests open a dataset, attach a logger, edit or delete, and compare logRows() with a text
 * worked out from the dataset. The later ones cover giving handlers back, object lifetimes, the
 * activity timer and TQDatasetLogList, which keeps one logger for each dataset.
 */
#include "data/TQDatasetLog.h"
#include "InProcessSession.h"
#include "data/SClientDataSet.h"
#include "data/TQDatasetLogList.h"
#include "platform/core/Application.h"
#include "platform/core/SystemInfo.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/ScopedServices.h"

#include <QHostInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The log of one company: a table clients write.
const QString kLog =
    QStringLiteral("SELECT * FROM GN_REXAN WHERE COD_EMPR = :P_COD_EMPR ORDER BY RMT_LOGE");

// One GN_LOGBO row as an independent reader sees it, by column name.
struct LogRow {
    QString tipo;
    QString usua;
    QDateTime fech;
    QString tabl;
    QString regi;
    QString dipm;
    QString nmbm;
    // Starts at -1 so that a value that was not read differs from the 0 written when the dataset
    // has no employee field.
    double empl = -1;
};

// A dataset of its own rows that is no client dataset: the logger has no way to write
// for it.
class TMemoria : public TDataSet {
    Q_OBJECT

public:
    using TDataSet::TDataSet;

protected:
    void InternalOpen() override {
        bindFields({FieldInfo{QStringLiteral("COD_EMPR"), TFieldType::ftInteger}});
    }
    void InternalClose() override {}
    int InternalRecordCount() const override { return int(m_rows.size()); }
    QVariantList InternalReadRecord(int index) const override { return m_rows.at(index); }
    // The base class calls this for new and edited rows alike, so the state decides between
    // inserting the buffer and replacing the current row.
    void InternalPost() override {
        if (State() == TDataSetState::dsInsert) {
            m_rows.insert(insertIndex(), recordBuffer());
        } else {
            m_rows[currentIndex()] = recordBuffer();
        }
    }
    void InternalDelete() override { m_rows.removeAt(currentIndex()); }
    // The bookmark is just the row's position, so it points to another row once an earlier one is
    // inserted or deleted.
    quint64 InternalBookmarkId(int index) const override { return quint64(index); }
    // An id past the end gives -1; with one row, id 0 gives 0 and id 1 gives -1.
    int InternalBookmarkIndex(quint64 id) const override {
        return id < quint64(m_rows.size()) ? int(id) : -1;
    }

private:
    QList<QVariantList> m_rows;
};

using test::ScopedEnv;

// Each test gets its own copy of the demo database, so counts of audit rows start at zero.
class TQDatasetLogTest : public ::testing::Test {
protected:
    // Builds a closed dataset; the caller sets any parameters and opens it. The table name given
    // here is what the logger writes to LOG_TABL.
    SClientDataSet* dataSet(const QString& provider, const QString& text, const QString& table) {
        auto* cds = new SClientDataSet(&owner);
        cds->setObjectName(QStringLiteral("CdsVigilado%1").arg(owner.children().size()));
        cds->setRemoteServer(&server.connection);
        cds->setProviderName(provider);
        cds->SetCommandText(text);
        cds->setSMainTable(table);
        return cds;
    }
    // The table name carries blanks on both sides on purpose: the audit rows are expected to say
    // GN_REXAN without them.
    SClientDataSet* watched() {
        SClientDataSet* cds =
            dataSet(QStringLiteral("SPrvdrGnRexan"), kLog, QStringLiteral(" GN_REXAN "));
        cds->Params().ParamByName(QStringLiteral("P_COD_EMPR")).setValue(1);
        cds->Open();
        return cds;
    }
    // Note links of one form to employees, with a calculated field besides the data;
    // the links belong to generic notes of that form, which every user may write.
    SClientDataSet* conot() {
        {
            // A connection of its own writes the notes straight into the database file, without
            // going through the server. The query and the handle live in this inner block because
            // Qt wants both gone before removeDatabase is called.
            QSqlDatabase direct =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("notas"));
            direct.setDatabaseName(server.settings.path);
            EXPECT_TRUE(direct.open());
            QSqlQuery q(direct);
            for (const int note : {7, 8}) {
                // A test may call conot() more than once, and OR IGNORE lets the later calls pass
                // over notes that already exist.
                q.exec(QStringLiteral("INSERT OR IGNORE INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, "
                                      "TIP_ALER, TEM_NOTA) VALUES ('FrmPrueba', %1, 'G', 'x')")
                           .arg(note));
            }
            q.finish();
            direct.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("notas"));
        SClientDataSet* cds =
            dataSet(QStringLiteral("DtsPGnConot"), QStringLiteral("SELECT * FROM GN_CONOT"),
                    QStringLiteral("GN_CONOT"));
        new TField(cds, QStringLiteral("CALCULADO"), TFieldType::ftString, 10,
                   TFieldKind::fkCalculated);
        cds->OnCalcFields = [](TDataSet* d) {
            d->FieldByName(QStringLiteral("CALCULADO"))->setAsString(QStringLiteral("calc"));
        };
        cds->Open();
        return cds;
    }
    // Mail details hang under a saved note: the server takes none without it.
    void addNote(int note) {
        // The condition 1 = 0 matches no row, so the query brings only the columns needed to
        // append one.
        SClientDataSet* notes = dataSet(QStringLiteral("DtsPGnNotas"),
                                        QStringLiteral("SELECT * FROM GN_NOTAS WHERE 1 = 0"),
                                        QStringLiteral("GN_NOTAS"));
        notes->Open();
        notes->Append();
        notes->FieldByName(QStringLiteral("FOR_NOTA"))->setAsString(QStringLiteral("FrmPrueba"));
        notes->FieldByName(QStringLiteral("RMT_NOTA"))->setAsInteger(note);
        notes->FieldByName(QStringLiteral("TEM_NOTA"))->setAsString(QStringLiteral("prueba"));
        notes->FieldByName(QStringLiteral("USU_NOTA"))->setAsString(QStringLiteral("TARVIK"));
        notes->Post();
        notes->ApplyUpdates(0);
    }
    void addNoteLink(SClientDataSet* cds, int note, double employee) {
        // The note goes first, because the link appended below refers to it.
        addNote(note);
        cds->Append();
        cds->FieldByName(QStringLiteral("ACT_USUA"))->setAsString(QStringLiteral("TARVIK"));
        cds->FieldByName(QStringLiteral("FOR_NOTA"))->setAsString(QStringLiteral("FrmPrueba"));
        cds->FieldByName(QStringLiteral("RMT_NOTA"))->setAsInteger(note);
        cds->FieldByName(QStringLiteral("COD_EMPR"))->setAsInteger(1);
        cds->FieldByName(QStringLiteral("COD_EMPL"))->setAsFloat(employee);
        cds->Post();
    }
    // Attaches a new logger, which takes over the dataset's handlers in SetDataSet. A handler that
    // a test wants run first must therefore be set before this call. The logger belongs to the
    // fixture, as most of the datasets do.
    TQDatasetLog* logger(TDataSet* watched, const QString& user = QStringLiteral("TARVIK")) {
        auto* log = new TQDatasetLog(&owner);
        log->setUsuario(user);
        log->SetDataSet(watched);
        return log;
    }
    // Reads the whole audit table with a new dataset on each call, so rows written since the last
    // call are included. The reader has no logger, so reading adds nothing to the table.
    QList<LogRow> logRows() {
        SClientDataSet reader;
        reader.setRemoteServer(&server.connection);
        reader.setProviderName(QStringLiteral("DtsPTemporal"));
        reader.SetCommandText(QStringLiteral("SELECT * FROM GN_LOGBO"));
        reader.Open();
        QList<LogRow> rows;
        for (reader.First(); !reader.Eof(); reader.Next()) {
            auto text = [&](const char* name) {
                return reader.FieldByName(QString::fromLatin1(name))->AsString();
            };
            rows.append({text("LOG_TIPO"), text("LOG_USUA"),
                         reader.FieldByName(QStringLiteral("LOG_FECH"))->AsDateTime(),
                         text("LOG_TABL"), text("LOG_REGI"), text("LOG_DIPM"), text("LOG_NMBM"),
                         reader.FieldByName(QStringLiteral("COD_EMPL"))->AsFloat()});
        }
        return rows;
    }
    // Gives the line expected for one field of an edit, such as "NOM_FILE: Anterior = a.pdf,
    // Actual = nuevo.pdf" and CR LF. The current value is read from the dataset, so call it after
    // Post with the cursor still on the edited row.
    static QString editLine(const TDataSet* d, const QString& field, const QString& before) {
        return field + QStringLiteral(": Anterior = ") + before + QStringLiteral(", Actual = ") +
               d->FieldByName(field)->Text() + QStringLiteral("\r\n");
    }
    static QString text(const TDataSet* d, const char* field) {
        return d->FieldByName(QString::fromLatin1(field))->Text();
    }

    // The order matters: owner is destroyed first and takes the datasets and loggers with it while
    // the connection is still there.
    test::InProcessSession server;
    QObject owner;
};

} // namespace

TEST_F(TQDatasetLogTest, EditWritesChangedKeyAndReportedFields) {
    SClientDataSet* cds = watched();
    TQDatasetLog* log = logger(cds);
    // The first name is in lower case and must still find MEN_RETO.
    log->setFieldsToReportOnEdit(QStringLiteral("men_reto;DEP_ZELN"));
    cds->First();
    // These texts are taken before the edit, since afterwards the dataset gives only the new
    // values.
    const QString file = text(cds, "NOM_FILE");
    const QString key = text(cds, "RMT_LOGE");
    const QString message = text(cds, "MEN_RETO");
    const QString dependency = text(cds, "DEP_ZELN");

    cds->Edit();
    cds->FieldByName(QStringLiteral("NOM_FILE"))->setAsString(QStringLiteral("nuevo.pdf"));
    cds->Post();

    const QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].tipo, u"E");
    EXPECT_EQ(rows[0].usua, u"TARVIK");
    EXPECT_EQ(rows[0].tabl, u"GN_REXAN");
    // The four lines have three reasons: RMT_LOGE is a key, MEN_RETO and DEP_ZELN are on the
    // report list although they did not change, and NOM_FILE did change.
    EXPECT_EQ(rows[0].regi, editLine(cds, QStringLiteral("RMT_LOGE"), key) +
                                editLine(cds, QStringLiteral("MEN_RETO"), message) +
                                editLine(cds, QStringLiteral("DEP_ZELN"), dependency) +
                                editLine(cds, QStringLiteral("NOM_FILE"), file));
    EXPECT_TRUE(rows[0].regi.contains(QStringLiteral("Anterior = ") + file +
                                      QStringLiteral(", Actual = nuevo.pdf")));
    EXPECT_EQ(rows[0].empl, 0);

    SClientDataSet* check = watched();
    check->First();
    EXPECT_EQ(text(check, "NOM_FILE"), u"nuevo.pdf") << "the user's change went through";
}

TEST_F(TQDatasetLogTest, EditThatChangesNothingStillWritesTheKeyFields) {
    // NOM_EMPR read as COD against the key list COD_EMPR;COD_EMPL: a substring match.
    SClientDataSet* cds =
        dataSet(QStringLiteral("DtsPTemporal"),
                QStringLiteral(
                    "SELECT NOM_EMPR AS COD, INI_EMPR, COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"),
                QStringLiteral("GN_EMPRE"));
    cds->Open();
    // The logger finds the key fields through the primary index, so the test puts in one with two
    // names in lower case. COD_EMPL is not a column of this query and adds no line of its own.
    cds->IndexDefs().Clear();
    cds->IndexDefs().Add(QStringLiteral("PK"), QStringLiteral("cod_empr;cod_empl"),
                         TIndexOption::ixPrimary);
    struct Case {
        QString reported;
        QString expected;
    };
    const QString name = text(cds, "COD");
    const QString initials = text(cds, "INI_EMPR");
    const QString keys = QStringLiteral("COD: Anterior = %1, Actual = %1\r\n").arg(name) +
                         QStringLiteral("COD_EMPR: Anterior = 1, Actual = 1\r\n");
    // The lines follow the columns of the query: INI_EMPR, when reported, lands between the two
    // key lines and not after them.
    const Case cases[] = {
        {QString(), keys},
        {QStringLiteral("ini_empr"), QStringLiteral("COD: Anterior = %1, Actual = %1\r\n"
                                                    "INI_EMPR: Anterior = %2, Actual = %2\r\n"
                                                    "COD_EMPR: Anterior = 1, Actual = 1\r\n")
                                         .arg(name, initials)},
    };
    // One logger serves both cases, which shows that a new report list takes effect with the next
    // edit.
    TQDatasetLog* log = logger(cds);
    for (const Case& c : cases) {
        log->setFieldsToReportOnEdit(c.reported);
        cds->Edit();
        cds->Post();
        const QList<LogRow> rows = logRows();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.last().tipo, u"E") << c.reported.toStdString();
        EXPECT_EQ(rows.last().regi, c.expected) << c.reported.toStdString();
    }
    // Each post wrote exactly one row, even though no value changed.
    EXPECT_EQ(logRows().size(), 2);
}

TEST_F(TQDatasetLogTest, EditWithoutKeysOrReportedFieldsWritesEmptyText) {
    SClientDataSet* cds =
        dataSet(QStringLiteral("DtsPTemporal"),
                QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"),
                QStringLiteral("GN_EMPRE"));
    cds->Open();
    // Without index definitions there is no key to list, and nothing is reported or changed, so
    // the row is written with no field lines at all.
    cds->IndexDefs().Clear();
    logger(cds);
    cds->Edit();
    cds->Post();
    const QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].tipo, u"E");
    EXPECT_EQ(rows[0].regi, QString());
}

TEST_F(TQDatasetLogTest, InsertsWriteNothingAndDeleteWritesEveryDataField) {
    SClientDataSet* cds = conot();
    logger(cds);
    addNoteLink(cds, 7, 1234);
    addNoteLink(cds, 8, 99);
    EXPECT_TRUE(logRows().isEmpty()) << "inserts are not logged";

    ASSERT_TRUE(cds->Locate(QStringLiteral("RMT_NOTA"), 7));
    // The expected text is put together before the delete, because afterwards the cursor no longer
    // stands on this row.
    QString expected;
    for (const TField* field : cds->Fields()) {
        if (field->isDataField()) {
            expected +=
                field->FieldName() + QStringLiteral(" = ") + field->Text() + QStringLiteral("\r\n");
        }
    }
    // Makes sure that the expected text holds real data; two empty texts would also compare as
    // equal.
    ASSERT_TRUE(expected.contains(QStringLiteral("COD_EMPL = 1234\r\n")));
    cds->Delete();

    const QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].tipo, u"D");
    EXPECT_EQ(rows[0].tabl, u"GN_CONOT");
    EXPECT_EQ(rows[0].regi, expected);
    EXPECT_FALSE(rows[0].regi.contains(QStringLiteral("CALCULADO")));
    EXPECT_EQ(rows[0].empl, 1234);
    // Two links were added and one deleted, so a new dataset must find one.
    EXPECT_EQ(conot()->RecordCount(), 1) << "the row itself is gone";

    // The employee of an edit is the one of the edited row.
    ASSERT_TRUE(cds->Locate(QStringLiteral("RMT_NOTA"), 8));
    cds->Edit();
    cds->FieldByName(QStringLiteral("ACT_ESTA"))->setAsString(QStringLiteral("M"));
    cds->Post();
    ASSERT_EQ(logRows().size(), 2);
    // The deleted row had employee 1234, so 99 shows that nothing was carried over from the
    // earlier audit row.
    EXPECT_EQ(logRows().last().empl, 99);
}

TEST_F(TQDatasetLogTest, DeleteWithoutEmployeeFieldWritesZero) {
    SClientDataSet* cds = watched();
    logger(cds);
    cds->Delete();
    const QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].tipo, u"D");
    EXPECT_EQ(rows[0].empl, 0);
}

// A disabled logger stays linked but lets both an edit and a delete pass without a row.
TEST_F(TQDatasetLogTest, DisabledLoggerWritesNothing) {
    SClientDataSet* cds = watched();
    logger(cds)->setEnabled(false);
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOM_FILE"))->setAsString(QStringLiteral("otro.pdf"));
    cds->Post();
    cds->Delete();
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(TQDatasetLogTest, PlainClientDataSetIsLoggedUnderTheTableOfItsCommandText) {
    TClientDataSet cds;
    cds.setRemoteServer(&server.connection);
    cds.setProviderName(QStringLiteral("SPrvdrGnRexan"));
    // A plain client dataset is given no main table here, so the name must come from the FROM
    // part; gn_rexan is expected in capitals.
    cds.SetCommandText(QStringLiteral("select * from gn_rexan where COD_EMPR = :P_COD_EMPR"));
    cds.Params().ParamByName(QStringLiteral("P_COD_EMPR")).setValue(1);
    cds.Open();
    TQDatasetLog* log = logger(&cds);
    cds.Delete();
    const QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].tabl, u"GN_REXAN");
    // The delete is still pending on the client, yet its audit row has already reached the server.
    EXPECT_EQ(cds.ChangeCount(), 1) << "the watched dataset applies its own changes";
    // The logger belongs to the fixture and outlives the local dataset, so it is detached while
    // the dataset still exists.
    log->SetDataSet(nullptr);
}

TEST_F(TQDatasetLogTest, RowCarriesServerTimeAndClientIdentity) {
    // The local clock is fixed far away: the time written must come from the server.
    test::ScopedClock clock(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    const ScopedEnv named("COMPUTERNAME", QByteArray("PC-AUDITORIA"));
    SClientDataSet* cds = watched();
    logger(cds);
    // QDateTime reads the real clock and not the scoped one, so a row stamped with the year 2001
    // would fall outside the limits. The second of slack on each side leaves room for a time
    // stored without milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    cds->Delete();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QList<LogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_LE(before, rows[0].fech);
    EXPECT_LE(rows[0].fech, after);
    EXPECT_EQ(rows[0].nmbm, u"PC-AUDITORIA");
    EXPECT_EQ(rows[0].dipm, SystemInfo::localIPv4Addresses().join(QLatin1String("\r\n")));

    // With the variable empty, the machine name must fall back to the host name that Qt reports.
    const ScopedEnv unnamed("COMPUTERNAME", QByteArray());
    cds->Delete();
    rows = logRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].nmbm, QHostInfo::localHostName());
}

TEST_F(TQDatasetLogTest, PreparationFailuresAbortTheChangeWithTheirMessage) {
    // This row gives the third case something to delete and edit.
    TMemoria memoria;
    memoria.Open();
    memoria.Append();
    memoria.FieldByName(QStringLiteral("COD_EMPR"))->setAsInteger(1);
    memoria.Post();
    SClientDataSet* noTable = watched();
    // A name of blanks counts as no table, in keeping with the trimming of the other table names.
    noTable->setSMainTable(QStringLiteral("   "));
    SClientDataSet* noUser = watched();

    struct Case {
        TDataSet* dataSet;
        QString user;
        QString message;
    };
    // Each case breaks one condition and meets the ones checked before it, so the message tells
    // which check stopped the change.
    const Case cases[] = {
        {noTable, QStringLiteral("TARVIK"),
         QStringLiteral("La consulta no tiene asignada la tabla principal")},
        {noUser, QString(),
         QStringLiteral("No se ha asignado el campo usuario para las pistas de Auditoria")},
        {&memoria, QStringLiteral("TARVIK"),
         QStringLiteral("El componente TMemoria no tiene programación")},
    };
    for (const Case& c : cases) {
        // The logger lives for one case only and hands the handlers back when it is destroyed at
        // the end of the loop body.
        TQDatasetLog log;
        log.setUsuario(c.user);
        log.SetDataSet(c.dataSet);
        // Delete must throw before the row is removed, so this count has to hold afterwards.
        const int rows = c.dataSet->RecordCount();
        try {
            c.dataSet->Delete();
            ADD_FAILURE() << "no failure for " << c.message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(c.dataSet->RecordCount(), rows) << c.message.toStdString();

        // Starting the edit raises nothing here; the failure is expected only at Post.
        c.dataSet->Edit();
        c.dataSet->FieldByName(QStringLiteral("COD_EMPR"))->setAsString(QStringLiteral("1"));
        try {
            c.dataSet->Post();
            ADD_FAILURE() << "no failure on post for " << c.message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(c.dataSet->State(), TDataSetState::dsEdit) << "the post did not happen";
        // The failed post leaves the dataset in edit state, so the edit is dropped before the
        // logger goes.
        c.dataSet->Cancel();
    }
    // The first count comes from the server and the second from rows fetched before the loop, so a
    // delete on either side would make them differ.
    EXPECT_EQ(watched()->RecordCount(), noUser->RecordCount()) << "nothing was deleted";
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(TQDatasetLogTest, ReadOnlyQueryIsRefusedForTheTrail) {
    // The platform refuses to edit or delete a read-only dataset on its own; one that
    // became read-only while being edited reaches the logger.
    SClientDataSet* client = watched();
    TClientDataSet plain;
    plain.setRemoteServer(&server.connection);
    plain.setProviderName(QStringLiteral("SPrvdrGnRexan"));
    plain.SetCommandText(kLog);
    plain.Params().ParamByName(QStringLiteral("P_COD_EMPR")).setValue(1);
    plain.Open();
    // The same refusal is expected for SClientDataSet and for its plain base class. The cast gives
    // both list entries one pointer type.
    for (TClientDataSet* cds : {static_cast<TClientDataSet*>(client), &plain}) {
        TQDatasetLog log;
        log.setUsuario(QStringLiteral("TARVIK"));
        log.SetDataSet(cds);
        cds->Edit();
        cds->setReadOnly(true);
        try {
            cds->Post();
            ADD_FAILURE() << "a read-only dataset was logged";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("La consulta para las pistas de Auditoría debe "
                                                  "ser modificable y de una sola tabla"));
        }
        // The exception came before anything was posted, so the edit is still open and has to be
        // cancelled.
        EXPECT_EQ(cds->State(), TDataSetState::dsEdit);
        cds->Cancel();
    }
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(TQDatasetLogTest, ServerFailureWhileWritingAbortsTheChange) {
    // A second session that never logged in: the server refuses the time request.
    SDCOMConnection stranger;
    // This connects to the same registered server class as the fixture, but without the login that
    // the fixture does for its own connection.
    stranger.setServerGUID(test::InProcessSession::kClassId);
    stranger.setConnected(true);
    SClientDataSet cds;
    cds.setRemoteServer(&stranger);
    cds.setProviderName(QStringLiteral("DtsGnEmpre"));
    cds.setSMainTable(QStringLiteral("GN_EMPRE"));
    cds.FieldDefs().Add(QStringLiteral("COD_EMPR"), TFieldType::ftInteger);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(QStringLiteral("COD_EMPR"))->setAsInteger(9);
    // With automatic applying on, this Post would already go to the server and fail there, before
    // the logger is attached.
    cds.setAutoApply(false);
    cds.Post();
    TQDatasetLog log;
    log.setUsuario(QStringLiteral("TARVIK"));
    // Attached only now, so that the delete is the first change the logger sees.
    log.SetDataSet(&cds);
    try {
        cds.Delete();
        ADD_FAILURE() << "the delete went through without its audit row";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), u"Debe iniciar sesión antes de usar el servidor");
    }
    EXPECT_EQ(cds.RecordCount(), 1);
    EXPECT_TRUE(logRows().isEmpty());
}

TEST_F(TQDatasetLogTest, PreviousHandlerRunsFirstAndItsAbortLogsNothing) {
    SClientDataSet* cds = watched();
    QStringList calls;
    bool refuse = false;
    // Set before the logger is attached, so that the logger finds this handler and calls it ahead
    // of its own work. Both variables are captured by reference, which lets the test switch the
    // refusal on and off later.
    cds->BeforeDelete = [&](TDataSet*) {
        calls.append(QStringLiteral("previo"));
        if (refuse) {
            throw EAbort();
        }
    };
    TQDatasetLog* log = logger(cds, QString());
    // The logger fails on the missing user, so it must have run after the handler.
    EXPECT_THROW(cds->Delete(), Exception);
    EXPECT_EQ(calls, QStringList{QStringLiteral("previo")});

    log->setUsuario(QStringLiteral("TARVIK"));
    refuse = true;
    const int rows = cds->RecordCount();
    // The EAbort must come out as it is, and since it is thrown before the logger's part, no audit
    // row is written.
    EXPECT_THROW(cds->Delete(), EAbort);
    EXPECT_EQ(cds->RecordCount(), rows);
    EXPECT_TRUE(logRows().isEmpty());

    refuse = false;
    cds->Delete();
    // The handler ran for the delete that failed in the logger, for the refused one and for the
    // one that went through; only the last left a row.
    EXPECT_EQ(calls.size(), 3);
    EXPECT_EQ(logRows().size(), 1);
}

TEST_F(TQDatasetLogTest, DestroyingOrRepointingGivesTheHandlersBack) {
    SClientDataSet* first = watched();
    SClientDataSet* second = watched();
    int edits = 0;
    int posts = 0;
    first->BeforeEdit = [&](TDataSet*) { ++edits; };
    first->BeforePost = [&](TDataSet*) { ++posts; };
    // Posts without changing a value, which is enough to call both handlers and, on a watched
    // dataset, to write one row.
    auto editAndPost = [](TDataSet* d) {
        d->Edit();
        d->Post();
    };

    auto log = std::make_unique<TQDatasetLog>();
    log->setUsuario(QStringLiteral("TARVIK"));
    log->SetDataSet(first);
    log->SetDataSet(first); // twice: still one link
    editAndPost(first);
    // If the second SetDataSet had linked the logger to itself, the counters or the audit rows
    // would show more than one here.
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(logRows().size(), 1);

    // Moving to another dataset must put the first one's own handlers back, so its counters still
    // go up while its posts are no longer logged.
    log->SetDataSet(second);
    EXPECT_FALSE(bool(first->BeforeDelete)) << "first had no delete handler of its own";
    editAndPost(first);
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(logRows().size(), 1) << "the first dataset is no longer watched";
    editAndPost(second);
    EXPECT_EQ(logRows().size(), 2);

    // Watching the first dataset again and then destroying the logger covers both ways of letting
    // go: the second is released by the move, the first by the destructor.
    log->SetDataSet(first);
    log.reset();
    EXPECT_FALSE(bool(second->BeforeEdit));
    EXPECT_FALSE(bool(second->BeforePost));
    EXPECT_FALSE(bool(first->BeforeDelete));
    editAndPost(first);
    first->Delete();
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(posts, 3);
    // The edit and the delete after the logger's end added nothing to the two rows already there.
    EXPECT_EQ(logRows().size(), 2);
}

TEST_F(TQDatasetLogTest, WatchedDataSetMayGoFirst) {
    auto cds = std::make_unique<SClientDataSet>();
    TQDatasetLog log;
    log.SetDataSet(cds.get());
    cds.reset();
    // The logger notices that its dataset is gone and reads back null, so the call below has no
    // handlers to restore on a destroyed object.
    EXPECT_EQ(log.DataSet(), nullptr);
    log.SetDataSet(nullptr);
}

TEST_F(TQDatasetLogTest, ActivityTimerStopsAfterCloseTime) {
    const QDateTime start(QDate(2024, 5, 6), QTime(7, 0));
    test::ScopedClock clock(start);
    SClientDataSet* cds = watched();
    TQDatasetLog* log = logger(cds);
    // The timer is not offered by the logger itself, so it is looked up among its children.
    auto* timer = log->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 60000);
    EXPECT_EQ(log->CloseTime(), 60000);
    EXPECT_TRUE(log->Enabled());
    EXPECT_FALSE(timer->isActive());

    cds->Delete();
    EXPECT_TRUE(timer->isActive());
    // Exactly 60000 ms after the write is not yet past CloseTime, so the timer goes on; one
    // millisecond more stops it. The tick is called by hand and the clock is fixed, so the test
    // does not wait for real time.
    clock.set(start.addMSecs(60000));
    log->IdleTimerTick();
    EXPECT_TRUE(timer->isActive());
    clock.set(start.addMSecs(60001));
    log->IdleTimerTick();
    EXPECT_FALSE(timer->isActive());

    cds->Delete();
    EXPECT_TRUE(timer->isActive()) << "the next write starts it again";
}

TEST_F(TQDatasetLogTest, ListKeepsOneLoggerPerDataSet) {
    SClientDataSet* first = watched();
    SClientDataSet* second = watched();
    TQDatasetLogList list(&owner, QStringLiteral("TARVIK"));
    EXPECT_EQ(list.IndexOf(first), -1);
    EXPECT_EQ(list.Add(first), 0);
    EXPECT_EQ(list.Add(second), 1);
    // Both settings are changed so that adding the same dataset again can be seen to reset them:
    // the logger is enabled and gets the list's user back, at the same index.
    list.Items(0)->setEnabled(false);
    list.Items(0)->setUsuario(QStringLiteral("OTRO"));
    EXPECT_EQ(list.Add(first), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Items(0)->Enabled());
    EXPECT_EQ(list.Items(0)->Usuario(), u"TARVIK");
    EXPECT_EQ(list.Items(0)->parent(), &owner);
    EXPECT_TRUE(list.Contains(second));

    list.SetUsua(QStringLiteral("AUDITOR"));
    EXPECT_EQ(list.Items(1)->Usuario(), u"AUDITOR");
    // SetUsua changes the loggers in the list, but CodUsua still gives the user the list was
    // created with.
    EXPECT_EQ(list.CodUsua(), u"TARVIK");
    first->Delete();
    ASSERT_EQ(logRows().size(), 1);
    // The audit row names the session's user, whichever user the logger was given.
    EXPECT_EQ(logRows()[0].usua, u"TARVIK");

    // The pointer is kept because Remove takes the logger out of the list without deleting it.
    TQDatasetLog* removed = list.Items(0);
    EXPECT_EQ(list.Remove(first), 0);
    EXPECT_EQ(list.Remove(first), -1);
    // Removing the first entry moves the second from index 1 to 0.
    EXPECT_EQ(list.IndexOf(second), 0);
    EXPECT_EQ(removed->DataSet(), first) << "removing does not free the logger";

    delete list.Items(0);
    // Unlike Remove, deleting the logger leaves its place in the list, only emptied; that is why
    // the Add further down returns 1 and not 0.
    EXPECT_EQ(list.IndexOf(second), -1) << "a destroyed logger is never used";
    // This must pass over the emptied place without using the destroyed logger.
    list.SetUsua(QStringLiteral("NADIE"));
    EXPECT_EQ(list.Add(second), 1);
}

TEST_F(TQDatasetLogTest, ListWithoutOwnerGivesLoggersToTheApplication) {
    SClientDataSet* cds = watched();
    TQDatasetLogList list;
    // The list has no owner until the first Add, which then takes the application object.
    EXPECT_EQ(list.Owner(), nullptr);
    ASSERT_EQ(list.Add(cds), 0);
    // The application outlives the test, so the logger is taken over here and destroyed when the
    // test ends.
    std::unique_ptr<TQDatasetLog> log(list.Items(0));
    EXPECT_EQ(log->parent(), &Application::instance());
    EXPECT_EQ(list.Owner(), &Application::instance());
    // A null dataset gets no logger, and the index returned is -1.
    EXPECT_EQ(list.Add(nullptr), -1);
}

#include "TQDatasetLogTest.moc"

TEST_F(TQDatasetLogTest, SkippedRefusedDeleteLeavesTheNextEditItsOwnValues) {
    test::ScopedDialogScript dialogs;
    dialogs << DialogAnswer::option(0) << DialogAnswer::option(0); // "Omitir" each time
    SClientDataSet* cds = watched();
    logger(cds);
    cds->First();
    const QString gone = text(cds, "RMT_LOGE");
    // Another user deletes the row first, so this delete is refused.
    SClientDataSet* other = watched();
    other->First();
    other->Delete();
    // The audit row is written first and the server refuses the delete afterwards. The skipped
    // change leaves the dataset browsing on a different record.
    cds->Delete();
    // Two answers were queued but one dialog is expected, so a second one would show up here as a
    // wrong count.
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(cds->State(), TDataSetState::dsBrowse) << "no edit was left on another record";
    const QString current = text(cds, "RMT_LOGE");
    ASSERT_NE(current, gone);
    const QString file = text(cds, "NOM_FILE");

    cds->Edit();
    cds->FieldByName(QStringLiteral("NOM_FILE"))->setAsString(QStringLiteral("despues.pdf"));
    cds->Post();
    const QList<LogRow> rows = logRows();
    // The refused delete keeps its D row, and the edit adds the second.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].tipo, u"D");
    EXPECT_EQ(rows[1].tipo, u"E");
    // The earlier values must be those of the record now edited. If the deleted row had key 1 and
    // the current one 2, the line has to read 2 on both sides; a 1 would be left over from the
    // delete.
    EXPECT_TRUE(rows[1].regi.startsWith(
        QStringLiteral("RMT_LOGE: Anterior = %1, Actual = %1\r\n").arg(current)))
        << rows[1].regi.toStdString();
    EXPECT_TRUE(rows[1].regi.contains(
        QStringLiteral("NOM_FILE: Anterior = %1, Actual = despues.pdf").arg(file)))
        << rows[1].regi.toStdString();
}
