/*
 * Makes and checks argon2id password hashes while limiting how many run at once. Each hash or
 * check takes a HashTurn from the process-wide gate, which admits, queues or refuses it.
 * verifyPasswordAhead() leaves a ticket after a successful check, and verifyPassword() looks for
 * one before it asks for a turn. The gate and the ticket store are separate function-local
 * statics, each with its own mutex.
 */
#include "PasswordHash.h"

#include "platform/core/Exception.h"
#include "platform/db/IAppServer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sodium.h>
#include <thread>
#include <unistd.h>

namespace tarvik::appserver {

namespace {
// sodium_init() returns 1 when the library is already initialised, so calling this before each use
// is cheap and only a negative result is a failure.
void ensureSodium() {
    if (sodium_init() < 0) {
        throw Exception(QStringLiteral("No se pudo iniciar la biblioteca criptográfica"));
    }
}

// The turns of the memory-hungry argon2id runs: at most `capacity` at once, at most
// `maxWaiting` in line, each waiting no longer than the time-out.
class HashGate {
public:
    // Checks already running keep their turns when the capacity shrinks; newcomers wait until the
    // count falls below it. When it grows, several waiters may fit at once, so all are woken. With
    // a capacity of 8 and maxWaitingChecks at 0, 32 may wait.
    void configure(const PasswordHashSettings& settings) {
        std::lock_guard lock(m_mutex);
        m_settings = settings;
        m_capacity = settings.effectiveConcurrentChecks();
        m_maxWaiting = settings.maxWaitingChecks > 0 ? settings.maxWaitingChecks : 4 * m_capacity;
        m_turn.notify_all();
    }
    PasswordHashSettings settings() {
        std::lock_guard lock(m_mutex);
        return m_settings;
    }
    void acquire() {
        std::unique_lock lock(m_mutex);
        // A free turn is not enough: while others wait, a newcomer joins them instead of
        // overtaking.
        if (m_running < m_capacity && m_waiting == 0) {
            ++m_running;
            return;
        }
        if (m_waiting >= m_maxWaiting) {
            throw busy();
        }
        ++m_waiting;
        // The wait gives up the mutex, so turns can be released meanwhile. It yields false only if
        // there is still no room when the time runs out.
        const bool got = m_turn.wait_for(lock, std::chrono::milliseconds(m_settings.queueTimeoutMs),
                                         [this] { return m_running < m_capacity; });
        // Leaves the line on both outcomes, before the throw, or a timed-out check would occupy a
        // waiting place for good.
        --m_waiting;
        if (!got) {
            throw busy();
        }
        ++m_running;
    }
    void release() {
        std::lock_guard lock(m_mutex);
        --m_running;
        m_turn.notify_one();
    }
    int running() {
        std::lock_guard lock(m_mutex);
        return m_running;
    }
    int waiting() {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    static EServerError busy() {
        return EServerError({QStringLiteral("El servidor está ocupado comprobando otras claves; "
                                            "inténtelo de nuevo en unos segundos"),
                             {},
                             {}});
    }

    std::mutex m_mutex;
    std::condition_variable m_turn;
    PasswordHashSettings m_settings;
    // Must stay declared before m_maxWaiting, whose initial value is computed from it.
    int m_capacity = PasswordHashSettings().effectiveConcurrentChecks();
    int m_maxWaiting = 4 * m_capacity;
    int m_running = 0;
    int m_waiting = 0;
};

// Tickets of passwords checked a moment ago, by a keyed digest of hash and password:
// nothing that could be checked offline stays in memory.
class CheckedTickets {
public:
    using Digest = std::array<unsigned char, crypto_generichash_BYTES>;

    // The key is random and made anew in each process, so a digest means nothing outside it.
    CheckedTickets() { crypto_generichash_keygen(m_key.data()); }

