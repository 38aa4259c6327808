#pragma once

#include "platform/core/Exception.h"
#include "platform/mail/MailMessage.h"

#include <vector>

namespace tarvik {

enum class SmtpSecurity : quint8 {
    None,        // plain text
    ImplicitTls, // TLS from the first byte
    StartTls,    // plain greeting, then upgraded to TLS before anything else is said
};

struct SmtpSettings {
    QString host;
    int port = 0;
    SmtpSecurity security = SmtpSecurity::None;
    // With user name and password; without, no AUTH at all.
    bool authenticate = true;
    QString userName;
    QString password;
    // A password is sent over an unencrypted connection only when this allows it.
    bool allowPlainTextAuth = false;
    // Trusted roots (PEM) besides the system's; empty for the system's only.
    QString caFile;
    int connectTimeoutMs = 15000;
    // A server that says nothing (or takes no byte) for this long ends the send, while
    // a large message on a slow but moving link is not cut short before totalTimeoutMs.
    int stallTimeoutMs = 20000;
    int totalTimeoutMs = 600000;
};

// The server could not be reached, or the secure channel could not be set up.
class ESmtpConnectError : public Exception {
public:
    using Exception::Exception;
};

// The exchange failed after the connection was made (refused login, refused
// recipient, ...), or the request was unsafe to send.
class ESmtpError : public Exception {
public:
    using Exception::Exception;
};

// Sends one message per call. The certificate and the host name of the server are
// always checked.
class IMailTransport {
public:
    virtual ~IMailTransport() = default;
    virtual void send(const SmtpSettings& settings, const MailMessage& message) = 0;
};

class CurlMailTransport : public IMailTransport {
public:
    void send(const SmtpSettings& settings, const MailMessage& message) override;
};

IMailTransport& mailTransport();

// Sends on a worker thread while the calling thread goes on handling its events, user
// input aside, so that its windows keep painting; what the send threw is thrown here.
void sendWhileHandlingEvents(IMailTransport& transport, const SmtpSettings& settings,
                             const MailMessage& message);

// Installs a transport for its own lifetime and puts the previous one back.
class MailTransportOverride {
public:
    explicit MailTransportOverride(IMailTransport& transport);
    ~MailTransportOverride();
    MailTransportOverride(const MailTransportOverride&) = delete;
    MailTransportOverride& operator=(const MailTransportOverride&) = delete;

private:
    IMailTransport* m_previous;
};

} // namespace tarvik
