/*
 * Gives access to the parameter library through a replaceable pointer. By default each call loads
 * the library, looks up its entry, uses it and unloads the library on return; an override swaps
 * the pointer for its own lifetime.
 */
#include "HostParamsLibrary.h"

#include "platform/core/HostLibraries.h"
#include "platform/core/HostLibrary.h"

#include <memory>

namespace tarvik {

namespace {

std::unique_ptr<HostLibrary> loadParams() {
    try {
        return std::make_unique<HostLibrary>(QStringLiteral(TARVIK_QVEPARAMS_FILE));
    } catch (const EHostLibrary&) {
        throw Exception(QStringLiteral("No ha sido posible encontrar la librería de parámetros "
                                       "Tarvik Velmira: QVeParams.dll\n"
                                       "Verifique con el administrador del sistema por favor."));
    }
}

// An entry the loaded library lacks is skipped, as every host-library call is.
template <typename Function>
Function* optionalEntry(const HostLibrary& library, const char* name) {
    try {
        return library.entry<Function>(name);
    } catch (const EHostLibrary&) {
        return nullptr;
    }
}

class LoadedHostParams : public IHostParamsLibrary {
public:
    QString GetParams() override {
        const std::unique_ptr<HostLibrary> library = loadParams();
        const auto get = optionalEntry<const char16_t*()>(*library, "GetParams");
        // fromUtf16() copies the text before the library is unloaded at the end of the scope, so
        // the result does not depend on the library's memory.
        return get ? QString::fromUtf16(get()) : QString();
    }
    void SetParams(const QString& value) override {
        const std::unique_ptr<HostLibrary> library = loadParams();
        if (const auto set = optionalEntry<void(const char16_t*)>(*library, "SetParams")) {
            set(reinterpret_cast<const char16_t*>(value.utf16()));
        }
    }
};

// Returns the pointer by reference so that the override can exchange it in place.
IHostParamsLibrary*& current() {
    static LoadedHostParams loaded;
    static IHostParamsLibrary* library = &loaded;
    return library;
}

} // namespace

IHostParamsLibrary& hostParamsLibrary() {
    return *current();
}

HostParamsLibraryOverride::HostParamsLibraryOverride(IHostParamsLibrary& library)
    : m_previous(std::exchange(current(), &library)) {}

// Overrides must end in the reverse order of their creation; otherwise an outer one's library
// could be put back after its lifetime has ended.
HostParamsLibraryOverride::~HostParamsLibraryOverride() {
    current() = m_previous;
}

} // namespace tarvik
