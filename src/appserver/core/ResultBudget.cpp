/*
 * Counts the bytes of all leases in one atomic total, without a lock.
 */
#include "ResultBudget.h"

#include <atomic>

namespace tarvik::appserver {

namespace {
std::atomic<qint64> g_total{0};
} // namespace

ResultLease::~ResultLease() {
    release();
}

bool ResultLease::resize(qint64 bytes, qint64 limit) {
    const qint64 growth = bytes - m_bytes;
    const qint64 after = g_total.fetch_add(growth) + growth;
    // With a limit of 100 and 80 held, growing by 30 gives 110 and is undone; shrinking is
    // accepted even above the limit.
    if (growth > 0 && limit > 0 && after > limit) {
        g_total.fetch_sub(growth);
        return false;
    }
    m_bytes = bytes;
    return true;
}

void ResultLease::release() {
    g_total.fetch_sub(m_bytes);
    m_bytes = 0;
}

qint64 ResultLease::total() {
    return g_total.load();
}

} // namespace tarvik::appserver
