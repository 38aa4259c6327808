#pragma once

#include "platform/core/HostLibraries.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace tarvik::hostlibs {

// A text handed over by the module; null reads as empty.
QString text(const char16_t* utf16);

// The last call a library answered, kept as one line: the entry followed by its
// arguments, "name=value" separated by "; ". Opaque objects appear as "set" or "null".
class CallRecord {
public:
    static CallRecord& instance();
    void record(const QString& entry, const QStringList& arguments);
    const char16_t* lastCall() const;

private:
    QString m_last;
};

inline QString object(const void* pointer) {
    return pointer ? QStringLiteral("set") : QStringLiteral("null");
}

// Runs an entry's body so that nothing thrown reaches the caller of the C interface.
template <typename Body>
int32_t guarded(const char* entry, Body body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", entry, e.what());
    } catch (...) {
        fprintf(stderr, "%s: excepción desconocida\n", entry);
    }
    return -1;
}

} // namespace tarvik::hostlibs
