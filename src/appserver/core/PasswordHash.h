#pragma once

#include <QString>

namespace tarvik::appserver {

// How passwords are hashed and how many checks may run at once. Each argon2id check
// holds memoryKiB of memory for its whole run, so the number of concurrent checks
// bounds what a flood of logins can take.
struct PasswordHashSettings {
    quint64 opsLimit = 2;        // argon2id passes (libsodium's interactive level)
    quint64 memoryKiB = 65536;   // 64 MiB (libsodium's interactive level)
    int maxConcurrentChecks = 0; // 0: from the cores and the memory of the machine
    int maxWaitingChecks = 0;    // 0: four per concurrent check
    int queueTimeoutMs = 10000;  // a check waits at most this long for its turn

    // The concurrent checks that maxConcurrentChecks = 0 stands for: one per core, no
    // more than fit in a quarter of the physical memory, at least one.
    int effectiveConcurrentChecks() const;
};

// Applies to every hash made and every check started from now on, in this process.
void configurePasswordHashing(const PasswordHashSettings& settings);
PasswordHashSettings passwordHashSettings();

// argon2id hashes in libsodium's self-describing text form.
QString hashPassword(const QString& password);
// Waits for a turn among the concurrent checks; throws when none comes
// within the queue time-out or the queue is full, as EServerError.
bool verifyPassword(const QString& hash, const QString& password);

// verifyPassword, which on success also leaves a ticket for a few seconds: the next
// verifyPassword of the same hash and password in this process is answered from it at
// once, and only once. A login checked before its session is set up is not checked twice.
bool verifyPasswordAhead(const QString& hash, const QString& password);

// A hash of a random password, checked for unknown users so that both refusals take
// the same time.
const QString& dummyPasswordHash();

// Checks running and waiting now.
int runningPasswordChecks();
int waitingPasswordChecks();

// A fresh password of 16 URL-safe characters.
QString randomPassword();

} // namespace tarvik::appserver
