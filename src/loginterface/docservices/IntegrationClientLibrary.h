#pragma once

#include "loginterface/docservices/SHTTPRIOServiceManager.h"
#include "platform/core/Exception.h"
#include "platform/soap/SoapWriter.h"

#include <QString>

namespace tarvik {

// Base of the document-service client objects.
class TIntegrationClientCustomObject {
public:
    TIntegrationClientCustomObject() = default;
    virtual ~TIntegrationClientCustomObject() = default;
    TIntegrationClientCustomObject(const TIntegrationClientCustomObject&) = delete;
    TIntegrationClientCustomObject& operator=(const TIntegrationClientCustomObject&) = delete;

    // Endpoint of the document-integration service, for the objects that call it here.
    QString URL;
    // Time-outs and transport of every call; the default endpoint for an empty address.
    HTTPRIOServiceSettings Settings;

    // The service contract is compiled into the proxy, so there is nothing to register.
    virtual void RegisterInterfaceService() {}

    // Creates or truncates the file and writes all bytes. Throws EInOutError.
    static void ByteArrayToFile(const TByteDynArray& bytes, const QString& fileName);
    // Reads the whole file, never more than the size it had when opened. Throws EInOutError.
    static TByteDynArray FileToByteArray(const QString& fileName);

protected:
    std::shared_ptr<IHTTPRIOServiceManager> service(const QString& address) const;
};

// The key of a document to be filed.
class T_KEY_ZELNA : public soap::TSOAPHeader {
public:
    int Empresa = 0;
    double Identificacion = 0;
    QString Usuario;
    int Flujo = 0;
    QString GUID;
    QString FileName;
    int Tipo = 0;
    int Serie = 0;
    int SubSerie = 0;
    int Dependencia = 0;
    int Continente = 0;
    int Pais = 0;
    int Departamento = 0;
    int Municipio = 0;
    int Medio = 0; // held, never sent
    int TipoRadicado = 0;
    QString Nombre;
    QString Direccion;
    QString Telefono;
    QString Mail;
    QString Apellido;
    QString Asunto;
    double Responsable = 0;
    double Radicado = 0;
    QString Cuenta;

    void ObjectToSOAP(QXmlStreamWriter& header) const override;
};

// The search key of a filed document.
class T_KEY_SEARCH_ZELNA : public soap::TSOAPHeader {
public:
    double Radicado = 0;
    QString Expediente;
    QString Identificador;

    void ObjectToSOAP(QXmlStreamWriter& header) const override;
};

// A filing serial; its Radicado is text, unlike the other two keys.
class T_ZELNA_SERIAL : public soap::TSOAPHeader {
public:
    int Empresa = 0;
    QString Usuario;
    double Identificacion = 0;
    int Tipo = 0;
    QString FileName;
    QString Guid;
    int Flujo = 0;
    QString Radicado;
    QString Expediente;
    QString Asunto;

    void ObjectToSOAP(QXmlStreamWriter& header) const override;
};

// One header element: directly under Header, in the MTOM namespace, always written.
void writeHeaderElement(QXmlStreamWriter& header, const QString& name, const QString& value);
inline void writeHeaderElement(QXmlStreamWriter& header, const QString& name, int value) {
    writeHeaderElement(header, name, soap::xsdInt(value));
}
inline void writeHeaderElement(QXmlStreamWriter& header, const QString& name, double value) {
    writeHeaderElement(header, name, soap::xsdDouble(value));
}

} // namespace tarvik
