#pragma once

#include "platform/db/DataPacket.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace tarvik::appserver {

// The mailbox passwords of GN_USUAR.PAS_MBOX are kept sealed with a key of the
// server's own settings, bound to the code of the user they belong to: only a
// session of that user gets its own password back in clear, and no session ever
// gets another user's, sealed or not.
class MailboxPassword {
public:
    static constexpr int kKeySize = 32;

    // A key of kKeySize bytes; any other size gives a cipher that seals and opens
    // nothing.
    explicit MailboxPassword(QByteArray key);

    bool hasKey() const { return m_key.size() == kKeySize; }
    // The stored form of a user's password. Throws Exception without a key.
    QString seal(const QString& user, const QString& password) const;
    // The password when the stored text was sealed for this user with this key.
    std::optional<QString> open(const QString& user, const QString& stored) const;

    // The key file of the settings: 64 hexadecimal digits. Throws Exception when it
    // cannot be read or holds anything else.
    static QByteArray readKeyFile(const QString& path);
    // A fresh key in the key file's form.
    static QByteArray newKeyText();

    // What a session of `user` may see of a fetched packet: in every column named
    // PAS_MBOX, and in any text value sealed as a mailbox password, the user's own
    // password in clear; everything else there becomes null.
    void revealOwn(DataPacket& packet, const QString& user, bool statementNamesColumn) const;

private:
    QByteArray m_key;
};

// Seals, for its user, every mailbox password still stored in clear (written before
// passwords were sealed, or by hand). Without a key nothing can be sealed and nothing
// changes. Returns how many were sealed; throws EServerError when the rows cannot be
// written.
int sealClearMailboxPasswords(QSqlDatabase& db, const QByteArray& key);

// True when a statement names the mailbox-password column (the fetch must then be
// filtered).
bool namesMailboxPassword(const QStringList& words);

} // namespace tarvik::appserver
