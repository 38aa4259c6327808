/*
 * Shows, in a read-only grid, the variables from GN_ZENTF whose codes the caller supplies. The
 * constructor only builds datasets, fields and grid; showing the form runs CargarVariables, which
 * makes two queries in a fixed order. The first finds the company's country, which the second
 * needs as a parameter next to the company and the codes. A calculated field then turns each memo
 * description into text for the grid.
 */
#include "DlgZentflags.h"

#include "ModalForm.h"
#include "controls/TarvikDBgrid.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "platform/core/Application.h"
#include "platform/db/DataSource.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <memory>

namespace tarvik {

namespace {

// Makes a SQL string literal. Inner quotes are doubled so that they do not end it: A'B becomes
// 'A''B'.
QString quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// Creates a field owned by the given dataset. The object name always gets the QryGnZentf prefix,
// so the helper suits that dataset only.
TField* field(TDataSet* dataSet, const char* name, TFieldType type, int size, const char* label,
              TFieldKind kind = TFieldKind::fkData) {
    auto* created = new TField(dataSet, QString::fromLatin1(name), type, size, kind);
    created->setObjectName(QStringLiteral("QryGnZentf") + QString::fromLatin1(name));
    created->setDisplayLabel(QString::fromUtf8(label));
    return created;
}

} // namespace

TDlgZentflags::TDlgZentflags(QWidget* AOwner, SDCOMConnection* pConexionDcom,
                             const QStringList& pSlCodZent)
    : TForm(AOwner), fDcomConnection(pConexionDcom) {
    // Kept because the codes are needed later, when showing the form builds the query.
    fArCodVari.Assign(pSlCodZent);
    setObjectName(QStringLiteral("DlgZentflags"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setBorderStyle(TFormBorderStyle::bsSizeable);
    setCaption(QStringLiteral("Zentflags asociados al proceso"));

    QryTemporal = new SClientDataSet(this);
    QryTemporal->setObjectName(QStringLiteral("QryTemporal"));
    QryGnZentf = new SClientDataSet(this);
    QryGnZentf->setObjectName(QStringLiteral("QryGnZentf"));
    QryGnZentf->setProviderName(QStringLiteral("DtsPTemporal"));
    QryGnZentf->setReadOnly(true);
    QryGnZentf->setSAuditFields(true);
    QryGnZentfCOD_VARI = field(QryGnZentf, "COD_VARI", TFieldType::ftFixedChar, 8, "Código");
    QryGnZentfDES_VARI = field(QryGnZentf, "DES_VARI", TFieldType::ftMemo, 0, "Descripción");
    // The memo is fetched but hidden; the grid shows DtfDesVari, a string of up to 4000 characters
    // filled from it.
    QryGnZentfDES_VARI->setVisible(false);
    QryGnZentfDtfDesVari = field(QryGnZentf, "DtfDesVari", TFieldType::ftString, 4000,
                                 "Descripción", TFieldKind::fkCalculated);
    QryGnZentfVAL_VARI = field(QryGnZentf, "VAL_VARI", TFieldType::ftFixedChar, 20, "Valor");
    // Connected before the dataset is first opened, so that the first rows already get their
    // description.
    QryGnZentf->OnCalcFields = [this](TDataSet* dataSet) { QryGnZentfCalcFields(dataSet); };

    DtsGnZentf = new TDataSource(this);
    DtsGnZentf->setObjectName(QStringLiteral("DtsGnZentf"));
    DtsGnZentf->setDataSet(QryGnZentf);
    DbgGnZentf = new TTarvikDBgrid(this);
    DbgGnZentf->setObjectName(QStringLiteral("DbgGnZentf"));
    DbgGnZentf->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbgGnZentf->setDataSource(DtsGnZentf);
    const std::pair<const char*, int> columns[] = {
        {"COD_VARI", 76}, {"DtfDesVari", 412}, {"VAL_VARI", 96}};
    for (const auto& [name, width] : columns) {
        TColumn& column = DbgGnZentf->Columns().Add();
        column.setFieldName(QString::fromLatin1(name));
        column.setWidth(width);
        column.setReadOnly(true);
    }
    DbgGnZentf->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DbgGnZentf);
    resize(610, 260);

    OnShow = [this](TForm*) { FormShow(); };
    DoCreate();
}

void TDlgZentflags::FormShow() {
    CargarVariables();
}

void TDlgZentflags::CargarVariables() {
    // Narrowed to 16 bits, the type of the company parameter in both queries.
    const qint16 empresa = qint16(Application::instance().Tag());

    QryTemporal->Close();
    // The connection is held by a guarded pointer: if it was destroyed after the dialog was made,
    // null is passed here.
    QryTemporal->setRemoteServer(fDcomConnection.data());
    QryTemporal->setProviderName(QStringLiteral("DtsPTemporal"));
    QryTemporal->SetCommandText(QStringLiteral("SELECT * FROM GN_EMPRE WHERE COD_EMPR = :CODEMPR"));
    QryTemporal->Params().ParamByName(QStringLiteral("CODEMPR")).setAsSmallInt(empresa);
    QryTemporal->Open();
    // Set again on each load, so a company that is not found, or has no country, gets 1 and not
    // the country of an earlier load.
    fSmPaiEmpr = 1;
    if (!QryTemporal->IsEmpty()) {
        const TField* pais = QryTemporal->FieldByName(QStringLiteral("PAI_EMPR"));
        if (!pais->IsNull()) {
            fSmPaiEmpr = qint16(pais->AsInteger());
        }
    }

    QryGnZentf->Close();
    QryGnZentf->setRemoteServer(fDcomConnection.data());
    QryGnZentf->setProviderName(QStringLiteral("DtsPTemporal"));
    // A 0 in the table means any company or any country. For company 5 and country 1, rows marked
    // 5 or 0 and 1 or 0 are read, so one code can appear in several rows.
    QString text = QStringLiteral(
        " SELECT COD_VARI, DES_VARI, VAL_VARI  FROM GN_ZENTF  WHERE ((EMP_VARI = :EMPVARI) OR "
        "(EMP_VARI = 0)) AND        ((PAI_VARI = :PAIVARI) OR (PAI_VARI = 0))");
    const int count = fArCodVari.Count();
    for (int i = 0; i < count; ++i) {
        const QString code = quoted(fArCodVari[i]);
        // The first code opens the parenthesis and the last closes it; a single code does both.
        // For A, B and C the text ends as AND (COD_VARI = 'A' OR COD_VARI = 'B' OR COD_VARI =
        // 'C'). Without the parentheses, the OR terms would escape the company and country
        // conditions. An empty list would add no condition at all.
        if (i == 0) {
            text += QStringLiteral(" AND (COD_VARI = %1 ").arg(code);
            if (count == 1) {
                text += u')';
            }
        } else if (i < count - 1) {
            text += QStringLiteral(" OR COD_VARI = %1 ").arg(code);
        } else {
            text += QStringLiteral(" OR COD_VARI = %1)").arg(code);
        }
    }
    // The text is set before the parameters, which are looked up by the names it contains.
    QryGnZentf->SetCommandText(text);
    QryGnZentf->Params().ParamByName(QStringLiteral("EMPVARI")).setAsSmallInt(empresa);
    QryGnZentf->Params().ParamByName(QStringLiteral("PAIVARI")).setAsSmallInt(fSmPaiEmpr);
    QryGnZentf->Open();
}

void TDlgZentflags::QryGnZentfCalcFields(TDataSet*) {
    QryGnZentfDtfDesVari->setAsString(QryGnZentfDES_VARI->AsString());
}

void MostrarZentflags(QWidget* owner, SDCOMConnection* conexion, const QStringList& codigos) {
    // Without codes the query would list every variable of the company, so no dialog is made.
    if (codigos.isEmpty()) {
        return;
    }
    // Freed right after it is shown, before its owner.
    auto dialog = std::make_unique<TDlgZentflags>(owner, conexion, codigos);
    ShowModal(*dialog);
    dialog->DoDestroy();
}

} // namespace tarvik
