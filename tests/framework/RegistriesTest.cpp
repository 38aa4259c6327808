/*
 * Exercises two registries: one that finds components by name and owns them, and one that keeps
 * export entries per data set. The tests cover normalised lookup, class checks, object lifetime
 * and the building of the title list.
 */
#include "framework/QDatasetToExportList.h"
#include "framework/QListComponents.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(TQListComponents, FindsByTrimmedUpperCaseNameAndTellsTheClass) {
    TQListComponents list;
    auto* item = new QObject;
    item->setObjectName(QStringLiteral("QLngDefiTarvik"));
    const int slot = list.Add();
    list.setItems(slot, item);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("lblUno"));
    list.Add(label);

    EXPECT_EQ(list.ItemByName(QStringLiteral("  qlngdefitarvik ")), item);
    EXPECT_EQ(list.ItemByName(QStringLiteral("otro")), nullptr);
    EXPECT_TRUE(list.ItemIs(QStringLiteral("LBLUNO"), QWidget::staticMetaObject));
    // The name is found, but the object is a plain QObject, so the widget check fails.
    EXPECT_FALSE(list.ItemIs(QStringLiteral("QLngDefiTarvik"), QWidget::staticMetaObject));
    EXPECT_TRUE(list.ItemIs(0, QObject::staticMetaObject));
    // Slot 2 exists but is empty and index 9 lies past the end; both answer false instead of
    // failing.
    list.Add();
    EXPECT_FALSE(list.ItemIs(2, QObject::staticMetaObject));
    EXPECT_FALSE(list.ItemIs(9, QObject::staticMetaObject));
}

TEST(TQListComponents, FreesWhatItHoldsButNothingTheOwnerFreedFirst) {
    QPointer<QObject> loose;
    QPointer<QObject> owned;
    auto owner = std::make_unique<QObject>();
    {
        TQListComponents list;
        loose = new QObject;
        list.Add(loose.data());
        owned = new QObject(owner.get());
        list.Add(owned.data());
        auto* gone = new QObject(owner.get());
        list.Add(gone);
        delete gone;
        // The list notices the deletion and clears its slot, so its destructor does not free that
        // object a second time.
        EXPECT_EQ(list.Items(2), nullptr);
    }
    EXPECT_TRUE(loose.isNull());
    // Deleting a child detaches it from its Qt parent, so the list may free it before the owner
    // goes.
    EXPECT_TRUE(owned.isNull());
    EXPECT_TRUE(owner->children().isEmpty());
}

TEST(TQDatasetToExportList, OneEntryPerDatasetAndTitlesAfterTheLeadingTexts) {
    TClientDataSet first;
    first.SetCommandText(QStringLiteral("  SELECT * FROM GN_REXAN  "));
    TClientDataSet second;
    TQDatasetToExportList list;
    int calls = 0;
    EXPECT_EQ(list.Add(&first, QStringLiteral(" Log "), [&](QObject*) { ++calls; }), 0);
    EXPECT_EQ(list.Add(&second, QString(), nullptr), 1);
    // Adding a known data set returns its existing index and keeps the first title and callback.
    EXPECT_EQ(list.Add(&first, QStringLiteral("Otro"), nullptr), 0);
    EXPECT_EQ(list.Items(0).Titulo, QStringLiteral("Log"));
    EXPECT_EQ(list.Items(0).SQLInicial(), QStringLiteral("SELECT * FROM GN_REXAN"));
    ASSERT_TRUE(list.Items(0).OnBeforeExport);
    list.Items(0).OnBeforeExport(&first);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(list.IndexOf(&second), 1);
    // Leading texts are trimmed and blank ones dropped, but an entry without a title keeps its
    // place, giving three items.
    EXPECT_EQ(
        list.Titulos({QStringLiteral(" Exportación estándar "), QStringLiteral("  ")}),
        (QStringList{QStringLiteral("Exportación estándar"), QStringLiteral("Log"), QString()}));
}

} // namespace
} // namespace tarvik
