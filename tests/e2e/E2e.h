#pragma once

// What the end-to-end tests of the log form share: the harness and the log form's
// own ways of being driven.
#include "support/QtPrinters.h"
#include "support/ShippedModule.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tarvik::test::e2e {

// A server other than the default in-process SQLite one: PostgreSQL in-process, or
// `serve` over the network on either engine.
struct Server {
    TestEngine engine;
    bool network;
};

inline void PrintTo(const Server& server, std::ostream* out) {
    *out << appserver::testing::engineName(server.engine)
         << (server.network ? " over the network" : " in-process");
}

// The three other servers, named for the test list.
inline auto otherServers() {
    return ::testing::Values(Server{TestEngine::Sqlite, true},
                             Server{TestEngine::Postgresql, false},
                             Server{TestEngine::Postgresql, true});
}
inline std::string serverName(const ::testing::TestParamInfo<Server>& row) {
    return appserver::testing::engineName(row.param.engine) +
           (row.param.network ? "Network" : "InProcess");
}

// The row of the QBE dialog's condition grid that names `field` (column 3).
inline int qbeRow(QTableWidget* grid, const QString& field) {
    for (int r = 0; grid && r < grid->rowCount(); ++r) {
        if (grid->item(r, 3) && grid->item(r, 3)->text() == field) {
            return r;
        }
    }
    ADD_FAILURE() << "the QBE grid has no row for " << field.toStdString();
    return -1;
}

// Types a condition into the expression cell of a field's row, as a user: scrolls to it,
// clicks it and types (the first key opens the cell editor).
inline void typeCondition(QWidget& qbe, const QString& field, const QString& condition) {
    auto* grid = find<QTableWidget>(&qbe, "StringGrid1");
    const int row = qbeRow(grid, field);
    if (row < 0) {
        return;
    }
    QTableWidgetItem* cell = grid->item(row, 1);
    grid->scrollToItem(cell);
    user::click(grid->viewport(), grid->visualItemRect(cell).center());
    user::type(grid, condition);
}

// The texts of one column of the log grid as shown, by its header (caption or field).
inline QStringList gridColumn(QWidget* form, const QStringList& headers) {
    auto* grid = find<QAbstractItemView>(form, "DBGFrm");
    QStringList values;
    if (!grid || !grid->model()) {
        return values;
    }
    QAbstractItemModel* model = grid->model();
    if (model->rowCount() == 0) {
        return values;
    }
    int column = -1;
    QStringList seen;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString header = model->headerData(c, Qt::Horizontal).toString();
        seen << header;
        if (headers.contains(header, Qt::CaseInsensitive)) {
            column = c;
        }
    }
    if (column < 0) {
        ADD_FAILURE() << "the log grid has no column " << headers.join(u'/').toStdString()
                      << "; it shows [" << seen.join(QStringLiteral(" | ")).toStdString() << ']';
        return values;
    }
    while (model->canFetchMore({})) {
        model->fetchMore({});
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        values << model->index(r, column).data().toString();
    }
    return values;
}

// The log form's menu bar.
inline QMenuBar* menuBar(QWidget* form) {
    QMenuBar* bar = form ? form->findChild<QMenuBar*>() : nullptr;
    if (!bar) {
        ADD_FAILURE() << "the form has no menu bar";
    }
    return bar;
}

// A query by example as the user runs it: the QBE button, the conditions typed into the
// dialog's grid (field, expression), "Aceptar"; without conditions the question whether to
// query every row is answered Yes. False when something failed.
inline bool queryByExample(QWidget* form,
                           const QList<std::pair<QString, QString>>& conditions = {}) {
    UserAtDialogs user;
    user.at(QStringLiteral("QQBE"), [conditions](QWidget& dialog) {
        user::click(find<QAbstractButton>(&dialog, "SpdBttnLimpiar"));
        for (const auto& [field, condition] : conditions) {
            typeCondition(dialog, field, condition);
        }
        user::click(find<QAbstractButton>(&dialog, "SpdBttnAceptar"));
    });
    if (conditions.isEmpty()) {
        user.answerBox(QMessageBox::YesRole);
    }
    return user.run([form] { user::click(find<QAbstractButton>(form, "DBQbe1")); });
}

