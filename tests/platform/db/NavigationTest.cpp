/*
 * Exercises cursor movement, insertion, bookmarks and searching on an in-memory client dataset.
 * The tests build their rows through one helper, which leaves the cursor on the first record and
 * the change log empty, so the expected positions can be worked out from COD. Record numbers start
 * at 1, and 0 stands for an empty dataset. Many checks depend on the cursor position left by the
 * step before them, so the order of the calls matters.
 */
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"

#include <gtest/gtest.h>

#include "TestPrinters.h"

using namespace tarvik;

namespace {
// COD 1..n, NOM "Nombre i" with alternating case.
std::unique_ptr<TClientDataSet> makeRows(int rows) {
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("COD"), TFieldType::ftInteger);
    ds->FieldDefs().Add(QStringLiteral("NOM"), TFieldType::ftString, 30);
    ds->FieldDefs().Add(QStringLiteral("EMP"), TFieldType::ftSmallint);
    ds->CreateDataSet();
    for (int i = 1; i <= rows; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("COD"))->setAsInteger(i);
        ds->FieldByName(QStringLiteral("NOM"))
            ->setAsString(
                (i % 2 ? QStringLiteral("NOMBRE %1") : QStringLiteral("nombre %1")).arg(i));
        // Six rows get EMP 1, 2, 0, 1, 2, 0, so a search on EMP alone is ambiguous and needs NOM
        // to settle on one row.
        ds->FieldByName(QStringLiteral("EMP"))->setAsInteger(i % 3);
        ds->Post();
    }
    // Makes the new rows the baseline. Without it they would still be pending inserts, and
    // CancelUpdates in the bookmark test would remove them too.
    ds->MergeChangeLog();
    ds->First();
    return ds;
}

int cod(const TDataSet& ds) {
    return ds.FieldByName(QStringLiteral("COD"))->AsInteger();
}
} // namespace

TEST(Navigation, CursorMovesAndReportsItsEnds) {
    auto ds = makeRows(3);
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Next();
    ds->Next();
    EXPECT_EQ(cod(*ds), 3);
    EXPECT_FALSE(ds->Eof()) << "Eof only after trying to pass the last record";
    // This third Next has nowhere to go: it raises Eof and leaves the cursor on record 3.
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(cod(*ds), 3);
    // MoveBy returns the distance really covered, with its sign: from record 3 a request for -10
    // stops at record 1 and gives -2. The request for 5 below goes from 1 to 3 and gives 2.
    EXPECT_EQ(ds->MoveBy(-10), -2);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->MoveBy(5), 2);
    EXPECT_TRUE(ds->Eof());
    ds->setRecNo(2);
    EXPECT_EQ(cod(*ds), 2);
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecordCount(), 3);

    int visited = 0;
    // Eof turns true on the Next that fails, not on arrival at the last record, so this loop
    // visits that record as well.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ++visited;
    }
    EXPECT_EQ(visited, 3);

    auto empty = makeRows(0);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->Bof() && empty->Eof());
    EXPECT_EQ(empty->RecNo(), 0);
    EXPECT_EQ(empty->MoveBy(1), 0);
    // Caught by hand because the message is compared too, which EXPECT_THROW cannot do.
    try {
        empty->Delete();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("No se puede realizar esta operación en un conjunto de datos vacío"));
    }
    empty->Edit();
    EXPECT_EQ(empty->State(), TDataSetState::dsInsert) << "editing an empty dataset inserts";
    // Closed while the insert is still open; after that even a plain move throws.
    empty->Close();
    EXPECT_THROW(empty->Next(), EDatabaseError);
}

TEST(Navigation, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd) {
    auto ds = makeRows(3);
    // Puts the cursor on COD 2, so the inserted record takes position 2 and COD 2 shifts to 3.
    ds->Next();
    ds->Insert();
    EXPECT_EQ(ds->RecNo(), 2);
    ds->FieldByName(QStringLiteral("COD"))->setAsInteger(10);
    ds->Post();
    EXPECT_EQ(cod(*ds), 10);
    EXPECT_EQ(ds->RecNo(), 2);
    ds->Append();
    ds->FieldByName(QStringLiteral("COD"))->setAsInteger(20);
    ds->Post();
    // Four records stood before the append, so the new one is the fifth even though the cursor was
    // on the second.
    EXPECT_EQ(ds->RecNo(), 5);
    QList<int> order;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        order.append(cod(*ds));
    }
    EXPECT_EQ(order, (QList<int>{1, 10, 2, 3, 20}));
    // Record 3 now holds COD 2, because COD 10 was inserted ahead of it.
    ds->setRecNo(3);
    ds->Insert();
    ds->Cancel();
    EXPECT_EQ(cod(*ds), 2) << "a cancelled insert returns to the record it started from";
}

