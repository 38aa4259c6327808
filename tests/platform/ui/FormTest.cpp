/*
 * Checks forms, data modules, panels, buttons, scroll boxes and the conversion of colours to and
 * from text. The event tests hang a counter or a list on the handlers and then mix real Qt calls
 * such as show and close with direct calls of the Do methods, because both routes must share one
 * guard against firing twice. The layout tests compare sizes with values worked out from the child
 * controls.
 */
#include "platform/ui/Form.h"
#include "platform/ui/DataModule.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/TextProperties.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// A form fires OnShow once in its life, not once per show. The second form covers the other order,
// where DoShow comes first on a form that is not visible and the later show must stay silent.
TEST(FormTest, OnShowFiresOnceWhetherShownOrTriggered) {
    TForm form;
    int shows = 0;
    form.OnShow = [&shows](TForm*) { ++shows; };
    form.show();
    form.hide();
    form.show();
    form.DoShow();
    EXPECT_EQ(shows, 1);

    TForm offscreen;
    int offscreenShows = 0;
    offscreen.OnShow = [&offscreenShows](TForm*) { ++offscreenShows; };
    offscreen.DoShow();
    offscreen.show();
    EXPECT_EQ(offscreenShows, 1);
}

TEST(FormTest, CreateDestroyAndCloseEvents) {
    TForm form;
    std::vector<QString> events;
    form.OnCreate = [&](TForm*) { events.push_back(QStringLiteral("create")); };
    form.OnDestroy = [&](TForm*) { events.push_back(QStringLiteral("destroy")); };
    form.OnClose = [&](TForm*, TCloseAction& action) {
        events.push_back(QStringLiteral("close"));
        // With caNone the close is refused, so close() returns false and the form stays visible.
        action = TCloseAction::caNone;
    };
    form.DoCreate();
    form.DoCreate();
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible()) << "caNone keeps the form";
    form.DoDestroy();
    // The repeated DoCreate and DoDestroy must add nothing, which leaves exactly one entry of each
    // kind in the list.
    form.DoDestroy();
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("create"), QStringLiteral("close"),
                                            QStringLiteral("destroy")}));
}

TEST(FormTest, ClientAlignedFormFillsItsHost) {
    QWidget host;
    host.resize(300, 200);
    TForm form(&host);
    // The test never sets Align: removing the border of a form inside a host is what makes it
    // alClient.
    form.setBorderStyle(TFormBorderStyle::bsNone);
    EXPECT_EQ(form.Align(), TAlign::alClient);
    EXPECT_EQ(form.geometry(), host.rect());
    // Qt holds back resize events for a hidden widget, so the host is shown before the resize that
    // the form has to follow.
    host.show();
    host.resize(500, 400);
    EXPECT_EQ(form.size(), QSize(500, 400));
}

TEST(FormTest, DataModuleOwnsItsComponentsByName) {
    TDataModule module;
    auto* child = new QObject(&module);
    child->setObjectName(QStringLiteral("SClntDtStGnRexan"));
    int created = 0;
    module.OnCreate = [&created](TDataModule*) { ++created; };
    module.DoCreate();
    module.DoCreate();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(module.findChild<QObject*>(QStringLiteral("SClntDtStGnRexan")), child);
}

TEST(FormTest, APanelLaidOutByALayoutAsksTheRoomOfItsControls) {
    TPanel panel;
    auto* row = new QHBoxLayout(&panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* first = new QToolButton(&panel);
    first->setFixedSize(40, 28);
    auto* second = new QToolButton(&panel);
    second->setFixedSize(30, 28);
    row->addWidget(first);
    row->addWidget(second);
    // The fixed widths 40 and 30 make 70, plus the gap between them; the margins were set to 0, so
    // they add nothing.
    EXPECT_GE(panel.sizeHint().width(), 70 + row->spacing());
    EXPECT_GE(panel.sizeHint().height(), 28);
    // Without a layout the caption sets the hint, as before.
    TPanel captioned;
    captioned.setCaption(QStringLiteral("Motor :PG"));
    EXPECT_GE(captioned.sizeHint().width(),
              captioned.fontMetrics().horizontalAdvance(QStringLiteral("Motor :PG")));
}

TEST(FormTest, PanelsAndButtonsExposeTheirTexts) {
    TForm form;
    auto* panel = new TPanel(&form);
    panel->setObjectName(QStringLiteral("pnlMotor"));
    panel->setCaption(QStringLiteral("    Motor :PG"));
    panel->setColor(clGreen);
    EXPECT_EQ(ui::caption(panel), QStringLiteral("    Motor :PG"));
    EXPECT_EQ(toQColor(panel->Color()), QColor(0, 128, 0));

    auto* button = new TSpeedButton(&form);
    button->setObjectName(QStringLiteral("SpdBttnPreview"));
    button->setCaption(QStringLiteral("Visualizar"));
    button->setHint(QStringLiteral("Ver documento"));
    EXPECT_EQ(ui::caption(button), QStringLiteral("Visualizar"));
    EXPECT_EQ(ui::hint(button), QStringLiteral("Ver documento"));
    int clicks = 0;
    button->OnClick = [&clicks](QObject*) { ++clicks; };
    button->click();
    button->setEnabled(false);
    // The click on the disabled button must not reach OnClick, so the counter stays at 1.
    button->click();
    EXPECT_EQ(clicks, 1) << "a disabled button does not click";

    auto* group = new TGroupBox(&form);
    group->setCaption(QStringLiteral("Información Zelna"));
    EXPECT_EQ(ui::caption(group), QStringLiteral("Información Zelna"));
}

TEST(FormTest, ScrollBoxGrowsWithItsControls) {
    TScrollBox box;
    box.resize(100, 80);
    auto* far = new QWidget(box.client());
    // The lower edge lies at 300 + 20 = 320, far below the 80 of the box, so the client has to
    // grow to hold it.
    far->setGeometry(10, 300, 50, 20);
    box.show();
    EXPECT_GE(box.client()->height(), 320);
}

// Each pair is checked in both directions. Colours with a name are written by name, others as $00
// followed by blue, green and red: red 00, green 80, blue FF gives $00FF8000.
TEST(ColorsTest, NamesAndHexadecimalFormsGoBothWays) {
    struct Case {
        TColor color;
        const char* text;
    };
    const Case cases[] = {
        {clInfoBk, "clInfoBk"},
        {clWhite, "clWhite"},
        {rgbColor(0xFB, 0xFB, 0xFB), "$00FBFBFB"},
        {rgbColor(0x00, 0x80, 0xFF), "$00FF8000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToString(c.color), QString::fromLatin1(c.text));
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.color);
    }
    // Names are found without regard to case, and an unknown one gives no value instead of a
    // default colour.
    EXPECT_EQ(StringToColor(QStringLiteral("clinfobk")), clInfoBk);
    EXPECT_EQ(StringToColor(QStringLiteral("rojo")), std::nullopt);
    EXPECT_EQ(toQColor(rgbColor(0, 0, 0xFF)), QColor(0, 0, 255));
    EXPECT_EQ(toQColor(TColor(0x0000FF)), QColor(255, 0, 0)) << "BGR order";
}

} // namespace
} // namespace tarvik
