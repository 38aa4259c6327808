/*
 * Encrypts mailbox passwords with XChaCha20-Poly1305 and gives them back in clear only for the
 * user they were sealed for. Sealing and opening share one text layout, a prefix followed by the
 * base64 of nonce, ciphertext and tag, with the user code as associated data that is authenticated
 * but not stored. Filtering a fetched packet opens each sealed value for the session's user, and
 * the pass over the user table seals whatever lacks the prefix. Both depend on a 32-byte key,
 * which the key file holds as hexadecimal text.
 */
#include "MailboxPassword.h"

#include "Engine.h"

#include "platform/core/Exception.h"
#include "platform/db/IAppServer.h"

#include <QFile>
#include <QSqlQuery>

#include <sodium.h>

namespace tarvik::appserver {

namespace {

// The prefix is the only mark that tells a sealed value from a clear one. Changing it would make
// existing values look clear, and sealClearMailboxPasswords would seal them a second time.
const QString kPrefix = QStringLiteral("TVKMB1:");
const QString kColumn = QStringLiteral("PAS_MBOX");

// " ana " and "ANA" give the same bytes, so differences in case or padding do not stop a password
// from opening. Any change to this form makes the passwords already sealed unreadable.
QByteArray owner(const QString& user) {
    return user.trimmed().toUpper().toUtf8();
}

// sodium_init returns 1 when the library is already initialised, so only a negative result is a
// failure and calling this repeatedly is fine.
void ensureSodium() {
    if (sodium_init() < 0) {
        throw Exception(QStringLiteral("No fue posible iniciar la biblioteca de cifrado"));
    }
}

} // namespace

MailboxPassword::MailboxPassword(QByteArray key) : m_key(std::move(key)) {}

QString MailboxPassword::seal(const QString& user, const QString& password) const {
    if (!hasKey()) {
        throw Exception(QStringLiteral("El servidor no tiene la clave de las contraseñas de "
                                       "buzón ([Mail] KeyFile)"));
    }
    ensureSodium();
    const QByteArray plain = password.toUtf8();
    const QByteArray ad = owner(user);
    // Room for the 24-byte nonce, the ciphertext, as long as the plain text, and the 16-byte tag:
    // an 8-byte password takes 48 bytes, which is 64 base64 characters plus the prefix.
    QByteArray out(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + plain.size() +
                       crypto_aead_xchacha20poly1305_ietf_ABYTES,
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under the same key, so each call draws a new one; sealing the same
    // password twice therefore gives different texts.
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &length,
        reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()),
        reinterpret_cast<const unsigned char*>(ad.constData()), quint64(ad.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char*>(m_key.constData()));
    return kPrefix + QString::fromLatin1(out.toBase64());
}

// Every reason for not opening gives nullopt: no key, no prefix, damaged base64, another user,
// another key or altered bytes. Callers cannot tell them apart.
std::optional<QString> MailboxPassword::open(const QString& user, const QString& stored) const {
    const QString text = stored.trimmed();
    if (!hasKey() || !text.startsWith(kPrefix)) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& sealed = decoded.decoded;
    constexpr qsizetype overhead =
        crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Fewer than 40 bytes cannot hold nonce and tag, and would make the size of plain negative.
    // Exactly 40 is valid and means an empty password.
    if (!decoded || sealed.size() < overhead) {
        return std::nullopt;
    }
    ensureSodium();
    const QByteArray ad = owner(user);
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    unsigned long long length = 0;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The tag is checked together with the associated data, so a value copied from one user's row
    // to another's fails here even though the key is right.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr,
            nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
            quint64(sealed.size() - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES),
            reinterpret_cast<const unsigned char*>(ad.constData()), quint64(ad.size()), nonce,
            reinterpret_cast<const unsigned char*>(m_key.constData())) != 0) {
        return std::nullopt;
    }
    plain.resize(qsizetype(length));
    return QString::fromUtf8(plain);
}

