// libQVeManRepo.so: the report manager's screen.
#include "HostLibraryCalls.h"
#include "platform/core/VersionResource.h"

TARVIK_VERSION_RESOURCE("Translation=0c0a04e4\0"
                        "CompanyName=Norvexa\0"
                        "FileDescription=Manejador de reportes\0"
                        "FileVersion=1.0.0.0\0"
                        "InternalName=QVeManRepo\0"
                        "LegalCopyright=Norvexa\0"
                        "OriginalFileName=libQVeManRepo.so\0"
                        "ProductName=TarviK\0"
                        "ProductVersion=1.0.0.0\0")

using namespace tarvik;

// With no arguments to list, the record is the bare entry name, without a space after it. The
// caller gets TARVIK_HOST_OK, or -1 when recording throws.
extern "C" TARVIK_HOST_API int32_t MostrarPantalla(void) {
    return hostlibs::guarded("MostrarPantalla", [] {
        hostlibs::CallRecord::instance().record(QStringLiteral("MostrarPantalla"), {});
        return TARVIK_HOST_OK;
    });
}
