/*
 * Checks an about box and a read-only list of variables, both directly and through the entry
 * functions that show them modally. Direct tests fill a form, call DoShow or CargarVariables, and
 * then read its labels or rows. Modal tests install a ModalRecorder, which takes the place of the
 * modal run and lets the test look at the form while it still exists. The list depends on the
 * process-wide Application tag, used as the company code, so the tag is set before each dialog is
 * built.
 */
#include "DialogFixtures.h"
#include "controls/TarvikDBgrid.h"
#include "data/InProcessSession.h"
#include "data/SClientDataSet.h"
#include "framework/dialogs/DlgZentflags.h"
#include "framework/dialogs/FrmGnAcerc.h"
#include "framework/dialogs/ModalForm.h"
#include "platform/core/Application.h"
#include "platform/core/SystemInfo.h"
#include "platform/ui/Label.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Shows each modal form offscreen, keeps what the test wants to see, and returns.
class ModalRecorder {
public:
    // The callback keeps `this`, so the recorder must stay at one address while the override is
    // installed. DoShow runs before inspect because the forms fill their labels or rows when
    // shown.
    explicit ModalRecorder(std::function<void(TForm&)> inspect)
        : m_override([this, inspect](TForm& form) {
              ++shown;
              form.DoShow();
              inspect(form);
          }) {}
    int shown = 0;

private:
    ModalRunnerOverride m_override;
};

// A missing label gives a marker text, so it can be told from a label whose caption is empty.
QString caption(TForm& form, const char* name) {
    auto* label = form.findChild<TLabel*>(QString::fromLatin1(name));
    return label ? label->Caption() : QStringLiteral("<none>");
}

TEST(FrmGnAcerc, ShowsTheSessionValues) {
    TFrmGnAcerc box;
    EXPECT_EQ(box.Caption(), u"Acerca de TARVIK YXM");
    EXPECT_EQ(box.OkButton->text(), u"&Cerrar");
    // After the title and program come client date, client version, server date and server
    // version; distinct values reveal a swapped pair. The title keeps the text after its last
    // dash, trimmed.
    box.PGn_Acercade(QStringLiteral("Tarvik - Log Interface Documental "),
                     QStringLiteral("QGnRexan"), QStringLiteral("15/03/2024"),
                     QStringLiteral("1.0.0"), QStringLiteral("16/03/2024"),
                     QStringLiteral("2.1.0"));
    box.DoShow();
    EXPECT_EQ(box.LblCaption->Caption(), u"Log Interface Documental");
    EXPECT_EQ(box.lblArchivo->Caption(), u"QGnRexan");
    EXPECT_EQ(box.LblFechaCliente->Caption(), u"15/03/2024");
    EXPECT_EQ(box.nVersionCliente->Caption(), u"1.0.0");
    EXPECT_EQ(box.LblFechaServidor->Caption(), u"16/03/2024");
    EXPECT_EQ(box.nVersionServidor->Caption(), u"2.1.0");
    EXPECT_TRUE(box.lblLibre->Caption().endsWith(u" MB libres"));
    if (const auto memory = SystemInfo::physicalMemory()) {
        // Undoes the formatting to compare numbers: "8,388,608 KB" loses its last three
        // characters, then its commas, and 8388608 must equal the byte count divided by 1024.
        QString digits = box.LblMemoriaTotal->Caption();
        ASSERT_TRUE(digits.endsWith(u" KB"));
        digits.chop(3);
        EXPECT_EQ(digits.remove(u',').toULongLong(), *memory / 1024);
    }
    if (const auto load = SystemInfo::memoryLoad()) {
        EXPECT_EQ(box.LblMemoriaUsada->Caption(), QStringLiteral("%1 %").arg(*load));
    }
}

TEST(FrmGnAcerc, TitleIsTheTextAfterTheLastDash) {
    EXPECT_EQ(TFrmGnAcerc::TituloModulo(QStringLiteral("Tarvik - Log")), u"Log");
    EXPECT_EQ(TFrmGnAcerc::TituloModulo(QStringLiteral("A - B - C ")), u"C");
    EXPECT_EQ(TFrmGnAcerc::TituloModulo(QStringLiteral("  Solo titulo ")), u"Solo titulo");

    // Without a program the file of the running program shows and the title stays empty.
    TFrmGnAcerc box;
    // TituloModulo would give Log for this title, so the empty caption comes from the missing
    // program.
    box.PGn_Acercade(QStringLiteral("Tarvik - Log"), {}, {}, {}, {}, {});
    box.DoShow();
    EXPECT_EQ(box.lblArchivo->Caption(), QCoreApplication::applicationFilePath().toLower());
    EXPECT_TRUE(box.LblCaption->Caption().isEmpty());
}

