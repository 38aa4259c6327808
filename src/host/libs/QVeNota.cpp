// libQVeNota.so: printing one note.
#include "HostLibraryCalls.h"
#include "platform/core/VersionResource.h"

// An entry added here needs its own closing \0, or it merges with the one after it.
TARVIK_VERSION_RESOURCE("Translation=0c0a04e4\0"
                        "CompanyName=Norvexa\0"
                        "FileDescription=Impresión de notas\0"
                        "FileVersion=1.0.0.0\0"
                        "InternalName=QVeNota\0"
                        "LegalCopyright=Norvexa\0"
                        "OriginalFileName=libQVeNota.so\0"
                        "ProductName=TarviK\0"
                        "ProductVersion=1.0.0.0\0")

using namespace tarvik;
using hostlibs::object;
using hostlibs::text;

// The C linkage carries no parameter types, so a caller that declares another order or width still
// links and passes wrong values; change the signature only together with its callers.
extern "C" TARVIK_HOST_API int32_t PImprimirNota(TarvikWindow window, void* server,
                                                 const char16_t* user, const char16_t* form,
                                                 const char16_t* field, const char16_t* key,
                                                 const char16_t* alias, const char16_t* query) {
    return hostlibs::guarded("PImprimirNota", [&] {
        // The arguments are listed in the order of the parameters. A null text and an empty one
        // look the same: a null form leaves "form=" with nothing after it.
        hostlibs::CallRecord::instance().record(
            QStringLiteral("PImprimirNota"),
            {QStringLiteral("window=%1").arg(window),
             QStringLiteral("server=%1").arg(object(server)),
             QStringLiteral("user=%1").arg(text(user)), QStringLiteral("form=%1").arg(text(form)),
             QStringLiteral("field=%1").arg(text(field)), QStringLiteral("key=%1").arg(text(key)),
             QStringLiteral("alias=%1").arg(text(alias)),
             QStringLiteral("query=%1").arg(text(query))});
        return TARVIK_HOST_OK;
    });
}
