#pragma once

#include "devservices/SoapService.h"

#include <QByteArray>
#include <QString>
#include <mutex>
#include <vector>

namespace tarvik::devservices {

// The document-integration service, answering every operation of its contract. Documents come
// from a folder whose index.json maps RADICADO, EXPEDIENTE and IDENTIFICADOR to a file of the
// folder:
//   {"documentos": [{"radicado": "12345678901", "expediente": "E-1",
//                    "identificador": "D-1", "archivo": "carta.pdf"}]}
// Uploads are kept in memory for the life of the process; the folder is never written.
class DocumentIntegrationService {
public:
    // Throws std::runtime_error when the index cannot be read.
    explicit DocumentIntegrationService(QString folder);

    void setViewerUrl(const QString& url) { m_viewerUrl = url; }
    SoapAnswer handle(const QByteArray& body, const QString& action);

    static const QString& serviceNamespace();

private:
    struct Entry {
        QString radicado;
        QString expediente;
        QString identificador;
        QString file;     // in the folder, or empty for an upload
        QByteArray bytes; // an upload
        bool deleted = false;
    };

    SoapAnswer dispatch(const SoapRequest& request);
    // The entry of the search key in the request headers; null when none matches.
    Entry* find(const SoapRequest& request);
    QString filePath(const Entry& entry) const;
    SoapAnswer record(const QString& op, int code, const QString& text) const;
    SoapAnswer bytesAnswer(const QString& op, const Entry& entry) const;
    SoapAnswer upload(const SoapRequest& request, const QString& op, bool serial);
    QString listBy(const QString& what) const;

    QString m_folder;
    QString m_viewerUrl;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    int m_nextSerial = 1;
};

} // namespace tarvik::devservices
