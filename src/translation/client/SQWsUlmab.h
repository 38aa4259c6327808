#pragma once

#include "platform/soap/HttpTransport.h"
#include "platform/soap/ServiceContract.h"
#include "platform/soap/SoapTypes.h"
#include "platform/soap/THTTPRIO.h"

#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

namespace tarvik {

inline const QString kUlmabNamespace = soap::kDefaultServiceNamespace;
inline const QString kUlmabDataContractNamespace =
    soap::kDataContractRoot + QStringLiteral("/2004/07/Velmira.Ulmab.Common");

namespace ulmab {

// Items travel as anyType elements of the arrays namespace, each with its xsi:type.
using ArrayOfanyType = QVariantList;

class TServiceResponse2 {
public:
    soap::Specified<QString> Especification;
    soap::Specified<int> ExitCode; // 0 = success

    static TServiceResponse2 fromXml(const soap::XmlElement& element);
};

class TServiceResponse : public TServiceResponse2 {};

class Translate {
public:
    soap::Specified<ArrayOfanyType> pDataIN;
};

class TranslateResponse {
public:
    soap::Specified<int> TranslateResult;
    soap::Specified<ArrayOfanyType> pDataOUT;
    soap::Specified<QString> pStError;
};

class Diccionario {
public:
    soap::Specified<ArrayOfanyType> pDataIN;
};

class DiccionarioResponse {
public:
    soap::Specified<int> DiccionarioResult;
    soap::Specified<ArrayOfanyType> pDataOUT;
    soap::Specified<QString> pStError;
};

class GetEspecificactionByLenguage {
public:
    soap::Specified<QString> LangId;
    soap::Specified<QString> ProgramId;
};

class GetEspecificactionByLenguageResponse {
public:
    std::optional<TServiceResponse2> GetEspecificactionByLenguageResult;
};

class TranslateByAPI {
public:
    soap::Specified<QString> Text;
    soap::Specified<QString> Source;
    soap::Specified<QString> Target;
};

class TranslateByAPIResponse {
public:
    std::optional<TServiceResponse2> TranslateByAPIResult;
};

} // namespace ulmab

// The translation service. Operations throw on failure.
class IQWsUlmab {
public:
    virtual ~IQWsUlmab() = default;
    virtual ulmab::TranslateResponse Translate(const ulmab::Translate& parameters) = 0;
    virtual ulmab::DiccionarioResponse Diccionario(const ulmab::Diccionario& parameters) = 0;
    virtual ulmab::GetEspecificactionByLenguageResponse
    GetEspecificactionByLenguage(const ulmab::GetEspecificactionByLenguage& parameters) = 0;
    virtual ulmab::TranslateByAPIResponse
    TranslateByAPI(const ulmab::TranslateByAPI& parameters) = 0;
};

// Where the translation service is and how long a call may take.
struct QWsUlmabSettings {
    QString endpointUrl = QStringLiteral("http://localhost:54310/SQWsUlmab.svc/soap");
    QString wsdlUrl = QStringLiteral("http://localhost:54310/SQWsUlmab.svc?wsdl");
    soap::CallOptions call;
    std::shared_ptr<soap::HttpTransport> transport; // null: libcurl
};

inline const QString kUlmabService = QStringLiteral("SQWsUlmab");
inline const QString kUlmabPort = QStringLiteral("BasicHttpBinding_IQWsUlmab");

// The contract of IQWsUlmab: the four operations with their request and response records,
// TServiceResponse and ArrayOfanyType. The proxy calls by it and the development service
// publishes its WSDL from it.
const soap::ServiceContract& QWsUlmabContract();

std::shared_ptr<IQWsUlmab> GetIQWsUlmab(bool UseWSDL = false, const QString& Addr = {},
                                        std::shared_ptr<soap::THTTPRIO> HTTPRIO = {},
                                        const QWsUlmabSettings& settings = {});

// The anyType form of one variant and back; shared with the service side.
void writeAnyTypeArray(QXmlStreamWriter& writer, const QString& name,
                       const ulmab::ArrayOfanyType& items);
ulmab::ArrayOfanyType readAnyTypeArray(const soap::XmlElement& element);

} // namespace tarvik
