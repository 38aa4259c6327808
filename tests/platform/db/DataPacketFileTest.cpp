/*
 * Checks that a client dataset saved as an XML data packet comes back with the same rows and
 * pending changes, and that a malformed packet is refused without touching the dataset that tries
 * to load it. makeTypedRows builds the baseline data, and rowsOf turns a dataset into lists that
 * can be compared. The first test reads its file twice, as plain XML and through LoadFromFile,
 * then cancels the changes on both sides to compare the originals.
 */
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "TestPrinters.h"

using namespace tarvik;

namespace {
std::unique_ptr<TClientDataSet> makeTypedRows() {
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("COD"), TFieldType::ftInteger, 0, true);
    ds->FieldDefs().Add(QStringLiteral("NOM"), TFieldType::ftString, 40);
    ds->FieldDefs().Add(QStringLiteral("SAL"), TFieldType::ftFloat);
    ds->FieldDefs().Add(QStringLiteral("HORA"), TFieldType::ftDateTime);
    ds->FieldDefs().Add(QStringLiteral("ACT"), TFieldType::ftBoolean);
    ds->FieldDefs().Add(QStringLiteral("ADJ"), TFieldType::ftBlob);
    ds->CreateDataSet();
    for (int i = 1; i <= 4; ++i) {
        ds->Append();
        ds->Fields()[0]->setAsInteger(i);
        ds->Fields()[1]->setAsString(QStringLiteral("Año <%1> & \"ñ\"").arg(i));
        // For i = 3 the product is 0.30000000000000004, so fifteen digits are not enough to write
        // it back exactly.
        ds->Fields()[2]->setAsFloat(0.1 * i);
        ds->Fields()[3]->setAsDateTime(QDateTime(QDate(2024, 5, i), QTime(10, 0, 0, 123)));
        ds->Fields()[4]->setAsBoolean(i % 2 == 0);
        // Row 3 keeps a null blob, so nulls make the trip too. The others give the length
        // explicitly because the data starts with a zero byte, which would end a plain C string at
        // once.
        if (i != 3) {
            ds->Fields()[5]->setValue(QByteArray("\0\1\xff", 3));
        }
        ds->Post();
    }
    // Turns the four inserts into baseline rows. Without it they would count as pending changes,
    // and the three changes expected after loading would not add up.
    ds->MergeChangeLog();
    return ds;
}

QList<QVariantList> rowsOf(TClientDataSet& ds) {
    QList<QVariantList> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QVariantList row;
        for (const TField* f : ds.Fields()) {
            row.append(f->Value());
        }
        rows.append(row);
    }
    return rows;
}
} // namespace

TEST(DataPacketFile, SavedRowsAndPendingChangesComeBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empleados.xml"));
    auto ds = makeTypedRows();
    ds->Locate(QStringLiteral("COD"), 2);
    ds->Edit();
    ds->Fields()[1]->setAsString(QStringLiteral("cambiado"));
    ds->Post();
    ds->Locate(QStringLiteral("COD"), 3);
    ds->Delete();
    // Left unposted, so SaveToFile has to post it before writing the rows.
    ds->Append();
    ds->Fields()[0]->setAsInteger(9);
    ds->SaveToFile(path);
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse) << "the pending insert was posted";

    // Read with a plain XML reader: the format is ours and documented.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList fieldNames;
    QStringList states;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == u"FIELD") {
            fieldNames.append(xml.attributes().value(QStringLiteral("Name")).toString());
        } else if (xml.name() == u"ROW") {
            states.append(xml.attributes().value(QStringLiteral("State")).toString());
        }
    }
    // The loop also ends on a parse error, so reaching this point does not yet prove the file well
    // formed.
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(fieldNames.join(u','), QStringLiteral("COD,NOM,SAL,HORA,ACT,ADJ"));
    // The live rows come first, with codes 1, 2, 4 and the new 9, and the deleted row 3 is written
    // after them.
    EXPECT_EQ(states.join(u','), QStringLiteral("unmodified,modified,unmodified,inserted,deleted"));

    TClientDataSet loaded;
    loaded.LoadFromFile(path);
    EXPECT_TRUE(loaded.Active());
    EXPECT_EQ(rowsOf(loaded), rowsOf(*ds));
    EXPECT_EQ(loaded.ChangeCount(), 3);
    const Delta delta = loaded.delta();
    ASSERT_EQ(delta.rows.size(), 3);
    EXPECT_EQ(delta.rows[0].kind, TUpdateKind::ukModify);
    EXPECT_EQ(delta.rows[0].oldValues.value(1), QVariant(QStringLiteral("Año <2> & \"ñ\"")));
    EXPECT_EQ(delta.rows[2].kind, TUpdateKind::ukDelete);
    EXPECT_EQ(delta.rows[2].oldValues.value(0), QVariant(3));
    // Cancelling after a load needs the old values from the file: row 2 gets its name back, row 3
    // returns and row 9 goes, which leaves four.
    loaded.CancelUpdates();
    ds->CancelUpdates();
    EXPECT_EQ(rowsOf(loaded), rowsOf(*ds));
    EXPECT_EQ(loaded.RecordCount(), 4);
}

TEST(DataPacketFile, AFileThatIsNotAPacketIsRefusedAndNothingChanges) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray content;
        QString reason;
    };
    const std::vector<Case> cases{
        {"not xml", "hola", QStringLiteral("falta el elemento DATAPACKET")},
        {"no fields", "<DATAPACKET><METADATA/></DATAPACKET>",
         QStringLiteral("no describe ningún campo")},
        {"bad value",
         "<DATAPACKET><METADATA><FIELD Name=\"A\" Type=\"integer\"/></METADATA>"
         "<ROWDATA><ROW State=\"unmodified\"><V>x</V></ROW></ROWDATA></DATAPACKET>",
         QStringLiteral("'x' no es un valor válido de tipo integer")},
        {"short row",
         "<DATAPACKET><METADATA><FIELD Name=\"A\" Type=\"integer\"/><FIELD Name=\"B\" "
         "Type=\"string\"/></METADATA><ROWDATA><ROW State=\"unmodified\"><V>1</V></ROW>"
         "</ROWDATA></DATAPACKET>",
         QStringLiteral("fila incompleta")},
        {"unknown state",
         "<DATAPACKET><METADATA><FIELD Name=\"A\" Type=\"integer\"/></METADATA>"
         "<ROWDATA><ROW State=\"raro\"><V>1</V></ROW></ROWDATA></DATAPACKET>",
         QStringLiteral("estado de fila desconocido 'raro'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("malo.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        // Each case starts from a populated dataset, so a count of 4 afterwards shows that the
        // failed load did not empty it.
        auto ds = makeTypedRows();
        try {
            ds->LoadFromFile(path);
            FAIL() << "no exception";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("El archivo '%1' no es un paquete de datos válido: %2")
                          .arg(path, c.reason));
        }
        EXPECT_EQ(ds->RecordCount(), 4) << "the dataset keeps its rows";
    }
    // This dataset was never created or opened, so besides the missing file, saving it is refused
    // as well.
    TClientDataSet ds;
    EXPECT_THROW(ds.LoadFromFile(dir.filePath(QStringLiteral("no-existe.xml"))), EDatabaseError);
    EXPECT_THROW(ds.SaveToFile(dir.filePath(QStringLiteral("cerrado.xml"))), EDatabaseError);
}
