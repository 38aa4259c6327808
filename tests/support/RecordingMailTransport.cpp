/*
 * Appends settings and message to a list, in sending order.
 */
#include "RecordingMailTransport.h"

namespace tarvik {

void RecordingMailTransport::send(const SmtpSettings& settings, const MailMessage& message) {
    m_sent.push_back({settings, message});
}

} // namespace tarvik
