// The entry functions as the host calls them over a working day: load, a bare master form,
// resizes, unload, and load again, the module staying usable each time.
#include "E2e.h"

#include <QApplication>

namespace tarvik::test::e2e {
namespace {

TEST(Lifecycle, LoadCreateResizeUnloadAndLoadAgain) {
    ShippedModule module({.rows = 40, .services = false});
    TARVIK_SKIP_WITHOUT(module);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(module.load());
        QPointer<QWidget> log = module.logForm();
        ASSERT_NE(log, nullptr);

        QPointer<QObject> master = module.createMasterForm();
        ASSERT_NE(master, nullptr);
        auto* masterWidget = qobject_cast<QWidget*>(master.data());
        ASSERT_NE(masterWidget, nullptr);
        EXPECT_EQ(masterWidget->objectName(), u"frmFormaMaestro");
        QString why;
        EXPECT_TRUE(isShown(masterWidget, &why)) << why.toStdString();
        EXPECT_GT(find<QComboBox>(masterWidget, "cmbEmpresa")->count(), 0)
            << "the bare master form started its own session";

        // The host tells the module every new size of its frame.
        for (const QSize size : {QSize(900, 600), QSize(1200, 800)}) {
            module.resizeHost(size.width(), size.height());
            EXPECT_EQ(log->maximumSize(), module.window().centralWidget()->size());
        }

        ASSERT_TRUE(queryByExample(log, {{QStringLiteral("COD_RETO"), QStringLiteral("= 0")}}));
        EXPECT_FALSE(shownRows(log).isEmpty());

        module.unload();
        QApplication::processEvents();
        EXPECT_TRUE(log.isNull()) << "the log form goes at unload";
        EXPECT_TRUE(master.isNull()) << "the bare master form goes at unload";
        EXPECT_TRUE(module.errors().isEmpty());
    }
}

} // namespace
} // namespace tarvik::test::e2e