QByteArray MailboxPassword::readKeyFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(QStringLiteral("No se puede leer la clave de las contraseñas de buzón "
                                       "%1: %2")
                            .arg(path, file.errorString()));
    }
    // Trimming lets the file end in a newline.
    const QByteArray text = file.readAll().trimmed();
    const QByteArray key = QByteArray::fromHex(text);
    // fromHex skips characters that are not hexadecimal, so the length of the text alone proves
    // nothing. Converting the key back and comparing catches them, and lower-casing the text lets
    // capital digits through.
    if (text.size() != kKeySize * 2 || key.size() != kKeySize || key.toHex() != text.toLower()) {
        throw Exception(QStringLiteral("La clave de las contraseñas de buzón %1 debe tener %2 "
                                       "dígitos hexadecimales")
                            .arg(path)
                            .arg(kKeySize * 2));
    }
    return key;
}

QByteArray MailboxPassword::newKeyText() {
    ensureSodium();
    QByteArray key(kKeySize, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    return key.toHex();
}

// Columns are sorted into two groups. Those called PAS_MBOX are always filtered; other text
// columns are examined only when the statement names the column, since an alias as in "SELECT
// PAS_MBOX AS X" hides the name in the result.
void MailboxPassword::revealOwn(DataPacket& packet, const QString& user,
                                bool statementNamesColumn) const {
    QList<int> named;
    QList<int> texts;
    for (int c = 0; c < packet.fields.size(); ++c) {
        const FieldInfo& f = packet.fields[c];
        if (f.name.trimmed().compare(kColumn, Qt::CaseInsensitive) == 0) {
            named.append(c);
        } else if (statementNamesColumn &&
                   (f.type == TFieldType::ftString || f.type == TFieldType::ftFixedChar ||
                    f.type == TFieldType::ftMemo)) {
            texts.append(c);
        }
    }
    // Without a column to filter the packet keeps its rows and nothing is copied.
    if (named.isEmpty() && texts.isEmpty()) {
        return;
    }
    // The rows are rebuilt in a new store with the same column types, and the packet changes only
    // once all of them are done.
    RowStore filtered(packet.rows.columnTypes());
    filtered.reserve(packet.rows.rowCount());
    for (qsizetype r = 0; r < packet.rows.rowCount(); ++r) {
        QVariantList row = packet.rows.row(r);
        for (int c : named) {
            const std::optional<QString> own = open(user, row[c].toString());
            // Text without the prefix does not open either, so a password still stored in clear
            // comes out as null, even for its owner.
            row[c] = own ? QVariant(*own) : QVariant();
        }
        for (int c : texts) {
            // In these columns only values with the prefix are touched; ordinary text stays as
            // fetched.
            if (row[c].toString().trimmed().startsWith(kPrefix)) {
                const std::optional<QString> own = open(user, row[c].toString());
                row[c] = own ? QVariant(*own) : QVariant();
            }
        }
        filtered.appendRow(row);
    }
    packet.rows = std::move(filtered);
}

bool namesMailboxPassword(const QStringList& words) {
    for (const QString& w : words) {
        // Looks inside each word, so a qualified "u.pas_mbox" matches too.
        if (w.contains(kColumn, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

int sealClearMailboxPasswords(QSqlDatabase& db, const QByteArray& key) {
    const MailboxPassword sealer(key);
    if (!sealer.hasKey()) {
        return 0;
    }
    const auto fail = [](const QSqlQuery& q) {
        return EServerError({QStringLiteral("No fue posible proteger las contraseñas de correo"),
                             engineText(q.lastError()), q.lastQuery()});
    };
    // The rows are collected first and the reading query is closed at the end of its block, so no
    // update runs while the table is still being read.
    QList<std::pair<QString, QString>> clear;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT COD_USUA, PAS_MBOX FROM GN_USUAR WHERE PAS_MBOX IS NOT "
                                   "NULL"))) {
            throw fail(q);
        }
        while (q.next()) {
            const QString stored = q.value(1).toString();
            // Blank values are left alone, and the prefix test makes a repeated run skip what is
            // already sealed.
            if (!stored.trimmed().isEmpty() && !stored.trimmed().startsWith(kPrefix)) {
                clear.append({q.value(0).toString(), stored});
            }
        }
    }
    for (const auto& [user, password] : clear) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE GN_USUAR SET PAS_MBOX = ? WHERE COD_USUA = ?"));
        // The password is sealed untrimmed, exactly as stored.
        q.bindValue(0, sealer.seal(user.trimmed().toUpper(), password));
        // The code is bound as it was read, padding included, so that the update finds its own
        // row.
        q.bindValue(1, user);
        if (!q.exec()) {
            throw fail(q);
        }
    }
    return int(clear.size());
}

} // namespace tarvik::appserver
