/*
 * Runs one translation over the platform's own TClientDataSet and TField instead of fakes. The
 * grid leads to the dataset through its DataSet property, and the label leads to a field name
 * through its buddy edit.
 */
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "translation/TQLngDefi.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The datasets' own fields, reached from a component that names the dataset.
TEST(TQLngDefiOnDataSets, ClientDataSetFieldsAndTheirLabels) {
    QWidget form;
    auto* cds = new TClientDataSet(&form);
    cds->setObjectName(QStringLiteral("cdsEmpresa"));
    auto* codigo = new TField(cds, QStringLiteral("COD_EMPR"), TFieldType::ftString, 10);
    auto* nombre = new TField(cds, QStringLiteral("NOM_EMPR"), TFieldType::ftString, 60);
    nombre->setDisplayLabel(QStringLiteral("Nombre"));
    auto* grid = new QWidget(&form);
    grid->setObjectName(QStringLiteral("grdEmpresa"));
    // The variant is made as QObject*, not as a pointer to the derived class.
    grid->setProperty("DataSet", QVariant::fromValue<QObject*>(cds));
    auto* edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("edtCodigo"));
    edit->setProperty("DataField", QStringLiteral("COD_EMPR"));
    auto* label = new QLabel(QStringLiteral("Código"), &form);
    label->setObjectName(QStringLiteral("lblCodigo"));
    // "Código" has no dictionary entry, so only the path from label to edit to DataField can
    // caption it.
    label->setBuddy(edit);

    TQLngDefi lng(&form);
    // COD_EMPR is found by field name in campo; NOM_EMPR only by its display label in texto.
    lng.setJsonText(QStringLiteral(
        R"({"texto":{"traducciones":[{"original":"nombre","traducido":"Name"}]},
            "campo":{"traducciones":[{"original":"cod_empr","traducido":"Company"}]}})"));
    lng.Translate(&form);

    EXPECT_EQ(codigo->DisplayLabel(), QStringLiteral("Company"));
    EXPECT_EQ(nombre->DisplayLabel(), QStringLiteral("Name"));
    EXPECT_EQ(label->text(), QStringLiteral("Company"));
}

} // namespace
