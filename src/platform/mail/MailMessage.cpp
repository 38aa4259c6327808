#include "MailMessage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace tarvik {

namespace {

constexpr qsizetype kBase64Line = 76;

bool isPlainAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}

// RFC 2047 encoded words, each short enough for a header line, split between
// characters (never inside one UTF-8 sequence). A line break or other control
// character has no place in a header value: it becomes a blank.
QByteArray encodedWords(const QString& value) {
    QString text = value;
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = u' ';
        }
    }
    if (isPlainAscii(text) && !text.contains(QLatin1String("=?"))) {
        return text.toLatin1();
    }
    QByteArray out;
    QString chunk;
    const auto flush = [&] {
        if (chunk.isEmpty()) {
            return;
        }
        if (!out.isEmpty()) {
            out += "\r\n ";
        }
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        chunk += c;
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            chunk += text.at(++i);
        }
        if (chunk.toUtf8().size() >= 39) {
            flush();
        }
    }
    flush();
    return out;
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / kBase64Line * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += kBase64Line) {
        out += encoded.mid(at, kBase64Line);
        out += "\r\n";
    }
    return out;
}

// RFC 2231: the file name as UTF-8, percent-encoded.
QByteArray fileNameParameter(const QString& name) {
    return "filename*=UTF-8''" + name.toUtf8().toPercentEncoding(QByteArray(), QByteArray("'()*"));
}

// RFC 5322 section 3.3, in English whatever the process's language: "Thu, 31 Dec 2026
// 20:50:57 +0100".
QByteArray rfc5322Date(const QDateTime& date) {
    const QDateTime local = date.toLocalTime();
    const int offset = local.offsetFromUtc() / 60;
    const QByteArray sign = offset < 0 ? "-" : "+";
    const QByteArray hours = QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0');
    const QByteArray minutes = QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0');
    return QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
           sign + hours + minutes;
}

// RFC 5322 "atext": the characters a display name may carry without quotes.
bool isAtomText(QChar c) {
    static const QByteArray specials("!#$%&'*+-/=?^_`{|}~");
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           specials.contains(char(c.unicode()));
}

// A display name as a reader takes it back whole: atoms as they stand, other ASCII
// as one quoted string, anything else as encoded words.
QByteArray displayName(const QString& name) {
    QString text = name;
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = u' ';
        }
    }
    text = text.simplified();
    if (!isPlainAscii(text) || text.contains(QLatin1String("=?"))) {
        return encodedWords(text);
    }
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || isAtomText(c); })) {
        return text.toLatin1();
    }
    QByteArray quoted = "\"";
    for (QChar c : text) {
        if (c == u'"' || c == u'\\') {
            quoted += '\\';
        }
        quoted += char(c.unicode());
    }
    return quoted + '"';
}

} // namespace

bool isMailAddress(const QString& address) {
    static const QRegularExpression pattern(
        QStringLiteral("^[^\\s<>()\\[\\],;:\"@]+@[^\\s<>()\\[\\],;:\"@]+$"));
    return isPlainAscii(address) && pattern.match(address).hasMatch();
}

QByteArray MailMessage::toMime(const QDateTime& date, const QByteArray& boundary) const {
    QByteArray from;
    const QByteArray name = displayName(fromName);
    if (!name.isEmpty()) {
        from = name + " ";
    }
    from += "<" + fromAddress.toLatin1() + ">";
    QByteArray to;
    for (const QString& r : recipients) {
        to += (to.isEmpty() ? "" : ", ") + ("<" + r.toLatin1() + ">");
    }
    const QByteArray domain = fromAddress.section(u'@', 1).toLatin1();
    QByteArray out;
    out += "Date: " + rfc5322Date(date) + "\r\n";
    out += "From: " + from + "\r\n";
    if (!to.isEmpty()) {
        out += "To: " + to + "\r\n";
    }
    out += "Subject: " + encodedWords(subject) + "\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" +
           (domain.isEmpty() ? QByteArray("localhost") : domain) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    const QByteArray text = bodyLines.join(QLatin1String("\r\n")).toUtf8() + "\r\n";
    const QByteArray textHeaders = "Content-Type: text/plain; charset=UTF-8\r\n"
                                   "Content-Transfer-Encoding: base64\r\n";
    if (attachments.isEmpty()) {
        out += textHeaders + "\r\n" + base64Lines(text);
        return out;
    }
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + textHeaders + "\r\n" + base64Lines(text);
    for (const MailAttachment& a : attachments) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: application/octet-stream\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + fileNameParameter(a.fileName) + "\r\n\r\n";
        out += base64Lines(a.content);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray MailMessage::toMime(const QDateTime& date) const {
    // Every part is base64, which never holds "=_", so the boundary cannot occur in one.
    const QByteArray boundary =
        "=_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "_tarvik";
    return toMime(date, boundary);
}

} // namespace tarvik
