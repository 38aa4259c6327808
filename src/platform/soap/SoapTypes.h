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

// Limits of one SOAP call. A silent or stalled peer can never hang the caller, yet a healthy
// large download on a slow link is not cut short: what ends it is a stall (no byte for
// stallTimeoutMs) or the overall limit, which is long. The reply's size, its element count
// and the bytes decoded from it are bounded as well; the defaults fit the largest document a
// user stores (256 MB) with room to spare, and each is a setting.
struct CallOptions {
    int connectTimeoutMs = 10'000;
    int totalTimeoutMs = 3'600'000; // 0: no overall limit
    int stallTimeoutMs = 60'000;
    qint64 maxReplyBytes = 400LL * 1024 * 1024;
    qint64 maxElements = 100'000;
    qint64 maxDecodedBytes = 256LL * 1024 * 1024;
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
