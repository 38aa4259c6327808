/*
 * Keeps one line about the last call a library answered and exports it as UTF-16; each new call
 * overwrites the line before it.
 */
#include "HostLibraryCalls.h"

namespace tarvik::hostlibs {

QString text(const char16_t* utf16) {
    return utf16 ? QString::fromUtf16(utf16) : QString();
}

CallRecord& CallRecord::instance() {
    static CallRecord record;
    return record;
}

void CallRecord::record(const QString& entry, const QStringList& arguments) {
    m_last = arguments.isEmpty() ? entry : entry + u' ' + arguments.join(QStringLiteral("; "));
}

const char16_t* CallRecord::lastCall() const {
    // The pointer aims into m_last, so it holds only until the next record().
    return reinterpret_cast<const char16_t*>(m_last.utf16());
}

} // namespace tarvik::hostlibs

extern "C" TARVIK_HOST_API const char16_t* TarvikLastCall(void) {
    return tarvik::hostlibs::CallRecord::instance().lastCall();
}
