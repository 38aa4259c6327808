/*
 * Checks that the tree of menu items and the Qt actions that display it stay in step. Items are
 * created with the form as QObject owner and get their place in the menu separately, through Add
 * or Insert, so Parent() and parent() answer different questions. The tests change the tree and
 * then read the captions back from the menu bar or a submenu.
 */
#include "platform/ui/Menus.h"
#include "platform/ui/Form.h"
#include "platform/ui/TextProperties.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// The actions come in the order in which the widget shows them, so comparing the list also checks
// positions.
QStringList barCaptions(QWidget* container) {
    QStringList captions;
    for (QAction* action : container->actions()) {
        captions.append(action->text());
    }
    return captions;
}

// The owner only makes the item findable by name and responsible to the form; it appears in no
// menu until the caller adds it.
TMenuItem* item(QObject* owner, const char* name, const char* caption) {
    auto* menuItem = new TMenuItem(owner);
    menuItem->setObjectName(QString::fromLatin1(name));
    menuItem->setCaption(QString::fromUtf8(caption));
    return menuItem;
}

class MenusTest : public ::testing::Test {
protected:
    // Builds three top items at positions 0 to 2, with "Calculadora" below "?". The positions and
    // counts in the tests rest on this tree.
    void SetUp() override {
        menu = new TMainMenu(&form);
        menu->setObjectName(QStringLiteral("MMnFrm"));
        menu->Items()->Add(item(&form, "Archivo1", "&Archivo"));
        menu->Items()->Add(item(&form, "Ayuda1", "?"));
        auto* help = form.findChild<TMenuItem*>(QStringLiteral("Ayuda1"));
        help->Add(item(&form, "zzz1", "Calculadora"));
        menu->Items()->Add(item(&form, "InfoBde", "Motor"));
    }

    TForm form;
    TMainMenu* menu = nullptr;
};

TEST_F(MenusTest, ItemsAreFoundByNameAtAnyDepth) {
    auto* calc = form.findChild<TMenuItem*>(QStringLiteral("zzz1"));
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->Parent()->objectName(), QStringLiteral("Ayuda1"));
    // Find goes by caption and ignores the accelerator mark: "Archivo" finds "&Archivo".
    EXPECT_EQ(menu->Items()->Find(QStringLiteral("Archivo")),
              form.findChild<TMenuItem*>(QStringLiteral("Archivo1")));
    EXPECT_EQ(
        barCaptions(menu->menuBar()),
        (QStringList{QStringLiteral("&Archivo"), QStringLiteral("?"), QStringLiteral("Motor")}));
}

TEST_F(MenusTest, AnItemMovesToThePositionOfAnother) {
    TMenuItem* parametros = item(&form, "MnuParametros", "&Parámetros");
    menu->Items()->Add(parametros);
    TMenuItem* help = form.findChild<TMenuItem*>(QStringLiteral("Ayuda1"));
    // Add put the item last, at 3. Moving it to 1 pushes "?" from 1 to 2, and the bar must show
    // the same order.
    parametros->setMenuIndex(help->MenuIndex());
    EXPECT_EQ(parametros->MenuIndex(), 1);
    EXPECT_EQ(help->MenuIndex(), 2);
    EXPECT_EQ(barCaptions(menu->menuBar()),
              (QStringList{QStringLiteral("&Archivo"), QStringLiteral("&Parámetros"),
                           QStringLiteral("?"), QStringLiteral("Motor")}));
    parametros->Add(item(&form, "MnuIGnZentf", "Zent&Flags"));
    ASSERT_NE(parametros->menu(), nullptr);
    EXPECT_EQ(barCaptions(parametros->menu()), QStringList{QStringLiteral("Zent&Flags")});
    EXPECT_EQ(form.findChild<TMenuItem*>(QStringLiteral("MnuIGnZentf"))->Parent(), parametros);
}

TEST_F(MenusTest, InsertAndRemoveKeepTheOrder) {
    TMenuItem* root = menu->Items();
    TMenuItem* first = item(&form, "Nuevo1", "Nuevo");
    root->Insert(0, first);
    EXPECT_EQ(root->IndexOf(first), 0);
    // Remove only takes the item out of the tree. The form still owns it, so it is not deleted
    // here.
    root->Remove(first);
    EXPECT_EQ(root->IndexOf(first), -1);
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_EQ(first->parent(), &form) << "a removed item stays owned by the form";
    // Deleting an item takes it out of its parent, leaving 3 - 1 = 2, and also deletes its
    // subitem, although that was created with the form as owner.
    delete form.findChild<TMenuItem*>(QStringLiteral("Ayuda1"));
    EXPECT_EQ(root->Count(), 2);
    EXPECT_EQ(form.findChild<TMenuItem*>(QStringLiteral("zzz1")), nullptr);
}

TEST_F(MenusTest, StateReachesTheActionAndClicksRunTheHandler) {
    auto* calc = form.findChild<TMenuItem*>(QStringLiteral("zzz1"));
    int clicks = 0;
    calc->OnClick = [&clicks](TMenuItem*) { ++clicks; };
    // The handler must run once per route, through the Qt action and through Click.
    calc->action()->trigger();
    calc->Click();
    EXPECT_EQ(clicks, 2);
    calc->setVisible(false);
    calc->setEnabled(false);
    EXPECT_FALSE(calc->action()->isVisible());
    EXPECT_FALSE(calc->action()->isEnabled());
    // A caption of "-" turns the item into a separator.
    auto* line = item(&form, "N4", "-");
    calc->Parent()->Add(line);
    EXPECT_TRUE(line->action()->isSeparator());
}

TEST_F(MenusTest, TranslationReachesCaptionsOnce) {
    int menuTexts = 0;
    // The item and its QAction carry the same text. If both were listed, a translation would
    // handle that text twice.
    for (const auto& component : ui::components(&form)) {
        if (ui::caption(component) == QStringLiteral("Calculadora")) {
            ++menuTexts;
        }
    }
    EXPECT_EQ(menuTexts, 1) << "the item's own action is not a second text";
    auto* calc = form.findChild<TMenuItem*>(QStringLiteral("zzz1"));
    EXPECT_TRUE(ui::setCaption(calc, QStringLiteral("Calculator")));
    EXPECT_EQ(calc->action()->text(), QStringLiteral("Calculator"));
}

} // namespace
} // namespace tarvik
