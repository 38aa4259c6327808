#include "controls/QNavegador.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/TextProperties.h"
#include "support/ScopedServices.h"

#include <QApplication>
#include <QHBoxLayout>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        cds = new TClientDataSet(&form);
        cds->FieldDefs().Add(QStringLiteral("COD"), TFieldType::ftInteger);
        cds->CreateDataSet();
        for (int i = 1; i <= 3; ++i) {
            cds->Append();
            cds->Fields()[0]->setAsInteger(i);
            cds->Post();
        }
        cds->MergeChangeLog();
        cds->First();
        source = new TDataSource(&form);
        source->setDataSet(cds);
        navigator = new TQNavegador(&form);
        navigator->setObjectName(QStringLiteral("QNvgdrFrm"));
        navigator->setDataSource(source);
    }
    TNavButton* button(TNavigateBtn index) {
        return form.findChild<TNavButton*>(navigateButtonName(index));
    }
    // The buttons enabled, in button order, as a row of 0 and 1.
    QString enabledRow() {
        QString row;
        for (int i = 0; i < kNavigateButtonCount; ++i) {
            row += button(TNavigateBtn(i))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        return row;
    }

    QWidget form;
    TClientDataSet* cds = nullptr;
    TDataSource* source = nullptr;
    TQNavegador* navigator = nullptr;
    test::ScopedDialogScript dialogs;
};

TEST_F(NavigatorTest, TwelveButtonsWithSpanishHintsAndPictures) {
    const QStringList hints = TQNavegador::standardHints();
    ASSERT_EQ(hints.size(), 12);
    EXPECT_EQ(ui::hint(button(TNavigateBtn::nbFirst)), QStringLiteral("Primer Registro"));
    EXPECT_EQ(ui::hint(button(TNavigateBtn::nbLast)), QStringLiteral("Último Registro"));
    EXPECT_EQ(ui::hint(button(TNavigateBtn::nbApplyUpdates)), QStringLiteral("Aplicar Cambios"));
    EXPECT_EQ(ui::hint(button(TNavigateBtn::nbCancelUpdates)), QStringLiteral("Cancelar Cambios"));
    EXPECT_EQ(navigator->Hints().lines(), hints);
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        TNavButton* b = button(TNavigateBtn(i));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(ui::className(b), QStringLiteral("TNavButton"));
        EXPECT_EQ(b->Glyph().isNull(), i >= 10) << "no picture for the two change buttons";
        if (i < 10) {
            EXPECT_EQ(b->Glyph().size(), QSize(50, 25));
            EXPECT_EQ(b->NumGlyphs(), 2);
        }
    }
    EXPECT_FALSE(navigator->VisibleButtons().contains(TNavigateBtn::nbApplyUpdates));
    navigator->setVisibleButtons(navigator->VisibleButtons().with(TNavigateBtn::nbApplyUpdates));
    EXPECT_FALSE(button(TNavigateBtn::nbApplyUpdates)->isHidden());
}

TEST_F(NavigatorTest, ARowLayoutGivesEveryVisibleButtonRoom) {
    auto* row = new QHBoxLayout(&form);
    row->addWidget(navigator);
    row->addStretch(1);
    navigator->setFixedHeight(28);
    form.resize(800, 40);
    form.show();
    QApplication::processEvents();
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        TNavButton* b = button(TNavigateBtn(i));
        if (b->isVisible()) {
            EXPECT_GE(b->width(), 16) << b->objectName().toStdString();
        }
    }
}

TEST_F(NavigatorTest, ButtonsFollowTheDataSetState) {
    // first prior next last insert delete edit post cancel refresh apply cancelUpdates
    EXPECT_EQ(enabledRow(), QStringLiteral("001111100100")) << "on the first record";
    cds->Next();
    EXPECT_EQ(enabledRow(), QStringLiteral("111111100100"));
    cds->Last();
    EXPECT_EQ(enabledRow(), QStringLiteral("110011100100"));
    cds->Edit();
    EXPECT_EQ(enabledRow(), QStringLiteral("110011011100"));
    cds->Fields()[0]->setAsInteger(30);
    cds->Post();
    EXPECT_EQ(enabledRow(), QStringLiteral("110011100111")) << "a pending change";
    cds->setReadOnly(true);
    navigator->updateButtons();
    EXPECT_EQ(enabledRow(), QStringLiteral("110000000100"));
    cds->Close();
    EXPECT_EQ(enabledRow(), QStringLiteral("000000000000"));
}

TEST_F(NavigatorTest, ButtonsRunTheDataSetActions) {
    button(TNavigateBtn::nbNext)->click();
    EXPECT_EQ(cds->RecNo(), 2);
    button(TNavigateBtn::nbLast)->click();
    EXPECT_EQ(cds->RecNo(), 3);
    button(TNavigateBtn::nbFirst)->click();
    EXPECT_EQ(cds->RecNo(), 1);
    button(TNavigateBtn::nbInsert)->click();
    EXPECT_EQ(cds->State(), TDataSetState::dsInsert);
    button(TNavigateBtn::nbCancel)->click();
    EXPECT_EQ(cds->State(), TDataSetState::dsBrowse);
    button(TNavigateBtn::nbEdit)->click();
    cds->Fields()[0]->setAsInteger(10);
    button(TNavigateBtn::nbPost)->click();
    EXPECT_EQ(cds->Fields()[0]->AsInteger(), 10);
    button(TNavigateBtn::nbCancelUpdates)->click();
    EXPECT_EQ(cds->Fields()[0]->AsInteger(), 1);
    EXPECT_EQ(cds->ChangeCount(), 0);
}

TEST_F(NavigatorTest, DeleteAsksUnlessTheConfirmationIsOff) {
    dialogs << DialogAnswer::press(DialogButton::Cancel);
    button(TNavigateBtn::nbDelete)->click();
    EXPECT_EQ(cds->RecordCount(), 3);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("¿Borrar registro?"));
    dialogs << DialogAnswer::press(DialogButton::OK);
    button(TNavigateBtn::nbDelete)->click();
    EXPECT_EQ(cds->RecordCount(), 2);
    navigator->setConfirmDelete(false);
    button(TNavigateBtn::nbDelete)->click();
    EXPECT_EQ(cds->RecordCount(), 1);
    EXPECT_EQ(dialogs->calls().size(), 2u);
}

TEST_F(NavigatorTest, BeforeActionCanRefuseSilently) {
    navigator->BeforeAction = [](TDBNavigator*, TNavigateBtn index) {
        if (index == TNavigateBtn::nbNext) {
            throw EAbort();
        }
    };
    std::vector<TNavigateBtn> clicked;
    navigator->OnClick = [&clicked](TDBNavigator*, TNavigateBtn index) {
        clicked.push_back(index);
    };
    button(TNavigateBtn::nbNext)->click();
    button(TNavigateBtn::nbLast)->click();
    EXPECT_EQ(cds->RecNo(), 3);
    EXPECT_EQ(clicked, std::vector<TNavigateBtn>{TNavigateBtn::nbLast});
    EXPECT_EQ(dialogs->unexpectedCount(), 0);
}

} // namespace
} // namespace tarvik
