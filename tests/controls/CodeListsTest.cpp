#include "controls/CodeLists.h"
#include "controls/DBCmbCodigoBox.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/TextProperties.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

void press(QWidget* widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(CodeListsTest, CompanySelectorPairsNamesWithCodes) {
    QWidget form;
    auto* combo = new TQsCmbCodigo(&form);
    combo->setObjectName(QStringLiteral("cmbEmpresa"));
    combo->setStyle(TComboBoxStyle::csDropDownList);
    combo->Codigos().Clear();
    combo->Items().Clear();
    const QStringList codes{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("0")};
    const QStringList names{QStringLiteral("Velmira"), QStringLiteral("Zelna"),
                            QStringLiteral("Todas")};
    for (qsizetype i = 0; i < codes.size(); ++i) {
        combo->Codigos().Add(codes[i]);
        combo->Items().Add(names[i]);
    }
    combo->setItemIndex(combo->Codigos().IndexOf(QStringLiteral("7")));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), QStringLiteral("Zelna"));
    EXPECT_EQ(combo->SelectedCode(), QStringLiteral("7"));
    EXPECT_EQ(ui::items(combo), names);
    EXPECT_EQ(ui::itemIndex(combo), 1);

    TStringList copy(QStringList{QStringLiteral("9")});
    combo->setCodigos(copy);
    copy.Add(QStringLiteral("10"));
    EXPECT_EQ(combo->Codigos().Count(), 1) << "assigning copies the lines";

    int changes = 0;
    combo->OnChange = [&changes](QObject*) { ++changes; };
    combo->setItemIndex(2);
    EXPECT_EQ(changes, 0) << "only the user's choice is a change";
    press(combo, Qt::Key_Up);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(combo->ItemIndex(), 1);

    EXPECT_TRUE(
        ui::setItems(combo, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(combo->ItemIndex(), 1) << "translating the items keeps the selection";
    EXPECT_EQ(combo->itemText(1), QStringLiteral("B"));
}

TEST(CodeListsTest, ListBoxPairsTextsWithCodes) {
    TQsListCodigo list;
    list.Items().Assign(QStringList{QStringLiteral("Texto"), QStringLiteral("XML")});
    list.Codigos().Assign(QStringList{QStringLiteral("T"), QStringLiteral("X")});
    list.setItemIndex(1);
    EXPECT_EQ(list.SelectedCode(), QStringLiteral("X"));
    EXPECT_EQ(list.count(), 2);
    list.setItemIndex(-1);
    EXPECT_EQ(list.SelectedCode(), QString());
}

class PriorityComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        cds = new TClientDataSet(&form);
        cds->FieldDefs().Add(QStringLiteral("PRI_NOTA"), TFieldType::ftString, 1);
        cds->CreateDataSet();
        for (const char* value : {"2", "7"}) {
            cds->Append();
            cds->Fields()[0]->setAsString(QString::fromLatin1(value));
            cds->Post();
        }
        cds->MergeChangeLog();
        cds->First();
        source = new TDataSource(&form);
        source->setDataSet(cds);
        combo = new TDBCmbCodigoBox(&form);
        combo->setObjectName(QStringLiteral("DBCCBPrio"));
        combo->setStyle(TComboBoxStyle::csDropDownList);
        combo->Items().Assign(
            QStringList{QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja")});
        combo->Codigos().Assign(
            QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        combo->setDataSource(source);
        combo->setDataField(QStringLiteral("PRI_NOTA"));
    }
    QString stored() { return cds->Fields()[0]->AsString(); }

    QWidget form;
    TClientDataSet* cds = nullptr;
    TDataSource* source = nullptr;
    TDBCmbCodigoBox* combo = nullptr;
};

TEST_F(PriorityComboTest, ShowsTheItemOfTheStoredCode) {
    EXPECT_EQ(combo->Text(), QStringLiteral("Baja"));
    cds->Next();
    EXPECT_EQ(combo->ItemIndex(), -1) << "a code that is not in the list shows nothing";
    cds->Edit();
    cds->Post();
    EXPECT_EQ(stored(), QStringLiteral("7")) << "saving without touching keeps the field";
}

TEST_F(PriorityComboTest, ChoosingAnItemStoresItsCode) {
    combo->setItemIndex(0);
    press(combo, Qt::Key_Down);
    EXPECT_EQ(combo->Text(), QStringLiteral("Media"));
    EXPECT_EQ(cds->State(), TDataSetState::dsEdit);
    cds->Post();
    EXPECT_EQ(stored(), QStringLiteral("1"));
}

TEST_F(PriorityComboTest, EscapeRestoresTheStoredValue) {
    press(combo, Qt::Key_Up);
    EXPECT_EQ(combo->Text(), QStringLiteral("Media"));
    press(combo, Qt::Key_Escape);
    EXPECT_EQ(combo->Text(), QStringLiteral("Baja"));
    cds->Post();
    EXPECT_EQ(stored(), QStringLiteral("2"));
}

TEST_F(PriorityComboTest, NothingChangesWhenTheRecordCannotBeEdited) {
    cds->setReadOnly(true);
    press(combo, Qt::Key_Up);
    EXPECT_EQ(combo->Text(), QStringLiteral("Baja"));
    EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
}

TEST_F(PriorityComboTest, NewListsReReadTheField) {
    combo->Codigos().Assign(
        QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("0")});
    EXPECT_EQ(combo->ItemIndex(), 0) << "two items with one code: the first";
    combo->Items().Assign(
        QStringList{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")});
    EXPECT_EQ(combo->Text(), QStringLiteral("Uno"));
}

} // namespace
} // namespace tarvik
