#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <qwindowdefs.h>

namespace tarvik {

// The log data module and the log form as the entry functions drive them. The log
// form's folder provides the implementation and registers it with
// setModuleFormsFactory; the entry functions never see the classes themselves.
class ModuleForms {
public:
    virtual ~ModuleForms() = default;

    // Creates the data module, then the form, and shows the form: the session start
    // runs here. What it throws has already left the form in a state windowHandle()
    // can answer for.
    virtual void CrearModulos() = 0;
    // The native id of the form's window, creating the window when it has none yet;
    // 0 when there is no form.
    virtual WId windowHandle() = 0;
    // The host's sizes reach the form only as its maximum size.
    virtual void setMaximumHeight(int height) = 0;
    virtual void setMaximumSize(int width, int height) = 0;
    // Closes the form (its OnClose handler runs) and frees it (OnDestroy), then frees
    // the data module. Called once; the object is destroyed right after.
    virtual void close() = 0;
};

using ModuleFormsFactory = std::function<std::unique_ptr<ModuleForms>()>;
// Registers the log form; an empty factory removes it. Without one, loading keeps the
// session values and has no window to return.
void setModuleFormsFactory(ModuleFormsFactory factory);
const ModuleFormsFactory& moduleFormsFactory();

// A bare master form created for a host window, owned by the module: destroying this
// closes the form (its OnClose handler runs) and frees it (OnDestroy), unless the host
// freed its window first.
class MasterForm {
public:
    virtual ~MasterForm() = default;
    virtual QObject* form() const = 0;
};

using MasterFormFactory = std::function<std::unique_ptr<MasterForm>(WId hostWindow)>;
void setMasterFormFactory(MasterFormFactory factory);
const MasterFormFactory& masterFormFactory();

} // namespace tarvik
