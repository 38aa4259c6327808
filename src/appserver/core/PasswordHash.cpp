#include "PasswordHash.h"

#include "platform/core/Exception.h"

#include <sodium.h>

namespace tarvik::appserver {

namespace {
void ensureSodium() {
    if (sodium_init() < 0) {
        throw Exception(QStringLiteral("No se pudo iniciar la biblioteca criptográfica"));
    }
}
} // namespace

QString hashPassword(const QString& password) {
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw EOutOfMemory(QStringLiteral("Memoria insuficiente para calcular la clave"));
    }
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& hash, const QString& password) {
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

QString randomPassword() {
    ensureSodium();
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes,
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return QString::fromLatin1(text);
}

} // namespace tarvik::appserver
