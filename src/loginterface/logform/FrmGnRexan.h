#pragma once

#include "loginterface/docservices/SHTTPRIOServiceManager.h"
#include "master/FormaMaestro.h"

#include <memory>

namespace tarvik {

class SessionDocumentFolder;
class TDBEdit;
class TDBMemo;
class TDtmGnRexan;
class TGroupBox;
class THTTPrioClientObject;

// The log form the host embeds: the master form on the document-interface log, with
// the record panel of one log row and "Visualizar", which fetches the row's document
// from the company's document service and opens it.
class TFrmGnRexan : public TfrmFormaMaestro {
    Q_OBJECT

public:
    // The data module is created first and outlives the form; the form binds its
    // datasets to the form's connection.
    explicit TFrmGnRexan(TDtmGnRexan& dataModule, QWidget* parent = nullptr);
    ~TFrmGnRexan() override;

    TSpeedButton* SpdBttnPreview = nullptr;
    TQNotas* QNotas1 = nullptr;
    TGroupBox* GrpBxZelna = nullptr;
    TDBMemo* DBMmMEN_RETO = nullptr;

    void FormCreate() override;
    void cmbEmpresaChange(QObject* sender) override;
    // The address of the document service of the selected company; emptied when the
    // company has none, so no other company's address stays in use.
    void GetHTTPRIOServicesSettings();
    void IsServiceOnline();
    // "Visualizar". What keeps the document from opening is told to the user, except
    // a row that has no document filed (a key part is null).
    void SpdBttnPreviewClick();
    // "Presentación Preliminar": the log report of the current rows in a preview
    // window (not modal), for the company selected now. Its file and printer
    // questions go through the dialog service and the data module's printer set-up.
    void spbPreviewClick();

    TDtmGnRexan& dataModule() const { return m_dataModule; }
    const QString& urlHTTPRIO() const { return FURLHTTPRIO; }
    bool serviceOnline() const { return FServiceOnline; }
    // Time-outs and transport of the document-service calls.
    HTTPRIOServiceSettings& serviceSettings() { return m_serviceSettings; }
    // The session's folder of fetched documents; null before the first fetch.
    const SessionDocumentFolder* documentFolder() const { return m_documents.get(); }
    // The data-aware edit of a field of the record panel, or null.
    TDBEdit* editOf(const QString& fieldName) const;

private:
    void buildGridColumns();
    void buildRecordPanel();
    void buildButtons();

    TDtmGnRexan& m_dataModule;
    QString FURLHTTPRIO;
    bool FServiceOnline = false;
    std::unique_ptr<THTTPrioClientObject> FHTTPRIODBStoreNativeObject;
    HTTPRIOServiceSettings m_serviceSettings;
    std::unique_ptr<SessionDocumentFolder> m_documents;
};

} // namespace tarvik
