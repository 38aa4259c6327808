#pragma once

#include "loginterface/docservices/IntegrationClientLibrary.h"

namespace tarvik {

// The key of a record of the host whose document is asked for.
class T_KEY_HEADER : public soap::TSOAPHeader {
public:
    int EMPRESA = 0;
    int EMPLEADO = 0;
    int REGISTRO = 0;
    QString PROGRAMA;
    int TIPOLOGIA = 0;
    int PID = 0;
    QString USUARIO;
    QString PASSWORD; // supplied by the caller at run time, never stored

    void ObjectToSOAP(QXmlStreamWriter& header) const override;
};

// Calls the document-integration service at the address given to each wrapper. No wrapper
// lets an exception out: a failure becomes -1 with the message, an empty text or array.
class THTTPrioClientObject : public TIntegrationClientCustomObject {
public:
    T_KEY_HEADER KEY;
    T_SALIDA SALIDA;

    void RegisterInterfaceService() override {}

    T_SALIDA2 DeleteFileByKey(const QString& address);
    QString GetFileNameByKey(const QString& address);
    TByteDynArray GetFileUploadByKey(const QString& address);
    int GetInterfaceInstalledOnServer(const QString& address);
    T_SALIDA2 GetURLDocumentViewerOnServer(const QString& address);
    T_SALIDA2 IsServiceOnline(const QString& address);
    T_SALIDA2 LoadInIntegrationServer(const TByteDynArray& bytes, const QString& address);
};

class THTTPrioCustomObject : public TIntegrationClientCustomObject {
public:
    T_SALIDA SALIDA;

    void RegisterInterfaceService() override {}
};

// Calls the document-integration service at URL with the Zelna keys.
class THTTPrioZelnaClientObject : public THTTPrioCustomObject {
public:
    T_KEY_ZELNA KEY;
    T_KEY_SEARCH_ZELNA SKEY;
    T_ZELNA_SERIAL SERIAL;

    // The document filed under SKEY; on failure an empty array and -1 in SALIDA.
    TByteDynArray GetFileUploadByKey();
    T_SALIDA2 GetInfoSerialToUploadFile();
    T_SALIDA2 LoadInIntegrationServer(const TByteDynArray& bytes);
    T_SALIDA2 LoadInSGDServerWithSerial(const TByteDynArray& bytes);
};

} // namespace tarvik
