#include "controls/GridLinks.h"
#include "controls/HostParamsLibrary.h"
#include "controls/TarvikDBgrid.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "support/ScopedServices.h"
#include "support/TempProductFolder.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// From the address sanitizer's run-time library.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace tarvik {
namespace {

std::size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// An in-memory log of `rows` records: RMT_LOGE 1.., NOM_FILE "doc<n>.pdf", COD_EMPR.
std::unique_ptr<TClientDataSet> makeLog(int rows, QObject* owner = nullptr) {
    auto cds = std::make_unique<TClientDataSet>(owner);
    cds->setObjectName(QStringLiteral("SClntDtStGnRexan"));
    cds->FieldDefs().Add(QStringLiteral("RMT_LOGE"), TFieldType::ftInteger, 0, true);
    cds->FieldDefs().Add(QStringLiteral("NOM_FILE"), TFieldType::ftString, 100);
    cds->FieldDefs().Add(QStringLiteral("COD_EMPR"), TFieldType::ftSmallint);
    cds->CreateDataSet();
    {
        DisableControlsGuard quiet(*cds);
        for (int i = 1; i <= rows; ++i) {
            cds->Append();
            cds->Fields()[0]->setAsInteger(i);
            cds->Fields()[1]->setAsString(QStringLiteral("doc%1.pdf").arg(i));
            cds->Fields()[2]->setAsInteger(7);
            cds->Post();
        }
    }
    cds->MergeChangeLog();
    cds->First();
    return cds;
}

class GridTest : public ::testing::Test {
protected:
    void build(int rows) {
        cds = makeLog(rows);
        source.setDataSet(cds.get());
        grid = std::make_unique<TTarvikDBgrid>();
        grid->setObjectName(QStringLiteral("DBGFrm"));
        grid->resize(600, 300);
        grid->setDataSource(&source);
    }
    QString cell(int row, int column) {
        return grid->model()->index(row, column).data().toString();
    }
    QColor background(int row, int column) {
        return grid->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
    }
    QColor foreground(int row, int column) {
        return grid->model()->index(row, column).data(Qt::ForegroundRole).value<QColor>();
    }

    std::unique_ptr<TClientDataSet> cds;
    TDataSource source;
    std::unique_ptr<TTarvikDBgrid> grid;
};

TEST_F(GridTest, ReadsAHundredThousandRowsOnDemandWithoutCopying) {
    build(100000);
    QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), 100000);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(cell(0, 1), QStringLiteral("doc1.pdf"));
    EXPECT_EQ(cell(99999, 0), QStringLiteral("100000"));
    EXPECT_EQ(cell(54321, 1), QStringLiteral("doc54322.pdf"));
    EXPECT_EQ(cds->RecNo(), 1) << "reading cells never moves the cursor";

    // Reading every cell of a thousand rows and then of all of them costs the same:
    // nothing is kept per row.
    const std::size_t rowsBytes = cds->memoryUsage();
    for (int row = 0; row < 1000; ++row) {
        (void)cell(row, 1);
    }
    const std::size_t before = allocatedBytes();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < 3; ++column) {
            (void)model->index(row, column).data(Qt::DisplayRole);
            (void)model->index(row, column).data(Qt::BackgroundRole);
        }
    }
    const std::size_t after = allocatedBytes();
    EXPECT_LT(after > before ? after - before : 0, std::size_t(256 * 1024));
    EXPECT_EQ(cds->memoryUsage(), rowsBytes);
    EXPECT_EQ(cds->RecNo(), 1);
}

TEST_F(GridTest, CurrentRowAndCurrentRecordFollowEachOther) {
    build(100000);
    grid->setCurrentIndex(grid->model()->index(500, 1));
    EXPECT_EQ(cds->RecNo(), 501);
    EXPECT_EQ(cds->FieldByName(QStringLiteral("NOM_FILE"))->AsString(),
              QStringLiteral("doc501.pdf"));
    cds->setRecNo(42);
    EXPECT_EQ(grid->currentIndex().row(), 41);
    EXPECT_EQ(grid->SelectedIndex(), 1) << "the column stays";
    cds->Last();
    EXPECT_EQ(grid->currentIndex().row(), 99999);
    EXPECT_EQ(grid->SelectedField(), cds->FieldByName(QStringLiteral("NOM_FILE")));
}

