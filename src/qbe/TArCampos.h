#pragma once

#include "platform/db/FieldType.h"

#include <QList>
#include <QString>

namespace tarvik {

// One field offered by the query-by-example dialog.
struct TArCampos {
    // The column reference written into SQL: the field name, the alias and the field
    // name, or the select-list item of a query on several tables.
    QString lStNombCampo;
    QString lStDescCampo; // display label
    // "S" text, "M" memo, "D" date, "I" anything else.
    QString lStTipoCampo;
    // The expression the user typed, kept from one use of the dialog to the next.
    QString lStValoCampo;
    // The field's data type: a number typed for a character column is compared as text.
    TFieldType lTipoDato = TFieldType::ftUnknown;
};

using TArCamposList = QList<TArCampos>;

} // namespace tarvik
