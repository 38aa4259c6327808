// libQVeManRepo.so: the report manager's screen.
#include "HostLibraryCalls.h"

using namespace tarvik;

extern "C" TARVIK_HOST_API int32_t MostrarPantalla(void) {
    return hostlibs::guarded("MostrarPantalla", [] {
        hostlibs::CallRecord::instance().record(QStringLiteral("MostrarPantalla"), {});
        return TARVIK_HOST_OK;
    });
}
