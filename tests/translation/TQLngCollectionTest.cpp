/*
 * Checks the list of controls that a translation component carries: positions, range errors, what
 * an entry takes over from its control, display names, assignment, and a control freed while an
 * entry refers to it. Each test starts with an empty list, on a form that owns the component and
 * one named button.
 */
#include "platform/core/Exception.h"
#include "translation/TQLngDefi.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace tarvik;

namespace {

// The order of the members matters: form is the parent of the component and the button, and
// controles refers to the list inside lng. The form deletes both children when the fixture ends.
class ControlesTest : public ::testing::Test {
protected:
    QWidget form;
    TQLngDefi* lng = new TQLngDefi(&form);
    QPushButton* button = new QPushButton(&form);
    TQLngGdControlList& controles = lng->Controles();

    void SetUp() override { button->setObjectName(QStringLiteral("btnAceptar")); }
};

TEST_F(ControlesTest, BelongsToTheComponent) {
    EXPECT_EQ(controles.CollectionOwner(), lng);
    EXPECT_EQ(controles.Count(), 0);
}

TEST_F(ControlesTest, AddAndInsertKeepPositions) {
    TQLngGdControlItem& first = controles.Add();
    TQLngGdControlItem& last = controles.Add();
    // The references taken before stay in use after this insert, so entries must keep their
    // addresses; last moves from index 1 to 2.
    TQLngGdControlItem& middle = controles.Insert(1);
    EXPECT_EQ(first.Index(), 0);
    EXPECT_EQ(middle.Index(), 1);
    EXPECT_EQ(last.Index(), 2);
    EXPECT_EQ(&controles.Items(1), &middle);
    EXPECT_EQ(first.Collection(), &controles);
}

TEST_F(ControlesTest, IndexOutOfRangeIsReported) {
    controles.Add();
    // With one entry the only valid index is 0, so these are the nearest values on either side.
    for (int index : {-1, 1}) {
        try {
            controles.Items(index);
            FAIL() << "expected an exception for " << index;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
        }
    }
    // Insert also accepts the count itself, which appends: with one entry, 1 is valid and 2 is
    // not.
    EXPECT_THROW(controles.Insert(2), Exception);
    EXPECT_NO_THROW(controles.Insert(1));
}

TEST_F(ControlesTest, CountActivosCountsActiveEntries) {
    controles.Add();
    // Entries start active, so switching off one of three leaves 2.
    controles.Add().setActivo(false);
    controles.Add();
    EXPECT_EQ(controles.Count(), 3);
    EXPECT_EQ(controles.CountActivos(), 2);
    EXPECT_TRUE(controles.Items(0).Activo());
}

TEST_F(ControlesTest, SettingControlFillsOnlyAnEmptyEtiqueta) {
    TQLngGdControlItem& named = controles.Add();
    named.setControl(button);
    EXPECT_EQ(named.Etiqueta(), QStringLiteral("btnAceptar"));
    EXPECT_EQ(named.Owner(), &form);

    TQLngGdControlItem& labelled = controles.Add();
    labelled.setEtiqueta(QStringLiteral("Aceptar"));
    // The label was set first and is no longer empty, so the button's name does not replace it.
    labelled.setControl(button);
    EXPECT_EQ(labelled.Etiqueta(), QStringLiteral("Aceptar"));
}

TEST_F(ControlesTest, OwnerWithoutControlIsTheStoredOne) {
    TQLngGdControlItem& entry = controles.Add();
    EXPECT_EQ(entry.Owner(), nullptr);
    QObject dataModule;
    entry.setOwner(&dataModule);
    EXPECT_EQ(entry.Owner(), &dataModule);
    entry.setControl(button);
    // With a control set, the control's parent takes precedence over the stored owner.
    EXPECT_EQ(entry.Owner(), &form);
}

TEST_F(ControlesTest, DisplayName) {
    controles.Add();
    TQLngGdControlItem& entry = controles.Add();
    EXPECT_EQ(entry.DisplayName(), QStringLiteral("Control 1"));
    entry.setEtiqueta(QStringLiteral("  "));
    entry.setControl(button);
    // A blank label counts as none for the display name, which falls back to the index. It also
    // shows that setControl did not fill the blank label with the button's name, as that would be
    // displayed instead.
    EXPECT_EQ(entry.DisplayName(), QStringLiteral("Control 1"));
    entry.setEtiqueta(QStringLiteral("Aceptar"));
    EXPECT_EQ(entry.DisplayName(), QStringLiteral("Aceptar (btnAceptar)"));
}

TEST_F(ControlesTest, AssignCopiesTheControlOnly) {
    TQLngGdControlItem& source = controles.Add();
    source.setEtiqueta(QStringLiteral("Origen"));
    source.setStrings({QStringLiteral("uno")});
    source.setControl(button);
    source.setActivo(false);
    TQLngGdControlItem& target = controles.Add();
    target.setEtiqueta(QStringLiteral("Destino"));
    // Assigns source to the entry at index 1, which is target.
    controles.setItems(1, source);
    EXPECT_EQ(target.Control(), button);
    EXPECT_EQ(target.Etiqueta(), QStringLiteral("Destino"));
    EXPECT_TRUE(target.Strings().isEmpty());
    EXPECT_TRUE(target.Activo());
}

TEST_F(ControlesTest, AssignFromAnotherKindIsRefused) {
    TQLngGdControlItem& target = controles.Add();
    // Belongs to no collection; the message names the source's class first and the target's
    // second.
    const TQLngCollectionItem plain(nullptr);
    try {
        target.Assign(plain);
        FAIL() << "expected EConvertError";
    } catch (const EConvertError& e) {
        EXPECT_EQ(
            e.message(),
            QStringLiteral("No se puede asignar un TQLngCollectionItem a un TQLngGdControlItem"));
    }
}

TEST_F(ControlesTest, FreedControlIsForgotten) {
    TQLngGdControlItem& entry = controles.Add();
    auto* temporary = new QPushButton(&form);
    entry.setControl(temporary);
    // The entry must notice the deletion and return null. The button had no object name, so the
    // label stayed empty and the display name falls back to the index.
    delete temporary;
    EXPECT_EQ(entry.Control(), nullptr);
    EXPECT_EQ(entry.DisplayName(), QStringLiteral("Control 0"));
}

} // namespace
