/*
 * Compares a reader that takes field values straight from the stored records with what the same
 * fields show through the cursor. The reader is built on a dataset and a list of its fields, and
 * records are then read by an index that starts at 0. The tests cover pending changes, field lists
 * it has to refuse, and dataset states in which it must stop.
 */
#include "platform/db/StoredFieldReader.h"
#include "platform/db/ClientDataSet.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

std::unique_ptr<TClientDataSet> people() {
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("COD"), TFieldType::ftInteger);
    ds->FieldDefs().Add(QStringLiteral("NOM"), TFieldType::ftString, 30);
    ds->FieldDefs().Add(QStringLiteral("ALTA"), TFieldType::ftDateTime);
    ds->CreateDataSet();
    for (int i = 1; i <= 5; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("COD"))->setAsInteger(i);
        ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Persona %1").arg(i));
        // Day and seconds both vary with the row, so a mix-up of records shows in the date part as
        // well as in the time part.
        ds->FieldByName(QStringLiteral("ALTA"))
            ->setValue(QDateTime(QDate(2026, 1, i), QTime(8, 30, i)));
        ds->Post();
    }
    ds->First();
    return ds;
}

// The order of the names sets the indexes used later: with COD, NOM, ALTA, value(2) of the reader
// is the date.
std::vector<TField*> fields(TDataSet& ds, std::initializer_list<const char*> names) {
    std::vector<TField*> found;
    for (const char* name : names) {
        found.push_back(ds.FieldByName(QString::fromLatin1(name)));
    }
    return found;
}

// What the reader hands out for each record, as text: what the fields show.
QStringList readAll(StoredFieldReader& reader) {
    QStringList records;
    // read returns false past the last record, which ends the loop. It also does so when the
    // reader is not available, so callers check that first to tell an empty result from a refusal.
    for (int i = 0; reader.read(i); ++i) {
        // A date and time arrives in two parts, the Julian day in integer and the milliseconds
        // since midnight in msecs; text arrives as UTF-8 bytes.
        const StoredValue& when = reader.value(2);
        records << QStringLiteral("%1|%2|%3")
                       .arg(reader.value(0).integer)
                       .arg(QString::fromUtf8(reader.value(1).bytes),
                            QDateTime(QDate::fromJulianDay(when.integer),
                                      QTime::fromMSecsSinceStartOfDay(when.msecs))
                                .toString(Qt::ISODate));
    }
    return records;
}

QStringList throughFields(TDataSet& ds) {
    QStringList records;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        records << QStringLiteral("%1|%2|%3")
                       .arg(ds.Fields()[0]->AsInteger())
                       .arg(ds.Fields()[1]->AsString(),
                            ds.Fields()[2]->AsDateTime().toString(Qt::ISODate));
    }
    // Leaves the cursor on the first record, not where it was, so any check of the cursor position
    // has to come before this call.
    ds.First();
    return records;
}

} // namespace

// Edits, inserts and deletes not yet sent are read as the cursor shows them, and the
// cursor does not move.
TEST(StoredFieldReader, ReadsTheRecordsAsTheFieldsShowThem) {
    auto ds = people();
    ds->setRecNo(2);
    ds->Edit();
    // The accented letters take two bytes each in UTF-8, so a wrong decoding of the stored bytes
    // would show.
    ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Añadida ñ"));
    ds->Post();
    ds->setRecNo(4);
    ds->Delete();
    ds->setRecNo(1);
    ds->Insert();
    // NOM and ALTA are left unset in this record, so the comparison covers fields without a value
    // too.
    ds->FieldByName(QStringLiteral("COD"))->setAsInteger(9);
    ds->Post();
    ds->setRecNo(3);
    StoredFieldReader reader(*ds, fields(*ds, {"COD", "NOM", "ALTA"}));
    ASSERT_TRUE(reader.available());
    const QStringList read = readAll(reader);
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(read, throughFields(*ds));
    // Five rows, less one deleted, plus one inserted. The count also keeps two equally empty lists
    // from passing as a match.
    EXPECT_EQ(read.size(), 5);
}

TEST(StoredFieldReader, IsNotAvailableForFieldsItCannotReadAsStored) {
    auto ds = people();
    auto other = people();
    auto* calculated = new TField(ds.get(), QStringLiteral("CALC"), TFieldType::ftString, 10,
                                  TFieldKind::fkCalculated);
    // The last two cases start with a usable field, so one unsuitable field must be enough to
    // refuse the whole list.
    const struct {
        const char* what;
        std::vector<TField*> fields;
    } cases[] = {
        {"no field", {}},
        {"a calculated field", {ds->Fields()[0], calculated}},
        {"a field of another dataset", {ds->Fields()[0], other->Fields()[1]}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(StoredFieldReader(*ds, c.fields).available()) << c.what;
    }
}

// Read while the dataset is browsing only: an edit or a close ends the reading.
TEST(StoredFieldReader, StopsWhenTheDatasetIsEditedOrClosed) {
    auto ds = people();
    StoredFieldReader reader(*ds, fields(*ds, {"COD", "NOM", "ALTA"}));
    ASSERT_TRUE(reader.read(0));
    ds->Edit();
    EXPECT_FALSE(reader.available());
    EXPECT_FALSE(reader.read(1));
    ds->Cancel();
    // Cancel returns the dataset to browsing, and the same reader works again without being
    // rebuilt.
    EXPECT_TRUE(reader.read(1));
    EXPECT_FALSE(reader.read(5)); // past the last record
    ds->Close();
    EXPECT_FALSE(reader.available());
    EXPECT_FALSE(reader.read(0));
}
