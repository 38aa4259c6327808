// Saved Word merges reached from the log form's tools menu of the shipped module: a delete
// keeps the files another merge still names, a run writes its data file only inside the
// merge folder after asking by name, and a stopped run leaves the old file.
#include "E2e.h"

#include "support/ScopedDesktop.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QTemporaryDir>

namespace tarvik::test::e2e {
namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class WordMerges : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.install());
        folder = desktop.filePath(QStringLiteral("Escritorio/Tarvik Combinacion Word/"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override {
        module.reset();
        desktop.restore();
    }

    void saveMerge(int number, const QString& name, const QString& plantilla,
                   const QString& datos) {
        module->db().execute(
            QStringLiteral("INSERT INTO GN_CWORD (ACT_USUA, ACT_ESTA, FOR_CWOR, RMT_CWOR, "
                           "NOM_CWOR, RUT_PLAN, RUT_DATA, CAM_GENE) VALUES ('T', 'A', "
                           "'QGnRexan', %1, '%2', '%3', '%4', 'RMT_LOGE,NOM_FILE')")
                .arg(number)
                .arg(name, plantilla, datos));
    }

    // Loads the module and queries every row of the company, which builds the tools menu.
    void loadAndQuery() {
        ASSERT_TRUE(module->load());
        log = module->logForm();
        ASSERT_NE(log, nullptr);
        company = selectedCompany(*module, log);
        UserAtDialogs user;
        user.at(QStringLiteral("QQBE"), [](QWidget& dialog) {
            user::click(find<QAbstractButton>(&dialog, "SpdBttnLimpiar"));
            user::click(find<QAbstractButton>(&dialog, "SpdBttnAceptar"));
        });
        user.answerBox(QMessageBox::YesRole); // "Consulta Todos los Registros ?"
        ASSERT_TRUE(user.run([&] { user::click(find<QAbstractButton>(log, "DBQbe1")); }));
    }

    void choose(const QString& entry) {
        user::chooseMenu(
            find<QMenuBar>(log, "qt_menubar"),
            {QStringLiteral("Herramientas"), QStringLiteral("Combinación con Word"), entry});
    }

    int rowsOfCompany() {
        return module->db().count(
            QStringLiteral("SELECT COUNT(*) FROM GN_REXAN WHERE COD_EMPR = ?"), {company});
    }

    ScopedDesktop desktop;
    QString folder;
    std::unique_ptr<ShippedModule> module;
    QWidget* log = nullptr;
    QString company;
};

TEST_F(WordMerges, DeleteKeepsTheFilesAnotherMergeStillNames) {
    module = std::make_unique<ShippedModule>();
    TARVIK_SKIP_WITHOUT(*module);
    const QString comun = folder + QStringLiteral("comun.docx");
    const QString d1 = folder + QStringLiteral("d1.txt");
    const QString d2 = folder + QStringLiteral("d2.txt");
    for (const QString& file : {comun, d1, d2}) {
        ASSERT_NO_FATAL_FAILURE(writeFile(file, "x"));
    }
    saveMerge(1, QStringLiteral("Uno"), comun, d1);
    saveMerge(2, QStringLiteral("Dos"), comun, d2);
    ASSERT_NO_FATAL_FAILURE(loadAndQuery());

    UserAtDialogs user;
    user.at(QStringLiteral("FrmEliminarWord"), [](QWidget& remove) {
        auto* list = find<QListWidget>(&remove, "QLC");
        ASSERT_TRUE(list && list->count() == 2);
        user::click(list->viewport(), list->visualItemRect(list->item(0)).center());
        user::click(find<QAbstractButton>(&remove, "BtnAceptar"));
    });
    user.answerBox(QMessageBox::YesRole);    // "Esta Seguro Desea Eliminar ...?"
    user.answerBox(QMessageBox::AcceptRole); // which files stayed, and why
    ASSERT_TRUE(user.run([&] { choose(QStringLiteral("Eliminar")); }));

    EXPECT_EQ(module->db().count(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD")), 1);
    EXPECT_EQ(module->db().scalar(QStringLiteral("SELECT NOM_CWOR FROM GN_CWORD")).trimmed(),
              u"Dos");
    EXPECT_TRUE(QFile::exists(comun));
    EXPECT_FALSE(QFile::exists(d1));
    EXPECT_TRUE(QFile::exists(d2));
    ASSERT_EQ(user.boxTexts().size(), 2);
    EXPECT_EQ(user.boxTexts()[1],
              QStringLiteral("No se eliminaron estos archivos porque otra combinación con Word "
                             "los usa:\r") +
                  comun + QStringLiteral(" (Dos)"));
}

TEST_F(WordMerges, RunWritesOnlyInsideTheMergeFolderAndAStopLeavesTheOldFile) {
    // Enough rows that the user can reach the progress form's stop button.
    module = std::make_unique<ShippedModule>(ShippedModuleOptions{.rows = 40000});
    TARVIK_SKIP_WITHOUT(*module);
    QTemporaryDir elsewhere;
    const QString plantilla = folder + QStringLiteral("plan.docx");
    const QString datos = folder + QStringLiteral("datos.txt");
    const QString fuera = elsewhere.filePath(QStringLiteral("importante.txt"));
    ASSERT_NO_FATAL_FAILURE(writeFile(plantilla, "x"));
    ASSERT_NO_FATAL_FAILURE(writeFile(datos, "viejo\r\n"));
    ASSERT_NO_FATAL_FAILURE(writeFile(fuera, "no tocar"));
    saveMerge(1, QStringLiteral("Dentro"), plantilla, datos);
    saveMerge(2, QStringLiteral("Fuera"), plantilla, fuera);
    ASSERT_NO_FATAL_FAILURE(loadAndQuery());

    // Pointing outside the merge folder: refused by name, the file untouched.
    module->expectErrors();
    {
        UserAtDialogs user;
        ASSERT_TRUE(user.run([&] { choose(QStringLiteral("2 Fuera")); }));
        ASSERT_TRUE(waitUntil([&] { return !module->errors().isEmpty(); }, 3000));
        EXPECT_TRUE(module->errors().join(u'|').contains(
            QStringLiteral("El archivo de datos ") + fuera +
            QStringLiteral(" está fuera de la carpeta de la combinación con Word")))
            << module->errors().join(u'|').toStdString();
    }
    module->clearErrors();
    module->expectErrors(false);
    EXPECT_EQ(readFile(fuera), QByteArray("no tocar"));

    // Stopped as soon as the progress form shows: the old file stays, and the user is told.
    {
        UserAtDialogs user;
        user.answerBox(QMessageBox::YesRole); // overwrite, naming the file
        user.at(QStringLiteral("FrmInfoP50"), [](QWidget& progress) {
            user::click(find<QAbstractButton>(&progress, "BDetenerProceso"));
        });
        user.answerBox(QMessageBox::AcceptRole);
        ASSERT_TRUE(user.run([&] { choose(QStringLiteral("1 Dentro")); }));
        ASSERT_EQ(user.boxTexts().size(), 2);
        EXPECT_EQ(user.boxTexts()[0],
                  QStringLiteral("Desea Sobreescribir el Archivo de Datos Existente?\r") + datos);
        EXPECT_EQ(user.boxTexts()[1], QStringLiteral("Proceso detenido.\rEl archivo ") + datos +
                                          QStringLiteral(" no fue modificado."));
    }
    EXPECT_EQ(readFile(datos), QByteArray("viejo\r\n"));
    EXPECT_TRUE(module->openedDocuments().isEmpty());

    // Run to the end: every row of the query, and the template opened.
    {
        UserAtDialogs user;
        user.answerBox(QMessageBox::YesRole);
        ASSERT_TRUE(user.run([&] { choose(QStringLiteral("1 Dentro")); }));
    }
    const QByteArray written = readFile(datos);
    ASSERT_TRUE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(written.count("\r\n"), rowsOfCompany() + 1);
    ASSERT_TRUE(module->waitForOpened(1));
    EXPECT_EQ(module->openedDocuments().value(0), plantilla);
}

} // namespace
} // namespace tarvik::test::e2e
