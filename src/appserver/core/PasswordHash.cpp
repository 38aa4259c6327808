#include "PasswordHash.h"

#include "platform/core/Exception.h"
#include "platform/db/IAppServer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sodium.h>
#include <thread>
#include <unistd.h>

namespace tarvik::appserver {

namespace {
void ensureSodium() {
    if (sodium_init() < 0) {
        throw Exception(QStringLiteral("No se pudo iniciar la biblioteca criptográfica"));
    }
}

// The turns of the memory-hungry argon2id runs: at most `capacity` at once, at most
// `maxWaiting` in line, each waiting no longer than the time-out.
class HashGate {
public:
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
        if (m_running < m_capacity && m_waiting == 0) {
            ++m_running;
            return;
        }
        if (m_waiting >= m_maxWaiting) {
            throw busy();
        }
        ++m_waiting;
        const bool got = m_turn.wait_for(lock, std::chrono::milliseconds(m_settings.queueTimeoutMs),
                                         [this] { return m_running < m_capacity; });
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
    int m_capacity = PasswordHashSettings().effectiveConcurrentChecks();
    int m_maxWaiting = 4 * m_capacity;
    int m_running = 0;
    int m_waiting = 0;
};

HashGate& gate() {
    static HashGate instance;
    return instance;
}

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
    if (pages <= 0 || pageSize <= 0 || memoryKiB == 0) {
        return cores;
    }
    const quint64 quarterKiB = quint64(pages) / 4 * quint64(pageSize) / 1024;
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

bool verifyPassword(const QString& hash, const QString& password) {
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    HashTurn turn;
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

int runningPasswordChecks() {
    return gate().running();
}

int waitingPasswordChecks() {
    return gate().waiting();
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
