// The group update of the log form as an HR clerk runs it: the query by example selects
// the rows, "Edición > Actualizacion en Grupo" opens the update dialog, the clerk types
// the values into its grid and answers the confirmations. The rows and the group log are
// read back from the database by a connection of their own.
#include "E2e.h"

#include <QMenuBar>
#include <QRegularExpression>
#include <functional>

namespace tarvik::test::e2e {
namespace {

QString shown(const QAction* action) {
    QString text = action->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    return text.replace(u'\x01', u'&');
}

// The entries of the menu reached along path, as the user sees them.
QStringList submenuCaptions(QMenuBar* bar, const QStringList& path) {
    QList<QAction*> actions = bar ? bar->actions() : QList<QAction*>();
    QMenu* menu = nullptr;
    for (const QString& caption : path) {
        menu = nullptr;
        for (QAction* action : actions) {
            if (action->isVisible() && action->menu() &&
                shown(action).compare(caption, Qt::CaseInsensitive) == 0) {
                menu = action->menu();
            }
        }
        if (!menu) {
            ADD_FAILURE() << "no menu " << caption.toStdString();
            return {};
        }
        actions = menu->actions();
    }
    return menuCaptions(menu);
}

// The VALOR cell of the field's row, typed into as a user does: a click on the cell and
// the keys (the first one opens the cell editor).
void typeValue(QWidget& dialog, const QString& field, const QString& value) {
    auto* grid = find<QTableWidget>(&dialog, "StrngGrdUpdate");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isEnabled()) << "the value grid of the update dialog is disabled";
    const QList<QTableWidgetItem*> found = grid->findItems(field, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << "the update dialog offers no " << field.toStdString();
    QTableWidgetItem* cell = grid->item(found.front()->row(), 3);
    grid->scrollToItem(cell);
    user::click(grid->viewport(), grid->visualItemRect(cell).center());
    user::type(grid, value);
    user::press(grid, Qt::Key_Return);
}

class GroupUpdate : public ModulePerEngineTest {
protected:
    void SetUp() override {
        ModulePerEngineTest::SetUp();
        if (!moduleReady()) {
            return;
        }
        bar = menuBar(log);
        ASSERT_NE(bar, nullptr);
    }

    // The clerk's query: the rows of the company with no return code.
    void selectRows() {
        ASSERT_TRUE(queryByExample(log, {{QStringLiteral("COD_RETO"), QStringLiteral("= 0")}}));
        selected = count("COD_RETO = 0");
        ASSERT_GT(selected, 0);
        ASSERT_EQ(shownRows(log).size(), selected);
    }
    int count(const char* condition) {
        return module->db().count(
            QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = ? AND ") +
                QString::fromLatin1(condition),
            {company});
    }
    // What every row of the table holds, to tell that nothing was written.
    QList<QStringList> snapshot() {
        return module->db().rows(
            QStringLiteral("SELECT RMT_LOGE, CAST(FEC_TRAN AS TEXT), TIP_DOCU, EXP_DOCU, ACT_ESTA "
                           "FROM GN_REXAN ORDER BY RMT_LOGE"));
    }
    void chooseUpdateByStatement() {
        user::chooseMenu(bar, {QStringLiteral("Edición"), QStringLiteral("Actualizacion en Grupo"),
                               QStringLiteral("Log General")});
    }

