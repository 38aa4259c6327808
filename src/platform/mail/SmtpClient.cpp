#include "SmtpClient.h"

#include "platform/curl/CurlHandles.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QUrl>

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <thread>

namespace tarvik {

namespace {

struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype length = qMin(room, upload->data.size() - upload->at);
    memcpy(buffer, upload->data.constData() + upload->at, size_t(length));
    upload->at += length;
    return size_t(length);
}

// Stall detection for the message itself; the replies to commands have their own limit.
struct Progress {
    qint64 stallMs = 0;
    curl_off_t moved = 0;
    QElapsedTimer sinceMoved;
    bool stalled = false;
};

// libcurl calls this at least once a second, also while nothing moves.
int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* progress = static_cast<Progress*>(user);
    if (downloaded + uploaded != progress->moved) {
        progress->moved = downloaded + uploaded;
        progress->sinceMoved.start();
        return 0;
    }
    // Before the first byte of the message the command replies are what is waited for.
    if (progress->moved > 0 && progress->stallMs > 0 &&
        progress->sinceMoved.elapsed() >= progress->stallMs) {
        progress->stalled = true;
        return 1;
    }
    return 0;
}

// Failures before the server said anything useful: it could not be reached or the
// secure channel could not be set up.
bool isConnectFailure(CURLcode code) {
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

void check(CURLcode code) {
    if (code != CURLE_OK) {
        throw ESmtpError(QString::fromUtf8(curl_easy_strerror(code)));
    }
}

IMailTransport*& current() {
    static CurlMailTransport curlTransport;
    static IMailTransport* transport = &curlTransport;
    return transport;
}

} // namespace

void CurlMailTransport::send(const SmtpSettings& settings, const MailMessage& message) {
    if (settings.host.trimmed().isEmpty()) {
        throw ESmtpConnectError(QStringLiteral("No se indicó el servidor de correo"));
    }
    if (settings.authenticate && settings.security == SmtpSecurity::None &&
        !settings.allowPlainTextAuth) {
        throw ESmtpError(QStringLiteral(
            "La conexión con el servidor de correo no está cifrada: la contraseña no se envía "
            "en texto plano. Configure USEASSL o USETLS en la sección CORREO."));
    }
    // Without a recipient libcurl would not send at all but ask the server for HELP.
    if (message.recipients.isEmpty()) {
        throw ESmtpError(QStringLiteral("El correo no tiene destinatario."));
    }
    if (!isMailAddress(message.fromAddress)) {
        throw ESmtpError(QStringLiteral("Dirección de correo del remitente no válida: \"%1\"")
                             .arg(message.fromAddress));
    }
    for (const QString& r : message.recipients) {
        if (!isMailAddress(r)) {
            throw ESmtpError(QStringLiteral("Dirección de correo no válida: \"%1\"").arg(r));
        }
    }

    ensureCurlGlobalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        throw ESmtpConnectError(QStringLiteral("No fue posible iniciar el cliente de correo"));
    }
    CURL* h = curl.get();
    const QByteArray scheme = settings.security == SmtpSecurity::ImplicitTls ? "smtps" : "smtp";
    const QByteArray url = scheme + "://" + QUrl::toAce(settings.host.trimmed()) + ":" +
                           QByteArray::number(settings.port);
    char error[CURL_ERROR_SIZE] = {};
    check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error));
    check(curl_easy_setopt(h, CURLOPT_URL, url.constData()));
    check(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps"));
    check(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeoutMs)));
    check(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(settings.totalTimeoutMs)));
    Progress progress;
    progress.stallMs = settings.stallTimeoutMs;
    progress.sinceMoved.start();
    if (settings.stallTimeoutMs > 0) {
        check(curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                               long((settings.stallTimeoutMs + 999) / 1000)));
        check(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress));
        check(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progress));
        check(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
    }
    check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
    check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
    check(curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2)));
    const QByteArray caFile = settings.caFile.toLocal8Bit();
    if (!caFile.isEmpty()) {
        check(curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData()));
    }
    check(curl_easy_setopt(
        h, CURLOPT_USE_SSL,
        long(settings.security == SmtpSecurity::None ? CURLUSESSL_NONE : CURLUSESSL_ALL)));
    const QByteArray user = settings.userName.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    if (settings.authenticate) {
        check(curl_easy_setopt(h, CURLOPT_USERNAME, user.constData()));
        check(curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData()));
    }
    const QByteArray from = "<" + message.fromAddress.toLatin1() + ">";
    check(curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData()));
    std::unique_ptr<curl_slist, SlistDeleter> recipients;
    QList<QByteArray> rcpt;
    for (const QString& r : message.recipients) {
        rcpt.append("<" + r.toLatin1() + ">");
        recipients.reset(curl_slist_append(recipients.release(), rcpt.last().constData()));
    }
    check(curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get()));
    Upload upload{message.toMime(QDateTime::currentDateTime()), 0};
    check(curl_easy_setopt(h, CURLOPT_READFUNCTION, onRead));
    check(curl_easy_setopt(h, CURLOPT_READDATA, &upload));
    check(curl_easy_setopt(h, CURLOPT_UPLOAD, 1L));
    check(curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size())));

    QElapsedTimer took;
    took.start();
    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) {
        return;
    }
    long reply = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply);
    const bool overall = settings.totalTimeoutMs > 0 && took.elapsed() >= settings.totalTimeoutMs;
    if (progress.stalled || (code == CURLE_OPERATION_TIMEDOUT && reply != 0 && !overall)) {
        throw ESmtpError(QStringLiteral("El servidor de correo dejó de responder durante %1 s: "
                                        "el correo no se envió.")
                             .arg((settings.stallTimeoutMs + 999) / 1000));
    }
    QString text = QString::fromUtf8(error).trimmed();
    if (text.isEmpty()) {
        text = QString::fromUtf8(curl_easy_strerror(code));
    }
    // A time-out before the server's greeting is a failure to connect.
    if (isConnectFailure(code) || (code == CURLE_OPERATION_TIMEDOUT && reply == 0)) {
        throw ESmtpConnectError(text);
    }
    throw ESmtpError(text);
}

void sendWhileHandlingEvents(IMailTransport& transport, const SmtpSettings& settings,
                             const MailMessage& message) {
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            transport.send(settings, message);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

IMailTransport& mailTransport() {
    return *current();
}

MailTransportOverride::MailTransportOverride(IMailTransport& transport) : m_previous(current()) {
    current() = &transport;
}

MailTransportOverride::~MailTransportOverride() {
    current() = m_previous;
}

} // namespace tarvik