TEST_F(GridTest, EditedAndInsertedRecordsShowTheirBuffer) {
    build(3);
    cds->setRecNo(2);
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOM_FILE"))->setAsString(QStringLiteral("cambiado"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("cambiado"));
    cds->Cancel();
    EXPECT_EQ(cell(1, 1), QStringLiteral("doc2.pdf"));
    cds->Insert();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(cell(1, 1), QString()) << "the new record stands at its place";
    EXPECT_EQ(cell(2, 1), QStringLiteral("doc2.pdf"));
    cds->Cancel();
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

TEST_F(GridTest, EditingACellWritesTheField) {
    build(3);
    const QModelIndex index = grid->model()->index(0, 1);
    EXPECT_TRUE(grid->model()->flags(index).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(grid->model()->setData(index, QStringLiteral("nuevo.pdf")));
    EXPECT_EQ(cds->State(), TDataSetState::dsEdit);
    cds->Post();
    EXPECT_EQ(cds->FieldByName(QStringLiteral("NOM_FILE"))->AsString(),
              QStringLiteral("nuevo.pdf"));
    cds->setReadOnly(true);
    EXPECT_FALSE(grid->model()->flags(index).testFlag(Qt::ItemIsEditable));
}

TEST_F(GridTest, StripesFocusAndReservedColours) {
    build(4);
    TColumn& grey = grid->Columns().Add();
    grey.setFieldName(QStringLiteral("RMT_LOGE"));
    grey.setColor(clGray);
    TColumn& plain = grid->Columns().Add();
    plain.setFieldName(QStringLiteral("NOM_FILE"));
    cds->setRecNo(2);

    EXPECT_EQ(background(0, 1), toQColor(clWhite)) << "odd record: ColorFilaA";
    EXPECT_EQ(background(2, 1), toQColor(clWhite));
    EXPECT_EQ(background(3, 1), toQColor(clInfoBk)) << "even record: ColorFilaB";
    EXPECT_EQ(background(1, 1), toQColor(clHighlight)) << "the current record";
    EXPECT_EQ(foreground(1, 1), toQColor(clHighlightText));
    EXPECT_EQ(background(0, 0), toQColor(clGray)) << "a reserved colour stays";
    EXPECT_EQ(background(1, 0), toQColor(clGray));
    EXPECT_EQ(foreground(1, 0), toQColor(clWindowText));

    for (TColor reserved : {rgbColor(0xE9, 0xE9, 0xE9), clInactiveCaption, clScrollBar, clGray}) {
        EXPECT_TRUE(TTarvikDBgrid::isReservedColor(reserved));
    }
    EXPECT_FALSE(TTarvikDBgrid::isReservedColor(clWindow));
    EXPECT_FALSE(TTarvikDBgrid::isReservedColor(rgbColor(0x80, 0x80, 0x81)));
}

TEST_F(GridTest, EstablecerColoresByLetter) {
    build(2);
    struct Case {
        bool byDefault;
        char letter;
        TColor a, b, f;
    };
    const TColor x = rgbColor(1, 2, 3);
    const TColor focus = rgbColor(9, 9, 9);
    const Case cases[] = {
        {false, 'A', x, clInfoBk, focus},
        {false, 'B', clWhite, x, focus},
        {false, 'F', clWhite, clInfoBk, x},
        {true, 'G', clInfoBk, clInfoBk, focus},
        {false, 'G', clWhite, clInfoBk, clHighlight},
        {false, 'Z', clWhite, clInfoBk, focus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        grid->setColorFilaA(clWhite);
        grid->setColorFilaB(clInfoBk);
        grid->setColorFoco(focus);
        grid->EstablecerColores(c.byDefault, QLatin1Char(c.letter), QVariant(x));
        EXPECT_EQ(grid->ColorFilaA(), c.a);
        EXPECT_EQ(grid->ColorFilaB(), c.b);
        EXPECT_EQ(grid->ColorFoco(), c.f);
    }
}

TEST(GridLinksTest, ScrambleAndUnscrambleGoBothWays) {
    const QString texts[] = {QString(), QStringLiteral("a"), QStringLiteral("ab"),
                             QStringLiteral("COD=1&Emp=7&99x&k"), QString(255, QLatin1Char('z'))};
    for (const QString& text : texts) {
        const QString digits = ScrambleParam(text);
        EXPECT_EQ(digits.size(), text.size() * 3);
        EXPECT_EQ(UnscrambleParam(digits), text);
    }
    EXPECT_EQ(ScrambleParam(QStringLiteral("abc")), QStringLiteral("198199197"))
        << "even positions ascending, then odd positions descending";
    EXPECT_EQ(UnscrambleParam(ScrambleParam(QStringLiteral("ab~cd"))), QStringLiteral("ab"));
    EXPECT_EQ(UnscrambleParam(ScrambleParam(QStringLiteral("abc")) + QStringLiteral("12")),
              QStringLiteral("abc"))
        << "surplus digits are ignored";
    try {
        UnscrambleParam(QStringLiteral("19x"));
        FAIL() << "a damaged group must not pass";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'19x' no es un valor entero válido"));
    }
}

TEST(GridLinksTest, WebLinkCarriesTheCompanyAndTheCondition) {
    const QString plain = QStringLiteral("pag=1&usr=x&12emp12=12&b");
    const QString link = QStringLiteral("http://host/ver.aspx?q=") + ScrambleParam(plain);
    const QString built = BuildWebLink(link, QStringLiteral("AND A=1"), 7);
    ASSERT_TRUE(built.startsWith(QStringLiteral("http://host/ver.aspx?q=")));
    EXPECT_EQ(UnscrambleParam(built.mid(23)), QStringLiteral("pag=1&usr=x&7emp7=7&b&\"AND A=1\""));

    const QString many = QStringLiteral("a&b&1&d&e&f&g");
    const QString builtMany =
        BuildWebLink(QStringLiteral("HTTP://h/p?Q=") + ScrambleParam(many), QString(), 3);
    EXPECT_EQ(UnscrambleParam(builtMany.mid(13)), QStringLiteral("a&b&3&d&e&f&g \"\""))
        << "more than five ampersands: a blank before the quoted condition";

    try {
        BuildWebLink(QStringLiteral("http://h/p?Q=") + ScrambleParam(QStringLiteral("a&b")),
                     QString(), 1);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Índice de lista fuera de los límites (2)"));
    }
}

class GridLinkClickTest : public GridTest {
protected:
    void SetUp() override {
        build(2);
        grid->show();
        grid->CrearVinculos({QStringLiteral("NOM_FILE"), QStringLiteral("RMT_LOGE")},
                            QVariantList{QStringLiteral("visor.exe"),
                                         QStringLiteral("http://h/p?Q=") +
                                             ScrambleParam(QStringLiteral("a&b&9&d"))});
    }
    void rightClickTitle(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* header = grid->horizontalHeader()->viewport();
        const int x = grid->horizontalHeader()->sectionViewportPosition(column) + 3;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 3),
                          header->mapToGlobal(QPointF(x, 3)), Qt::RightButton, Qt::RightButton,
                          modifiers);
        QApplication::sendEvent(header, &press);
    }
    test::TempProductFolder product;
    test::ScopedShell shell;
};

TEST_F(GridLinkClickTest, ProgramLinkGetsTheConditionAsOneArgument) {
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOM_FILE"))->setAsString(QStringLiteral("o'brien \"x\""));
    cds->Post();
    rightClickTitle(1);
    ASSERT_EQ(shell->requests().size(), 1u);
    EXPECT_EQ(shell->requests()[0].arguments,
              (QStringList{QStringLiteral("visor.exe"),
                           QStringLiteral("AND UPPER(NOM_FILE) = UPPER ('o''brien \"x\"')")}));
}

TEST_F(GridLinkClickTest, WebLinkHandsTheIdentityToTheHostAndOpensThePage) {
    rightClickTitle(0);
    ASSERT_EQ(shell->requests().size(), 1u);
    const QString target = shell->requests()[0].arguments.first();
    EXPECT_EQ(UnscrambleParam(target.mid(13)), QStringLiteral("a&b&7&d&\"AND RMT_LOGE=1\""))
        << "the company of the record's COD_EMPR";
    EXPECT_EQ(hostParamsLibrary().GetParams(), kLinkHostIdentity)
        << "handed over through the host's own parameter library";
    EXPECT_EQ(kLinkHostIdentity.size(), 23);
}

TEST_F(GridLinkClickTest, WebLinkWithoutTheParameterLibraryOpensNothingAndSaysWhy) {
    QTemporaryDir empty;
    const QByteArray previous = qgetenv("TARVIK_HOST_LIBS");
    qputenv("TARVIK_HOST_LIBS", empty.path().toLocal8Bit());
    test::ScopedDialogScript dialogs;
    rightClickTitle(0);
    if (previous.isEmpty()) {
        qunsetenv("TARVIK_HOST_LIBS");
    } else {
        qputenv("TARVIK_HOST_LIBS", previous);
    }
    EXPECT_TRUE(shell->requests().empty());
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text,
              QStringLiteral("No ha sido posible encontrar la librería de parámetros Tarvik "
                             "Velmira: QVeParams.dll\nVerifique con el administrador del sistema "
                             "por favor."));
}

