#include "ModuleLifecycle.h"

#include "ParameterLine.h"
#include "framework/SessionState.h"
#include "platform/core/Application.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

namespace tarvik {

namespace {

// A size the host sends, less the frame; computed wide so that no value the host can
// send overflows, and kept within what a widget accepts.
int frameLess(int size, int frame) {
    return int(std::clamp<qint64>(qint64(size) - frame, 0, QWIDGETSIZE_MAX));
}

} // namespace

ModuleLifecycle::ModuleLifecycle() {
    // The library's lifecycle is destroyed at unload; what its destructor still uses
    // must be constructed before it, so that it is destroyed after it.
    session();
    Application::instance();
}

namespace {

// The library's own lifecycle. When the host frees the library, the application
// object of the module goes too: the host's Qt application owns it, and would
// otherwise destroy it later through code that is no longer loaded.
class LibraryLifecycle {
public:
    LibraryLifecycle() : m_lifecycle(std::make_unique<ModuleLifecycle>()) {}
    ~LibraryLifecycle() {
        m_lifecycle.reset();
        Application& application = Application::instance();
        if (application.parent()) {
            delete &application;
        }
    }
    LibraryLifecycle(const LibraryLifecycle&) = delete;
    LibraryLifecycle& operator=(const LibraryLifecycle&) = delete;
    ModuleLifecycle& lifecycle() { return *m_lifecycle; }

private:
    std::unique_ptr<ModuleLifecycle> m_lifecycle;
};

} // namespace

ModuleLifecycle& ModuleLifecycle::instance() {
    static LibraryLifecycle library;
    return library.lifecycle();
}

ModuleLifecycle::~ModuleLifecycle() {
    if (QCoreApplication::instance()) {
        Application::instance().guarded([this] { m_masterForms.clear(); });
    } else {
        for (std::unique_ptr<MasterForm>& form : m_masterForms) {
            (void)form.release();
        }
    }
    m_masterForms.clear();
    if (m_forms) {
        if (QCoreApplication::instance()) {
            Application::instance().guarded([this] { m_forms->close(); });
            m_forms.reset();
        } else {
            // The Qt application is gone and took the widgets with it.
            (void)m_forms.release();
        }
    }
    session().clear();
}

void ModuleLifecycle::storeSession(const std::array<QString, 9>& p) {
    SessionState& s = session();
    s.gStParamServidor = p[3];
    s.gStParamUsuario = p[4];
    s.gStParamPassWord = p[5];
    s.gStParamPermisos = p[6];
    s.gStParamFiltro = p[7];
    if (!TrimBlanks(s.gStParamFiltro).isEmpty()) {
        s.gSlParametros = SepararParametros(s.gStParamFiltro);
    } else {
        s.gSlParametros.clear();
    }
    s.gStParamLogin = p[2];
    s.gStParamProtocolo = p[1];
    s.gStServerGUID = QString::fromUtf16(ServerIdentity::kServerGUID);
    s.gStServerName = QString::fromUtf16(ServerIdentity::kServerName);
    s.gStServerGUIDNet = QString::fromUtf16(ServerIdentity::kServerGUIDNet);
    s.gStServerNameNet = QString::fromUtf16(ServerIdentity::kServerNameNet);
    s.gStPublicKeyToken = QString::fromUtf16(ServerIdentity::kPublicKeyToken);
    const ClientVersion client = SplitClientVersion(p[8]);
    s.gStParamVersion = client.version;
    s.gStParamFecha = client.date;
}

WId ModuleLifecycle::QVeLoadDll(const std::array<QString, 9>& values) {
    if (m_forms) {
        return m_forms->windowHandle();
    }
    storeSession(values);
    const ModuleFormsFactory& factory = moduleFormsFactory();
    if (!factory) {
        return 0;
    }
    m_forms = factory();
    if (!m_forms) {
        return 0;
    }
    Application::instance().guarded([this] { m_forms->CrearModulos(); });
    return m_forms->windowHandle();
}

void ModuleLifecycle::QVeUnLoadDll() {
    // Bare master forms go with the module, closing handlers and all.
    std::vector<std::unique_ptr<MasterForm>> masters = std::move(m_masterForms);
    Application::instance().guarded([&masters] { masters.clear(); });
    if (!m_forms) {
        return;
    }
    // The form goes even when its closing handlers fail.
    std::unique_ptr<ModuleForms> forms = std::move(m_forms);
    Application::instance().guarded([&forms] { forms->close(); });
}

void ModuleLifecycle::CambiarAltura(int alto) {
    if (m_forms) {
        m_forms->setMaximumHeight(frameLess(alto, 18));
    }
}

void ModuleLifecycle::CambiarTamano(int alto, int ancho) {
    if (m_forms) {
        m_forms->setMaximumSize(frameLess(ancho, 2), frameLess(alto, 18));
    }
}

void ModuleLifecycle::CambiarTamanoW(const QString& alto, const QString& ancho) {
    const int height = StrToInt(alto);
    const int width = StrToInt(ancho);
    CambiarTamano(height, width);
}

QObject* ModuleLifecycle::PFormCreate(WId hostWindow) {
    m_mainWindow = hostWindow;
    const MasterFormFactory& factory = masterFormFactory();
    if (!factory) {
        return nullptr;
    }
    std::unique_ptr<MasterForm> master;
    Application::instance().guarded([&] { master = factory(hostWindow); });
    if (!master) {
        return nullptr;
    }
    QObject* form = master->form();
    m_masterForms.push_back(std::move(master));
    return form;
}

} // namespace tarvik
