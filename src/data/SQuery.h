#pragma once

#include <QObject>
#include <QString>

namespace tarvik {

// A query component with the host's stored properties. The module creates none; the
// audit trail recognises the class as a third kind of watched dataset.
class SQuery : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    QString SMainTable;
    QString Criteria;
    QString SortCriteria;
    QString SProgramName;
    QString SUser;
    QString OriginalSQL;
    QString SIPcliente;
    QString SMaquinaCliente;
    QString SFiltrarUsuarioLog;
    QString SFiltrarProgramaLog;
    QString STiempoLog;
    QString SHostNameLog;
    QString SDataBaseLog;
    QString SUserDataBaseLog;
    QString SPasswordDataBaseLog;
    int Company = 0;
    bool DebugMode = false;
    bool SLogSQL = false;
};

} // namespace tarvik
