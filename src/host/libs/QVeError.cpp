// libQVeError.so: shows an error of the module with the letter of its kind.
#include "HostLibraryCalls.h"
#include "platform/core/VersionResource.h"

TARVIK_VERSION_RESOURCE("Translation=0c0a04e4\0"
                        "CompanyName=Norvexa\0"
                        "FileDescription=Presentación de errores\0"
                        "FileVersion=1.0.0.0\0"
                        "InternalName=QVeError\0"
                        "LegalCopyright=Norvexa\0"
                        "OriginalFileName=libQVeError.so\0"
                        "ProductName=TarviK\0"
                        "ProductVersion=1.0.0.0\0")

using namespace tarvik;

namespace {

// A null show means that no presenter is set. The context is never looked into here; it goes back
// to show as its first argument.
struct Presenter {
    TErrorPresenter show = nullptr;
    void* context = nullptr;
};

// Returned by reference, so that SetErrorPresenter can assign through it.
Presenter& presenter() {
    static Presenter current;
    return current;
}

// Used when no presenter is set. Title "Log", kind "E" and no message give "Log [E] Error sin
// descripción". The three texts are filled in by one arg() call, so a "%2" within the title is not
// replaced.
void writeToStandardError(const QString& title, const QString& kind, const QString& message) {
    const QString line =
        QStringLiteral("%1 [%2] %3\n")
            .arg(title, kind,
                 message.isEmpty() ? QStringLiteral("Error sin descripción") : message);
    fputs(line.toLocal8Bit().constData(), stderr);
}

} // namespace

extern "C" TARVIK_HOST_API void PGnMostrarError(TarvikWindow window, const char16_t* title,
                                                const char16_t* kind, int32_t reserved,
                                                const void* exception, const char16_t* message) {
    hostlibs::guarded("PGnMostrarError", [&] {
        // Recorded before anything is shown, so the call is kept even when the presenter throws.
        hostlibs::CallRecord::instance().record(
            QStringLiteral("PGnMostrarError"),
            {QStringLiteral("window=%1").arg(window),
             QStringLiteral("title=%1").arg(hostlibs::text(title)),
             QStringLiteral("kind=%1").arg(hostlibs::text(kind)),
             QStringLiteral("reserved=%1").arg(reserved),
             QStringLiteral("exception=%1").arg(hostlibs::object(exception)),
             QStringLiteral("message=%1").arg(hostlibs::text(message))});
        // Works on a copy, so a presenter that calls SetErrorPresenter while it runs does not
        // change the pair in use.
        const Presenter current = presenter();
        if (current.show) {
            // Null texts become empty strings: a presenter gets a valid pointer for all three.
            current.show(current.context, window, title ? title : u"", kind ? kind : u"",
                         message ? message : u"");
        } else {
            writeToStandardError(hostlibs::text(title), hostlibs::text(kind),
                                 hostlibs::text(message));
        }
        return TARVIK_HOST_OK;
    });
}

extern "C" TARVIK_HOST_API void SetErrorPresenter(TErrorPresenter show, void* context) {
    // Passing null brings back the standard error output and also drops the context, so no pointer
    // to a dead object is kept.
    presenter() = Presenter{show, show ? context : nullptr};
}
