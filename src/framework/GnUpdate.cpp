/*
 * Sets up the group-update dialog and describes a dataset's fields for it. The listing walks the
 * fields in order, drops calculated and look-up fields and a fixed set of column names, and maps
 * each remaining data type to a one-letter code. It appends to the caller's list without clearing
 * it, and a null dataset adds nothing.
 */
#include "GnUpdate.h"

#include "platform/db/DataSet.h"

namespace tarvik {

TFrmGnUpdate::TFrmGnUpdate(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("FrmGnUpdate"));
    setBorderStyle(TFormBorderStyle::bsSingle);
    resize(602, 220);
}

void TFrmGnUpdate::PLsGn_GenerarEstructura(const TDataSet* dataSet, QList<TArregloCampos>& lista,
                                           bool) const {
    if (!dataSet) {
        return;
    }
    // Names are compared after upper-casing the field's name, so entries here must be in upper
    // case.
    static const QStringList kSkipped{QStringLiteral("COD_EMPR"), QStringLiteral("ACT_USUA"),
                                      QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA"),
                                      QStringLiteral("ADJ_GUID"), QStringLiteral("CAS_CONT")};
    for (const TField* field : dataSet->Fields()) {
        if (field->FieldKind() == TFieldKind::fkCalculated ||
            field->FieldKind() == TFieldKind::fkLookup ||
            kSkipped.contains(field->FieldName().toUpper())) {
            continue;
        }
        QString type;
        switch (field->DataType()) {
        case TFieldType::ftString:
            type = QStringLiteral("S");
            break;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftFloat:
            type = QStringLiteral("N");
            break;
        case TFieldType::ftDateTime:
            type = QStringLiteral("D");
            break;
        // Other types are still listed, with an empty type code.
        default:
            break;
        }
        // The last member, the value, starts empty.
        lista.append({field->FieldName(), field->DisplayLabel(), type, QString()});
    }
}

} // namespace tarvik
