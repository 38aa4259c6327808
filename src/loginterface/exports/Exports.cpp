// The entry functions of the module. Each converts the host's string layouts, calls
// the lifecycle and hands whatever is thrown to the application's exception handler:
// nothing thrown may unwind into the host.
#include "ModuleLifecycle.h"
#include "QGnRexanExports.h"
#include "StringLayouts.h"
#include "platform/core/Application.h"

#include "platform/core/VersionResource.h"
#include <array>

TARVIK_VERSION_RESOURCE("Translation=0c0a04e4\0"
                        "CompanyName=Norvexa\0"
                        "FileDescription=Log Interface Documental Velmira/Zelna\0"
                        "FileVersion=1.0.0.0\0"
                        "InternalName=QGnRexan\0"
                        "LegalCopyright=Norvexa\0"
                        "OriginalFileName=libQGnRexan.so\0"
                        "ProductName=TarviK\0"
                        "ProductVersion=1.0.0.0\0")

using namespace tarvik;

namespace {

template <typename Body>
void guarded(Body body) noexcept {
    try {
        Application::instance().guarded(body);
    } catch (...) {
        // The handler itself failed (no memory for the message, say): swallowed, so
        // that the host keeps running.
    }
}

constexpr auto kGuidNet = makeCountedConstant(ServerIdentity::kServerGUIDNet);
constexpr auto kNameNet = makeCountedConstant(ServerIdentity::kServerNameNet);
constexpr auto kPublicToken = makeCountedConstant(ServerIdentity::kPublicKeyToken);
static_assert(offsetof(decltype(kGuidNet), chars) == sizeof(CountedStringHeader));

} // namespace

extern "C" {

TARVIK_MODULE_API uintptr_t QVeLoadDll(TOleString p1, TOleString p2, TOleString p3, TOleString p4,
                                       TOleString p5, TOleString p6, TOleString p7, TOleString p8,
                                       TOleString p9) {
    uintptr_t window = 0;
    guarded([&] {
        const std::array<QString, 9> values{
            OleString::read(p1), OleString::read(p2), OleString::read(p3),
            OleString::read(p4), OleString::read(p5), OleString::read(p6),
            OleString::read(p7), OleString::read(p8), OleString::read(p9)};
        window = uintptr_t(ModuleLifecycle::instance().QVeLoadDll(values));
    });
    return window;
}

TARVIK_MODULE_API uintptr_t QVeLoadDllW(const char16_t* p1, const char16_t* p2, const char16_t* p3,
                                        const char16_t* p4, const char16_t* p5, const char16_t* p6,
                                        const char16_t* p7, const char16_t* p8,
                                        const char16_t* p9) {
    uintptr_t window = 0;
    guarded([&] {
        const std::array<QString, 9> values{
            readZeroTerminated(p1), readZeroTerminated(p2), readZeroTerminated(p3),
            readZeroTerminated(p4), readZeroTerminated(p5), readZeroTerminated(p6),
            readZeroTerminated(p7), readZeroTerminated(p8), readZeroTerminated(p9)};
        window = uintptr_t(ModuleLifecycle::instance().QVeLoadDll(values));
    });
    return window;
}

TARVIK_MODULE_API void QVeUnLoadDll(void) {
    guarded([] { ModuleLifecycle::instance().QVeUnLoadDll(); });
}

TARVIK_MODULE_API void CambiarAltura(int32_t Alto) {
    guarded([Alto] { ModuleLifecycle::instance().CambiarAltura(Alto); });
}

TARVIK_MODULE_API void CambiarTamano(int32_t Alto, int32_t Ancho) {
    guarded([Alto, Ancho] { ModuleLifecycle::instance().CambiarTamano(Alto, Ancho); });
}

TARVIK_MODULE_API void CambiarTamanoW(TCountedString Alto, TCountedString Ancho) {
    guarded([Alto, Ancho] {
        ModuleLifecycle::instance().CambiarTamanoW(CountedString::read(Alto),
                                                   CountedString::read(Ancho));
    });
}

TARVIK_MODULE_API void getServerGuidNet(TCountedString* result) {
    if (result) {
        *result = kGuidNet.data();
    }
}

TARVIK_MODULE_API void getServerNameNet(TCountedString* result) {
    if (result) {
        *result = kNameNet.data();
    }
}

TARVIK_MODULE_API void getServerPublicT(TCountedString* result) {
    if (result) {
        *result = kPublicToken.data();
    }
}

TARVIK_MODULE_API void getServerGuidNetW(const char16_t** text) {
    if (text) {
        *text = kGuidNet.data();
    }
}

TARVIK_MODULE_API void getServerNameNetW(const char16_t** text) {
    if (text) {
        *text = kNameNet.data();
    }
}

TARVIK_MODULE_API void getServerPublicTW(const char16_t** text) {
    if (text) {
        *text = kPublicToken.data();
    }
}

TARVIK_MODULE_API void* PFormCreate(uintptr_t AHandle) {
    void* form = nullptr;
    guarded([&] { form = ModuleLifecycle::instance().PFormCreate(WId(AHandle)); });
    return form;
}

} // extern "C"