TEST(FrmGnAcerc, MasterFormEntryShowsTheBoxModallyAndPutsTheCursorBack) {
    QWidget owner;
    QString title;
    // The values are taken inside the callback, since the box is no longer a child of owner once
    // MostrarAcercaDe returns.
    ModalRecorder modal([&](TForm& form) {
        title = caption(form, "LblCaption");
        EXPECT_EQ(form.parentWidget(), &owner);
        EXPECT_TRUE(form.isWindow());
    });
    // A busy cursor beforehand makes the reset to Default visible.
    Application::instance().setCursor(Cursor::HourGlass);
    MostrarAcercaDe(&owner, QStringLiteral("Tarvik - Log"), QStringLiteral("QGnRexan"), {}, {}, {},
                    {});
    EXPECT_EQ(modal.shown, 1);
    EXPECT_EQ(title, u"Log");
    EXPECT_EQ(Application::instance().cursor(), Cursor::Default);
    EXPECT_TRUE(owner.findChildren<TFrmGnAcerc*>().isEmpty());
}

// Adds rows that differ in code, company (EMP_VARI) and country (PAI_VARI), where 0 means no
// restriction on that column.
class DlgZentflagsTest : public ::testing::Test {
protected:
    DlgZentflagsTest() {
        // The first INSERT names its columns; the others rely on the table having eight columns in
        // this order. B2 occurs twice to tell countries apart, and Z9 is requested by no test, so
        // its appearance would show that the filter by code is not working.
        test::execSqlOnFile(
            server.settings.path,
            QStringList{
                QStringLiteral("INSERT INTO GN_ZENTF (COD_VARI, DES_VARI, VAL_VARI, EMP_VARI, "
                               "PAI_VARI) VALUES ('A1', 'Variable general', 'S', 0, 0)"),
                QStringLiteral("INSERT INTO GN_ZENTF VALUES (NULL, NULL, NULL, 'B2', "
                               "'Solo de la empresa 2 en su país', '10', 2, 169)"),
                QStringLiteral("INSERT INTO GN_ZENTF VALUES (NULL, NULL, NULL, 'B2', "
                               "'De la empresa 2 en otro país', '20', 2, 57)"),
                QStringLiteral("INSERT INTO GN_ZENTF VALUES (NULL, NULL, NULL, 'C3', "
                               "'De la empresa 3', 'X', 3, 0)"),
                QStringLiteral("INSERT INTO GN_ZENTF VALUES (NULL, NULL, NULL, 'O''K', "
                               "'Con comilla', 'Q', 0, 0)"),
                QStringLiteral("INSERT INTO GN_ZENTF VALUES (NULL, NULL, NULL, 'Z9', "
                               "'No pedida', 'N', 0, 0)"),
                QStringLiteral("INSERT INTO GN_ZENTF VALUES (NULL, NULL, NULL, 'P1', "
                               "'Del país 1', 'U', 0, 1)"),
            });
    }
    // The tag belongs to the shared Application and would otherwise carry over into later tests.
    ~DlgZentflagsTest() override { Application::instance().setTag(0); }

    // The rows shown: code, description and value, in server order.
    static QStringList rows(TDlgZentflags& dialog) {
        QStringList shown;
        SClientDataSet& q = *dialog.QryGnZentf;
        for (q.First(); !q.Eof(); q.Next()) {
            shown << dialog.QryGnZentfCOD_VARI->AsString().trimmed() + u'|' +
                         dialog.QryGnZentfDtfDesVari->AsString() + u'|' +
                         dialog.QryGnZentfVAL_VARI->AsString().trimmed();
        }
        // Sorting by the joined text frees the expectations from the order of the rows.
        shown.sort();
        return shown;
    }

    test::InProcessSession server{0};
};