// The RMT_LOGE of every row the log grid shows, in order.
inline QStringList shownRows(QWidget* form) {
    return gridColumn(form, {QStringLiteral("RMT_LOGE"), QStringLiteral("Secuencial")});
}

// The first column of every row of an independent query, in order.
inline QStringList column(ShippedModule& module, const QString& sql,
                          const QStringList& parameters = {}) {
    QStringList values;
    for (const QStringList& row : module.db().rows(sql, parameters)) {
        values << row.value(0);
    }
    return values;
}

inline QStringList sortedNumbers(QStringList values) {
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    return values;
}

// The button a window's tool bar shows for its action of that name (a preview's
// "actExportPdf"); a failure and nullptr without it.
inline QAbstractButton* toolBarButton(QWidget* window, const char* action) {
    auto* bar = window ? window->findChild<QToolBar*>() : nullptr;
    auto* found = window ? window->findChild<QAction*>(QLatin1String(action)) : nullptr;
    if (!bar || !found) {
        ADD_FAILURE() << "no tool button " << action;
        return nullptr;
    }
    return qobject_cast<QAbstractButton*>(bar->widgetForAction(found));
}

// The desktop's save dialog answered with a file name typed over its proposal and Enter.
inline void saveAs(QWidget& dialog, const QString& path) {
    auto* name = find<QLineEdit>(&dialog, "fileNameEdit");
    if (!name) {
        return;
    }
    name->selectAll();
    user::type(name, path);
    user::press(name, Qt::Key_Return);
}

// The code of the company the selector shows.
inline QString selectedCompany(ShippedModule& module, QWidget* form) {
    auto* companies = find<QComboBox>(form, "cmbEmpresa");
    if (!companies) {
        return {};
    }
    return module.db().scalar(QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE WHERE NOM_EMPR = ?"),
                              {companies->currentText()});
}

// A test suite that shares one shipped module, loaded once for the suite (loading is the
// slow part). A suite with other options or rows to prepare first says so in its own
// SetUpTestSuite through loadModule.
class SharedModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadModule(); }
    static void TearDownTestSuite() {
        delete s_module;
        s_module = nullptr;
    }
    static void loadModule(ShippedModuleOptions options = {},
                           const std::function<bool(ShippedModule&)>& beforeLoad = {}) {
        s_module = new ShippedModule(options);
        s_loaded = s_module->ready() && (!beforeLoad || beforeLoad(*s_module)) && s_module->load();
    }
    void SetUp() override { ASSERT_TRUE(s_loaded) << "the module did not load"; }

    static inline ShippedModule* s_module = nullptr;
    static inline bool s_loaded = false;
};

// The same, with the log form and the company it shows at hand.
class LoadedModuleTest : public SharedModuleTest {
protected:
    void SetUp() override {
        SharedModuleTest::SetUp();
        log = s_module->logForm();
        ASSERT_NE(log, nullptr);
        company = selectedCompany(*s_module, log);
        ASSERT_FALSE(company.isEmpty());
    }

    QWidget* log = nullptr;
    QString company;
};

// A module of its own for each test, on the engine the test is run for, loaded with the
// log form and the company it shows at hand. A deriving SetUp goes on only when
// moduleReady().
class ModulePerEngineTest : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        module = std::make_unique<ShippedModule>(
            ShippedModuleOptions{.engine = GetParam(), .rows = 80, .services = false});
        TARVIK_SKIP_WITHOUT(*module);
        ASSERT_TRUE(module->load());
        log = module->logForm();
        ASSERT_NE(log, nullptr);
        company = selectedCompany(*module, log);
        ASSERT_FALSE(company.isEmpty());
    }
    bool moduleReady() const { return !IsSkipped() && !HasFailure(); }

    std::unique_ptr<ShippedModule> module;
    QWidget* log = nullptr;
    QString company;
};

} // namespace tarvik::test::e2e
