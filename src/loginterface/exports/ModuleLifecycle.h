#pragma once

#include "ModuleForms.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace tarvik {

// Identity of the server components, fixed for the module.
namespace ServerIdentity {
inline constexpr char16_t kServerGUID[] = u"{7FEE1370-313A-4963-B17C-7FC81F64B205}";
inline constexpr char16_t kServerName[] = u"QGnRexan.QGnReXanDmr";
inline constexpr char16_t kServerGUIDNet[] = u"{907B211F-16A9-4557-B3AA-A2F27DB79C17}";
inline constexpr char16_t kServerNameNet[] = u"QGnRexanBD.QGnRexan";
inline constexpr char16_t kPublicKeyToken[] = u"7b19d2e6c0f5a4d1";
} // namespace ServerIdentity

// The module's life between the host's load and unload calls: it stores the session
// values the host hands over, creates the log form and keeps it sized. One instance
// serves the library; tests make their own.
class ModuleLifecycle {
public:
    ModuleLifecycle();
    // Library unload: a form the host left open is closed, the session cleared.
    ~ModuleLifecycle();
    ModuleLifecycle(const ModuleLifecycle&) = delete;
    ModuleLifecycle& operator=(const ModuleLifecycle&) = delete;

    static ModuleLifecycle& instance();

    // The nine values p1..p9. Returns the log form's window, 0 without a form. A
    // second call while the form lives returns its window and changes nothing.
    // Exceptions of the session start go to the application's handler.
    WId QVeLoadDll(const std::array<QString, 9>& values);
    void QVeUnLoadDll();
    bool isLoaded() const { return m_forms != nullptr; }

    // Without a form these do nothing.
    void CambiarAltura(int alto);
    void CambiarTamano(int alto, int ancho);
    // Throws EConvertError for a text that is not an integer.
    void CambiarTamanoW(const QString& alto, const QString& ancho);

    // A new master form, visible and started, kept until unload; null when no master
    // form is registered.
    QObject* PFormCreate(WId hostWindow);
    WId mainWindowHandle() const { return m_mainWindow; }

private:
    void storeSession(const std::array<QString, 9>& values);

    std::unique_ptr<ModuleForms> m_forms;
    std::vector<std::unique_ptr<MasterForm>> m_masterForms;
    WId m_mainWindow = 0;
};

} // namespace tarvik