TEST_F(DlgZentflagsTest, VariablesOfTheCompanyAndItsCountry) {
    Application::instance().setTag(2);
    TDlgZentflags dialog(nullptr, &server.connection,
                         {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")});
    EXPECT_EQ(dialog.Caption(), u"Zentflags asociados al proceso");
    dialog.DoShow();
    EXPECT_EQ(dialog.paisEmpresa(), 169);
    EXPECT_TRUE(dialog.QryGnZentf->CommandText().trimmed().endsWith(
        u"AND (COD_VARI = 'A1'  OR COD_VARI = 'B2'  OR COD_VARI = 'C3')"));
    // A1 (company 0, country 0) and B2 (2, 169) pass; B2 (2, 57) fails on the country and C3 (3,
    // 0) on the company.
    EXPECT_EQ(rows(dialog), (QStringList{QStringLiteral("A1|Variable general|S"),
                                         QStringLiteral("B2|Solo de la empresa 2 en su país|10")}));
    // The raw description field is hidden, and the grid shows DtfDesVari in its place.
    EXPECT_FALSE(dialog.QryGnZentfDES_VARI->Visible());
    EXPECT_EQ(dialog.QryGnZentfDtfDesVari->DisplayLabel(), u"Descripción");
    EXPECT_EQ(dialog.QryGnZentfCOD_VARI->DisplayLabel(), u"Código");
    EXPECT_EQ(dialog.QryGnZentfVAL_VARI->DisplayLabel(), u"Valor");
    EXPECT_FALSE(dialog.QryGnZentf->CanModify());
    ASSERT_EQ(dialog.DbgGnZentf->Columns().Count(), 3);
    EXPECT_EQ(dialog.DbgGnZentf->Columns()[1].FieldName(), u"DtfDesVari");
    EXPECT_EQ(dialog.DbgGnZentf->Columns()[1].Width(), 412);
}

TEST_F(DlgZentflagsTest, CodeGroupsAreClosedAndQuotesDoubled) {
    struct Case {
        QStringList codes;
        const char* ending;
        QStringList expected;
    };
    // Inner spaces count, since trimmed() strips just the ends: a single code leaves a space
    // before the closing parenthesis, two codes do not. In the last case the doubled quotes keep
    // the whole code one literal, which matches no row.
    const Case cases[] = {
        {{QStringLiteral("A1"), QStringLiteral("B2")},
         "AND (COD_VARI = 'A1'  OR COD_VARI = 'B2')",
         {QStringLiteral("A1|Variable general|S"),
          QStringLiteral("B2|Solo de la empresa 2 en su país|10")}},
        {{QStringLiteral("A1")},
         "AND (COD_VARI = 'A1' )",
         {QStringLiteral("A1|Variable general|S")}},
        {{QStringLiteral("O'K")},
         "AND (COD_VARI = 'O''K' )",
         {QStringLiteral("O'K|Con comilla|Q")}},
        {{QStringLiteral("X' OR '1'='1")}, "AND (COD_VARI = 'X'' OR ''1''=''1' )", {}},
    };
    Application::instance().setTag(2);
    for (const Case& c : cases) {
        TDlgZentflags dialog(nullptr, &server.connection, c.codes);
        dialog.CargarVariables();
        EXPECT_TRUE(
            dialog.QryGnZentf->CommandText().trimmed().endsWith(QString::fromUtf8(c.ending)))
            << dialog.QryGnZentf->CommandText().toStdString();
        EXPECT_EQ(rows(dialog), c.expected) << c.ending;
    }
}

TEST_F(DlgZentflagsTest, CompanyWithoutRowUsesCountryOneAndCompanyZeroOnlyGeneralVariables) {
    const QStringList all{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3"),
                          QStringLiteral("P1")};
    Application::instance().setTag(9);
    TDlgZentflags missing(nullptr, &server.connection, all);
    missing.CargarVariables();
    // Company 9 has no row, so the country falls back to 1 and P1 (company 0, country 1) is listed
    // beside A1.
    EXPECT_EQ(missing.paisEmpresa(), 1);
    EXPECT_EQ(rows(missing), (QStringList{QStringLiteral("A1|Variable general|S"),
                                          QStringLiteral("P1|Del país 1|U")}));

    Application::instance().setTag(0);
    TDlgZentflags general(nullptr, &server.connection, all);
    general.CargarVariables();
    EXPECT_EQ(rows(general), (QStringList{QStringLiteral("A1|Variable general|S"),
                                          QStringLiteral("P1|Del país 1|U")}));
    Application::instance().setTag(3);
    TDlgZentflags third(nullptr, &server.connection, all);
    third.CargarVariables();
    // P1 is absent, so the country of company 3 is not 1; C3 passes through its country 0.
    EXPECT_EQ(rows(third), (QStringList{QStringLiteral("A1|Variable general|S"),
                                        QStringLiteral("C3|De la empresa 3|X")}));
}

TEST_F(DlgZentflagsTest, MenuEntryShowsTheDialogOnlyWithCodes) {
    QWidget owner;
    QStringList shownRows;
    // Casting to a reference throws std::bad_cast if another form is shown. The rows are read here
    // because the dialog is gone after the call.
    ModalRecorder modal([&](TForm& form) { shownRows = rows(dynamic_cast<TDlgZentflags&>(form)); });
    Application::instance().setTag(2);
    MostrarZentflags(&owner, &server.connection, {});
    EXPECT_EQ(modal.shown, 0);
    MostrarZentflags(&owner, &server.connection, {QStringLiteral("A1")});
    EXPECT_EQ(modal.shown, 1);
    EXPECT_EQ(shownRows, QStringList{QStringLiteral("A1|Variable general|S")});
    EXPECT_TRUE(owner.findChildren<TDlgZentflags*>().isEmpty());
}

} // namespace
