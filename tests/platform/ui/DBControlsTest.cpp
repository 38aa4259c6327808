/*
 * Drives data-aware controls with simulated keys and checks both ends of the binding: what the
 * control shows and what the dataset stores. SetUp links the dataset to a data source and the
 * controls to that source by field name, so a test can act on one end and read the other. Typing
 * into an editable control puts the dataset in edit state, but the text stays in the control until
 * Post writes it to the field. Each test starts on the first of two records with the change log
 * merged.
 */
#include "KeyInput.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextProperties.h"
#include "support/ScopedServices.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using test::pressKey;
using test::typeText;

// A form with a data source over an in-memory client dataset of two records, and a
// data-aware edit and memo bound to its fields.
class DBControlsTest : public ::testing::Test {
public:
    // Can be called again within a test: assigning form_ destroys the earlier form together with
    // the components it owns, and the new set starts from the same data.
    void SetUp() override {
        form_ = std::make_unique<TForm>();
        TForm& form = *form_;
        form.setObjectName(QStringLiteral("FrmPrueba"));
        auto* cds = new TClientDataSet(&form);
        cds->setObjectName(QStringLiteral("CdsPrueba"));
        cds->FieldDefs().Add(QStringLiteral("RMT_LOGE"), TFieldType::ftInteger, 0, true);
        // The size 10 becomes the edit's maxLength, so texts typed in the tests have to fit:
        // "nuevo.txt" takes 9.
        cds->FieldDefs().Add(QStringLiteral("NOM_FILE"), TFieldType::ftString, 10);
        cds->FieldDefs().Add(QStringLiteral("MEN_RETO"), TFieldType::ftMemo);
        cds->CreateDataSet();
        for (int i = 1; i <= 2; ++i) {
            cds->Append();
            cds->FieldByName(QStringLiteral("RMT_LOGE"))->setAsInteger(i);
            cds->FieldByName(QStringLiteral("NOM_FILE"))
                ->setAsString(QStringLiteral("f%1.pdf").arg(i));
            cds->FieldByName(QStringLiteral("MEN_RETO"))
                ->setAsString(QStringLiteral("Mensaje %1").arg(i));
            cds->Post();
        }
        // Folds the two appended records into the base data. Without this they would still count
        // as changes, and the test that expects a ChangeCount of 1 after its own edit would fail.
        cds->MergeChangeLog();
        // Appending leaves the cursor on the second record, while the tests expect to start on
        // "f1.pdf".
        cds->First();
        auto* source = new TDataSource(&form);
        source->setObjectName(QStringLiteral("dtsFrm"));
        source->setDataSet(cds);

        auto* edit = new TDBEdit(&form);
        edit->setObjectName(QStringLiteral("edtNomFile"));
        edit->setDataSource(source);
        edit->setDataField(QStringLiteral("NOM_FILE"));
        auto* number = new TDBEdit(&form);
        number->setObjectName(QStringLiteral("edtRmtLoge"));
        number->setDataSource(source);
        number->setDataField(QStringLiteral("RMT_LOGE"));
        auto* memo = new TDBMemo(&form);
        memo->setObjectName(QStringLiteral("mmoMenReto"));
        memo->setDataSource(source);
        memo->setDataField(QStringLiteral("MEN_RETO"));
        auto* label = new TLabel(&form);
        label->setObjectName(QStringLiteral("lblNomFile"));
        label->setCaption(QStringLiteral("Archivo Original"));
        label->setFocusControl(edit);
    }

    // Looks the component up by the object name given in SetUp. EXPECT_NE reports a missing name
    // but does not end the test, so null is still returned to the caller.
    template <typename T>
    T* find(const char* name) {
        T* object = form_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    }
    TClientDataSet* dataSet() { return find<TClientDataSet>("CdsPrueba"); }

