/*
 * Runs whole translations over forms, datasets and reports and checks which texts change. Small
 * helpers build the dictionary JSON and the named objects; the base fixture lays out a form, which
 * a test may alter before it calls translate. The first fixture deals mostly with texts found by
 * their own wording (texto), FieldLabelsTest adds a dataset and the controls linked to it (campo),
 * and EtiquetaTest adds entries to Controles that carry their own keys (etiqueta). A component
 * keeps the first dictionary it loads, so a second one needs a new component.
 */
#include "translation/TQLngDefi.h"
#include "FakeComponents.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Builds one section: the pair a, b gives {"traducciones":[{"original":"a","traducido":"b"}]}. The
// texts are pasted in without escaping, so they must not contain quotes, backslashes or line
// breaks.
QString entries(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    QStringList list;
    for (const auto& [original, traducido] : pairs) {
        // The two-argument arg fills both places in one pass, so a "%2" inside the original text
        // would not be replaced.
        list.append(QStringLiteral(R"({"original":"%1","traducido":"%2"})")
                        .arg(QString::fromUtf8(original), QString::fromUtf8(traducido)));
    }
    return QStringLiteral(R"({"traducciones":[%1]})").arg(list.join(u','));
}

// Each argument is a section made by entries. An empty one is left out of the object altogether,
// so tests pass {} for the passes they do not want; three empty arguments give "{}", which is
// still a JSON object and not a blank text.
QString dictionary(const QString& texto, const QString& campo = {}, const QString& etiqueta = {}) {
    QStringList members;
    if (!texto.isEmpty()) {
        members.append(QStringLiteral(R"("texto":%1)").arg(texto));
    }
    if (!campo.isEmpty()) {
        members.append(QStringLiteral(R"("campo":%1)").arg(campo));
    }
    if (!etiqueta.isEmpty()) {
        members.append(QStringLiteral(R"("etiqueta":%1)").arg(etiqueta));
    }
    return u'{' + members.join(u',') + u'}';
}