    Digest digest(const QByteArray& hash, const QByteArray& password) const {
        crypto_generichash_state state;
        crypto_generichash_init(&state, m_key.data(), m_key.size(), crypto_generichash_BYTES);
        // The extra byte is the zero that ends a QByteArray's data. It separates the two parts, so
        // hash "ab" with password "c" and hash "a" with password "bc" give different digests.
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(hash.constData()),
                                  quint64(hash.size()) + 1);
        crypto_generichash_update(&state,
                                  reinterpret_cast<const unsigned char*>(password.constData()),
                                  quint64(password.size()));
        Digest d{};
        crypto_generichash_final(&state, d.data(), d.size());
        return d;
    }
    void add(const Digest& d) {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        // Expired tickets are dropped only here, on each addition, so they do not count towards
        // the limit tested next.
        std::erase_if(m_tickets, [&](const auto& t) { return t.second <= now; });
        // When the store is full the ticket is simply not kept: the later verifyPassword() runs
        // the whole hash instead.
        if (m_tickets.size() < kMaxTickets) {
            m_tickets[d] = now + kLifetime;
        }
    }
    bool take(const Digest& d) {
        std::lock_guard lock(m_mutex);
        const auto it = m_tickets.find(d);
        if (it == m_tickets.end()) {
            return false;
        }
        const bool fresh = it->second > std::chrono::steady_clock::now();
        // Erased whether fresh or expired, under the same lock as the search, so two logins cannot
        // both use one ticket.
        m_tickets.erase(it);
        return fresh;
    }

private:
    static constexpr std::size_t kMaxTickets = 4096;
    static constexpr auto kLifetime = std::chrono::seconds(30);
    std::array<unsigned char, crypto_generichash_KEYBYTES> m_key{};
    std::mutex m_mutex;
    std::map<Digest, std::chrono::steady_clock::time_point> m_tickets;
};

// Built on first use, by which time both callers have run ensureSodium(), as generating the key
// needs the library ready.
CheckedTickets& tickets() {
    static CheckedTickets instance;
    return instance;
}

HashGate& gate() {
    static HashGate instance;
    return instance;
}

// Holds one turn for the life of a scope. If acquire() throws, the object was never constructed
// and its destructor does not run, so release() is not called for a turn that was not granted.
class HashTurn {
public:
    HashTurn() { gate().acquire(); }
    ~HashTurn() { gate().release(); }
    HashTurn(const HashTurn&) = delete;
    HashTurn& operator=(const HashTurn&) = delete;
};
} // namespace

int PasswordHashSettings::effectiveConcurrentChecks() const {
    if (maxConcurrentChecks > 0) {
        return maxConcurrentChecks;
    }
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // If the system does not tell its memory, or a check is set to take none (which would divide
    // by zero below), the cores alone decide.
    if (pages <= 0 || pageSize <= 0 || memoryKiB == 0) {
        return cores;
    }
    // With 1 GiB in 4 KiB pages: 262144 / 4 * 4096 / 1024 = 262144 KiB, which fits 4 checks of
    // 65536 KiB, so an 8-core machine gets 4. With 8 GiB, 32 fit and the 8 cores decide.
    const quint64 quarterKiB = quint64(pages) / 4 * quint64(pageSize) / 1024;
    // The cap of 4096 keeps the value within int when memoryKiB is very small.
    const auto fit = int(std::min<quint64>(quarterKiB / memoryKiB, 4096));
    return std::max(1, std::min(cores, fit));
}

void configurePasswordHashing(const PasswordHashSettings& settings) {
    gate().configure(settings);
}

PasswordHashSettings passwordHashSettings() {
    return gate().settings();
}

QString hashPassword(const QString& password) {
    ensureSodium();
    // A copy taken before the wait for a turn: a configuration change meanwhile does not alter
    // this hash.
    const PasswordHashSettings settings = gate().settings();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    HashTurn turn;
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), settings.opsLimit,
                          size_t(settings.memoryKiB) * 1024) != 0) {
        throw EOutOfMemory(QStringLiteral("Memoria insuficiente para calcular la clave"));
    }
    return QString::fromLatin1(out);
}

namespace {
// The cost comes from the parameters written in the hash itself, not from the current settings, so
// older hashes still verify after a change. A malformed hash counts as a mismatch.
bool runCheck(const QByteArray& hash, const QByteArray& password) {
    HashTurn turn;
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    quint64(password.size())) == 0;
}
} // namespace

bool verifyPassword(const QString& hash, const QString& password) {
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    // Asked before the gate, so a login with a ticket neither queues nor gets the busy error.
    if (tickets().take(tickets().digest(h, utf8))) {
        return true;
    }
    return runCheck(h, utf8);
}

bool verifyPasswordAhead(const QString& hash, const QString& password) {
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    if (!runCheck(h, utf8)) {
        return false;
    }
    tickets().add(tickets().digest(h, utf8));
    return true;
}

// Made once, on first use, with the settings in force then. That call takes a turn of its own and
// may throw when the gate is busy; the static then stays unset and the next call tries again.
const QString& dummyPasswordHash() {
    static const QString hash = hashPassword(randomPassword());
    return hash;
}

int runningPasswordChecks() {
    return gate().running();
}

int waitingPasswordChecks() {
    return gate().waiting();
}

QString randomPassword() {
    ensureSodium();
    // 12 bytes are 96 bits, which at 6 bits per character give exactly 16 characters without
    // padding.
    unsigned char bytes[12];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes,
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return QString::fromLatin1(text);
}

} // namespace tarvik::appserver
