#include "Exception.h"

#include <new>

namespace tarvik {

void rethrowWithContext(const QString& before, const QString& after) {
    try {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (Exception& e) {
        e.setMessage(before + e.message() + after);
        throw;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(before + QStringLiteral("No hay memoria suficiente") + after);
    } catch (const std::exception& e) {
        throw Exception(before + QString::fromUtf8(e.what()) + after);
    }
}

} // namespace tarvik
