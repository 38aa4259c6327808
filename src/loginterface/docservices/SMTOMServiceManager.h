#pragma once

#include "loginterface/docservices/SHTTPRIOServiceManager.h"

#include <optional>

namespace tarvik {

inline const QString kMTOMServiceNamespace = QStringLiteral("Norvexa.MTOM.Documentation");
inline const QString kMTOMDataContractNamespace =
    soap::kDataContractRoot + QStringLiteral("/2004/07/MTOMServiceManager");

enum class T_OPTIONS {
    SaveAll,
    SaveToData,
    SaveToDataFile,
    SaveToDataService,
    SaveToFile,
    SaveToFileService,
    SaveToService
};
QString toString(T_OPTIONS option);
// Throws soap::ESoapReplyError for a name that is not a value.
T_OPTIONS optionFromString(const QString& text);

class T_KEY_HEADER_ATACHMENT2 {
public:
    soap::Specified<int> EMPRESA;
    soap::Specified<QString> GUID;
    void writeFields(QXmlStreamWriter& w) const;
};

class T_KEY_FILE2 {
public:
    soap::Specified<int> CODIGO_EMPLEADO;
    soap::Specified<int> CODIGO_EMPRESA;
    soap::Specified<QString> CODIGO_PROGRAMA;
    soap::Specified<int> IDFLUJO;
    soap::Specified<int> REGISTRO;
    void writeFields(QXmlStreamWriter& w) const;
};

class T_KEY_DETAIL_ATACHMENT2 {
public:
    soap::Specified<int> DETAIL;
    soap::Specified<int> EMPRESA;
    soap::Specified<int> HEADER;
    void writeFields(QXmlStreamWriter& w) const;
};

class T_FILE_DATABASE2 {
public:
    soap::Specified<int> EMPRESA;
    soap::Specified<QString> FILE_; // the element FILE
    soap::Specified<QString> GUID;
    soap::Specified<QString> LLAVE;
    soap::Specified<QString> PROGRAMA;
    soap::Specified<QString> TABLA;
    soap::Specified<int> Tipo;
    void writeFields(QXmlStreamWriter& w) const;
    static T_FILE_DATABASE2 fromXml(const soap::XmlElement& e);
};

class T_INFO_FILE2 {
public:
    soap::Specified<int> CODIGO_EMPRESA;
    soap::Specified<QString> CODIGO_MODULO;
    soap::Specified<QString> CODIGO_PROGRAMA;
    soap::Specified<QString> EXTENSION;
    soap::Specified<QString> FECHA_DIGITALIZACION;
    soap::Specified<QString> FECHA_PRODUCCION;
    soap::Specified<qint64> IDENTIFICACION_EMPLEADO;
    soap::Specified<QString> IP;
    soap::Specified<QString> MAQUINA;
    soap::Specified<QString> NOMBRE_ARCHIVO;
    soap::Specified<QString> NOMBRE_PRESENTACION;
    soap::Specified<int> NUMERO_FOLIOS;
    soap::Specified<int> REGISTRO;
    soap::Specified<int> TIPO_DOCUMENTO;
    soap::Specified<QString> USUARIO;
    void writeFields(QXmlStreamWriter& w) const;
    static T_INFO_FILE2 fromXml(const soap::XmlElement& e);
};

// The message of LoadFileOnNativeStorage, sent and answered as itself.
class ObjectFileMTOM {
public:
    std::optional<T_FILE_DATABASE2> InfoFile;
    std::optional<T_SALIDA2> InfoMessage;
    soap::Specified<TByteDynArray> ObjectFile;
};

// The message of LoadFileInServer, sent and answered as itself.
class ObjectFileSOAP {
public:
    std::optional<T_INFO_FILE2> InfoFile;
    std::optional<T_SALIDA2> InfoMessage;
    soap::Specified<TByteDynArray> ObjectFile;
    soap::Specified<T_OPTIONS> OptionsFile;
};

// The document-storage service. Operations throw on failure.
class IMTOMServiceManager {
public:
    virtual ~IMTOMServiceManager() = default;
    virtual void sendHeader(const soap::TSOAPHeader& header) = 0;

    virtual void LoadFileOnNativeStorage(ObjectFileMTOM& parameters) = 0;
    virtual T_SALIDA2 LoadFileOnNativeStorageVelmira(const TByteDynArray& P_ObjectFileSOAP) = 0;
    virtual T_SALIDA2 MigrateFileOnNativeStorage(const TByteDynArray& P_ObjectFileSOAP) = 0;
    virtual T_SALIDA2 ViewListOfAttachments() = 0;
    virtual TByteDynArray GetFileFromNativeStorage() = 0;
    virtual T_SALIDA2 DropFileOnNativeStorage() = 0;
    virtual T_SALIDA2 DropAllFilesOnNativeStorage() = 0;
    virtual T_SALIDA2 CreateItemsAppSettings() = 0;
    virtual T_SALIDA2 SetDBConnectionAppSettings(const QString& CONN, const QString& PROVIDER) = 0;
    virtual T_SALIDA2 SetImpersonationAppSettings(const QString& USER, const QString& PASSWORD,
                                                  const QString& DOMAIN) = 0;
    virtual T_SALIDA2 IsServiceOnline() = 0;
    virtual void LoadFileInServer(ObjectFileSOAP& parameters) = 0;
    virtual TByteDynArray GetFileUploadFromDataBase() = 0;
    virtual T_SALIDA2 DeleteFileOnDataBase() = 0;
    virtual T_SALIDA2 DeleteAllFileOnDataBase() = 0;
    virtual T_SALIDA2 GetFileNameFromDataBase() = 0;
    virtual T_SALIDA2 GetFileNameFromGuidW(const T_KEY_HEADER_ATACHMENT2& P_KEY_FILE) = 0;
    virtual T_SALIDA2 GetFileNameFromDataBaseW(const T_KEY_FILE2& P_KEY_FILE) = 0;
    virtual TByteDynArray GetFileUploadFromDataBaseW(const T_KEY_FILE2& P_KEY_FILE) = 0;
    virtual T_SALIDA2 DeleteFileOnDataBaseW(const T_KEY_FILE2& P_KEY_FILE) = 0;
    virtual T_SALIDA2 DropFileOnNativeStorageW(const T_KEY_DETAIL_ATACHMENT2& P_KEY_FILE) = 0;
    virtual TByteDynArray GetFileFromNativeStorageW(const T_KEY_DETAIL_ATACHMENT2& P_KEY_FILE) = 0;
    virtual TByteDynArray GetFileFromStorageGUID(const T_KEY_HEADER_ATACHMENT2& P_KEY_FILE) = 0;
    virtual T_SALIDA2 ViewListOfAttachmentsW(const T_KEY_HEADER_ATACHMENT2& P_KEY_FILE) = 0;
};

// The contract of IMTOMServiceManager: its 24 operations in their order, its records and
// T_OPTIONS. The proxy calls by it; its WSDL is written from it.
const soap::ServiceContract& MTOMServiceContract();

// A proxy of the document-storage service at an endpoint; the module itself calls none.
std::shared_ptr<IMTOMServiceManager>
GetIMTOMServiceManager(const QString& Addr, std::shared_ptr<soap::THTTPRIO> HTTPRIO = {},
                       const soap::CallOptions& options = {});

} // namespace tarvik
