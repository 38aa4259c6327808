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

// A real HTTP peer on loopback that streams a long reply: `prefix`, then `fillerBytes` of
// `filler` repeated, then `suffix`, in pieces of `pieceBytes`. With `withLength` false the
// reply is chunked (no Content-Length). After `stallAfter` bytes it stops sending until the
// client gives up; with `pauseMs` it waits that long before each piece. sentBytes() counts
// what the client actually took, to show where a download stopped.
class StreamingPeer {
public:
    struct Script {
        QByteArray prefix;
        QByteArray filler = "A";
        qint64 fillerBytes = 0;
        QByteArray suffix;
        bool withLength = true;
        qint64 pieceBytes = 64 * 1024;
        qint64 stallAfter = -1;
        int pauseMs = 0;
    };
    explicit StreamingPeer(Script script);
    ~StreamingPeer();

    QString url() const;
    qint64 sentBytes() const;
    qint64 totalBytes() const;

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
