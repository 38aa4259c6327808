#pragma once

#include "platform/core/Exception.h"

#include <QString>
#include <utility>

namespace tarvik::soap {

inline const QString kEnvelopeNamespace =
    QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kSchemaInstanceNamespace =
    QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
inline const QString kSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString kDataContractRoot = QStringLiteral("http://schemas.datacontract.org");
inline const QString kArraysNamespace =
    QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
// The interface namespace of a service contract that declares none.
inline const QString kDefaultServiceNamespace = QStringLiteral("http://tempuri.org/");

// Limits of one SOAP call; every call has both, so a silent peer can never hang the caller.
struct CallOptions {
    int connectTimeoutMs = 10'000;
    int totalTimeoutMs = 120'000;
};

// The peer answered with a SOAP fault; the message is the fault string.
class ESoapFault : public Exception {
public:
    ESoapFault(QString faultCode, QString faultString)
        : Exception(std::move(faultString)), m_faultCode(std::move(faultCode)) {}
    const QString& faultCode() const noexcept { return m_faultCode; }

private:
    QString m_faultCode;
};

// The exchange failed below SOAP: unreachable peer, time-out, HTTP error status.
class ETransportError : public Exception {
public:
    using Exception::Exception;
};

// The peer answered, but not with a reply this client can read.
class ESoapReplyError : public Exception {
public:
    using Exception::Exception;
};

// A field of a remotable record with its "specified" flag: assigning a value raises the flag,
// and only specified fields are written to XML. A field missing from a reply keeps T{}.
template <class T>
class Specified {
public:
    Specified() = default;
    Specified(const Specified&) = default;
    Specified& operator=(const Specified&) = default;
    Specified& operator=(T value) {
        m_value = std::move(value);
        m_specified = true;
        return *this;
    }

    const T& value() const noexcept { return m_value; }
    operator const T&() const noexcept { return m_value; }
    bool isSpecified() const noexcept { return m_specified; }
    void clear() {
        m_value = T{};
        m_specified = false;
    }

private:
    T m_value{};
    bool m_specified = false;
};

} // namespace tarvik::soap