    QMenuBar* bar = nullptr;
    int selected = 0;
};

TEST_P(GroupUpdate, ADateTypedInTheSessionFormatIsWrittenAsADateAndLoggedAsItRan) {
    selectRows();
    UserAtDialogs user;
    bool gridUsable = false;
    user.at(QStringLiteral("FrmGnUpdate"), [&](QWidget& dialog) {
        auto* grid = find<QTableWidget>(&dialog, "StrngGrdUpdate");
        gridUsable = grid && isShown(grid) && grid->isEnabled();
        typeValue(dialog, QStringLiteral("FEC_TRAN"), QStringLiteral("15/01/2026"));
        typeValue(dialog, QStringLiteral("EXP_DOCU"), QStringLiteral("EXP-2026"));
        user::click(find(&dialog, "SpeedButton1"));
    });
    user.answerBox(QMessageBox::AcceptRole);
    ASSERT_TRUE(user.run([&] { chooseUpdateByStatement(); }));
    EXPECT_TRUE(gridUsable) << "the update dialog's grid cannot be used while it is open";
    EXPECT_EQ(user.boxTexts(),
              QStringList{QStringLiteral("Realmente Desea Actualizar Toda La Selección?")});

    EXPECT_EQ(count("COD_RETO = 0 AND SUBSTR(CAST(FEC_TRAN AS TEXT), 1, 10) = '2026-01-15' AND "
                    "EXP_DOCU = 'EXP-2026' AND ACT_ESTA = 'M'"),
              selected);
    EXPECT_EQ(module->db().count(
                  QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE EXP_DOCU = 'EXP-2026'")),
              selected);

    // The group log shows the statement as it ran: the date, the company and the QBE
    // value written in, no marker left.
    const QList<QStringList> logged = module->db().rows(
        QStringLiteral("SELECT LOG_TIPO, LOG_TABL, LOG_REGI FROM GN_LOGBO WHERE LOG_TIPO = 'E'"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0][1], u"GN_REXAN");
    const QString statement = logged[0][2];
    EXPECT_TRUE(statement.contains(QStringLiteral("FEC_TRAN = '2026-01-15 00:00:00'")))
        << statement.toStdString();
    EXPECT_TRUE(statement.contains(QStringLiteral("EXP_DOCU = 'EXP-2026'")))
        << statement.toStdString();
    EXPECT_TRUE(statement.contains(QStringLiteral("ACT_ESTA = 'M'"))) << statement.toStdString();
    EXPECT_TRUE(statement.contains(
        QRegularExpression(QStringLiteral("COD_EMPR\\s*=\\s*") + company + QStringLiteral("\\b"))))
        << statement.toStdString();
    EXPECT_FALSE(statement.contains(QRegularExpression(QStringLiteral(":[A-Za-z_]"))))
        << statement.toStdString();

    // The company's log still opens (every column read, the new dates included).
    selectRows();
}

struct Refusal {
    const char* name;
    const char* field;
    const char* value;
    const char* says; // a piece of the refusal, which names the field
};

const Refusal kRefusals[] = {
    {"DateInAnotherFormat", "FEC_TRAN", "2026-01-15", "no es una fecha válida"},
    {"DateThatDoesNotExist", "FEC_TRAN", "31/02/2026", "no es una fecha válida"},
    {"FractionForAnInteger", "TIP_DOCU", "2.5", "debe ser un número entero"},
    {"TextForANumber", "TIP_DOCU", "dos", "debe ser un número"},
    {"TextLongerThanItsColumn", "EXP_DOCU", "123456789012345678901234567890",
     "admite a lo sumo 20 caracteres"},
};

// Each value the columns cannot take is refused in the dialog, naming the field; the
// clerk corrects nothing and answers "No": nothing is written, nothing logged.
TEST_P(GroupUpdate, AValueItsColumnCannotTakeIsRefusedInTheDialogNamingTheField) {
    selectRows();
    const QList<QStringList> before = snapshot();
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        UserAtDialogs user;
        QString label;
        bool stayedOpen = false;
        user.at(QStringLiteral("FrmGnUpdate"), [&](QWidget& dialog) {
            auto* grid = find<QTableWidget>(&dialog, "StrngGrdUpdate");
            const QList<QTableWidgetItem*> found =
                grid->findItems(QString::fromLatin1(r.field), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << r.field;
            label = grid->item(found.front()->row(), 0)->text();
            typeValue(dialog, QString::fromLatin1(r.field), QString::fromUtf8(r.value));
            user::click(find(&dialog, "SpeedButton1"));
            stayedOpen = isShown(&dialog);
            user::click(find(&dialog, "SpeedButton2"));
        });
        user.answerBox(QMessageBox::AcceptRole);
        ASSERT_TRUE(user.run([&] { chooseUpdateByStatement(); }));
        EXPECT_TRUE(stayedOpen) << "the dialog closed on a refused value";
        ASSERT_EQ(user.boxTexts().size(), 1);
        const QString text = user.boxTexts().front();
        EXPECT_TRUE(text.contains(QString::fromUtf8(r.says))) << text.toStdString();
        EXPECT_TRUE(text.contains(label)) << text.toStdString() << " / " << label.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(module->db().count(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")), 0);
}

// The log is read-only to editing, not to the group commands the clerk has the right to
// run: "Log Registro" is offered and updates every selected record through the dataset,
// a date typed in the session's format included.
TEST_P(GroupUpdate, RecordByRecordUpdateWorksOnTheReadOnlyLog) {
    EXPECT_EQ(
        submenuCaptions(bar, {QStringLiteral("Edición"), QStringLiteral("Actualizacion en Grupo")}),
        (QStringList{QStringLiteral("Log Registro"), QStringLiteral("Log General")}));
    selectRows();
    const int others =
        module->db().count(QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE NOT (COD_EMPR = ? "
                                          "AND COD_RETO = 0) AND EXP_DOCU = 'POR-REGISTRO'"),
                           {company});
    UserAtDialogs user;
    user.at(QStringLiteral("FrmGnUpdate"), [&](QWidget& dialog) {
        typeValue(dialog, QStringLiteral("EXP_DOCU"), QStringLiteral("POR-REGISTRO"));
        typeValue(dialog, QStringLiteral("FEC_TRAN"), QStringLiteral("02/03/2026"));
        user::click(find(&dialog, "SpeedButton1"));
    });
    user.answerBox(QMessageBox::AcceptRole);
    ASSERT_TRUE(user.run([&] {
        user::chooseMenu(bar, {QStringLiteral("Edición"), QStringLiteral("Actualizacion en Grupo"),
                               QStringLiteral("Log Registro")});
    }));
    EXPECT_EQ(user.boxTexts(),
              QStringList{QStringLiteral("Realmente Desea Actualizar Toda La Selección?")});
    EXPECT_EQ(count("COD_RETO = 0 AND EXP_DOCU = 'POR-REGISTRO' AND "
                    "SUBSTR(CAST(FEC_TRAN AS TEXT), 1, 10) = '2026-03-02'"),
              selected);
    EXPECT_EQ(module->db().count(
                  QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE NOT (COD_EMPR = ? AND "
                                 "COD_RETO = 0) AND EXP_DOCU = 'POR-REGISTRO'"),
                  {company}),
              others);
    // The log opens again afterwards.
    selectRows();
}

// The group delete's log row also carries the statement with its values.
TEST_P(GroupUpdate, TheGroupDeleteIsLoggedWithItsValues) {
    selectRows();
    const int others = module->db().count(
        QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR <> ?"), {company});
    UserAtDialogs user;
    user.answerBox(QMessageBox::YesRole);
    ASSERT_TRUE(user.run([&] {
        user::chooseMenu(bar, {QStringLiteral("Edición"), QStringLiteral("Borrado en Grupo"),
                               QStringLiteral("Log General")});
    }));
    EXPECT_EQ(count("COD_RETO = 0"), 0);
    EXPECT_EQ(module->db().count(
                  QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR <> ?"), {company}),
              others);
    const QString statement =
        module->db().scalar(QStringLiteral("SELECT LOG_REGI FROM GN_LOGBO WHERE LOG_TIPO = 'D'"));
    EXPECT_TRUE(statement.startsWith(QStringLiteral(" DELETE \r\nGN_REXAN WHERE ")))
        << statement.toStdString();
    EXPECT_TRUE(statement.contains(
        QRegularExpression(QStringLiteral("COD_EMPR\\s*=\\s*") + company + QStringLiteral("\\b"))))
        << statement.toStdString();
    EXPECT_TRUE(statement.contains(QRegularExpression(QStringLiteral("COD_RETO\\s*=\\s*0"))))
        << statement.toStdString();
    EXPECT_FALSE(statement.contains(QRegularExpression(QStringLiteral(":[A-Za-z_]"))))
        << statement.toStdString();
}

// Every dialog the form owns that holds a grid: while it is the modal window its grid is
// the clerk's to use; the form's own grid waits, and comes back afterwards.
struct OwnedDialog {
    const char* name;
    const char* window;
    const char* grid;
    const char* reveal; // the button that shows the grid, or null when it shows at once
    std::function<void(QWidget* log, QMenuBar* bar)> open;
};

void PrintTo(const OwnedDialog& d, std::ostream* out) {
    *out << d.name;
}

class DialogsOfTheForm : public ::testing::TestWithParam<OwnedDialog> {};

TEST_P(DialogsOfTheForm, KeepTheirGridUsableWhileTheFormWaits) {
    ShippedModule module({.rows = 40, .services = false});
    TARVIK_SKIP_WITHOUT(module);
    ASSERT_TRUE(module.load());
    QWidget* log = module.logForm();
    auto* bar = menuBar(log);
    auto* formGrid = find(log, "DBGFrm");
    ASSERT_NE(formGrid, nullptr);
    bool gridUsable = false;
    bool formGridWaits = false;
    UserAtDialogs user;
    user.at(QString::fromLatin1(GetParam().window), [&](QWidget& dialog) {
        if (GetParam().reveal) {
            user::click(find(&dialog, GetParam().reveal));
        }
        QWidget* grid = find(&dialog, GetParam().grid);
        QString why;
        gridUsable = grid && isShown(grid, &why) && grid->isEnabled();
        EXPECT_TRUE(gridUsable) << why.toStdString();
        formGridWaits = !formGrid->isEnabled();
        if (grid) {
            user::click(grid);
        }
        dialog.close();
    });
    ASSERT_TRUE(user.run([&] { GetParam().open(log, bar); }));
    EXPECT_TRUE(gridUsable);
    EXPECT_TRUE(formGridWaits) << "the form's grid stays usable under a modal window";
    EXPECT_TRUE(formGrid->isEnabled()) << "the form's grid did not come back";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogsOfTheForm,
    ::testing::Values(
        OwnedDialog{"GroupUpdate", "FrmGnUpdate", "StrngGrdUpdate", nullptr,
                    [](QWidget*, QMenuBar* bar) {
                        user::chooseMenu(bar, {QStringLiteral("Edición"),
                                               QStringLiteral("Actualizacion en Grupo"),
                                               QStringLiteral("Log General")});
                    }},
        OwnedDialog{"Notes", "FrmNotas", "DBGrid1", "SpdBttnGrilla",
                    [](QWidget* log, QMenuBar*) { user::click(find(log, "NotasTarvik")); }},
        OwnedDialog{"LinkedLibraries", "DlgDependInfo", "DbgMain", nullptr,
                    [](QWidget*, QMenuBar* bar) {
                        user::chooseMenu(bar, {QStringLiteral("Parámetros"),
                                               QStringLiteral("Librerías Vinculadas")});
                    }}),
    [](const ::testing::TestParamInfo<OwnedDialog>& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(Engines, GroupUpdate,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgresql),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                             return appserver::testing::engineName(row.param);
                         });

} // namespace
} // namespace tarvik::test::e2e
