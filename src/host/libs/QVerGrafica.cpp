// libQVerGrafica.so: the graphs of a program.
#include "HostLibraryCalls.h"
#include "platform/core/VersionResource.h"

// The block is one string made of the adjacent literals, each closed by \0 to part it from the
// next.
TARVIK_VERSION_RESOURCE("Translation=0c0a04e4\0"
                        "CompanyName=Norvexa\0"
                        "FileDescription=Cubos y gráficas\0"
                        "FileVersion=1.0.0.0\0"
                        "InternalName=QVerGrafica\0"
                        "LegalCopyright=Norvexa\0"
                        "OriginalFileName=libQVerGrafica.so\0"
                        "ProductName=TarviK\0"
                        "ProductVersion=1.0.0.0\0")

using namespace tarvik;
using hostlibs::object;
using hostlibs::text;

namespace {

// The common body of the four entries. The entry name serves twice: as the label guarded() prints
// when something throws, and as the first word of the record. It has to be plain Latin-1 for
// fromLatin1 to keep it intact.
int32_t answer(const char* entry, const QStringList& arguments) {
    return hostlibs::guarded(entry, [&] {
        hostlibs::CallRecord::instance().record(QString::fromLatin1(entry), arguments);
        return TARVIK_HOST_OK;
    });
}

} // namespace

// Server and dataset are opaque here, so only their presence is kept: "FGenerarGrafica window=7;
// server=set; dataset=null; program=A; user=ana".
extern "C" TARVIK_HOST_API int32_t FGenerarGrafica(TarvikWindow window, void* server, void* dataset,
                                                   const char16_t* program, const char16_t* user) {
    return answer("FGenerarGrafica", {QStringLiteral("window=%1").arg(window),
                                      QStringLiteral("server=%1").arg(object(server)),
                                      QStringLiteral("dataset=%1").arg(object(dataset)),
                                      QStringLiteral("program=%1").arg(text(program)),
                                      QStringLiteral("user=%1").arg(text(user))});
}

// Takes the same parameters as FEliminarGraficaDinamica, so the entry name is all that tells the
// two apart in the record.
extern "C" TARVIK_HOST_API int32_t FEditarGraficaDinamica(TarvikWindow window, void* server,
                                                          const char16_t* program) {
    return answer("FEditarGraficaDinamica", {QStringLiteral("window=%1").arg(window),
                                             QStringLiteral("server=%1").arg(object(server)),
                                             QStringLiteral("program=%1").arg(text(program))});
}

// The name given to answer() must stay equal to the exported one, or the record would show another
// entry.
extern "C" TARVIK_HOST_API int32_t FEliminarGraficaDinamica(TarvikWindow window, void* server,
                                                            const char16_t* program) {
    return answer("FEliminarGraficaDinamica", {QStringLiteral("window=%1").arg(window),
                                               QStringLiteral("server=%1").arg(object(server)),
                                               QStringLiteral("program=%1").arg(text(program))});
}

// The dataset comes last here but third in FGenerarGrafica. Both it and the server are void*, so
// the compiler does not notice when a caller swaps them. The graph is a 16-bit number and is
// recorded in decimal.
extern "C" TARVIK_HOST_API int32_t FAbrirGraficaDinamica(TarvikWindow window, void* server,
                                                         int16_t graph, const char16_t* program,
                                                         void* dataset) {
    return answer("FAbrirGraficaDinamica", {QStringLiteral("window=%1").arg(window),
                                            QStringLiteral("server=%1").arg(object(server)),
                                            QStringLiteral("graph=%1").arg(graph),
                                            QStringLiteral("program=%1").arg(text(program)),
                                            QStringLiteral("dataset=%1").arg(object(dataset))});
}
