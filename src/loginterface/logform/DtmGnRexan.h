#pragma once

#include "platform/ui/DataModule.h"

#include <QString>
#include <QVariant>
#include <functional>

class QPrinter;

namespace tarvik {

class ReportDBDataSet;
class SClientDataSet;
class SDCOMConnection;
namespace report {
class PdfExport;
class Report;
} // namespace report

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

    // The log report over the log ("frxDBDGnRexan") and the company row the form
    // binds ("QryGnEmpre"), and the PDF settings of its preview.
    ReportDBDataSet* frxDBDGnRexan = nullptr;
    ReportDBDataSet* frxDBDGnEmpre = nullptr;
    report::Report* frxRptGnRexan = nullptr;
    report::PdfExport* frxPDFExport = nullptr;
    // The printer set-up the preview's print command asks for; unset, Qt's own.
    std::function<bool(QPrinter&)> PrinterSetupDialog;

    // The report's value handler: by substring of the variable's name.
    void frxRptGnRexanGetValue(const QString& VarName, QVariant& Value) const;

private:
    void buildLogReport();
    void buildRexanFields();
    void buildWebseFields();
};

} // namespace tarvik
