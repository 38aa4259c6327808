// The QBE button of the log form with the module loaded into a host window the way
// tarvik-host loads it: the dialog's saved queries are those of the log form, not of
// the host's window.
#include "QbeInput.h"

#include "host/DemoEnvironment.h"
#include "host/ModuleHost.h"
#include "support/HostSession.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace tarvik {
namespace {

using namespace qbe::testing;

TEST(QbeInHost, SavedQueriesAreTheLogFormsNotTheHostWindows) {
    // Declared outside the inner block so that it outlives the demo, the module and the window,
    // which are destroyed when that block ends.
    const test::ScopedHostVariables hostVariables;
    {
        DemoEnvironment demo(40, false);
        const QDir consultas(demo.productFolder() + QStringLiteral("/Consultas"));
        ASSERT_TRUE(consultas.mkpath(QStringLiteral("TFrmGnRexan")));
        QFile mine(consultas.filePath(QStringLiteral("TFrmGnRexan/Mias.qqb")));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("[SQL]\nCOD_RETO== 0\n");
        // Closing flushes the text to disk before the dialog looks for it.
        mine.close();

        ModuleLibrary module(ModuleLibrary::defaultPath());
        HostWindow window(module);
        const std::array<QString, 9> values = test::localSessionValues(
            DemoEnvironment::kDemoUser, demo.password(DemoEnvironment::kDemoUser));
        ASSERT_TRUE(window.load(values));
        QPointer<QWidget> form = window.embedded();
        ASSERT_NE(form, nullptr);
        window.show();
        auto* qbe = form->findChild<QToolButton*>(QStringLiteral("DBQbe1"));
        ASSERT_NE(qbe, nullptr);
        ASSERT_TRUE(qbe->isEnabled());

        // The user at the dialog the module shows modally: reads the history, types a
        // condition, saves it and cancels. Message boxes are recorded and closed.
        QStringList listed;
        QStringList boxes;
        bool seen = false;
        // The click on the QBE button does not return while the modal dialog is open, so the
        // user's part has to run from a timer that the dialog's own event loop serves.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->reject();
                return;
            }
            QWidget* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == u"QQBE" && w->isVisible()) {
                    dialog = w;
                }
            }
            // Ticks that come before the dialog is visible do nothing, and once the visit has been
            // made later ticks stop here too.
            if (dialog == nullptr || seen) {
                return;
            }
            // Set before the clicks below, so the visit cannot be made twice.
            seen = true;
            auto* history = dialog->findChild<QListWidget*>(QStringLiteral("LstVwConsulta"));
            for (int i = 0; history && i < history->count(); ++i) {
                listed << history->item(i)->text();
            }
            auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
            int row = -1;
            for (int r = 0; grid && r < grid->rowCount(); ++r) {
                // Column 3 is matched against the field name, while typeInCell writes to column 1
                // of the same row.
                if (grid->item(r, 3)->text() == u"COD_RETO") {
                    row = r;
                }
            }
            if (row >= 0) {
                typeInCell(grid, row, QStringLiteral("= 1"));
            }
            // The cell editor is still open at this point, so saving has to pick up text that
            // nothing here has committed.
            click(dialog->findChild<QToolButton*>(QStringLiteral("SpdBttnNueva")));
            click(dialog->findChild<QToolButton*>(QStringLiteral("SpdBttnCancelar")));
        });
        user.start(10);
        // Returns once the dialog has closed; what the handler captured by reference is complete
        // only after this call.
        click(qbe);
        user.stop();

        EXPECT_TRUE(seen);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        // The history was read before the new query was saved, so it holds just the file planted
        // above, shown without its extension.
        EXPECT_EQ(listed, QStringList{QStringLiteral("Mias")});
        QFile saved(consultas.filePath(QStringLiteral("TFrmGnRexan/SQL002.qqb")));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // The typed "= 1" follows the field name and its own equals sign, hence the doubled sign,
        // as in the planted "COD_RETO== 0".
        EXPECT_TRUE(saved.readAll().contains("COD_RETO== 1"));
        // A second folder here would mean that the dialog had also stored queries under another
        // window's name.
        EXPECT_EQ(consultas.entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("TFrmGnRexan")});
        window.close();
    }
}

} // namespace
} // namespace tarvik
