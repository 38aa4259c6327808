#pragma once

#include <QtGlobal>

namespace tarvik::appserver {

// The memory the results of every session of this process hold at once. Each result
// takes a lease while it is read and keeps it until its session asks for the next
// one or ends, so that parallel sessions cannot multiply the bound of one call.
class ResultLease {
public:
    ResultLease() = default;
    ~ResultLease();
    ResultLease(const ResultLease&) = delete;
    ResultLease& operator=(const ResultLease&) = delete;

    // Sets the lease to `bytes`; false, leaving it as it was, when the process's total
    // would pass `limit` (0: no limit).
    bool resize(qint64 bytes, qint64 limit);
    void release();

    // Bytes held by every lease of the process.
    static qint64 total();

private:
    qint64 m_bytes = 0;
};

} // namespace tarvik::appserver
