#pragma once

#include "platform/ui/Form.h"

#include <QList>
#include <QString>

namespace tarvik {

class TDataSet;

// One updatable field of a main dataset, offered by the group update.
struct TArregloCampos {
    QString lStNombCampo;
    QString lStDescCampo;
    // "S" text, "N" number, "D" date and time, empty for other types.
    QString lStTipoCampo;
    QString lStValoCampo;
};

// The group-update dialog. The master form uses it once per session to list the
// updatable fields of its main dataset.
class TFrmGnUpdate : public TForm {
    Q_OBJECT

public:
    explicit TFrmGnUpdate(QWidget* parent = nullptr);

    // Appends one entry per data field of the dataset, in field order, leaving out
    // the company, audit, attachment and contract columns. The last argument is kept
    // for the callers that pass the QBE button's upper-case option; it changes
    // nothing.
    void PLsGn_GenerarEstructura(const TDataSet* dataSet, QList<TArregloCampos>& lista,
                                 bool upperCase) const;
};

} // namespace tarvik
