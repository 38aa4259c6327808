#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvik {

struct MailAttachment {
    // The name the recipient sees; no folder.
    QString fileName;
    QByteArray content;
};

// A message as the alert mail builds it. toMime writes it as standard MIME: every
// header value encoded, so no value can start a header or a recipient of its own;
// text in UTF-8; attachments in base64.
struct MailMessage {
    QString subject;
    QString fromAddress;
    QString fromName;
    QStringList recipients;
    QStringList bodyLines;
    QList<MailAttachment> attachments;

    QByteArray toMime(const QDateTime& date, const QByteArray& boundary) const;
    // A boundary that none of the parts contains.
    QByteArray toMime(const QDateTime& date) const;
};

// An address fit for the SMTP envelope: "local@domain" without blanks, control
// characters or angle brackets.
bool isMailAddress(const QString& address);

} // namespace tarvik
