/*
 * Loads the module as a shared library and shows its form inside the host's main window.
 * ModuleLibrary looks up an exported function by name at each call; HostWindow passes the nine
 * start values to it, embeds the window whose id comes back, forwards size changes and unloads the
 * module on closing or destruction, whichever comes first. The library must stay loaded until the
 * window is gone, since the window's destructor may still call into it.
 */
#include "ModuleHost.h"

#include "loginterface/exports/QGnRexanExports.h"
#include "platform/core/Exception.h"
#include "platform/core/HostLibraries.h"
#include "platform/core/HostLibrary.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWindow>
#include <dlfcn.h>

namespace tarvik {

ModuleLibrary::ModuleLibrary(const QString& path) : m_path(path) {
    // RTLD_LOCAL: the module's own copy of the framework stays its own.
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    // Throwing here means the destructor does not run, so dlclose is not given a null handle.
    if (!m_handle) {
        throw Exception(QStringLiteral("No se pudo cargar el módulo %1: %2")
                            .arg(path, QString::fromLocal8Bit(dlerror())));
    }
}

ModuleLibrary::~ModuleLibrary() {
    dlclose(m_handle);
}

// Relative to the executable, not the working directory: a program in /opt/app/bin looks in
// /opt/app/lib.
QString ModuleLibrary::defaultPath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../lib/" TARVIK_QGNREXAN_FILE));
}

void* ModuleLibrary::entry(const char* name) const {
    void* address = dlsym(m_handle, name);
    if (!address) {
        throw Exception(QStringLiteral("El módulo %1 no tiene la función %2")
                            .arg(m_path, QString::fromLatin1(name)));
    }
    return address;
}

WId ModuleLibrary::QVeLoadDllW(const std::array<QString, 9>& v) const {
    const auto load = reinterpret_cast<TQVeLoadDllW>(entry("QVeLoadDllW"));
    // The pointers refer to the strings in v, so they are good only as long as v is alive and
    // unchanged.
    const auto p = [&v](int i) { return reinterpret_cast<const char16_t*>(v[i].utf16()); };
    return WId(load(p(0), p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8)));
}

void ModuleLibrary::CambiarTamano(int alto, int ancho) const {
    reinterpret_cast<TCambiarTamano>(entry("CambiarTamano"))(alto, ancho);
}

void ModuleLibrary::QVeUnLoadDll() const {
    reinterpret_cast<TQVeUnLoadDll>(entry("QVeUnLoadDll"))();
}

QObject* ModuleLibrary::PFormCreate(WId hostWindow) const {
    return static_cast<QObject*>(
        reinterpret_cast<TPFormCreate>(entry("PFormCreate"))(uintptr_t(hostWindow)));
}

HostWindow::HostWindow(const ModuleLibrary& module) : m_module(module) {
    setWindowTitle(QStringLiteral("Tarvik"));
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("marcoModulo"));
    auto* layout = new QVBoxLayout(m_frame);
    // Without margins the module's window fills the frame, whose size sendSize reports.
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_frame);
    try {
        m_errorLibrary = std::make_unique<HostLibrary>(QStringLiteral(TARVIK_QVEERROR_FILE));
        // The library keeps this window's address as the context that showError receives, so the
        // destructor has to take it back.
        m_errorLibrary->entry<std::remove_pointer_t<TSetErrorPresenter>>("SetErrorPresenter")(
            &HostWindow::showError, this);
    } catch (const std::exception&) {
        // Without the library the module cannot show its errors either: they go to the
        // standard error output, as the library does by default.
        m_errorLibrary.reset();
    }
}

HostWindow::~HostWindow() {
    // Unloading comes first, while the presenter is still installed and errors raised by it can be
    // shown. Clearing the presenter then leaves no pointer to a destroyed window in the library.
    unload();
    if (m_errorLibrary) {
        m_errorLibrary->entry<std::remove_pointer_t<TSetErrorPresenter>>("SetErrorPresenter")(
            nullptr, nullptr);
    }
}

// Static, as the library takes a plain function; the window arrives through context. A null or
// empty message gets a substitute text, and exec() holds the calling code until the box is closed.
void HostWindow::showError(void* context, std::uintptr_t, const char16_t* title,
                           const char16_t* kind, const char16_t* message) {
    auto* self = static_cast<HostWindow*>(context);
    const QString text = QString::fromUtf16(message);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf16(title),
                    text.isEmpty() ? QStringLiteral("Error sin descripción") : text,
                    QMessageBox::NoButton, self);
    box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box.setObjectName(QStringLiteral("ErrorModulo"));
    box.setProperty("kind", QString::fromUtf16(kind));
    box.exec();
}

bool HostWindow::load(const std::array<QString, 9>& values) {
    const WId handle = m_module.QVeLoadDllW(values);
    // Set before the handle is examined, so a module that returned 0 is still unloaded later. If
    // the entry point is missing, the exception leaves the flag false.
    m_loaded = true;
    if (handle == 0) {
        return false;
    }
    // The module lives in this process: its form is one of our widgets and is
    // reparented; a window of another process is embedded through its id.
    QWidget* form = QWidget::find(handle);
    if (form) {
        form->setParent(m_frame);
        m_embedded = form;
    } else {
        m_embedded = QWidget::createWindowContainer(QWindow::fromWinId(handle), m_frame);
    }
    m_frame->layout()->addWidget(m_embedded);
    m_embedded->show();
    // A window from another process has no widget to ask for a title; the null test must come
    // first.
    if (!form || form->windowTitle().isEmpty()) {
        return true;
    }
    setWindowTitle(QStringLiteral("Tarvik - ") + form->windowTitle());
    return true;
}

void HostWindow::unload() {
    if (!m_loaded) {
        return;
    }
    // Cleared before the call, so a repeated or nested unload, such as the destructor's after
    // closeEvent, does nothing.
    m_loaded = false;
    m_module.QVeUnLoadDll();
}

void HostWindow::sendSize() {
    // Resize events can arrive before a module is loaded, and are then ignored. Height goes first:
    // a frame 798 wide and 582 high is sent as 600, 800.
    if (m_loaded && m_embedded) {
        // The module takes the frame's size less its own borders.
        m_module.CambiarTamano(m_frame->height() + 18, m_frame->width() + 2);
    }
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    sendSize();
}

void HostWindow::closeEvent(QCloseEvent* event) {
    unload();
    QMainWindow::closeEvent(event);
}

} // namespace tarvik