TEST_F(GridLinkClickTest, OnlyAPlainRightClickOnALinkedTitleOpens) {
    rightClickTitle(1, Qt::ShiftModifier);
    rightClickTitle(1, Qt::ControlModifier);
    rightClickTitle(2);
    EXPECT_TRUE(shell->requests().empty());
    grid->CrearVinculos({QStringLiteral("COD_EMPR")}, QVariantList{});
    rightClickTitle(2);
    EXPECT_TRUE(shell->requests().empty()) << "lists of different lengths are ignored";
}

TEST_F(GridLinkClickTest, HoverLightsUpALinkedTitle) {
    grid->HoverTitle(1);
    const QFont linked = grid->model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>();
    const QFont other = grid->model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(linked.bold());
    EXPECT_TRUE(linked.underline());
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
              QColor(0, 0, 255));
    EXPECT_TRUE(other.bold());
    EXPECT_FALSE(other.underline());
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
              QColor(0, 0, 0));
}

TEST_F(GridLinkClickTest, EmptyValueGivesAnEmptyQuotedArgument) {
    cds->Edit();
    cds->FieldByName(QStringLiteral("NOM_FILE"))->Clear();
    cds->Post();
    rightClickTitle(1);
    ASSERT_EQ(shell->requests().size(), 1u);
    EXPECT_EQ(shell->requests()[0].arguments.at(1), QString());
}

TEST_F(GridTest, ColumnsOfTheFormDecideWhatIsShown) {
    build(2);
    TColumn& hidden = grid->Columns().Add();
    hidden.setFieldName(QStringLiteral("COD_EMPR"));
    hidden.setVisible(false);
    TColumn& shown = grid->Columns().Add();
    shown.setFieldName(QStringLiteral("NOM_FILE"));
    shown.Title().setCaption(QStringLiteral("Archivo Original"));
    shown.setWidth(120);
    EXPECT_EQ(grid->model()->columnCount(), 2);
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->columnWidth(1), 120);
    EXPECT_EQ(grid->property("Titulos").toStringList(),
              (QStringList{QString(), QStringLiteral("Archivo Original")}))
        << "titles reach the translation";
    grid->setProperty("Titulos", QStringList{QString(), QStringLiteral("Original File")});
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Original File"));
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("COD_EMPR"))
        << "a column without a title shows its field's label";
}

} // namespace
} // namespace tarvik
