/*
 * Exercises the hooking of report previews: small one-memo reports are placed under various
 * owners, handed to NxAsignarRptPreview, and checked for an OnPreview handler. Where a report is
 * shown, the resulting preview must carry the application's title and a window frame without
 * minimize or maximize buttons. The fixture sets that title before each test body runs, so the
 * title comparison depends on it.
 */
#include "framework/dialogs/RptPreview.h"
#include "platform/core/Application.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DataModule.h"

#include <gtest/gtest.h>
#include <memory>

using namespace tarvik;
using namespace tarvik::report;

namespace {

Report* reportOn(QObject* owner) {
    auto* report = new Report(owner);
    ReportPage* page = report->addPage(QStringLiteral("Page1"));
    Band* band = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    band->setHeight(20);
    auto memo = std::make_unique<MemoView>();
    memo->setGeometry(QRectF(0, 0, 300, 20));
    memo->setText(QStringLiteral("Log"));
    band->add(std::move(memo));
    return report;
}

class RptPreviewTest : public ::testing::Test {
protected:
    RptPreviewTest() {
        Application::instance().setTitle(QStringLiteral("Log Interface Documental"));
    }

    // ASSERT_NE leaves only this helper on a null preview, which is enough to keep the lines below
    // from dereferencing it.
    static void expectSetUp(ReportPreview* preview) {
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->windowTitle(), u"Log Interface Documental");
        const Qt::WindowFlags flags = preview->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        preview->close();
    }
};

TEST_F(RptPreviewTest, ReportOwnedByAGivenDataModuleGetsTheTitledPreview) {
    TDataModule module(&Application::instance());
    Report* report = reportOn(&module);
    // A second report under an owner that is not passed in shows that hooking stays within the
    // given components.
    QObject unrelated;
    Report* other = reportOn(&unrelated);
    NxAsignarRptPreview({&module});
    EXPECT_TRUE(bool(report->OnPreview));
    EXPECT_FALSE(bool(other->OnPreview));
    expectSetUp(report->showReport());
}

TEST_F(RptPreviewTest, GivenReportsAreHookedAndComponentsWithoutReportsAreLeftAlone) {
    QObject plain;
    auto* child = new QObject(&plain);
    Report* grandchild = reportOn(child); // not owned directly
    std::unique_ptr<Report> loose(reportOn(nullptr));
    // The list mixes a plain object, a report and a null; the null entry must be tolerated.
    NxAsignarRptPreview({&plain, loose.get(), nullptr});
    EXPECT_FALSE(bool(grandchild->OnPreview));
    EXPECT_TRUE(bool(loose->OnPreview));
    expectSetUp(loose->showReport());
}

TEST_F(RptPreviewTest, WithoutArgumentsEveryDataModuleOfTheApplicationIsHooked) {
    TDataModule module(&Application::instance());
    Report* report = reportOn(&module);
    NxAsignarRptPreview();
    expectSetUp(report->showReport());
    // A null report must be accepted without a crash.
    NxRptPreview(nullptr);
}

} // namespace
