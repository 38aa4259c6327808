// The grid and record tools of the log form as a clerk uses them in the host: the grid's
// context menu (its column entries and its colours), the record clipboard on the
// read-only log, and the colours saved into a product folder that has no settings yet.
#include "E2e.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTableView>
#include <QTest>

namespace tarvik::test::e2e {
namespace {

class GridTools : public ::testing::Test {
protected:
    void SetUp() override {
        module = std::make_unique<ShippedModule>(ShippedModuleOptions{.rows = 60});
        TARVIK_SKIP_WITHOUT(*module);
        ASSERT_TRUE(module->load());
        log = module->logForm();
        ASSERT_NE(log, nullptr);
        grid = find<QAbstractItemView>(log, "DBGFrm");
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(queryByExample(log, {{QStringLiteral("COD_RETO"), QStringLiteral("= 0")}}));
        ASSERT_GT(grid->model()->rowCount(), 0);
    }

    // The grid's context menu, opened by a right click on a cell: the press, and the
    // context-menu event the window system delivers with it.
    QMenu* openGridMenu() {
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, cell.center());
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(),
                                grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &event);
        QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, cell.center());
        waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 3000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr) << "the grid's menu did not open";
        return menu;
    }
    // The titles the grid shows, with the column each stands over.
    QList<QPair<QString, int>> headers() const {
        QList<QPair<QString, int>> titles;
        auto* table = qobject_cast<QTableView*>(grid);
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (!table->isColumnHidden(c)) {
                titles.append({grid->model()->headerData(c, Qt::Horizontal).toString(), c});
            }
        }
        return titles;
    }

    std::unique_ptr<ShippedModule> module;
    QWidget* log = nullptr;
    QAbstractItemView* grid = nullptr;
};

TEST_F(GridTools, TheColumnMenuListsTheTitlesTheGridShowsAndEachSelectsItsColumn) {
    const QList<QPair<QString, int>> shown = headers();
    ASSERT_GT(shown.size(), 3);
    QStringList titles;
    for (const auto& [title, column] : shown) {
        titles << title;
    }

    QMenu* menu = openGridMenu();
    ASSERT_NE(menu, nullptr);
    const QStringList entries = menuCaptions(menu);
    ASSERT_EQ(entries.size(), 5 + titles.size()) << entries.join(u'|').toStdString();
    const QStringList columns = entries.mid(5);
    for (const QString& entry : columns) {
        EXPECT_FALSE(entry.isEmpty()) << "a column entry without text";
    }
    EXPECT_EQ(QSet<QString>(columns.begin(), columns.end()),
              QSet<QString>(titles.begin(), titles.end()));
    menu->close();

    // Every entry takes the cell focus to its own column.
    for (const qsizetype i : {shown.size() - 1, qsizetype(2), qsizetype(1)}) {
        const auto& [title, column] = shown[i];
        QMenu* again = openGridMenu();
        ASSERT_NE(again, nullptr);
        user::chooseMenu(again, {title});
        EXPECT_TRUE(waitUntil([&] { return grid->currentIndex().column() == column; }, 2000))
            << title.toStdString() << " selected column " << grid->currentIndex().column()
            << " instead of " << column;
    }
}

TEST_F(GridTools, OnTheReadOnlyLogPasteIsNotOfferedAndCopyIs) {
    auto* paste = find(log, "SpeedButton4");
    auto* copy = find(log, "SpeedButton2");
    ASSERT_NE(paste, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(paste->isEnabled()) << "paste can only fail on the read-only log";
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(isShown(copy));

    auto* bar = menuBar(log);
    ASSERT_NE(bar, nullptr);
    QMenu* edit = nullptr;
    for (QAction* action : bar->actions()) {
        if (action->menu() && action->text().remove(u'&') == u"Edición") {
            edit = action->menu();
        }
    }
    ASSERT_NE(edit, nullptr);
    QHash<QString, bool> enabled;
    for (QAction* action : edit->actions()) {
        enabled.insert(action->text().remove(u'&'), action->isEnabled());
    }
    EXPECT_FALSE(enabled.value(QStringLiteral("Pegar Registro"), true));
    EXPECT_TRUE(enabled.value(QStringLiteral("Copiar Registro"), false));
}

TEST_F(GridTools, ColoursAreSavedIntoAProductFolderThatHasNoSettingsYet) {
    const QString version = QDir(module->productFolder()).filePath(QStringLiteral("Version"));
    QDir(version).removeRecursively();
    ASSERT_FALSE(QFileInfo::exists(version));

    QMenu* menu = openGridMenu();
    ASSERT_NE(menu, nullptr);
    user::chooseMenu(menu, {QStringLiteral("Desactivar Colores")});

    UserAtDialogs user;
    user.answerBox(QMessageBox::YesRole);
    ASSERT_TRUE(user.run([&] { module->window().unload(); }));
    EXPECT_EQ(user.boxTexts(),
              QStringList{
                  QStringLiteral("Desea Guardar La Nueva Configuración de Colores de La Grilla")});
    EXPECT_TRUE(module->errors().isEmpty()) << module->errors().join(u'\n').toStdString();

    const QString textos = QDir(version).filePath(QStringLiteral("textos.ini"));
    ASSERT_TRUE(QFileInfo(textos).isFile());
    QSettings ini(textos, QSettings::IniFormat);
    // Stripes off: both rows take the second colour; the focus keeps its own.
    EXPECT_EQ(ini.value(QStringLiteral("GRILLA/ColorFilaA")).toString(), u"clInfoBk");
    EXPECT_EQ(ini.value(QStringLiteral("GRILLA/ColorFilaB")).toString(), u"clInfoBk");
    EXPECT_FALSE(ini.value(QStringLiteral("GRILLA/ColorFoco")).toString().isEmpty());
}

} // namespace
} // namespace tarvik::test::e2e