    std::unique_ptr<TForm> form_;
    // Not rebuilt by SetUp, so its count of unexpected dialogs runs over the whole test.
    test::ScopedDialogScript dialogs;
};

TEST_F(DBControlsTest, ShowsTheCurrentRecordAndFollowsScrolling) {
    auto* edit = find<TDBEdit>("edtNomFile");
    auto* memo = find<TDBMemo>("mmoMenReto");
    EXPECT_EQ(edit->text(), QStringLiteral("f1.pdf"));
    EXPECT_EQ(memo->text(), QStringLiteral("Mensaje 1"));
    EXPECT_TRUE(edit->isReadOnly()) << "read-only until the dataset is edited";
    // Only the dataset is moved; the controls must follow through the data source without being
    // told.
    dataSet()->Next();
    EXPECT_EQ(edit->text(), QStringLiteral("f2.pdf"));
    EXPECT_EQ(memo->text(), QStringLiteral("Mensaje 2"));
    EXPECT_EQ(edit->maxLength(), 10);
}

TEST_F(DBControlsTest, TypingEditsThroughTheDataSourceAndPostWritesTheText) {
    auto* edit = find<TDBEdit>("edtNomFile");
    // With everything selected, the first key replaces the old text instead of adding to it.
    edit->selectAll();
    typeText(edit, QStringLiteral("nuevo.txt"));
    EXPECT_EQ(dataSet()->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(dataSet()->FieldByName(QStringLiteral("NOM_FILE"))->AsString(),
              QStringLiteral("f1.pdf"))
        << "the field waits for the record update";
    // Post collects the pending text from the controls before it stores the record, and returns
    // the dataset to browse state, which makes the edit read-only again.
    dataSet()->Post();
    EXPECT_EQ(dataSet()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dataSet()->FieldByName(QStringLiteral("NOM_FILE"))->AsString(),
              QStringLiteral("nuevo.txt"));
    EXPECT_EQ(dataSet()->ChangeCount(), 1);
    EXPECT_TRUE(edit->isReadOnly());
}

TEST_F(DBControlsTest, MemoEditsAndPosts) {
    auto* memo = find<TDBMemo>("mmoMenReto");
    memo->selectAll();
    typeText(memo, QStringLiteral("Otro"));
    // The Return key arrives as "\r", yet the line break stored in the field is "\n".
    pressKey(memo, Qt::Key_Return, QStringLiteral("\r"));
    typeText(memo, QStringLiteral("texto"));
    ASSERT_EQ(dataSet()->State(), TDataSetState::dsEdit);
    dataSet()->Post();
    EXPECT_EQ(dataSet()->FieldByName(QStringLiteral("MEN_RETO"))->AsString(),
              QStringLiteral("Otro\ntexto"));
}

TEST_F(DBControlsTest, UntouchedControlsLeaveTheirFieldsOnPost) {
    auto* edit = find<TDBEdit>("edtNomFile");
    typeText(edit, QStringLiteral("x"));
    // The post concerns the whole record, but only the edit was typed into. The memo and the
    // number must not write their fields.
    dataSet()->Post();
    EXPECT_EQ(dataSet()->FieldByName(QStringLiteral("MEN_RETO"))->AsString(),
              QStringLiteral("Mensaje 1"));
    EXPECT_EQ(dataSet()->FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger(), 1);
}

TEST_F(DBControlsTest, EscapeShowsTheFieldAgain) {
    auto* edit = find<TDBEdit>("edtNomFile");
    edit->selectAll();
    typeText(edit, QStringLiteral("borrador"));
    // Escape drops the pending text, so the Post that follows has no "borrador" left to write.
    pressKey(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("f1.pdf"));
    dataSet()->Post();
    EXPECT_EQ(dataSet()->FieldByName(QStringLiteral("NOM_FILE"))->AsString(),
              QStringLiteral("f1.pdf"));
}

TEST_F(DBControlsTest, KeysAreDroppedWhenTheRecordCannotBeEdited) {
    struct Case {
        const char* name;
        // Takes the fixture as an argument because the table is built once, while each case has to
        // act on the components of the latest SetUp.
        std::function<void(DBControlsTest&)> prepare;
    };
    const std::vector<Case> cases{
        {"read-only dataset", [](DBControlsTest& t) { t.dataSet()->setReadOnly(true); }},
        {"auto-edit off",
         [](DBControlsTest& t) { t.find<TDataSource>("dtsFrm")->setAutoEdit(false); }},
        {"read-only field",
         [](DBControlsTest& t) {
             t.dataSet()->FieldByName(QStringLiteral("NOM_FILE"))->setReadOnly(true);
         }},
        {"read-only control",
         [](DBControlsTest& t) { t.find<TDBEdit>("edtNomFile")->setReadOnly(true); }},
        {"a refusing BeforeEdit",
         [](DBControlsTest& t) { t.dataSet()->BeforeEdit = [](TDataSet*) { throw EAbort(); }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a new form, so that a restriction set by one case cannot be what
        // makes the next one pass.
        SetUp();
        c.prepare(*this);
        auto* edit = find<TDBEdit>("edtNomFile");
        typeText(edit, QStringLiteral("zz"));
        EXPECT_EQ(edit->text(), QStringLiteral("f1.pdf"));
        // Dropping the characters is not enough: the refused key must not leave the dataset in
        // edit state either.
        EXPECT_NE(dataSet()->State(), TDataSetState::dsEdit);
    }
    // EAbort is the exception that ends an operation without a message. The check stands after the
    // loop and so covers the dialogs of all the cases.
    EXPECT_EQ(dialogs->unexpectedCount(), 0) << "a silent abort shows nothing";
}

TEST_F(DBControlsTest, NumberFieldRefusesLetters) {
    auto* edit = find<TDBEdit>("edtRmtLoge");
    edit->selectAll();
    // "7" replaces the selected 1 and "a" is dropped, so Post converts "7" without an error.
    typeText(edit, QStringLiteral("7a"));
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    dataSet()->Post();
    EXPECT_EQ(dataSet()->FieldByName(QStringLiteral("RMT_LOGE"))->AsInteger(), 7);
}

TEST_F(DBControlsTest, RightToLeftEditAlignsItsText) {
    auto* edit = find<TDBEdit>("edtNomFile");
    edit->setBiDiMode(TBiDiMode::bdRightToLeft);
    EXPECT_EQ(edit->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(edit->alignment().testFlag(Qt::AlignRight));
    EXPECT_EQ(edit->text(), QStringLiteral("f1.pdf"));
}

TEST_F(DBControlsTest, TextPropertiesReachTheControls) {
    auto* edit = find<TDBEdit>("edtNomFile");
    auto* label = find<TLabel>("lblNomFile");
    EXPECT_EQ(ui::dataField(edit), QStringLiteral("NOM_FILE"));
    EXPECT_EQ(ui::focusControl(label), edit);
    EXPECT_EQ(ui::caption(label), QStringLiteral("Archivo Original"));
    EXPECT_TRUE(ui::isLabel(label));
    EXPECT_TRUE(ui::setCaption(form_.get(), QStringLiteral("Log")));
    EXPECT_EQ(form_->Caption(), QStringLiteral("Log"));
}

TEST_F(DBControlsTest, ClosingTheDataSetEmptiesTheControls) {
    auto* edit = find<TDBEdit>("edtNomFile");
    // Closing takes the field away from the control, which must then hold neither its text nor a
    // pointer to it.
    dataSet()->Close();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(edit->Field(), nullptr);
    // Opening again binds the field by the name the control kept; the test does not set DataField
    // a second time.
    dataSet()->Open();
    EXPECT_EQ(edit->Field(), dataSet()->FieldByName(QStringLiteral("NOM_FILE")));
}

} // namespace
} // namespace tarvik
