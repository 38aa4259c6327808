#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace tarvik {

class HostLibrary;

// The module library loaded by file name, and its entries the host calls.
class ModuleLibrary {
public:
    // Throws Exception naming the file when it or an entry is missing.
    explicit ModuleLibrary(const QString& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // The library built beside the program: <program folder>/../lib/libQGnRexan.so.
    static QString defaultPath();

    WId QVeLoadDllW(const std::array<QString, 9>& values) const;
    void CambiarTamano(int alto, int ancho) const;
    void QVeUnLoadDll() const;
    // A bare master form of the module on a host window; the module owns it.
    QObject* PFormCreate(WId hostWindow) const;

private:
    void* entry(const char* name) const;

    QString m_path;
    void* m_handle = nullptr;
};

// The host's main window: the module's form embedded as its central part, told of
// every resize, and unloaded when the window closes. The module's errors, which it hands
// to the host's error library, are shown in a message box over the window while it lives.
class HostWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit HostWindow(const ModuleLibrary& module);
    ~HostWindow() override;

    // Loads the session into the module and embeds the window it returns. Returns
    // false when the module gave no window.
    bool load(const std::array<QString, 9>& values);
    // Unloads the module once; the window stays.
    void unload();
    QWidget* embedded() const { return m_embedded.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void sendSize();
    static void showError(void* context, std::uintptr_t window, const char16_t* title,
                          const char16_t* kind, const char16_t* message);

    const ModuleLibrary& m_module;
    std::unique_ptr<HostLibrary> m_errorLibrary;
    QWidget* m_frame = nullptr;
    QPointer<QWidget> m_embedded;
    bool m_loaded = false;
};

} // namespace tarvik
