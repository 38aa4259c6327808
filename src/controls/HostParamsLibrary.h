#pragma once

#include <QString>

namespace tarvik {

// The host's parameter library: a text the host leaves for the module and the module
// leaves for the pages it opens. The real one loads the host library by file name and
// throws the library's "cannot be found" message when it is missing; until one is
// installed, the process has a stand-in that keeps nothing and answers empty.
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
