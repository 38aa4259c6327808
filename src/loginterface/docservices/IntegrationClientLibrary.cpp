/*
 * Writes the SOAP header fields of the document service's requests and moves whole files to and
 * from byte arrays. The three header types pass their fields one by one to a common helper, which
 * gives the elements the same namespace. File errors leave as exceptions that name the file.
 */
#include "loginterface/docservices/IntegrationClientLibrary.h"

#include "platform/core/FileReplace.h"

#include <QFile>

namespace tarvik {

void writeHeaderElement(QXmlStreamWriter& header, const QString& name, const QString& value) {
    soap::writeTextElement(header, name, value, kMTOMNamespace);
}

// Address and Settings are taken at each call, so a change to Settings counts from the next call
// on.
std::shared_ptr<IHTTPRIOServiceManager>
TIntegrationClientCustomObject::service(const QString& address) const {
    return GetIHTTPRIOServiceManager(false, address, {}, Settings);
}

void TIntegrationClientCustomObject::ByteArrayToFile(const TByteDynArray& bytes,
                                                     const QString& fileName) {
    replaceFile(fileName, bytes);
}

// Reads the whole file in blocks of up to 1024 bytes: 2500 bytes take reads of 1024, 1024 and 452.
// An empty file never enters the loop and gives an empty array.
TByteDynArray TIntegrationClientCustomObject::FileToByteArray(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EInOutError(
            QStringLiteral("No se pudo abrir el archivo %1: %2").arg(fileName, file.errorString()));
    }
    constexpr qint64 block = 1024;
    // The size is taken once, here. The bytes start out unset, so whatever the loop does not fill
    // has to be cut off at the end.
    TByteDynArray bytes(static_cast<qsizetype>(file.size()), Qt::Uninitialized);
    qint64 offset = 0;
    // Each read is bounded to the space left, so a file that grew meanwhile cannot overrun.
    while (offset < bytes.size()) {
        const qint64 wanted = std::min(block, bytes.size() - offset);
        const qint64 got = file.read(bytes.data() + offset, wanted);
        // Only a negative count is an error; 0 means the end of the file and leaves through the
        // short-read test below.
        if (got < 0) {
            throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2")
                                  .arg(fileName, file.errorString()));
        }
        offset += got;
        // Less than was asked for means that the file ended before the size taken at the start.
        if (got < wanted) {
            break;
        }
    }
    // A file that shrank meanwhile gives what was there, not trailing garbage.
    bytes.truncate(static_cast<qsizetype>(offset));
    return bytes;
}

// Some element names differ from their fields: Identificacion goes out as DOCUMENTO, FileName as
// NOMBRE, and Nombre as ENOMBRE. Mixing up the last two would send one name in place of the other.
// Empty fields are passed on as well.
void T_KEY_ZELNA::ObjectToSOAP(QXmlStreamWriter& header) const {
    writeHeaderElement(header, QStringLiteral("EMPRESA"), Empresa);
    writeHeaderElement(header, QStringLiteral("USUARIO"), Usuario);
    writeHeaderElement(header, QStringLiteral("DOCUMENTO"), Identificacion);
    writeHeaderElement(header, QStringLiteral("GUID"), GUID);
    writeHeaderElement(header, QStringLiteral("FLUJO"), Flujo);
    writeHeaderElement(header, QStringLiteral("NOMBRE"), FileName);
    writeHeaderElement(header, QStringLiteral("TIPO"), Tipo);
    writeHeaderElement(header, QStringLiteral("DEPENDENCIA"), Dependencia);
    writeHeaderElement(header, QStringLiteral("SERIE"), Serie);
    writeHeaderElement(header, QStringLiteral("SUBSERIE"), SubSerie);
    writeHeaderElement(header, QStringLiteral("CONTINENTE"), Continente);
    writeHeaderElement(header, QStringLiteral("PAIS"), Pais);
    writeHeaderElement(header, QStringLiteral("DEPARTAMENTO"), Departamento);
    writeHeaderElement(header, QStringLiteral("MUNICIPIO"), Municipio);
    writeHeaderElement(header, QStringLiteral("DIRECCION"), Direccion);
    writeHeaderElement(header, QStringLiteral("TELEFONO"), Telefono);
    writeHeaderElement(header, QStringLiteral("MAIL"), Mail);
    writeHeaderElement(header, QStringLiteral("APELLIDO"), Apellido);
    writeHeaderElement(header, QStringLiteral("TIPORADICADO"), TipoRadicado);
    writeHeaderElement(header, QStringLiteral("ENOMBRE"), Nombre);
    writeHeaderElement(header, QStringLiteral("ASUNTO"), Asunto);
    writeHeaderElement(header, QStringLiteral("RESPONSABLE"), Responsable);
    writeHeaderElement(header, QStringLiteral("RADICADO"), Radicado);
    writeHeaderElement(header, QStringLiteral("CUENTA"), Cuenta);
}

// IDENTIFICADOR is a field of its own here, not the Identificacion that the other two types send.
void T_KEY_SEARCH_ZELNA::ObjectToSOAP(QXmlStreamWriter& header) const {
    writeHeaderElement(header, QStringLiteral("RADICADO"), Radicado);
    writeHeaderElement(header, QStringLiteral("EXPEDIENTE"), Expediente);
    writeHeaderElement(header, QStringLiteral("IDENTIFICADOR"), Identificador);
}

// The same data does not always keep its element name across the types: Identificacion is
// IDENTIFICACION here but DOCUMENTO in T_KEY_ZELNA, so the lists cannot simply be shared. FileName
// is NOMBRE in both.
void T_ZELNA_SERIAL::ObjectToSOAP(QXmlStreamWriter& header) const {
    writeHeaderElement(header, QStringLiteral("RADICADO"), Radicado);
    writeHeaderElement(header, QStringLiteral("EXPEDIENTE"), Expediente);
    writeHeaderElement(header, QStringLiteral("IDENTIFICACION"), Identificacion);
    writeHeaderElement(header, QStringLiteral("USUARIO"), Usuario);
    writeHeaderElement(header, QStringLiteral("EMPRESA"), Empresa);
    writeHeaderElement(header, QStringLiteral("TIPO"), Tipo);
    writeHeaderElement(header, QStringLiteral("FLUJO"), Flujo);
    writeHeaderElement(header, QStringLiteral("GUID"), Guid);
    writeHeaderElement(header, QStringLiteral("NOMBRE"), FileName);
    writeHeaderElement(header, QStringLiteral("ASUNTO"), Asunto);
}

} // namespace tarvik
