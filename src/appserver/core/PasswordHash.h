#pragma once

#include <QString>

namespace tarvik::appserver {

// argon2id hashes in libsodium's self-describing text form.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);

// A fresh password of 16 URL-safe characters.
QString randomPassword();

} // namespace tarvik::appserver
