// The built module loaded by file name into a host window, on the demo environment,
// the way tarvik-host runs it.
#include "host/ModuleHost.h"
#include "host/DemoEnvironment.h"
#include "host/DemoQuery.h"
#include "support/HostSession.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarvik {
namespace {

// Message boxes the module would leave waiting, recorded and closed.
class ModalCloser {
public:
    // A zero interval fires each time the event loop runs out of other work, including the nested
    // loop a modal box runs. That is how a box is closed while the code that opened it is still
    // waiting.
    ModalCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Only message boxes are handled; another kind of modal dialog would stay open.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->reject();
            }
        });
        m_timer.start(0);
    }
    QStringList texts;

private:
    // The connection belongs to this timer, so it ends with the object and the lambda's captured
    // pointer is not used afterwards.
    QTimer m_timer;
};

TEST(ModuleHostTest, EmbedsTheLoggedInLogFormSizesItAndUnloadsIt) {
    // Declared outside the block so that it is destroyed last, after the window, module and demo
    // environment are gone.
    const test::ScopedHostVariables hostVariables;
    {
        DemoEnvironment demo(40);
        ModalCloser modals;
        ModuleLibrary module(ModuleLibrary::defaultPath());
        // The window uses the module, so it is declared after it and therefore destroyed first.
        HostWindow window(module);
        const std::array<QString, 9> values = test::localSessionValues(
            DemoEnvironment::kDemoUser, demo.password(DemoEnvironment::kDemoUser));
        ASSERT_TRUE(window.load(values));
        // QPointer turns null when the widget is deleted, which lets the check after closing
        // detect the deletion without touching freed memory.
        QPointer<QWidget> form = window.embedded();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), u"FrmGnRexan");
        EXPECT_EQ(form->parentWidget(), window.centralWidget());

        // The session started: companies listed, the user and program on the status bar.
        auto* companies = form->findChild<QComboBox*>(QStringLiteral("cmbEmpresa"));
        ASSERT_NE(companies, nullptr);
        EXPECT_GT(companies->count(), 0);
        EXPECT_FALSE(companies->currentText().isEmpty());
        // A box during startup would have been closed unseen, so its recorded text is what reveals
        // the problem.
        EXPECT_TRUE(modals.texts.isEmpty()) << modals.texts.join(u'\n').toStdString();
        EXPECT_EQ(window.windowTitle(),
                  QStringLiteral("Tarvik - Log Interface Documental Velmira/Zelna"));

        window.resize(900, 600);
        window.show();
        // Pending events are delivered here, so the resize has reached the central widget and the
        // form before their sizes are compared.
        QApplication::processEvents();
        EXPECT_EQ(form->maximumSize(), window.centralWidget()->size());

        const QImage image = window.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString artifact =
            QDir(QStringLiteral(TARVIK_TEST_ARTIFACTS)).filePath(QStringLiteral("host-window.png"));
        // Saving an image does not create missing folders, so the target folder is made first.
        QDir().mkpath(QFileInfo(artifact).path());
        EXPECT_TRUE(image.save(artifact, "PNG"));

        window.close();
        EXPECT_TRUE(form.isNull());
    }
}

TEST(ModuleHostTest, BareMasterFormStartsInTheHostWindowAndGoesAtUnload) {
    const test::ScopedHostVariables hostVariables;
    {
        DemoEnvironment demo(5);
        ModalCloser modals;
        ModuleLibrary module(ModuleLibrary::defaultPath());
        HostWindow window(module);
        const std::array<QString, 9> values = test::localSessionValues(
            DemoEnvironment::kDemoUser, demo.password(DemoEnvironment::kDemoUser));
        ASSERT_TRUE(window.load(values));
        window.resize(800, 500);

        // The parent is passed as a native window id, not as a widget pointer; the checks below
        // confirm that the form still ends up as a Qt child of the central widget.
        QPointer<QObject> created = module.PFormCreate(window.centralWidget()->winId());
        ASSERT_NE(created, nullptr);
        auto* form = qobject_cast<QWidget*>(created.data());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), u"frmFormaMaestro");
        EXPECT_EQ(form->parentWidget(), window.centralWidget()) << "embedded in the host window";
        // The window is never shown in this test, so isVisible would be false; isVisibleTo asks
        // whether the form would appear once its ancestor does.
        EXPECT_TRUE(form->isVisibleTo(window.centralWidget()));
        // Its own session start ran with the session values the host handed over.
        auto* companies = form->findChild<QComboBox*>(QStringLiteral("cmbEmpresa"));
        ASSERT_NE(companies, nullptr);
        EXPECT_GT(companies->count(), 0);
        EXPECT_TRUE(modals.texts.isEmpty()) << modals.texts.join(u'\n').toStdString();

        // Unloading is called directly here, without closing the window, and must delete the form
        // created on the side as well.
        window.unload();
        EXPECT_TRUE(created.isNull()) << "the module frees its forms at unload";
    }
}

