#pragma once

#include <QString>

namespace tarvik {

// The host's parameter library: a text the host leaves for the module and the module
// leaves for the pages it opens. The process's own is the host library itself, loaded
// by file name for each call and unloaded after it; it throws the library's "cannot be
// found" message when the file is missing, and skips a call whose entry it lacks.
class IHostParamsLibrary {
public:
    virtual ~IHostParamsLibrary() = default;
    virtual QString GetParams() = 0;
    virtual void SetParams(const QString& value) = 0;
};

IHostParamsLibrary& hostParamsLibrary();

// Installs a library for its own lifetime (the caller keeps it alive) and puts the
// previous one back.
class HostParamsLibraryOverride {
public:
    explicit HostParamsLibraryOverride(IHostParamsLibrary& library);
    ~HostParamsLibraryOverride();
    HostParamsLibraryOverride(const HostParamsLibraryOverride&) = delete;
    HostParamsLibraryOverride& operator=(const HostParamsLibraryOverride&) = delete;

private:
    IHostParamsLibrary* m_previous;
};

} // namespace tarvik
