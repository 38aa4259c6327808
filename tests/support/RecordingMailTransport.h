#pragma once

#include "platform/mail/SmtpClient.h"

#include <vector>

namespace tarvik {

// Records what would be sent, and sends nothing.
class RecordingMailTransport : public IMailTransport {
public:
    struct Sent {
        SmtpSettings settings;
        MailMessage message;
    };
    void send(const SmtpSettings& settings, const MailMessage& message) override;
    const std::vector<Sent>& sent() const { return m_sent; }

private:
    std::vector<Sent> m_sent;
};

} // namespace tarvik
