#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <mutex>
#include <string>

namespace tarvik::soaptest {

// A real HTTP peer on loopback that records each request and answers with a scripted reply.
class ScriptedPeer {
public:
    ScriptedPeer();
    ~ScriptedPeer();

    QString url() const; // http://127.0.0.1:<port>/svc
    void answer(int status, QByteArray body, std::string contentType = "text/xml; charset=utf-8");

    QByteArray lastBody() const;
    QByteArray lastSoapAction() const;
    QByteArray lastContentType() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A port that accepts connections (the kernel completes them) but never answers.
class SilentPeer {
public:
    SilentPeer();
    ~SilentPeer();
    QString url() const;

private:
    int m_socket = -1;
    int m_port = 0;
};

// A loopback port with nothing listening.
QString unreachableUrl();

// The XML as one line per element, namespace-qualified, attributes sorted, namespace
// declarations and prefixes dropped: two documents that mean the same compare equal.
QString canonicalXml(const QByteArray& xml);

// A SOAP reply envelope around a body text.
QByteArray envelope(const QByteArray& body);

} // namespace tarvik::soaptest