// An error of the module reaches the user as a box over the host window, not only the
// error output: a session start with a wrong password, say.
TEST(ModuleHostTest, TheModulesErrorsShowInABoxOverTheHostWindow) {
    const test::ScopedHostVariables hostVariables;
    {
        DemoEnvironment demo(5, false);
        QStringList shown;
        QList<QPointer<QWidget>> owners;
        QTimer user;
        // Acts as the user while load is blocked in a modal box. The module's error box is
        // recorded as title|text with its parent and accepted; any other box is recorded with a
        // prefix and rejected, so it cannot hang the test but does break the expected count of
        // one.
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->objectName() == u"ErrorModulo") {
                shown << box->windowTitle() + u'|' + box->text();
                owners << box->parentWidget();
                box->accept();
            } else if (box) {
                shown << QStringLiteral("otra: ") + box->text();
                box->reject();
            }
        });
        user.start(10);
        ModuleLibrary module(ModuleLibrary::defaultPath());
        HostWindow window(module);
        const std::array<QString, 9> values =
            test::localSessionValues(DemoEnvironment::kDemoUser, QStringLiteral("no-es-la-clave"));
        // The result is not checked, since this test is concerned only with the box that the
        // failed login brings up.
        window.load(values);
        user.stop();
        // Asserted rather than expected, because first() below requires non-empty lists.
        ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown.first().startsWith(u"Log Interface Documental Velmira/Zelna|"))
            << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(u"Error al iniciar sesión"))
            << shown.first().toStdString();
        // Only the address is compared, so the box's parent must be the host window itself and not
        // one of its children.
        EXPECT_EQ(owners.first(), &window);
        window.close();
    }
}

// What --screenshot does before the picture: a first query by example, run through the
// form's own button and dialog, shows every log row of the selected company.
TEST(ModuleHostTest, FirstQueryShowsTheLogOfTheSelectedCompany) {
    const test::ScopedHostVariables hostVariables;
    {
        DemoEnvironment demo(60);
        ModuleLibrary module(ModuleLibrary::defaultPath());
        HostWindow window(module);
        const std::array<QString, 9> values = test::localSessionValues(
            DemoEnvironment::kDemoUser, demo.password(DemoEnvironment::kDemoUser));
        ASSERT_TRUE(window.load(values));
        window.show();
        QApplication::processEvents();
        auto* companies = window.embedded()->findChild<QComboBox*>(QStringLiteral("cmbEmpresa"));
        ASSERT_NE(companies, nullptr);

        const DemoQueryResult result = runFirstQuery(window.embedded());
        // Comparing the whole list also proves that no further message appeared during the query.
        EXPECT_EQ(result.messages, QStringList{QStringLiteral("Consulta Todos los Registros ?")});

        // Starts at a value no count can have, so it cannot pass for a real result.
        int expected = -1;
        {
            // A separately named connection counts the rows straight from the database file,
            // giving a figure that does not pass through the module.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "independiente");
            db.setDatabaseName(demo.database().path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The company is matched by the name shown in the combo box, so the join translates
            // that name into the code stored in each log row.
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN r JOIN GN_EMPRE e ON "
                                     "e.COD_EMPR = r.COD_EMPR WHERE e.NOM_EMPR = ?"));
            q.addBindValue(companies->currentText());
            ASSERT_TRUE(q.exec() && q.next());
            expected = q.value(0).toInt();
        }
        // Qt requires that no QSqlDatabase or QSqlQuery object still uses a connection when it is
        // removed, which is why both live in the block above.
        QSqlDatabase::removeDatabase(QStringLiteral("independiente"));
        // Without this, an empty log would let the comparison below succeed as 0 equal to 0.
        EXPECT_GT(expected, 0);
        EXPECT_EQ(result.rows, expected);
        window.close();
    }
}

} // namespace
} // namespace tarvik
