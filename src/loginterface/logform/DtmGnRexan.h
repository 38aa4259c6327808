#pragma once

#include "platform/ui/DataModule.h"

#include <QString>

namespace tarvik {

class SClientDataSet;
class SDCOMConnection;

// The log data module: the document-interface log and the web-service settings of
// the selected company. Created before the log form, whose connection both datasets
// use once the form binds them (setRemoteServer).
class TDtmGnRexan : public TDataModule {
    Q_OBJECT

public:
    explicit TDtmGnRexan(QObject* owner = nullptr);

    // Read-only log of GN_REXAN with persistent fields of fixed types and labels.
    SClientDataSet* SClntDtStGnRexan = nullptr;
    // The settings of one service of one company: P_COD_EMPR, P_TIP_SERV.
    SClientDataSet* SClntDtStGnWebse = nullptr;

    void setRemoteServer(SDCOMConnection* connection);

    // The user and company the log report prints, set at session start.
    QString FStCodUsua;
    qint16 FSmCodEmpr = 0;

private:
    void buildRexanFields();
    void buildWebseFields();
};

} // namespace tarvik
