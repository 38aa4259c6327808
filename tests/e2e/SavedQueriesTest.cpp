// The "Ejecutar Filtros" drop-down of the log form as a clerk uses it in the host: the
// saved queries of the log form listed by name, one chosen with the mouse, and the grid
// judged against the database read by its own connection.
#include "E2e.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace tarvik::test::e2e {
namespace {

class SavedQueries : public ModulePerEngineTest {
protected:
    void SetUp() override {
        ModulePerEngineTest::SetUp();
        if (!moduleReady()) {
            return;
        }
        folder = QDir(module->productFolder()).filePath(QStringLiteral("Consultas/TFrmGnRexan"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    void save(const QString& name, const QByteArray& text) {
        QFile file(QDir(folder).filePath(name + QStringLiteral(".qqb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A click on "Ejecutar Filtros" lists the saved queries; the arrow opens the list, and
    // the clerk clicks `name` in it. What the list showed comes back.
    QStringList choose(const QString& name, const std::function<void()>& beforeChoosing = {}) {
        auto* button = find<QToolButton>(log, "TBtnFiltro");
        if (!button) {
            return {};
        }
        user::click(button, QPoint(4, button->height() / 2));
        if (beforeChoosing) {
            beforeChoosing();
        }
        QStringList listed;
        QTimer::singleShot(50, [&] {
            waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            listed = menuCaptions(menu);
            user::chooseMenu(menu, {name});
        });
        UserAtDialogs user;
        EXPECT_TRUE(user.run([&] {
            QTest::mouseClick(button, Qt::LeftButton, {},
                              QPoint(button->width() - 4, button->height() / 2));
        }));
        return listed;
    }
    // Rows the grid shows, whatever its titles (none while the log is closed).
    int gridRows() {
        auto* grid = find<QAbstractItemView>(log, "DBGFrm");
        return grid && grid->model() ? grid->model()->rowCount() : -1;
    }
    int shownCount() { return int(shownRows(log).size()); }

    QString folder;
};

TEST_P(SavedQueries, ANameWithAnAmpersandRunsItsOwnConditions) {
    save(QStringLiteral("Altas & Bajas"), "[SQL]\nCOD_RETO== 0\n");
    save(QStringLiteral("Otra"), "[SQL]\nCOD_RETO=> 0\n");
    const QStringList listed = choose(QStringLiteral("Altas & Bajas"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Altas & Bajas"), QStringLiteral("Otra")}));
    EXPECT_TRUE(module->errors().isEmpty()) << module->errors().join(u'\n').toStdString();
    const int expected = module->db().count(
        QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = ? AND COD_RETO = 0"),
        {company});
    ASSERT_GT(expected, 0);
    ASSERT_LT(expected,
              module->db().count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = ?"),
                                 {company}));
    EXPECT_EQ(shownCount(), expected);
}

struct Refused {
    const char* name;
    const char* file;
    const char* says; // a piece of the error, naming what is wrong
};

// A query that cannot run as it was saved runs nothing: the clerk reads why, and the grid
// does not show rows the query would not have chosen.
TEST_P(SavedQueries, AQueryThatCannotRunAsSavedIsRefusedByName) {
    const Refused cases[] = {
        {"NoExiste", "[SQL]\nNO_EXISTE=5\n", "NO_EXISTE"},
        {"Empresa", "[SQL]\nCOD_EMPR=2\nCOD_RETO== 0\n", "COD_EMPR"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(queryByExample(log, {{QStringLiteral("COD_RETO"), QStringLiteral("= 0")}}));
        ASSERT_GT(shownCount(), 0);
        save(QString::fromLatin1(c.name), c.file);
        module->expectErrors();
        module->clearErrors();
        choose(QString::fromLatin1(c.name));
        ASSERT_EQ(module->errors().size(), 1);
        EXPECT_TRUE(module->errors().front().contains(QString::fromLatin1(c.says)))
            << module->errors().front().toStdString();
        EXPECT_TRUE(module->errors().front().contains(QString::fromLatin1(c.name)))
            << module->errors().front().toStdString();
        EXPECT_EQ(gridRows(), 0);
        module->expectErrors(false);
    }
}

TEST_P(SavedQueries, AFileGoneSinceTheListWasMadeIsAnErrorNotEveryRow) {
    save(QStringLiteral("Borrada"), "[SQL]\nCOD_RETO== 0\n");
    module->expectErrors();
    choose(QStringLiteral("Borrada"), [&] {
        ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("Borrada.qqb"))));
    });
    ASSERT_EQ(module->errors().size(), 1);
    EXPECT_TRUE(module->errors().front().contains(
        QStringLiteral("No se encontró la consulta guardada «Borrada»")))
        << module->errors().front().toStdString();
    EXPECT_EQ(gridRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SavedQueries,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                             return appserver::testing::engineName(row.param);
                         });

} // namespace
} // namespace tarvik::test::e2e
