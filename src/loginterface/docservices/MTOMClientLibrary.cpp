/*
 * Turns calls to the document-integration service into plain return values, so callers need no
 * exception handling of their own. A wrapper gets a proxy from service(), hands it the key object
 * as SOAP headers where the operation reads one, and then runs the operation. THTTPrioClientObject
 * takes the address with each call, while THTTPrioZelnaClientObject uses its URL field. Depending
 * on the method, a failure shows as code -1, as an empty value or in SALIDA.
 */
#include "loginterface/docservices/MTOMClientLibrary.h"

namespace tarvik {

namespace {

T_SALIDA2 failure(const QString& message) {
    T_SALIDA2 result;
    result.CODIGO_SALIDA = -1;
    result.DESCRIPCION_SALIDA = message;
    return result;
}

// Runs one call of a record wrapper; any exception becomes -1 with its message.
template <class F>
T_SALIDA2 guardedRecord(F&& call) {
    // The callable also obtains its proxy inside this try, so a failure to bind is reported like a
    // bad reply. The message has to be read inside the handler, while the exception is still the
    // current one.
    try {
        return call();
    } catch (...) {
        return failure(soap::currentExceptionMessage());
    }
}

// Copies field by field because T_SALIDA converts from T_SALIDA2 only through an explicit
// constructor, so a plain assignment would not compile.
void copyInto(T_SALIDA& salida, const T_SALIDA2& result) {
    salida.CODIGO_SALIDA = result.CODIGO_SALIDA.value();
    salida.DESCRIPCION_SALIDA = result.DESCRIPCION_SALIDA.value();
}

} // namespace

// These eight names must stay equal to the key list in the service contract, which declares them
// as the headers the key operations read.
void T_KEY_HEADER::ObjectToSOAP(QXmlStreamWriter& header) const {
    writeHeaderElement(header, QStringLiteral("EMPRESA"), EMPRESA);
    writeHeaderElement(header, QStringLiteral("EMPLEADO"), EMPLEADO);
    writeHeaderElement(header, QStringLiteral("REGISTRO"), REGISTRO);
    writeHeaderElement(header, QStringLiteral("PROGRAMA"), PROGRAMA);
    writeHeaderElement(header, QStringLiteral("TIPOLOGIA"), TIPOLOGIA);
    writeHeaderElement(header, QStringLiteral("PID"), PID);
    writeHeaderElement(header, QStringLiteral("USUARIO"), USUARIO);
    writeHeaderElement(header, QStringLiteral("PASSWORD"), PASSWORD);
}

T_SALIDA2 THTTPrioClientObject::DeleteFileByKey(const QString& address) {
    return guardedRecord([&] {
        auto proxy = service(address);
        proxy->sendHeader(KEY);
        return proxy->DeleteFileByKey();
    });
}

// An empty text covers both a non-zero code and an exception, and SALIDA is left as it was, so the
// reason is not available to the caller.
QString THTTPrioClientObject::GetFileNameByKey(const QString& address) {
    try {
        auto proxy = service(address);
        proxy->sendHeader(KEY);
        const T_SALIDA2 result = proxy->GetFileNameByKey();
        return result.CODIGO_SALIDA.value() == 0 ? result.DESCRIPCION_SALIDA.value() : QString();
    } catch (...) {
        return {};
    }
}

TByteDynArray THTTPrioClientObject::GetFileUploadByKey(const QString& address) {
    try {
        auto proxy = service(address);
        proxy->sendHeader(KEY);
        return proxy->GetFileUploadByKey();
    } catch (...) {
        return {};
    }
}

int THTTPrioClientObject::GetInterfaceInstalledOnServer(const QString& address) {
    try {
        auto proxy = service(address);
        proxy->sendHeader(KEY);
        return proxy->GetInterfaceInstalledOnServer();
    } catch (...) {
        return -1;
    }
}

// Sends no header, in line with the contract, which lists none for this operation or for
// IsServiceOnline. The outcome is returned and also kept in SALIDA.
T_SALIDA2 THTTPrioClientObject::GetURLDocumentViewerOnServer(const QString& address) {
    const T_SALIDA2 result =
        guardedRecord([&] { return service(address)->GetURLDocumentViewerOnServer(); });
    copyInto(SALIDA, result);
    return result;
}

T_SALIDA2 THTTPrioClientObject::IsServiceOnline(const QString& address) {
    const T_SALIDA2 result = guardedRecord([&] { return service(address)->IsServiceOnline(); });
    copyInto(SALIDA, result);
    return result;
}

T_SALIDA2 THTTPrioClientObject::LoadInIntegrationServer(const TByteDynArray& bytes,
                                                        const QString& address) {
    return guardedRecord([&] {
        auto proxy = service(address);
        proxy->sendHeader(KEY);
        return proxy->LoadInIntegrationServer(bytes);
    });
}

// Searches by SKEY, not KEY. SALIDA is written only in the handler; a successful call leaves its
// earlier content in place.
TByteDynArray THTTPrioZelnaClientObject::GetFileUploadByKey() {
    try {
        auto proxy = service(URL);
        proxy->sendHeader(SKEY);
        return proxy->GetFileUploadByKey();
    } catch (...) {
        copyInto(SALIDA, failure(soap::currentExceptionMessage()));
        return {};
    }
}

T_SALIDA2 THTTPrioZelnaClientObject::GetInfoSerialToUploadFile() {
    const T_SALIDA2 result = guardedRecord([&] {
        auto proxy = service(URL);
        proxy->sendHeader(KEY);
        return proxy->GetInfoSerialToUploadFile();
    });
    copyInto(SALIDA, result);
    return result;
}

T_SALIDA2 THTTPrioZelnaClientObject::LoadInIntegrationServer(const TByteDynArray& bytes) {
    const T_SALIDA2 result = guardedRecord([&] {
        auto proxy = service(URL);
        proxy->sendHeader(KEY);
        return proxy->LoadInIntegrationServer(bytes);
    });
    copyInto(SALIDA, result);
    return result;
}

// Identifies the document by SERIAL, the only header set the contract lists for this operation.
T_SALIDA2 THTTPrioZelnaClientObject::LoadInSGDServerWithSerial(const TByteDynArray& bytes) {
    const T_SALIDA2 result = guardedRecord([&] {
        auto proxy = service(URL);
        proxy->sendHeader(SERIAL);
        return proxy->LoadInSGDServerWithSerial(bytes);
    });
    copyInto(SALIDA, result);
    return result;
}

} // namespace tarvik
