// libQVeCorreo.so: mail about the rows of a query.
#include "HostLibraryCalls.h"
#include "platform/core/VersionResource.h"

// The adjacent literals join into one block in which \0 parts the entries; without its own \0 an
// entry would run into the next name.
TARVIK_VERSION_RESOURCE("Translation=0c0a04e4\0"
                        "CompanyName=Norvexa\0"
                        "FileDescription=Envío de correo\0"
                        "FileVersion=1.0.0.0\0"
                        "InternalName=QVeCorreo\0"
                        "LegalCopyright=Norvexa\0"
                        "OriginalFileName=libQVeCorreo.so\0"
                        "ProductName=TarviK\0"
                        "ProductVersion=1.0.0.0\0")

using namespace tarvik;
using hostlibs::object;
using hostlibs::text;

// Answers TARVIK_HOST_OK once the line is stored; if building it throws, guarded() prints the
// error and the caller gets -1.
extern "C" TARVIK_HOST_API int32_t FGenerarCorreo(TarvikWindow window, void* server,
                                                  const char16_t* program, const char16_t* user,
                                                  const char16_t* password, const char16_t* query) {
    // Capturing by reference is enough, because guarded() runs the body before it returns. Each
    // text fills a template of its own, so a "%1" inside the query stays as it is. A null password
    // reads as "empty", just like a zero-length one.
    return hostlibs::guarded("FGenerarCorreo", [&] {
        // Only whether a password came is kept: the record can be read by anyone.
        hostlibs::CallRecord::instance().record(
            QStringLiteral("FGenerarCorreo"),
            {QStringLiteral("window=%1").arg(window),
             QStringLiteral("server=%1").arg(object(server)),
             QStringLiteral("program=%1").arg(text(program)),
             QStringLiteral("user=%1").arg(text(user)),
             QStringLiteral("password=%1")
                 .arg(text(password).isEmpty() ? QStringLiteral("empty") : QStringLiteral("given")),
             QStringLiteral("query=%1").arg(text(query))});
        return TARVIK_HOST_OK;
    });
}