TEST(Navigation, BookmarksSurviveInsertsAndDeletesOfOtherRows) {
    auto ds = makeRows(5);
    // The mark is on COD 4. The insert at the front pushes that record to position 5, and deleting
    // record 3, which is COD 2 by then, brings it back to 4.
    ds->setRecNo(4);
    TBookmark mark = ds->GetBookmark();
    ds->First();
    ds->Insert();
    ds->FieldByName(QStringLiteral("COD"))->setAsInteger(100);
    ds->Post();
    ds->setRecNo(3);
    ds->Delete();
    ds->Last();
    ASSERT_TRUE(ds->BookmarkValid(mark));
    ds->GotoBookmark(mark);
    EXPECT_EQ(cod(*ds), 4);
    EXPECT_EQ(ds->RecNo(), 4);

    // Now the marked record itself goes, so the bookmark turns invalid and going to it throws.
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(mark));
    try {
        ds->GotoBookmark(mark);
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Registro no encontrado"));
    }
    // Freeing clears the caller's variable, and a null bookmark counts as invalid without
    // throwing.
    ds->FreeBookmark(mark);
    EXPECT_TRUE(mark.isNull());
    EXPECT_FALSE(ds->BookmarkValid(mark));

    ASSERT_TRUE(ds->Locate(QStringLiteral("COD"), 1));
    TBookmark first = ds->GetBookmark();
    // Undoes the insert of COD 100 and the deletes of COD 2 and 4. A bookmark on a row that had no
    // changes must still lead to it.
    ds->CancelUpdates();
    EXPECT_TRUE(ds->BookmarkValid(first));
    ds->GotoBookmark(first);
    EXPECT_EQ(cod(*ds), 1);
}

TEST(Navigation, LocateFindsTheFirstMatchWithItsOptions) {
    struct Case {
        const char* name;
        QString fields;
        QVariant values;
        TLocateOptions options;
        int found; // COD of the record found, 0 for none
    };
    // Odd rows are in upper case and even rows in lower case, which separates the options: the
    // prefix "nombre" first matches COD 2 when case counts and COD 1 when it does not. Field names
    // ignore case and may have a space after the semicolon. A value that cannot be converted to
    // the field's type is a plain miss, not an error.
    const std::vector<Case> cases{
        {"integer", QStringLiteral("COD"), 4, {}, 4},
        {"integer given as text", QStringLiteral("cod"), QStringLiteral("5"), {}, 5},
        {"text that does not read as the type", QStringLiteral("COD"), QStringLiteral("x"), {}, 0},
        {"exact case", QStringLiteral("NOM"), QStringLiteral("nombre 3"), {}, 0},
        {"case-insensitive", QStringLiteral("NOM"), QStringLiteral("nombre 3"),
         TLocateOption::loCaseInsensitive, 3},
        {"partial key", QStringLiteral("NOM"), QStringLiteral("nombre"),
         TLocateOption::loPartialKey, 2},
        {"partial and case-insensitive", QStringLiteral("NOM"), QStringLiteral("nombre"),
         TLocateOption::loPartialKey | TLocateOption::loCaseInsensitive, 1},
        {"partial key needs the start", QStringLiteral("NOM"), QStringLiteral("bre"),
         TLocateOption::loPartialKey, 0},
        {"two fields",
         QStringLiteral("EMP;NOM"),
         QVariantList{0, QStringLiteral("nombre 6")},
         {},
         6},
        {"two fields without a match",
         QStringLiteral("EMP; NOM"),
         QVariantList{1, QStringLiteral("nombre 6")},
         {},
         0},
        {"null matches null only", QStringLiteral("NOM"), QVariant(), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = makeRows(6);
        // Starting on record 2 shows two things: a miss leaves the cursor there, and a match on
        // COD 1 proves that the search begins at the first record, not at the cursor.
        ds->setRecNo(2);
        EXPECT_EQ(ds->Locate(c.fields, c.values, c.options), c.found != 0);
        EXPECT_EQ(cod(*ds), c.found != 0 ? c.found : 2) << "a failed locate does not move";
    }
    auto ds = makeRows(3);
    // Two fields need a list of two values; a single value throws, and so does an unknown field
    // name. These are errors in the call, unlike a value that is not found.
    EXPECT_THROW(ds->Locate(QStringLiteral("COD;NOM"), 1), EDatabaseError);
    EXPECT_THROW(ds->Locate(QStringLiteral("NADA"), 1), EDatabaseError);
    EXPECT_EQ(ds->Lookup(QStringLiteral("COD"), 3, QStringLiteral("NOM")),
              QVariant(QStringLiteral("NOMBRE 3")));
    EXPECT_EQ(ds->RecNo(), 1) << "Lookup does not move";
    EXPECT_TRUE(ds->Lookup(QStringLiteral("COD"), 30, QStringLiteral("NOM")).isNull());
}

// The searched text exists only in the unposted edit, so Locate can find it only if it posts
// before searching. The state check confirms that the edit has ended.
TEST(Navigation, LocatePostsAPendingEditFirst) {
    auto ds = makeRows(3);
    ds->Edit();
    ds->FieldByName(QStringLiteral("NOM"))->setAsString(QStringLiteral("Buscado"));
    EXPECT_TRUE(ds->Locate(QStringLiteral("NOM"), QStringLiteral("Buscado")));
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(cod(*ds), 1);
}
