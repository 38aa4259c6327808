/*
 * Wraps the SOAP translation proxy so that callers get an integer result and a message instead of
 * exceptions. Each operation resets its outputs, checks that the input is a list, fills a request
 * record, calls the proxy obtained from service() and copies the answer back. Whatever is thrown
 * on the way, the input check included, ends in the catch block, which returns 1 with the text in
 * pStError.
 */
#include "translation/client/ULMABClientLibrary.h"

namespace tarvik {

namespace {

// A QStringList passes as well because QVariant::toList converts it. Other types, an invalid
// variant included, throw instead of turning into an empty list that would be sent as a request.
ulmab::ArrayOfanyType asArray(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        throw Exception(QStringLiteral("Los datos de entrada no son un arreglo"));
    }
    return value.toList();
}

} // namespace

TULMABClientObject::TULMABClientObject() {
    RegisterInterfaceService();
}

// Asks for the proxy on each call with the current URL and Settings; nothing is cached here.
std::shared_ptr<IQWsUlmab> TULMABClientObject::service() const {
    return GetIQWsUlmab(false, URL, {}, Settings);
}

int TULMABClientObject::Especificacion(const QVariant& pDataIN, QVariant& pDataOUT,
                                       QString& pStError) {
    pStError.clear();
    // One empty element, not an empty list, so that element 0 exists on every failure path.
    pDataOUT = QVariantList{QVariant()};
    try {
        const ulmab::ArrayOfanyType input = asArray(pDataIN);
        if (input.size() < 2) {
            throw Exception(QStringLiteral("Faltan el idioma y el programa del diccionario"));
        }
        ulmab::GetEspecificactionByLenguage request;
        request.LangId = input.at(0).toString();
        request.ProgramId = input.at(1).toString();
        const ulmab::GetEspecificactionByLenguageResponse response =
            service()->GetEspecificactionByLenguage(request);
        if (!response.GetEspecificactionByLenguageResult) {
            pStError = QStringLiteral("La respuesta del servicio de traducción no trae el "
                                      "diccionario (GetEspecificactionByLenguageResult)");
            return 1;
        }
        const ulmab::TServiceResponse2& result = *response.GetEspecificactionByLenguageResult;
        // The service's code is returned as it came and pStError stays empty: code 5 gives result
        // 5, no message and pDataOUT = [empty].
        if (result.ExitCode.value() != 0) {
            return result.ExitCode.value();
        }
        pDataOUT = QVariantList{result.Especification.value()};
        return 0;
    } catch (...) {
        pStError = soap::currentExceptionMessage();
        return 1;
    }
}

int TULMABClientObject::Diccionario(const QVariant& pDataIN, QVariant& pDataOUT,
                                    QString& pStError) {
    pStError.clear();
    pDataOUT = QVariantList();
    try {
        ulmab::Diccionario request;
        request.pDataIN = asArray(pDataIN);
        const ulmab::DiccionarioResponse response = service()->Diccionario(request);
        // Checked before the outputs are copied, so pDataOUT stays an empty list here.
        if (!response.DiccionarioResult.isSpecified()) {
            pStError = QStringLiteral("La respuesta del servicio de traducción no trae "
                                      "DiccionarioResult");
            return 1;
        }
        pDataOUT = response.pDataOUT.value();
        pStError = response.pStError.value();
        return response.DiccionarioResult.value();
    } catch (...) {
        pStError = soap::currentExceptionMessage();
        return 1;
    }
}

int TULMABClientObject::Traducir(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError) {
    pStError.clear();
    pDataOUT = QVariantList();
    try {
        ulmab::Translate request;
        request.pDataIN = asArray(pDataIN);
        const ulmab::TranslateResponse response = service()->Translate(request);
        if (!response.TranslateResult.isSpecified()) {
            pStError = QStringLiteral("La respuesta del servicio de traducción no trae "
                                      "TranslateResult");
            return 1;
        }
        pDataOUT = response.pDataOUT.value();
        pStError = response.pStError.value();
        return response.TranslateResult.value();
    } catch (...) {
        pStError = soap::currentExceptionMessage();
        return 1;
    }
}

} // namespace tarvik