template <typename T, typename Parent>
T* named(Parent* parent, const char* name) {
    // T needs a constructor that takes just the parent. The parent owns the object, so callers do
    // not delete it.
    auto* object = new T(parent);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// A field here is a plain QObject with two dynamic properties, so it can only be recognised by
// property names, not by its C++ type. Being a child of dataSet is what makes it one of that
// dataset's fields.
QObject* fakeField(QObject* dataSet, const char* fieldName, const char* label) {
    auto* field = new QObject(dataSet);
    field->setProperty("FieldName", QString::fromUtf8(fieldName));
    field->setProperty("DisplayLabel", QString::fromUtf8(label));
    return field;
}

QString labelOf(const QObject* field) {
    return field->property("DisplayLabel").toString();
}

// A form as the designer would lay it out: a menu, a group box with a label, an edit
// and a combo box, buttons, and the translation component.
class TQLngDefiTest : public ::testing::Test {
protected:
    // Declared first because the members below are created with it, or with one of its children,
    // as parent. It deletes them all when the fixture ends.
    QMainWindow form;
    TQLngDefi* lng = named<TQLngDefi>(&form, "QLngDefi1");
    QMenu* mnuArchivo = nullptr;
    QAction* actSalir = nullptr;
    QWidget* central = named<QWidget>(&form, "pnlCentral");
    QGroupBox* grpDatos = named<QGroupBox>(central, "grpDatos");
    QLabel* lblNombre = named<QLabel>(grpDatos, "lblNombre");
    QLineEdit* edtNombre = named<QLineEdit>(grpDatos, "edtNombre");
    QComboBox* cmbTipo = named<QComboBox>(grpDatos, "cmbTipo");
    QPushButton* btnAceptar = named<QPushButton>(central, "btnAceptar");
    QPushButton* btnCancelar = named<QPushButton>(central, "btnCancelar");

    void SetUp() override {
        // The same text as the menu's title, so that a test can tell the untouched form from its
        // translated menu.
        form.setWindowTitle(QStringLiteral("Archivo"));
        mnuArchivo = form.menuBar()->addMenu(QStringLiteral("Archivo"));
        mnuArchivo->setObjectName(QStringLiteral("mnuArchivo"));
        actSalir = mnuArchivo->addAction(QStringLiteral("salir"));
        actSalir->setObjectName(QStringLiteral("mniSalir"));
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(grpDatos);
        layout->addWidget(btnAceptar);
        layout->addWidget(btnCancelar);
        form.setCentralWidget(central);
        grpDatos->setTitle(QStringLiteral("Datos"));
        lblNombre->setText(QStringLiteral("Nombre"));
        edtNombre->setToolTip(QStringLiteral("Nombre completo"));
        cmbTipo->addItems({QStringLiteral("Uno"), QStringLiteral("Dos")});
        // Not the first item, so that a selection reset while the items are replaced would show.
        cmbTipo->setCurrentIndex(1);
        btnAceptar->setText(QStringLiteral("Aceptar"));
        // Differs from the menu's "Archivo" in case and by a trailing blank, yet gives the same
        // key, ARCHIVO.
        btnAceptar->setToolTip(QStringLiteral("ARCHIVO "));
        btnCancelar->setText(QStringLiteral("Cancelar"));
    }

    // The text has to be set before Translate, which loads it. Calling this twice in a test does
    // not change dictionaries once one has been loaded.
    void translate(const QString& json) {
        lng->setJsonText(json);
        lng->Translate(&form);
    }
};

TEST_F(TQLngDefiTest, CaptionsAndHintsFromTexto) {
    // " Archivo " is stored under ARCHIVO with the translation "File", both trimmed. That one
    // entry serves the menu's title and the button's hint; "Cancelar" has no entry and stays as it
    // is.
    translate(dictionary(entries({{" Archivo ", "File "},
                                  {"Salir", "Exit"},
                                  {"datos", "Data"},
                                  {"NOMBRE", "Name"},
                                  {"Nombre completo", "Full name"},
                                  {"Aceptar", "OK"}})));
    EXPECT_EQ(mnuArchivo->title(), QStringLiteral("File"));
    EXPECT_EQ(actSalir->text(), QStringLiteral("Exit"));
    EXPECT_EQ(btnAceptar->toolTip(), QStringLiteral("File"));
    EXPECT_EQ(grpDatos->title(), QStringLiteral("Data"));
    EXPECT_EQ(lblNombre->text(), QStringLiteral("Name"));
    EXPECT_EQ(edtNombre->toolTip(), QStringLiteral("Full name"));
    EXPECT_EQ(btnAceptar->text(), QStringLiteral("OK"));
    EXPECT_EQ(btnCancelar->text(), QStringLiteral("Cancelar"));
    // Only what the form owns is translated, never the form itself.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Archivo"));
}

TEST_F(TQLngDefiTest, MenuTitleIsTranslatedOnce) {
    // The menu's title and its action's text are one text reachable through two objects. If both
    // were translated, "Archivo" would become "File" and then "Fichero".
    translate(dictionary(entries({{"Archivo", "File"}, {"File", "Fichero"}})));
    EXPECT_EQ(mnuArchivo->title(), QStringLiteral("File"));
    EXPECT_EQ(mnuArchivo->menuAction()->text(), QStringLiteral("File"));
}

TEST_F(TQLngDefiTest, AccentedLetterMatchesOnlyInTheSameCase) {
    lblNombre->setText(QStringLiteral("AÑO"));
    btnAceptar->setText(QStringLiteral("año"));
    // "Año" is stored as AñO. The text "año" gives the same key, while "AÑO" keeps its capital Ñ
    // and finds nothing.
    translate(dictionary(entries({{"Año", "Year"}})));
    EXPECT_EQ(lblNombre->text(), QStringLiteral("AÑO"));
    EXPECT_EQ(btnAceptar->text(), QStringLiteral("Year"));
}

TEST_F(TQLngDefiTest, ComboItemsTranslatedAndSelectionKept) {
    translate(dictionary(entries({{"uno", "One"}, {"dos", "Two"}})));
    ASSERT_EQ(cmbTipo->count(), 2);
    EXPECT_EQ(cmbTipo->itemText(0), QStringLiteral("One"));
    EXPECT_EQ(cmbTipo->itemText(1), QStringLiteral("Two"));
    EXPECT_EQ(cmbTipo->currentIndex(), 1);
}

TEST_F(TQLngDefiTest, ListControlsKeepTheirItemIndex) {
    auto* lstTipos = named<QListWidget>(central, "lstTipos");
    lstTipos->addItems({QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")});
    lstTipos->setCurrentRow(2);
    auto* rdgTipo = named<FakeRadioGroup>(central, "rdgTipo");
    // Setting the items puts ItemIndex back to -1, so the index is set afterwards. The translation
    // has to do the same: save the index, replace the items, then restore it, or the check below
    // would read -1 instead of 1.
    rdgTipo->setItems({QStringLiteral("Uno"), QStringLiteral("Otro")});
    rdgTipo->setItemIndex(1);
    auto* titled = named<QObject>(central, "grdDatos");
    // A plain string list property counts as items too; "x" has no entry and keeps its place in
    // the list.
    titled->setProperty("Titulos", QStringList{QStringLiteral("Dos"), QStringLiteral("x")});

    translate(dictionary(entries({{"uno", "One"}, {"dos", "Two"}, {"tres", "Three"}})));

    EXPECT_EQ(lstTipos->item(0)->text(), QStringLiteral("One"));
    EXPECT_EQ(lstTipos->item(2)->text(), QStringLiteral("Three"));
    EXPECT_EQ(lstTipos->currentRow(), 2);
    EXPECT_EQ(rdgTipo->Items(), (QStringList{QStringLiteral("One"), QStringLiteral("Otro")}));
    EXPECT_EQ(rdgTipo->ItemIndex(), 1);
    EXPECT_EQ(titled->property("Titulos").toStringList(),
              (QStringList{QStringLiteral("Two"), QStringLiteral("x")}));
}

TEST_F(TQLngDefiTest, RefusedItemsDoNotStopTheForm) {
    auto* failing = new FakeFailingList(grpDatos);
    // Filled through the member, because the setter throws.
    failing->m_items = {QStringLiteral("Uno")};
    // Created after the failing list, so visited after it.
    auto* lblOtro = named<QLabel>(central, "lblOtro");
    lblOtro->setText(QStringLiteral("Nombre"));
    // The exception from the Items setter must not leave Translate, or this call would fail the
    // test and lblOtro would not be reached.
    translate(dictionary(entries({{"uno", "One"}, {"Nombre", "Name"}})));
    EXPECT_EQ(failing->Items(), QStringList{QStringLiteral("Uno")});
    EXPECT_EQ(lblOtro->text(), QStringLiteral("Name"));
}

TEST_F(TQLngDefiTest, RefusedCaptionReachesTheCaller) {
    auto* failing = new FakeFailingCaption(central);
    failing->m_caption = QStringLiteral("Nombre");
    lng->setJsonText(dictionary(entries({{"Nombre", "Name"}})));
    // Unlike a refused item list, an exception from a caption setter is passed on, so a caller of
    // Translate has to expect it.
    EXPECT_THROW(lng->Translate(&form), std::runtime_error);
}

TEST_F(TQLngDefiTest, CaptionAndHintPropertiesComeFirst) {
    auto* custom = named<QLabel>(central, "lblCustom");
    custom->setText(QStringLiteral("Nombre"));
    // A Caption or Hint property is used instead of the widget's text or tooltip, not in addition
    // to it. "Nombre" has an entry of its own, yet both places that hold it stay unchanged.
    custom->setProperty("Caption", QStringLiteral("Datos"));
    custom->setProperty("Hint", QStringLiteral("Aceptar"));
    custom->setToolTip(QStringLiteral("Nombre"));
    translate(dictionary(entries({{"Nombre", "Name"}, {"Datos", "Data"}, {"Aceptar", "OK"}})));
    EXPECT_EQ(custom->property("Caption").toString(), QStringLiteral("Data"));
    EXPECT_EQ(custom->property("Hint").toString(), QStringLiteral("OK"));
    EXPECT_EQ(custom->text(), QStringLiteral("Nombre"));
    EXPECT_EQ(custom->toolTip(), QStringLiteral("Nombre"));
}

// Ownership is decided by names along the parents. A widget whose name begins with "qt_" is left
// alone, and an unnamed one goes with its surroundings: inside, below Qt's label, is skipped,
// while unnamed and ownInside, below the form's widgets, are translated. A name of its own makes a
// widget the form's again, even inside a part of Qt's.
TEST_F(TQLngDefiTest, QtInternalsAreLeftAloneNotTheFormsControlsInsideThem) {
    auto* internal = named<QLabel>(central, "qt_internal_label");
    internal->setText(QStringLiteral("Nombre"));
    auto* inside = new QLabel(internal);
    inside->setText(QStringLiteral("Nombre"));
    auto* unnamed = new QLabel(central);
    unnamed->setText(QStringLiteral("Nombre"));
    // A control of the form placed on a part Qt made (a scroll area's viewport) is the
    // form's, also below an unnamed widget of Qt's.
    auto* viewport = named<QWidget>(central, "qt_scrollarea_viewport");
    auto* client = new QWidget(viewport);
    // Lies below the viewport and the unnamed client. The walk therefore has to go on through
    // widgets that it does not translate; stopping at the viewport would miss this label.
    auto* own = named<QLabel>(client, "LblPAI_ZELN");
    own->setText(QStringLiteral("Nombre"));
    auto* ownInside = new QLabel(own);
    ownInside->setText(QStringLiteral("Nombre"));
    translate(dictionary(entries({{"Nombre", "Name"}})));
    EXPECT_EQ(internal->text(), QStringLiteral("Nombre"));
    EXPECT_EQ(inside->text(), QStringLiteral("Nombre"));
    EXPECT_EQ(unnamed->text(), QStringLiteral("Name"));
    EXPECT_EQ(own->text(), QStringLiteral("Name"));
    EXPECT_EQ(ownInside->text(), QStringLiteral("Name"));
}

TEST_F(TQLngDefiTest, NestedWindowGetsItsTitle) {
    // The Dialog flag makes this child a window with a title of its own. It is owned by the
    // target, so its title is translated, unlike the title of the target itself.
    auto* dialog = new QWidget(&form, Qt::Dialog);
    dialog->setObjectName(QStringLiteral("dlgBuscar"));
    dialog->setWindowTitle(QStringLiteral("Datos"));
    translate(dictionary(entries({{"Datos", "Data"}})));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data"));
}

TEST_F(TQLngDefiTest, EmptyOrBlankDictionaryChangesNothing) {
    // Both texts go through the same component one after the other, so neither may count as its
    // loaded dictionary.
    for (const char* text : {"", "  \r\n"}) {
        translate(QString::fromLatin1(text));
        EXPECT_EQ(btnAceptar->text(), QStringLiteral("Aceptar"));
    }
    // Nothing was loaded yet, so a real dictionary still counts.
    translate(dictionary(entries({{"Aceptar", "OK"}})));
    EXPECT_EQ(btnAceptar->text(), QStringLiteral("OK"));
}

TEST_F(TQLngDefiTest, MalformedDictionaryChangesNothing) {
    // The third text is valid JSON, but its top level is an array; it has to behave like the two
    // that do not parse.
    for (const char* text : {R"({"texto":{"traducciones":[{"original":"Aceptar","traducido":)",
                             "not json at all", R"(["Aceptar","OK"])"}) {
        // A new component for each text keeps one attempt from affecting the next. It is destroyed
        // at the end of each pass and then leaves the form's children.
        TQLngDefi fresh(&form);
        fresh.setJsonText(QString::fromUtf8(text));
        fresh.Translate(&form);
        EXPECT_EQ(btnAceptar->text(), QStringLiteral("Aceptar")) << text;
        EXPECT_EQ(cmbTipo->itemText(0), QStringLiteral("Uno")) << text;
    }
}

TEST_F(TQLngDefiTest, DictionaryAssignedLaterIsIgnored) {
    translate(dictionary(entries({{"Aceptar", "OK"}})));
    // If this dictionary were loaded, "Cancelar" would become "Cancel", and the "OK" left by the
    // first run would become "Vale".
    translate(dictionary(entries({{"Cancelar", "Cancel"}, {"OK", "Vale"}})));
    EXPECT_EQ(lblNombre->text(), QStringLiteral("Nombre"));
    EXPECT_EQ(btnCancelar->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(btnAceptar->text(), QStringLiteral("OK"));
    // The property returns the text assigned last, although the translations in use still come
    // from the first one. JsonText therefore does not tell which dictionary is active.
    EXPECT_EQ(lng->JsonText(), dictionary(entries({{"Cancelar", "Cancel"}, {"OK", "Vale"}})));
    // The first dictionary is still used for other targets.
    QWidget other;
    auto* button = named<QPushButton>(&other, "btnAceptar");
    button->setText(QStringLiteral("Aceptar"));
    lng->Translate(&other);
    EXPECT_EQ(button->text(), QStringLiteral("OK"));
}

TEST_F(TQLngDefiTest, ReportMemosFromTexto) {
    // The target need not be a widget: a plain QObject that owns the reports stands for a data
    // module.
    QObject dataModule;
    auto* report = new report::Report(&dataModule);
    report->setObjectName(QStringLiteral("frxLog"));
    report::Band* band = report->addPage(QStringLiteral("Page1"))
                             ->addBand(report::BandType::PageHeader, QStringLiteral("Cabecera"));
    // The band takes ownership of the memo; the pointer returned is only for access and is valid
    // while the band lives.
    auto* memo = band->add(std::make_unique<report::MemoView>());
    memo->setText(QStringLiteral(" Nombre "));
    auto* expression = band->add(std::make_unique<report::MemoView>());
    // No entry matches the expression, so it has to come through unchanged, brackets and quotes
    // included.
    expression->setText(QStringLiteral("[frxDBDGnRexan.\"NOM_FILE\"]"));
    // A report of another class lays out its texts its own way: left alone.
    auto* derived = new DerivedReport(&dataModule);
    // The same page, band and text as in the first report, so only the class of the report can
    // explain the different result. Deriving from report::Report is not enough to be translated.
    auto* other = derived->addPage(QStringLiteral("Page1"))
                      ->addBand(report::BandType::PageHeader, QStringLiteral("Cabecera"))
                      ->add(std::make_unique<report::MemoView>());
    other->setText(QStringLiteral("Nombre"));
    lng->setJsonText(dictionary(entries({{"Nombre", "Name"}})));
    lng->Translate(&dataModule);
    EXPECT_EQ(memo->text(), QStringLiteral("Name"));
    EXPECT_EQ(expression->text(), QStringLiteral("[frxDBDGnRexan.\"NOM_FILE\"]"));
    EXPECT_EQ(other->text(), QStringLiteral("Nombre"));
}

// The data side: a dataset with its fields, a data source, data-aware edits and the
// labels that focus them.
class FieldLabelsTest : public TQLngDefiTest {
protected:
    // The base fixture's members already exist here, so form and grpDatos can serve as parents.
    // The dataset comes before its fields, which are created as its children.
    QObject* cdsEmpresa = named<QObject>(&form, "cdsEmpresa");
    QObject* fldCodigo = fakeField(cdsEmpresa, "COD_EMPR", "Empresa");
    QObject* fldNombre = fakeField(cdsEmpresa, "NOM_EMPR", "Nombre");
    QObject* dtsEmpresa = named<QObject>(&form, "dtsEmpresa");
    QLineEdit* edtCodigo = named<QLineEdit>(grpDatos, "edtCodigo");
    QLabel* lblCodigo = named<QLabel>(grpDatos, "lblCodigo");

    void SetUp() override {
        // This override replaces the base version, which must be called explicitly; without it the
        // captions and hints that the tests start from would be empty.
        TQLngDefiTest::SetUp();
        // Builds the chain that the translation follows: the edit names the data source, the data
        // source names the dataset, and the dataset owns the fields.
        dtsEmpresa->setProperty("DataSet", QVariant::fromValue<QObject*>(cdsEmpresa));
        edtCodigo->setProperty("DataSource", QVariant::fromValue<QObject*>(dtsEmpresa));
        // Lower case with blanks around it, while the field is called COD_EMPR: the two only meet
        // once the name is normalised like a dictionary key.
        edtCodigo->setProperty("DataField", QStringLiteral(" cod_empr "));
        lblCodigo->setText(QStringLiteral("Código"));
        lblCodigo->setBuddy(edtCodigo);
    }
};

TEST_F(FieldLabelsTest, FieldNamesFromCampoAlsoCaptionTheirLabels) {
    translate(dictionary({}, entries({{"cod_empr", "Company"}})));
    EXPECT_EQ(labelOf(fldCodigo), QStringLiteral("Company"));
    EXPECT_EQ(labelOf(fldNombre), QStringLiteral("Nombre"));
    // The label's buddy is edtCodigo, whose DataField gives the key COD_EMPR, and campo translates
    // that to "Company". The label's own text, "Código", plays no part.
    EXPECT_EQ(lblCodigo->text(), QStringLiteral("Company"));
    EXPECT_EQ(lblNombre->text(), QStringLiteral("Nombre"));
}

TEST_F(FieldLabelsTest, FocusControlPropertyNamesTheControl) {
    auto* lblOtro = named<QObject>(central, "lblOtro");
    lblOtro->setProperty("Caption", QStringLiteral("Código"));
    // Does for a component without a QLabel buddy what setBuddy does for lblCodigo. lblSinFoco has
    // the same text but no link to a control, so it keeps it.
    lblOtro->setProperty("FocusControl", QVariant::fromValue<QObject*>(edtCodigo));
    auto* lblSinFoco = named<QLabel>(central, "lblSinFoco");
    lblSinFoco->setText(QStringLiteral("Código"));
    translate(dictionary({}, entries({{"COD_EMPR", "Company"}})));
    EXPECT_EQ(lblOtro->property("Caption").toString(), QStringLiteral("Company"));
    EXPECT_EQ(lblSinFoco->text(), QStringLiteral("Código"));
}

TEST_F(FieldLabelsTest, DisplayLabelsFromTexto) {
    // Here the key is the field's current display label, not its field name: "Empresa" gives
    // EMPRESA. Compare campo, where COD_EMPR is the key.
    translate(dictionary(entries({{"empresa", "Company"}, {"Nombre", "Name"}})));
    EXPECT_EQ(labelOf(fldCodigo), QStringLiteral("Company"));
    EXPECT_EQ(labelOf(fldNombre), QStringLiteral("Name"));
    // The plain-text pass leaves the focus labels to their own caption look-up.
    EXPECT_EQ(lblCodigo->text(), QStringLiteral("Código"));
}

TEST_F(FieldLabelsTest, EachComponentOnTheDatasetVisitsItsFields) {
    // Data source and edit both lead to the dataset: two visits, each reading the
    // label as it then is.
    translate(dictionary(entries({{"Empresa", "Company"}, {"Company", "Firm"}})));
    // The entries are chained so that visits can be counted: one visit would leave "Company" and
    // the second gives "Firm". Avoiding repeated visits to a dataset would therefore change this
    // result. A third would change nothing, as "Firm" has no entry.
    EXPECT_EQ(labelOf(fldCodigo), QStringLiteral("Firm"));
}

TEST_F(FieldLabelsTest, ProvidersAreSkipped) {
    QObject dataModule;
    auto* cdsServer = named<QObject>(&dataModule, "cdsServer");
    QObject* field = fakeField(cdsServer, "COD_EMPR", "Empresa");
    named<QObject>(&dataModule, "unused");
    // Has a DataSet property like a data source, but the provider's class is passed over. The
    // dataset is itself a child of the target, yet that alone does not get its fields visited
    // either: some other component has to lead to it.
    new TDataSetProvider(&dataModule, cdsServer);
    lng->setJsonText(dictionary({}, entries({{"COD_EMPR", "Company"}})));
    lng->Translate(&dataModule);
    EXPECT_EQ(labelOf(field), QStringLiteral("Empresa"));

    auto* dtsServer = named<QObject>(&dataModule, "dtsServer");
    // An object with the same property that is not a provider. The next run, with the dictionary
    // already loaded, now reaches the field and relabels it.
    dtsServer->setProperty("DataSet", QVariant::fromValue<QObject*>(cdsServer));
    lng->Translate(&dataModule);
    EXPECT_EQ(labelOf(field), QStringLiteral("Company"));
}

TEST_F(FieldLabelsTest, DatasetThatListsItsFields) {
    auto* cdsListed = named<FakeListedDataSet>(&form, "cdsListed");
    // The form is the parent, not the dataset, so looking through the dataset's children would not
    // find this field.
    auto* owned = new FakeField(&form, QStringLiteral("FEC_ALTA"), QStringLiteral("Alta"));
    // The Fields property is the only way from the dataset to the field. It holds a list of
    // FakeField*, not of QObject*, so the reader has to cope with a list of derived pointers.
    cdsListed->m_fields = {owned};
    auto* dtsListed = named<QObject>(&form, "dtsListed");
    dtsListed->setProperty("DataSet", QVariant::fromValue<QObject*>(cdsListed));
    translate(dictionary({}, entries({{"fec_alta", "Since"}})));
    EXPECT_EQ(owned->DisplayLabel(), QStringLiteral("Since"));
}

// The label pass: Controles name the controls and the keys of their texts.
class EtiquetaTest : public TQLngDefiTest {
protected:
    // The label is set before the control because setControl fills only an empty one: with "" the
    // entry ends up with the control's object name. The entry is returned by reference so that a
    // test can go on to change its strings or its active flag.
    TQLngGdControlItem& entryFor(QObject* control, const char* etiqueta) {
        TQLngGdControlItem& entry = lng->Controles().Add();
        entry.setEtiqueta(QString::fromUtf8(etiqueta));
        entry.setControl(control);
        return entry;
    }
};

TEST_F(EtiquetaTest, CaptionOrElseHintByEtiqueta) {
    // The blanks and the case do not matter: the label is normalised to BOTON.ACEPTAR before it is
    // looked up.
    entryFor(btnAceptar, " boton.aceptar ");
    entryFor(edtNombre, "edit.nombre");
    translate(
        dictionary({}, {}, entries({{"BOTON.ACEPTAR", "Confirm"}, {"edit.nombre", "Your name"}})));
    EXPECT_EQ(btnAceptar->text(), QStringLiteral("Confirm"));
    // Used up by the caption.
    EXPECT_EQ(btnAceptar->toolTip(), QStringLiteral("ARCHIVO "));
    // A line edit has no caption: the hint takes it.
    EXPECT_EQ(edtNombre->toolTip(), QStringLiteral("Your name"));
}

TEST_F(EtiquetaTest, HintTakesTheEtiquetaWhenTheCaptionHasNoTranslation) {
    btnAceptar->setText(QStringLiteral("boton.aceptar"));
    // The entry's key is BTNACEPTAR, which the section does not contain, so neither the caption
    // nor the hint changes.
    entryFor(btnAceptar, "btnAceptar");
    // Keyed by the caption text itself, which the label pass does not read.
    translate(dictionary({}, {}, entries({{"boton.aceptar", "Confirm"}, {"zzz", "z"}})));
    EXPECT_EQ(btnAceptar->text(), QStringLiteral("boton.aceptar"));
    EXPECT_EQ(btnAceptar->toolTip(), QStringLiteral("ARCHIVO "));
}

TEST_F(EtiquetaTest, DefaultEtiquetaIsTheControlName) {
    // The empty label makes the entry take the name "lblNombre", which is then the key.
    entryFor(lblNombre, "");
    translate(dictionary({}, {}, entries({{"lblNombre", "Name"}})));
    EXPECT_EQ(lblNombre->text(), QStringLiteral("Name"));
}

TEST_F(EtiquetaTest, UntranslatedEtiquetaLeavesTheNextComponentsAlone) {
    entryFor(lblNombre, "sin.traduccion");
    // Both entries match texts shown by controls that have no entry in Controles. The label pass
    // must neither look up shown texts nor move on to another control when a key has no
    // translation.
    translate(dictionary({}, {}, entries({{"Nombre completo", "Full name"}, {"Aceptar", "OK"}})));
    EXPECT_EQ(lblNombre->text(), QStringLiteral("Nombre"));
    EXPECT_EQ(edtNombre->toolTip(), QStringLiteral("Nombre completo"));
    EXPECT_EQ(btnAceptar->text(), QStringLiteral("Aceptar"));
}

TEST_F(EtiquetaTest, LastActiveEntryWins) {
    entryFor(lblNombre, "primera");
    entryFor(lblNombre, "segunda");
    // The last entry for the label is inactive and does not count, so "segunda" is the last active
    // one and wins over "primera".
    entryFor(lblNombre, "inactiva").setActivo(false);
    translate(dictionary(
        {}, {}, entries({{"primera", "First"}, {"segunda", "Second"}, {"inactiva", "No"}})));
    EXPECT_EQ(lblNombre->text(), QStringLiteral("Second"));
}

TEST_F(EtiquetaTest, ItemsByTheEntryStringsKeepTheSelection) {
    TQLngGdControlItem& entry = entryFor(cmbTipo, "cmbTipo");
    // Keys and items are paired by position: "tipo.uno" belongs to item 0 and "tipo.dos" to item
    // 1. The third key has no item, and none is added for it, so the count stays 2.
    entry.setStrings(
        {QStringLiteral("tipo.uno"), QStringLiteral("tipo.dos"), QStringLiteral("tipo.tres")});
    // A later entry with blank strings keeps the earlier key list.
    entryFor(cmbTipo, "cmbTipo").setStrings({QStringLiteral("  "), QString()});
    translate(dictionary({}, {}, entries({{"tipo.uno", "One"}, {"TIPO.DOS", "Two"}})));
    EXPECT_EQ(cmbTipo->itemText(0), QStringLiteral("One"));
    EXPECT_EQ(cmbTipo->itemText(1), QStringLiteral("Two"));
    EXPECT_EQ(cmbTipo->count(), 2);
    EXPECT_EQ(cmbTipo->currentIndex(), 1);
}

TEST_F(EtiquetaTest, PassesRunInOrder) {
    // Texto first, then the label pass translates what the first left.
    entryFor(lblNombre, "lbl.nombre");
    // The label pass goes by the key in the entry, not by the text shown, so it still finds its
    // translation after texto has turned "Nombre" into "Name".
    translate(dictionary(entries({{"Nombre", "Name"}}), {}, entries({{"lbl.nombre", "Label"}})));
    EXPECT_EQ(lblNombre->text(), QStringLiteral("Label"));
}

} // namespace
